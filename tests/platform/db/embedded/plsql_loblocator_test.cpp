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
