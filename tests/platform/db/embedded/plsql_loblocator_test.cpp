#include "embeddedfixture.h"

using namespace platform::db;

// LOB columns changed through the locators PL/SQL reads from their rows: a row locked by SELECT ... FOR UPDATE or
// by the DML whose RETURNING gave the locator takes what DBMS_LOB writes; an unlocked row refuses it.
class PlsqlLobLocatorTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE kl_docs (id NUMBER PRIMARY KEY, body CLOB, image BLOB)");
        exec(*scott, "INSERT INTO kl_docs VALUES (1, 'hello', HEXTORAW('0102'))");
        exec(*scott, "INSERT INTO kl_docs VALUES (2, EMPTY_CLOB(), EMPTY_BLOB())");
        exec(*scott, "COMMIT");
    }
    void run(const QString& statements)
    {
        exec(*scott,
            QStringLiteral("DECLARE l CLOB; b BLOB; n INTEGER := 2; r kl_docs%ROWTYPE; BEGIN %1 END;").arg(statements));
    }
    QString body(int id)
    {
        return value(*scott, "SELECT NVL(TO_CHAR(body), '<empty>') FROM kl_docs WHERE id = :1", { id });
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlLobLocatorTest, WritesThroughALockedLocatorChangeTheRow)
{
    const struct
    {
        const char* statements;
        int id;
        const char* expected;
    } cases[] = {
        { "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.WRITEAPPEND(l, 3, ' wo');", 1,
            "hello wo" },
        { "SELECT d.body INTO l FROM kl_docs d WHERE d.id = 1 FOR UPDATE; DBMS_LOB.WRITE(l, 2, 2, 'EY');", 1, "hEYlo" },
        { "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE NOWAIT; DBMS_LOB.APPEND(l, TO_CLOB('!!'));", 1,
            "hello!!" },
        { "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.ERASE(l, n, 2);", 1, "h  lo" },
        { "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.TRIM(l, 2);", 1, "he" },
        { "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.COPY(l, TO_CLOB('abcdef'), 3, 2, 2);", 1,
            "hbcdo" },
        // the rows of an EMPTY_CLOB() filled through the locator, chunk by chunk
        { "SELECT body INTO l FROM kl_docs WHERE id = 2 FOR UPDATE; DBMS_LOB.WRITEAPPEND(l, 2, 'ab'); "
          "DBMS_LOB.WRITEAPPEND(l, 2, 'cd');",
            2, "abcd" },
        { "SELECT * INTO r FROM kl_docs WHERE id = 2 FOR UPDATE; DBMS_LOB.WRITEAPPEND(r.body, 2, 'ab');", 2, "ab" },
        { "UPDATE kl_docs SET body = EMPTY_CLOB() WHERE id = 1 RETURNING body INTO l; "
          "DBMS_LOB.WRITEAPPEND(l, 4, 'load');",
            1, "load" },
        { "INSERT INTO kl_docs (id, body) VALUES (3, EMPTY_CLOB()) RETURNING body INTO l; "
          "DBMS_LOB.WRITEAPPEND(l, 3, 'new');",
            3, "new" },
        // a temporary LOB written and stored by an UPDATE
        { "DBMS_LOB.CREATETEMPORARY(l, TRUE); DBMS_LOB.WRITEAPPEND(l, 3, 'tmp'); "
          "UPDATE kl_docs SET body = l WHERE id = 1;",
            1, "tmp" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { run(QString::fromUtf8(c.statements)); }), QString()) << c.statements;
        EXPECT_EQ(body(c.id), QString::fromUtf8(c.expected)) << c.statements;
        exec(*scott, "ROLLBACK");
    }
}

