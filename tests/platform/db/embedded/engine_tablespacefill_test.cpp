#include "embeddedfixture.h"

#include <QFile>
#include <QFileInfo>

using namespace platform::db;

namespace {

// A tablespace of two small files: one of a fixed 1 MB, one of 512 KB that grows by 256 KB up to 2 MB. Each case
// runs on a fresh copy of it, with the statement that meets the case's limit and the error it gives.
class TablespaceFillTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        m_admin = logon("KLADMIN", "kladmin");
        exec(*m_admin,
            "CREATE TABLESPACE SMALL DATAFILE 'small01.dbf' SIZE 1M AUTOEXTEND OFF, 'small02.dbf' SIZE 512K "
            "AUTOEXTEND ON NEXT 256K MAXSIZE 2M");
        exec(*m_admin, "CREATE USER FILLER IDENTIFIED BY filler DEFAULT TABLESPACE SMALL QUOTA UNLIMITED ON SMALL");
        exec(*m_admin, "GRANT CREATE SESSION, CREATE TABLE TO FILLER");
        m_user = logon("FILLER", "filler");
        exec(*m_user, "CREATE TABLE ROWS_T (N NUMBER, S VARCHAR2(4000))");
        exec(*m_user, "CREATE TABLE ELSEWHERE (N NUMBER) TABLESPACE USERS");
    }

    // Runs the insert (by default 50 rows of 4,000 bytes) until it fails (or 40 times over); the error.
    QString fill(const QString& insert
        = "INSERT INTO ROWS_T SELECT LEVEL + 100, RPAD('x', 4000, 'x') FROM DUAL CONNECT BY LEVEL <= 50")
    {
        for (int i = 0; i < 40; ++i) {
            const QString error = errorText([&] { exec(*m_user, insert); });
            if (!error.isEmpty())
                return error;
        }
        return QString();
    }

    // The tablespace's segments, free space and files in bytes, as the dictionary shows them.
    QStringList figures()
    {
        return rows(*m_admin,
            "SELECT (SELECT NVL(SUM(BYTES), 0) FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = 'SMALL'), (SELECT "
            "NVL(SUM(BYTES), 0) FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME = 'SMALL'), (SELECT SUM(BYTES) FROM "
            "DBA_DATA_FILES WHERE TABLESPACE_NAME = 'SMALL'), (SELECT SUM(V.BYTES) FROM V$DATAFILE V JOIN "
            "DBA_DATA_FILES D ON D.FILE_ID = V.FILE# WHERE D.TABLESPACE_NAME = 'SMALL') FROM DUAL")
            .value(0);
    }

    // Segments and free space fill the files but for each file's 8 header blocks.
    void expectFiguresAddUp()
    {
        const QStringList f = figures();
        ASSERT_EQ(f.size(), 4);
        EXPECT_EQ(f[0].toLongLong() + f[1].toLongLong() + 2 * 8 * 8192, f[2].toLongLong())
            << f.join(u' ').toStdString();
        EXPECT_EQ(f[2], f[3]);
    }

    std::unique_ptr<Connection> m_admin;
    std::unique_ptr<Connection> m_user;
};

} // namespace