TEST_F(PlsqlLobLocatorTest, CursorsAndBulkCollectHandOutLocators)
{
    exec(*scott, "INSERT INTO kl_docs VALUES (3, 'third', NULL)");
    exec(*scott, "COMMIT");
    const struct
    {
        const char* declarations;
        const char* statements;
        const char* expected; // the bodies of rows 1, 2 and 3
    } cases[] = {
        { "CURSOR c IS SELECT id, body FROM kl_docs WHERE id = 1 FOR UPDATE; i INTEGER;",
            "OPEN c; FETCH c INTO i, l; CLOSE c; DBMS_LOB.WRITEAPPEND(l, 1, '!');", "hello!,<empty>,third" },
        { "CURSOR c IS SELECT * FROM kl_docs WHERE id = 2 FOR UPDATE;",
            "OPEN c; FETCH c INTO r; DBMS_LOB.WRITEAPPEND(r.body, 2, 'ab'); CLOSE c;", "hello,ab,third" },
        { "CURSOR c(k INTEGER) IS SELECT d.body FROM kl_docs d WHERE d.id >= k ORDER BY d.id FOR UPDATE;",
            "FOR x IN c(2) LOOP DBMS_LOB.WRITEAPPEND(x.body, 1, '+'); END LOOP;", "hello,+,third+" },
        { "",
            "FOR x IN (SELECT id, body FROM kl_docs WHERE id <> 2 FOR UPDATE) LOOP DBMS_LOB.TRIM(x.body, 1); END LOOP;",
            "h,<empty>,t" },
        { "",
            "FOR x IN (SELECT * FROM kl_docs WHERE id <> 2 FOR UPDATE) LOOP "
            "DBMS_LOB.WRITE(x.body, 1, 1, UPPER(DBMS_LOB.SUBSTR(x.body, 1, 1))); END LOOP;",
            "Hello,<empty>,Third" },
        { "TYPE lobs IS TABLE OF CLOB; t lobs;",
            "SELECT body BULK COLLECT INTO t FROM kl_docs ORDER BY id FOR UPDATE; "
            "DBMS_LOB.WRITEAPPEND(t(1), 1, '1'); DBMS_LOB.WRITEAPPEND(t(3), 1, '3');",
            "hello1,<empty>,third3" },
        { "TYPE rows_t IS TABLE OF kl_docs%ROWTYPE; t rows_t;",
            "SELECT * BULK COLLECT INTO t FROM kl_docs WHERE id > 1 ORDER BY id FOR UPDATE; "
            "DBMS_LOB.WRITEAPPEND(t(1).body, 1, 'x'); DBMS_LOB.ERASE(t(2).body, n, 1);",
            "hello,x,  ird" },
        { "CURSOR c IS SELECT body FROM kl_docs ORDER BY id DESC FOR UPDATE; TYPE lobs IS TABLE OF CLOB; t lobs;",
            "OPEN c; FETCH c BULK COLLECT INTO t LIMIT 2; CLOSE c; DBMS_LOB.APPEND(t(2), TO_CLOB('y'));",
            "hello,y,third" },
        { "c SYS_REFCURSOR;",
            "OPEN c FOR SELECT body FROM kl_docs WHERE id = 3 FOR UPDATE; FETCH c INTO l; CLOSE c; "
            "DBMS_LOB.WRITEAPPEND(l, 1, '?');",
            "hello,<empty>,third?" },
    };
    for (const auto& c : cases) {
        const QString block = QStringLiteral("DECLARE l CLOB; n INTEGER := 2; r kl_docs%ROWTYPE; %1 BEGIN %2 END;")
                                  .arg(QString::fromUtf8(c.declarations), QString::fromUtf8(c.statements));
        EXPECT_EQ(errorText([&] { exec(*scott, block); }), QString()) << c.statements;
        EXPECT_EQ(QStringList({ body(1), body(2), body(3) }).join(u','), QString::fromUtf8(c.expected)) << c.statements;
        exec(*scott, "ROLLBACK");
    }
}

TEST_F(PlsqlLobLocatorTest, CursorsWithoutForUpdateGiveLocatorsThatRefuseWrites)
{
    const char* blocks[] = {
        "DECLARE CURSOR c IS SELECT body FROM kl_docs WHERE id = 1; l CLOB; BEGIN OPEN c; FETCH c INTO l; "
        "DBMS_LOB.WRITEAPPEND(l, 1, 'x'); END;",
        "BEGIN FOR x IN (SELECT body FROM kl_docs) LOOP DBMS_LOB.TRIM(x.body, 1); END LOOP; END;",
        "DECLARE TYPE lobs IS TABLE OF CLOB; t lobs; BEGIN SELECT body BULK COLLECT INTO t FROM kl_docs; "
        "DBMS_LOB.WRITEAPPEND(t(1), 1, 'x'); END;",
    };
    for (const char* block : blocks) {
        EXPECT_EQ(oraCode([&] { exec(*scott, block); }), 22920) << block;
        EXPECT_EQ(body(1), "hello") << block;
    }
}

TEST_F(PlsqlLobLocatorTest, TheLocatorVariableAndBinaryLobsFollowTheWrite)
{
    Query q(scott.get());
    q.setSql("DECLARE l CLOB; BEGIN SELECT body INTO l FROM kl_docs WHERE id = 2 FOR UPDATE; "
             ":before := DBMS_LOB.GETLENGTH(l); DBMS_LOB.WRITEAPPEND(l, 3, 'xyz'); :after := l; END;");
    q.paramByName("before").setDirection(ParamDirection::Output);
    q.paramByName("after").setDirection(ParamDirection::Output);
    q.execSql();
    EXPECT_EQ(q.paramByName("before").value().toString(), "0"); // an empty LOB, not NULL
    EXPECT_EQ(q.paramByName("after").value().toString(), "xyz");

    run("SELECT image INTO b FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('FF'));");
    EXPECT_EQ(value(*scott, "SELECT RAWTOHEX(image) FROM kl_docs WHERE id = 1"), "0102FF");
}

TEST_F(PlsqlLobLocatorTest, WritesLastAsLongAsTheTransaction)
{
    const QString write = "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; DBMS_LOB.WRITEAPPEND(l, 1, '!');";
    run(write);
    exec(*scott, "ROLLBACK");
    EXPECT_EQ(body(1), "hello");
    run(write);
    exec(*scott, "COMMIT");
    auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*other, "SELECT TO_CHAR(body) FROM kl_docs WHERE id = 1"), "hello!");
}

TEST_F(PlsqlLobLocatorTest, AnUnlockedRowRefusesWrites)
{
    const char* writes[] = {
        "DBMS_LOB.WRITEAPPEND(l, 1, 'x');",
        "DBMS_LOB.WRITE(l, 1, 1, 'x');",
        "DBMS_LOB.APPEND(l, TO_CLOB('x'));",
        "DBMS_LOB.ERASE(l, n, 1);",
        "DBMS_LOB.TRIM(l, 1);",
        "DBMS_LOB.COPY(l, TO_CLOB('x'), 1);",
    };
    for (const char* write : writes) {
        EXPECT_EQ(oraCode([&] {
            run(QStringLiteral("SELECT body INTO l FROM kl_docs WHERE id = 1; %1").arg(QString::fromUtf8(write)));
        }),
            22920)
            << write;
        EXPECT_EQ(body(1), "hello") << write;
    }
    EXPECT_EQ(errorText([&] {
        run("SELECT body INTO l FROM kl_docs WHERE id = 1; DBMS_LOB.TRIM(l, 1);");
    }).section(u'\n', 0, 0),
        "ORA-22920: row containing the LOB value is not locked");
    // reading needs no lock, and a copy of the value into a temporary LOB is free to change
    run("SELECT body INTO l FROM kl_docs WHERE id = 1; DBMS_LOB.CREATETEMPORARY(l, TRUE); "
        "DBMS_LOB.WRITEAPPEND(l, 1, 'x');");
    EXPECT_EQ(body(1), "hello");
}