// The statement that finds no room fails alone; the rows the transaction wrote before stay and commit; the file that
// may grow has grown by NEXT as far as the segment's extents needed (its MAXSIZE cannot hold the next one), the other
// kept its SIZE.
TEST_F(TablespaceFillTest, AFullTablespaceFailsTheStatementAloneAndKeepsTheEarlierRows)
{
    for (int n = 1; n <= 10; ++n)
        exec(*m_user, "INSERT INTO ROWS_T VALUES (:N, 'kept')", { n });
    const QString error = fill();
    EXPECT_TRUE(error.startsWith("ORA-01653: unable to extend table FILLER.ROWS_T by 8 in tablespace SMALL"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("ORA-02091"));
    ASSERT_TRUE(m_user->inTransaction());
    m_user->commit();
    EXPECT_EQ(value(*m_user, "SELECT COUNT(*) FROM ROWS_T WHERE S = 'kept'"), "10");
    EXPECT_EQ(value(*m_user, "SELECT MOD(COUNT(*), 50) FROM ROWS_T WHERE N > 100"), "0");
    EXPECT_EQ(QFileInfo(m_dir->path() + "/small01.dbf").size(), 1048576);
    EXPECT_EQ(QFileInfo(m_dir->path() + "/small02.dbf").size(), 1310720);
    EXPECT_EQ(rows(*m_admin,
                  "SELECT FILE_ID - MIN(FILE_ID) OVER (), BYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'SMALL' "
                  "ORDER BY FILE_ID"),
        QList<QStringList>({ { "0", "1048576" }, { "1", "1310720" } }));
    expectFiguresAddUp();
    // Rows deleted free their space for new ones.
    exec(*m_user, "DELETE FROM ROWS_T WHERE N > 100");
    m_user->commit();
    EXPECT_EQ(fill().left(9), "ORA-01653");
    expectFiguresAddUp();
}

// The errors a DBA must act on are written to the alert log as a server writes them: a table that cannot grow, a
// quota used up, a failed change of a data file.
TEST_F(TablespaceFillTest, TheAlertLogRecordsTheSpaceErrorsAndFailedChangesOfFiles)
{
    const QString alertLog = value(*m_admin, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'") + "/alert_"
        + value(*m_admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'instance_name'") + ".log";
    EXPECT_EQ(fill().left(9), "ORA-01653");
    exec(*m_user, "ROLLBACK");
    exec(*m_admin, "ALTER USER FILLER QUOTA 100K ON SMALL");
    EXPECT_EQ(fill().left(9), "ORA-01536");
    const QString resize = "ALTER DATABASE DATAFILE 'small01.dbf' RESIZE 64K";
    EXPECT_EQ(errorText([&] { exec(*m_admin, resize); }).left(9), "ORA-03297");

    QFile file(alertLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString alert = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(alert.contains("\nORA-1653: unable to extend table FILLER.ROWS_T by 8 in tablespace SMALL\n"))
        << alert.toStdString();
    EXPECT_TRUE(alert.contains("\nORA-1536: space quota exceeded for tablespace 'SMALL'\n")) << alert.toStdString();
    EXPECT_TRUE(alert.contains("\n" + resize + "\nORA-3297 signalled during: " + resize + "...\n"))
        << alert.toStdString();
    EXPECT_FALSE(alert.contains("Completed: " + resize));
}

// ALTER DATABASE DATAFILE takes a file's number (FILE_ID) as well as its name.
TEST_F(TablespaceFillTest, ADataFileIsChangedByItsNumber)
{
    const QString id = value(*m_admin, "SELECT MAX(FILE_ID) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'SMALL'");
    exec(*m_admin, "ALTER DATABASE DATAFILE " + id + " RESIZE 1M");
    exec(*m_admin, "ALTER DATABASE DATAFILE " + id + " AUTOEXTEND OFF");
    EXPECT_EQ(rows(*m_admin, "SELECT BYTES, AUTOEXTENSIBLE FROM DBA_DATA_FILES WHERE FILE_ID = " + id),
        QList<QStringList>({ { "1048576", "NO" } }));
    EXPECT_EQ(QFileInfo(m_dir->path() + "/small02.dbf").size(), 1048576);
    EXPECT_EQ(errorText([&] { exec(*m_admin, "ALTER DATABASE DATAFILE 999 RESIZE 1M"); }),
        "ORA-01516: nonexistent log file, data file, or temporary file \"999\"");
}

// Each limit answers the statement that meets it with its own error, and the figures still add up.
TEST_F(TablespaceFillTest, QuotasAndTheTablespaceStateBoundWhatAStatementMayDo)
{
    exec(*m_user, "INSERT INTO ROWS_T VALUES (1, 'kept')");
    m_user->commit();
    // a table elsewhere whose index is in the tablespace
    exec(*m_user, "CREATE TABLE KEYED_T (S VARCHAR2(10)) TABLESPACE USERS");
    exec(*m_user, "CREATE INDEX KEYED_WIDE ON KEYED_T (RPAD(S, 3000, 'k')) TABLESPACE SMALL");
    const QString insert = "INSERT INTO ROWS_T VALUES (2, 'new')";
    const QString keyed = "INSERT INTO KEYED_T SELECT 'k' FROM DUAL CONNECT BY LEVEL <= 20";
    const QString unreadable = "ORA-00376: file %1 cannot be read at this time\nORA-01110: data file %1: '%2'";
    // Each change, the statement that meets it (run until it fails when it inserts many rows), its error and the file
    // the error names.
    const QList<std::tuple<QString, QString, QString, QString>> cases = {
        { "ALTER USER FILLER QUOTA 100K ON SMALL", "fill", "ORA-01536: space quota exceeded for tablespace 'SMALL'",
            QString() },
        { "ALTER USER FILLER QUOTA 200K ON SMALL", keyed, "ORA-01536: space quota exceeded for tablespace 'SMALL'",
            QString() },
        { "ALTER TABLESPACE SMALL OFFLINE", insert, unreadable, "small01.dbf" },
        { "ALTER TABLESPACE SMALL OFFLINE", "SELECT COUNT(*) FROM ROWS_T", unreadable, "small01.dbf" },
        { "ALTER TABLESPACE SMALL READ ONLY", insert,
            "ORA-00372: file %1 cannot be modified at this time\nORA-01110: data file %1: '%2'", "small01.dbf" },
        { "ALTER TABLESPACE SMALL READ ONLY", "INSERT INTO KEYED_T VALUES ('k')",
            "ORA-00372: file %1 cannot be modified at this time\nORA-01110: data file %1: '%2'", "small01.dbf" },
        { "ALTER DATABASE DATAFILE 'small02.dbf' OFFLINE", "SELECT COUNT(*) FROM ROWS_T", unreadable, "small02.dbf" },
    };
    for (const auto& [change, statement, expected, file] : cases) {
        SCOPED_TRACE(change.toStdString());
        exec(*m_admin, change);
        exec(*m_user, "INSERT INTO ELSEWHERE VALUES (3)");
        const QString error = statement == u"fill" ? fill()
            : statement.contains(u"CONNECT BY")    ? fill(statement)
                                                   : errorText([&, &sql = statement] { exec(*m_user, sql); });
        const QString path = m_dir->path() + "/" + file;
        EXPECT_EQ(error,
            file.isEmpty()
                ? expected
                : QString(expected).arg(
                    value(*m_admin, "SELECT FILE_ID FROM DBA_DATA_FILES WHERE FILE_NAME = :F", { path }), path));
        ASSERT_TRUE(m_user->inTransaction());
        EXPECT_EQ(value(*m_user, "SELECT COUNT(*) FROM ELSEWHERE"), "1");
        m_user->rollback();
        expectFiguresAddUp();
        EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM DBA_DATA_FILES WHERE ONLINE_STATUS = 'OFFLINE'"),
            change.contains("SMALL OFFLINE") ? "2"
                : change.contains("OFFLINE") ? "1"
                                             : "0");
        exec(*m_admin, "ALTER USER FILLER QUOTA UNLIMITED ON SMALL");
        exec(*m_admin, "ALTER TABLESPACE SMALL ONLINE");
        exec(*m_admin, "ALTER DATABASE DATAFILE 'small02.dbf' ONLINE");
        exec(*m_user, insert);
        m_user->rollback();
    }
    EXPECT_EQ(value(*m_user, "SELECT COUNT(*) FROM ROWS_T"), "1");
}

// The error names the segment that needed the room: an index whose keys outgrow the rows (also one in another
// tablespace than its table's), or the LOB segment of long values.
TEST_F(TablespaceFillTest, TheSegmentThatFindsNoRoomIsNamed)
{
    // The table, its index, the insert and the error's code and segment (a LOB segment by its name in USER_LOBS).
    const QList<std::tuple<QString, QString, QString, QString, QString>> cases = {
        { "CREATE TABLE KEYS_T (N NUMBER, S VARCHAR2(10))", "CREATE INDEX KEYS_WIDE ON KEYS_T (RPAD(S, 3000, 'k'))",
            "INSERT INTO KEYS_T SELECT LEVEL, 'k' FROM DUAL CONNECT BY LEVEL <= 50",
            "ORA-01654: unable to extend index", "KEYS_WIDE" },
        { "CREATE TABLE WIDE_T (N NUMBER, S VARCHAR2(10)) TABLESPACE USERS",
            "CREATE INDEX WIDE_KEYS ON WIDE_T (RPAD(S, 3000, 'k')) TABLESPACE SMALL",
            "INSERT INTO WIDE_T SELECT LEVEL, 'k' FROM DUAL CONNECT BY LEVEL <= 50",
            "ORA-01654: unable to extend index", "WIDE_KEYS" },
        { "CREATE TABLE DOCS_T (N NUMBER, D CLOB)", QString(),
            "INSERT INTO DOCS_T SELECT LEVEL, RPAD(TO_CLOB('d'), 30000, 'd') FROM DUAL CONNECT BY LEVEL <= 5",
            "ORA-01691: unable to extend lob segment", QString() },
    };
    for (const auto& [table, index, insert, code, segment] : cases) {
        SCOPED_TRACE(table.toStdString());
        exec(*m_user, table);
        if (!index.isEmpty())
            exec(*m_user, index);
        exec(*m_user, "INSERT INTO ROWS_T VALUES (1, 'kept')");
        const QString name = segment.isEmpty()
            ? value(*m_user, "SELECT SEGMENT_NAME FROM USER_LOBS WHERE TABLE_NAME = 'DOCS_T'")
            : segment;
        EXPECT_EQ(fill(insert).section(u'\n', 0, 0), code + " FILLER." + name + " by 8 in tablespace SMALL");
        ASSERT_TRUE(m_user->inTransaction());
        EXPECT_EQ(value(*m_user, "SELECT COUNT(*) FROM ROWS_T"), "1");
        m_user->rollback();
        expectFiguresAddUp();
        exec(*m_user, "DROP TABLE " + table.section(u' ', 2, 2) + " PURGE");
    }
}

// DDL that makes or moves a segment too large for its tablespace fails as a statement filling it does, and leaves
// nothing there.
TEST_F(TablespaceFillTest, DdlThatOutgrowsItsTablespaceFails)
{
    exec(*m_user,
        "CREATE TABLE BIG_T TABLESPACE USERS AS SELECT LEVEL N, RPAD('x', 3000, 'x') S FROM DUAL CONNECT BY LEVEL <= "
        "1200");
    // The statement, the error's first line and the segment it would have put in the tablespace.
    const QList<std::tuple<QString, QString, QString>> cases = {
        { "CREATE INDEX BIG_S ON BIG_T (S) TABLESPACE SMALL",
            "ORA-01654: unable to extend index FILLER.BIG_S by 8 in tablespace SMALL", "BIG_S" },
        { "CREATE TABLE COPY_T AS SELECT * FROM BIG_T",
            "ORA-01653: unable to extend table FILLER.COPY_T by 8 in tablespace SMALL", "COPY_T" },
        { "ALTER TABLE BIG_T MOVE TABLESPACE SMALL",
            "ORA-01653: unable to extend table FILLER.BIG_T by 8 in tablespace SMALL", "BIG_T" },
    };
    for (const auto& [ddl, error, segment] : cases) {
        SCOPED_TRACE(ddl.toStdString());
        EXPECT_EQ(errorText([&, &sql = ddl] { exec(*m_user, sql); }).section(u'\n', 0, 0), error);
        EXPECT_EQ(
            value(*m_user, "SELECT COUNT(*) FROM USER_SEGMENTS WHERE TABLESPACE_NAME = 'SMALL' AND SEGMENT_NAME = :N",
                { segment }),
            "0");
        expectFiguresAddUp();
    }
}