TEST_F(PlsqlLobLocatorTest, TheGridsChunkedRewriteOfAClobColumn)
{
    // An edited CLOB is stored as an EMPTY_CLOB() filled chunk by chunk through a locator found by ROWID.
    const QString rowid = value(*scott, "SELECT ROWID FROM kl_docs WHERE id = 1");
    exec(*scott, "SAVEPOINT KL_CLOB_WRITE");
    exec(*scott, "UPDATE kl_docs SET body = EMPTY_CLOB() WHERE ROWID = :c", { rowid });
    for (const char* chunk : { "first ", "second" }) {
        Query q(scott.get());
        q.setSql("DECLARE  LEN INTEGER := :a;  BUFFER CLOB := :b;  CLOB_COL CLOB;BEGIN  SELECT body INTO CLOB_COL "
                 "FROM kl_docs  WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;");
        q.paramByName("a").setAsInteger(int(strlen(chunk)));
        q.paramByName("b").setAsWideString(QString::fromUtf8(chunk));
        q.paramByName("c").setAsString(rowid);
        q.execSql();
    }
    exec(*scott, "COMMIT");
    EXPECT_EQ(body(1), "first second");
}

// A LOB is changed where its variable holds it: a refused call leaves the variable as it was, and a LOB appended to
// itself or copied onto itself reads its own contents as they were before the call.
TEST_F(PlsqlLobLocatorTest, ChangesInPlaceKeepTheVariableRightOnErrorsAndSelfReferences)
{
    const struct
    {
        const char* statements;
        const char* expected;
    } cases[] = {
        { "l := 'abc'; BEGIN DBMS_LOB.WRITEAPPEND(l, 5, 'xy'); EXCEPTION WHEN OTHERS THEN NULL; END;", "abc" },
        { "l := 'abc'; BEGIN DBMS_LOB.WRITE(l, 2, 0, 'xy'); EXCEPTION WHEN OTHERS THEN NULL; END;", "abc" },
        { "l := 'abc'; BEGIN DBMS_LOB.TRIM(l, 9); EXCEPTION WHEN OTHERS THEN NULL; END;", "abc" },
        { "l := 'abc'; DBMS_LOB.APPEND(l, l);", "abcabc" },
        { "l := 'abcd'; DBMS_LOB.COPY(l, l, 4, 3, 1);", "ababcd" },
        { "l := 'ab'; FOR i IN 1 .. 3 LOOP DBMS_LOB.WRITEAPPEND(l, 2, 'cd'); END LOOP; DBMS_LOB.WRITE(l, 2, 2, 'XY');",
            "aXYdcdcd" },
    };
    for (const auto& c : cases) {
        run(QStringLiteral("%1 UPDATE kl_docs SET body = l WHERE id = 2;").arg(QLatin1String(c.statements)));
        EXPECT_EQ(body(2), c.expected) << c.statements;
    }
}

// What is written through a row's locator is in the row for whatever reads it next, inside the block too, and goes
// with the work a rollback to a savepoint, a failed block or a rollback undoes.
TEST_F(PlsqlLobLocatorTest, WritesThroughALocatorFollowReadsAndRollbacks)
{
    const QString lockBoth = "SELECT body INTO l FROM kl_docs WHERE id = 1 FOR UPDATE; "
                             "SELECT body INTO r.body FROM kl_docs WHERE id = 2 FOR UPDATE; ";
    const struct
    {
        QString statements;
        const char* expected; // the bodies of rows 1 and 2
    } cases[] = {
        { lockBoth
                + "DBMS_LOB.WRITEAPPEND(r.body, 2, 'ab'); SELECT body || '+' INTO l FROM kl_docs WHERE id = 2; "
                  "DBMS_LOB.WRITEAPPEND(r.body, 2, 'cd'); UPDATE kl_docs SET body = l WHERE id = 1;",
            "ab+|abcd" },
        { lockBoth
                + "FOR i IN 1 .. 3 LOOP DBMS_LOB.WRITEAPPEND(l, 1, 'x'); DBMS_LOB.WRITEAPPEND(r.body, 1, 'y'); "
                  "END LOOP;",
            "helloxxx|yyy" },
        { lockBoth
                + "DBMS_LOB.WRITEAPPEND(l, 1, 'a'); SAVEPOINT s; DBMS_LOB.WRITEAPPEND(l, 1, 'b'); "
                  "DBMS_LOB.WRITEAPPEND(r.body, 1, 'c'); ROLLBACK TO s;",
            "helloa|<empty>" },
        { lockBoth + "DBMS_LOB.WRITEAPPEND(l, 1, 'a'); DBMS_LOB.WRITEAPPEND(r.body, 1, 'c'); ROLLBACK;",
            "hello|<empty>" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { run(c.statements); }), QString()) << c.statements.toStdString();
        EXPECT_EQ(body(1) + u'|' + body(2), QString::fromUtf8(c.expected)) << c.statements.toStdString();
        exec(*scott, "ROLLBACK");
    }

    // A block that fails leaves the row as it was, in a transaction that goes on.
    exec(*scott, "UPDATE kl_docs SET body = 'kept' WHERE id = 2");
    EXPECT_EQ(oraCode([&] {
        run("SELECT body INTO l FROM kl_docs WHERE id = 2 FOR UPDATE; DBMS_LOB.WRITEAPPEND(l, 4, 'lost'); "
            "RAISE_APPLICATION_ERROR(-20001, 'stop');");
    }),
        20001);
    exec(*scott, "COMMIT");
    EXPECT_EQ(body(2), "kept");
}

// A LOB built by many writes through its locator holds them all, and a rollback takes it back whole.
TEST_F(PlsqlLobLocatorTest, ALargeLobBuiltThroughItsLocator)
{
    const QString build = "SELECT body INTO l FROM kl_docs WHERE id = 2 FOR UPDATE; "
                          "FOR i IN 0 .. 1999 LOOP DBMS_LOB.WRITEAPPEND(l, 500, RPAD(TO_CHAR(i), 500, '.')); END LOOP;";
    const QString summary = "SELECT DBMS_LOB.GETLENGTH(body) || ' ' || DBMS_LOB.SUBSTR(body, 6, 1) || ' ' || "
                            "DBMS_LOB.SUBSTR(body, 6, 1999 * 500 + 1) FROM kl_docs WHERE id = 2";
    run(build);
    EXPECT_EQ(value(*scott, summary), "1000000 0..... 1999..");
    exec(*scott, "ROLLBACK");
    EXPECT_EQ(body(2), "<empty>");
    run(build);
    exec(*scott, "COMMIT");
    auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*other, summary), "1000000 0..... 1999..");
}

// A write that would make a LOB longer than the storage keeps (a billion bytes) is refused with ORA-22925 before any
// of it is made, and the LOB keeps what it holds; an erase past the end changes nothing.
TEST_F(PlsqlLobLocatorTest, WritesPastTheLongestLobAreRefusedAtOnce)
{
    const QList<QPair<QString, QString>> cases = {
        { "DBMS_LOB.WRITE(l, 1, 1500000000, 'x');", "hello-22925" },
        { "DBMS_LOB.COPY(l, TO_CLOB('abc'), 3, 999999999);", "hello-22925" },
        { "DBMS_LOB.WRITE(b, 1, 2000000000, HEXTORAW('01'));", "hello-22925" },
        { "DBMS_LOB.ERASE(l, n, 1500000000);", "hello" },
    };
    for (const auto& [call, body1] : cases) {
        // After the refusal the variable still writes into its row.
        run(QStringLiteral("SELECT body, image INTO l, b FROM kl_docs WHERE id = 1 FOR UPDATE; BEGIN %1 EXCEPTION "
                           "WHEN OTHERS THEN DBMS_LOB.WRITEAPPEND(l, 6, TO_CHAR(SQLCODE)); END;")
                .arg(call));
        EXPECT_EQ(body(1), body1) << call.toStdString();
        EXPECT_EQ(value(*scott, "SELECT RAWTOHEX(image) FROM kl_docs WHERE id = 1"), "0102") << call.toStdString();
        exec(*scott, "ROLLBACK");
    }
}
