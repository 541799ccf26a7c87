#include "embeddedfixture.h"

#include <QRegularExpression>

using namespace platform::db;

TEST_F(EmbeddedTest, TransactionAndLockViewsFollowASessionsChanges)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    const QString deptId = value(*admin,
        "SELECT OBJECT_ID FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND "
        "OBJECT_NAME = 'DEPT'");
    const QString empId = value(*admin,
        "SELECT OBJECT_ID FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND "
        "OBJECT_NAME = 'EMP'");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$TRANSACTION"), "0");

    exec(*scott, "INSERT INTO DEPT VALUES (50, 'SALES2', 'KYOTO')");
    exec(*scott, "UPDATE EMP SET SAL = SAL WHERE DEPTNO = 10");
    exec(*scott, "INSERT INTO DEPT VALUES (60, 'SALES3', 'NARA')");
    EXPECT_EQ(rows(*admin,
                  "SELECT S.SID, T.STATUS FROM V$SESSION S JOIN V$TRANSACTION T ON T.ADDR = S.TADDR "
                  "AND T.SES_ADDR = S.SADDR"),
        (QList<QStringList> { { sid, "ACTIVE" } }));
    EXPECT_EQ(rows(*admin, "SELECT SID, TYPE, ID1, LMODE FROM V$LOCK ORDER BY TYPE DESC, ID1"),
        (QList<QStringList> { { sid, "TX", value(*admin, "SELECT XIDUSN * 65536 + XIDSLOT FROM V$TRANSACTION"), "6" },
            { sid, "TM", QString::number(std::min(deptId.toLongLong(), empId.toLongLong())), "3" },
            { sid, "TM", QString::number(std::max(deptId.toLongLong(), empId.toLongLong())), "3" } }));
    EXPECT_EQ(rows(*admin,
                  "SELECT O.OBJECT_NAME, L.ORACLE_USERNAME, L.LOCKED_MODE FROM V$LOCKED_OBJECT L JOIN "
                  "DBA_OBJECTS O ON O.OBJECT_ID = L.OBJECT_ID ORDER BY 1"),
        (QList<QStringList> { { "DEPT", "SCOTT", "3" }, { "EMP", "SCOTT", "3" } }));

    scott->rollback();
    for (const char* view : { "V$TRANSACTION", "V$LOCK", "V$LOCKED_OBJECT" })
        EXPECT_EQ(value(*admin, QStringLiteral("SELECT COUNT(*) FROM %1").arg(view)), "0") << view;
    EXPECT_EQ(value(*admin, QStringLiteral("SELECT TADDR FROM V$SESSION WHERE SID = %1").arg(sid)), "<null>");
}

TEST_F(EmbeddedTest, SessionPrivilegesAndRolesAreWhatTheSessionMayUse)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*scott, "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"),
        (QList<QStringList> { { "CONNECT" }, { "RESOURCE" }, { "SALES_READER" } }));
    const auto has = [](Connection& c, const char* privilege) {
        return value(c, "SELECT COUNT(*) FROM SESSION_PRIVS WHERE PRIVILEGE = :1", { privilege }) == u"1";
    };
    EXPECT_TRUE(has(*scott, "CREATE SESSION"));
    EXPECT_TRUE(has(*scott, "CREATE VIEW")) << "granted to the user";
    EXPECT_TRUE(has(*scott, "CREATE TABLE")) << "granted through RESOURCE";
    EXPECT_FALSE(has(*scott, "CREATE USER"));
    EXPECT_TRUE(has(*admin, "CREATE USER"));
}

TEST_F(EmbeddedTest, DictionaryListsTheViewsUnderTheirNames)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*scott,
                  "SELECT TABLE_NAME FROM DICT WHERE TABLE_NAME IN ('ALL_TABLES', 'DICT', 'DICTIONARY', "
                  "'V$SESSION', 'GLOBAL_NAME', 'DUAL') ORDER BY 1"),
        (QList<QStringList> {
            { "ALL_TABLES" }, { "DICT" }, { "DICTIONARY" }, { "DUAL" }, { "GLOBAL_NAME" }, { "V$SESSION" } }));
    EXPECT_EQ(value(*scott, "SELECT GLOBAL_NAME FROM GLOBAL_NAME"), "KLDEMO");
    // SYS.V_$ names the same views as V$, with the same grants.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SYS.V_$SESSION"), value(*admin, "SELECT COUNT(*) FROM V$SESSION"));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SYS.V_$SYSSTAT"), "16");
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT COUNT(*) FROM SYS.V_$SESSION"); }), 942);
}

TEST_F(EmbeddedTest, ExtentsAndFreeSpaceShareEachFileWithTheSegments)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*scott,
                  "SELECT SEGMENT_NAME, SEGMENT_TYPE, SUM(BYTES), COUNT(*) FROM USER_EXTENTS GROUP BY SEGMENT_NAME, "
                  "SEGMENT_TYPE ORDER BY 1, 2"),
        rows(*scott, "SELECT SEGMENT_NAME, SEGMENT_TYPE, BYTES, EXTENTS FROM USER_SEGMENTS ORDER BY 1, 2"));
    // The extents and the free space of a file never overlap and never go past its end.
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM DBA_EXTENTS A JOIN DBA_EXTENTS B ON A.FILE_ID = B.FILE_ID AND "
                  "A.OWNER || '.' || A.SEGMENT_NAME || A.SEGMENT_TYPE <> B.OWNER || '.' || B.SEGMENT_NAME || "
                  "B.SEGMENT_TYPE AND A.BLOCK_ID < B.BLOCK_ID + B.BLOCKS AND B.BLOCK_ID < A.BLOCK_ID + A.BLOCKS"),
        "0");
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM DBA_FREE_SPACE F JOIN DBA_DATA_FILES D ON D.FILE_ID = F.FILE_ID WHERE "
                  "F.BLOCK_ID + F.BLOCKS > D.BLOCKS OR F.BLOCK_ID < (SELECT NVL(MAX(E.BLOCK_ID + E.BLOCKS), 0) FROM "
                  "DBA_EXTENTS E WHERE E.FILE_ID = F.FILE_ID)"),
        "0");
    // USERS keeps its segments in the database's file, which grows with them: a new segment adds its extent.
    const QString usersBytes = QStringLiteral("SELECT SUM(BYTES) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'USERS'");
    const qint64 before = value(*admin, usersBytes).toLongLong();
    exec(*scott, "CREATE TABLE NEWSEG (N NUMBER) STORAGE (INITIAL 1M)");
    EXPECT_EQ(value(*admin, usersBytes).toLongLong(), before + 1048576);
}

TEST_F(EmbeddedTest, SegmentsGrowWithWhatTheFileHoldsForThem)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString segment = "SELECT BYTES, BLOCKS, EXTENTS FROM USER_SEGMENTS WHERE SEGMENT_NAME = :N";
    exec(*scott, "CREATE TABLE GROWN (S VARCHAR2(4000))");
    exec(*scott, "CREATE INDEX GROWN_I ON GROWN (SUBSTR(S, 1, 100))");
    EXPECT_EQ(rows(*scott, segment, { "GROWN" }), (QList<QStringList> { { "65536", "8", "1" } }));
    // About 2.4 MB of rows, not yet committed: sixteen extents of 64 KB, then extents of 1 MB.
    exec(*scott, "INSERT INTO GROWN SELECT RPAD('x', 3990, 'x') || LEVEL FROM DUAL CONNECT BY LEVEL <= 600");
    const QStringList grown = rows(*scott, segment, { "GROWN" }).value(0);
    ASSERT_EQ(grown.size(), 3);
    EXPECT_EQ(grown[2], "18");
    EXPECT_EQ(grown[0], QString::number(1048576 + 2 * 1048576));
    EXPECT_EQ(grown[1], QString::number((1048576 + 2 * 1048576) / 8192));
    EXPECT_EQ(
        rows(*scott, "SELECT BYTES, COUNT(*) FROM USER_EXTENTS WHERE SEGMENT_NAME = 'GROWN' GROUP BY BYTES ORDER BY 1"),
        (QList<QStringList> { { "65536", "16" }, { "1048576", "2" } }));
    EXPECT_GT(value(*scott, "SELECT BYTES FROM USER_SEGMENTS WHERE SEGMENT_NAME = 'GROWN_I'").toLongLong(), 65536);
    // Another session sees the rows' space once they are committed.
    EXPECT_EQ(
        value(*admin, "SELECT BYTES FROM DBA_SEGMENTS WHERE OWNER = 'SCOTT' AND SEGMENT_NAME = 'GROWN'"), "65536");
    exec(*scott, "COMMIT");
    EXPECT_EQ(
        value(*admin, "SELECT BYTES FROM DBA_SEGMENTS WHERE OWNER = 'SCOTT' AND SEGMENT_NAME = 'GROWN'"), grown[0]);
    // TRUNCATE gives the space back, down to the first extent.
    exec(*scott, "TRUNCATE TABLE GROWN");
    EXPECT_EQ(rows(*scott, segment, { "GROWN" }), (QList<QStringList> { { "65536", "8", "1" } }));
    // A tablespace of uniform extents gives every extent its size.
    exec(*admin,
        "CREATE TABLESPACE UNI DATAFILE 'uni01.dbf' SIZE 10M EXTENT MANAGEMENT LOCAL UNIFORM "
        "SIZE 256K");
    exec(*admin, "CREATE TABLE UNIFORMED (S VARCHAR2(4000)) TABLESPACE UNI");
    exec(*admin, "INSERT INTO UNIFORMED SELECT RPAD('x', 4000, 'x') FROM DUAL CONNECT BY LEVEL <= 150");
    EXPECT_EQ(rows(*admin, "SELECT BYTES, COUNT(*) FROM USER_EXTENTS WHERE SEGMENT_NAME = 'UNIFORMED' GROUP BY BYTES"),
        (QList<QStringList> { { "262144", "3" } }));
}

TEST_F(EmbeddedTest, SystemStatisticsKeepWhatEndedSessionsCounted)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString roundTrips = "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'SQL*Net roundtrips to/from client'";
    const qint64 before = value(*admin, roundTrips).toLongLong();
    {
        auto scott = logon("SCOTT", "tiger");
        for (int i = 0; i < 5; ++i)
            value(*scott, "SELECT COUNT(*) FROM EMP");
    }
    EXPECT_GE(value(*admin, roundTrips).toLongLong(), before + 5);
    EXPECT_EQ(rows(*admin,
                  "SELECT COUNT(*) FROM V$SESS_IO I JOIN V$SESSTAT S ON S.SID = I.SID AND S.STATISTIC# = 2 AND "
                  "S.VALUE >= I.CONSISTENT_GETS"),
        rows(*admin, "SELECT COUNT(*) FROM V$SESSION"));
    EXPECT_EQ(rows(*admin, "SELECT EVENT, STATE FROM V$SESSION_WAIT WHERE SID = (SELECT MAX(SID) FROM V$MYSTAT)"),
        (QList<QStringList> { { "SQL*Net message to client", "WAITED SHORT TIME" } }));
}

// The binds of a statement, in their places: a name again points at its first place; no value is ever shown.
TEST_F(EmbeddedTest, BindCaptureNamesEachStatementsBinds)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString query = "SELECT ENAME FROM EMP WHERE DEPTNO = :DEPT AND SAL > :LOW OR DEPTNO = :DEPT";
    EXPECT_EQ(rows(*scott, query, { 10, 1000 }).size(), 3);
    EXPECT_EQ(rows(*admin,
                  "SELECT B.NAME, B.POSITION, NVL(TO_CHAR(B.DUP_POSITION), '-'), B.WAS_CAPTURED, "
                  "NVL(B.VALUE_STRING, '-') FROM V$SQL_BIND_CAPTURE B JOIN V$SQL S ON S.SQL_ID = B.SQL_ID "
                  "WHERE S.SQL_TEXT = :1 ORDER BY B.POSITION",
                  { query }),
        (QList<QStringList> {
            { ":DEPT", "1", "-", "NO", "-" }, { ":LOW", "2", "-", "NO", "-" }, { ":DEPT", "3", "1", "NO", "-" } }));
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT COUNT(*) FROM V$SQL_BIND_CAPTURE"); }), 942);
}

TEST_F(EmbeddedTest, StatementViewsCountWhatEachStatementDid)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString query = "SELECT ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows(*scott, query).size(), 3);
    exec(*scott, "UPDATE EMP SET SAL = SAL WHERE DEPTNO = 20");
    const auto figures = [&](const QString& text) {
        return rows(*admin,
            "SELECT EXECUTIONS, ROWS_PROCESSED, END_OF_FETCH_COUNT, COMMAND_TYPE, PARSING_SCHEMA_NAME, "
            "CASE WHEN BUFFER_GETS > 0 THEN 'read' END, CASE WHEN ELAPSED_TIME >= 0 THEN 'timed' END FROM V$SQL "
            "WHERE SQL_TEXT = :1",
            { text });
    };
    EXPECT_EQ(figures(query), (QList<QStringList> { { "3", "9", "3", "3", "SCOTT", "read", "timed" } }));
    EXPECT_EQ(figures("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 20"),
        (QList<QStringList> { { "1", "5", "1", "6", "SCOTT", "read", "timed" } }));

    // The SQL_ID names the statement in every view: its text in pieces of 64 characters, the session's open cursor
    // and the objects it uses.
    const QString sqlId = value(*admin, "SELECT SQL_ID FROM V$SQLAREA WHERE SQL_TEXT = :1", { query });
    EXPECT_TRUE(QRegularExpression("^[0-9abcdfghjkmnpqrstuvwxyz]{13}$").match(sqlId).hasMatch()) << sqlId.toStdString();
    EXPECT_EQ(value(*admin, "SELECT LISTAGG(SQL_TEXT) WITHIN GROUP (ORDER BY PIECE) FROM V$SQLTEXT WHERE SQL_ID = :1",
                  { sqlId }),
        query);
    const QString long64 = "SELECT COUNT(*) FROM DEPT WHERE DNAME <> '" + QString(80, 'x') + "'";
    value(*scott, long64);
    EXPECT_EQ(
        value(*admin, "SELECT COUNT(*) FROM V$SQLTEXT T JOIN V$SQL S ON S.SQL_ID = T.SQL_ID WHERE S.SQL_TEXT = :1",
            { long64 }),
        "2");
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$OPEN_CURSOR WHERE SID = :1 AND SQL_ID = :2", { sid, sqlId }), "1");
    EXPECT_EQ(rows(*admin, "SELECT OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :1 ORDER BY OBJECT", { sid }),
        (QList<QStringList> { { "SCOTT", "DEPT", "TABLE" }, { "SCOTT", "EMP", "TABLE" } }));
    // The SQL_ID and hash value are those of the text, whatever session sends it.
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(DISTINCT SQL_ID) || '/' || COUNT(*) FROM V$SQL WHERE HASH_VALUE = "
                  "(SELECT HASH_VALUE FROM V$SQL WHERE SQL_ID = :1)",
                  { sqlId }),
        "1/1");
    scott.reset();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$OPEN_CURSOR WHERE SID = :1", { sid }), "0");
}

TEST_F(EmbeddedTest, SessionsShowTheStatementsTheyRunAsTheSqlAreaNumbersThem)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    const QString sid = value(*scott, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    value(*scott, "SELECT COUNT(*) FROM EMP WHERE DEPTNO = 10");
    value(*scott, "SELECT COUNT(*) FROM DEPT");
    // The session's last statement and the one before, joined to V$SQL by address and hash value.
    EXPECT_EQ(rows(*admin,
                  QStringLiteral("SELECT Q.SQL_TEXT, P.SQL_TEXT, S.SQL_CHILD_NUMBER, SIGN(S.LAST_CALL_ET + 1) FROM "
                                 "V$SESSION S JOIN V$SQL Q ON Q.ADDRESS = S.SQL_ADDRESS AND Q.HASH_VALUE = "
                                 "S.SQL_HASH_VALUE AND Q.SQL_ID = S.SQL_ID JOIN V$SQLAREA P ON P.ADDRESS = "
                                 "S.PREV_SQL_ADDR AND P.HASH_VALUE = S.PREV_HASH_VALUE AND P.SQL_ID = S.PREV_SQL_ID "
                                 "WHERE S.SID = %1")
                      .arg(sid)),
        (QList<QStringList> {
            { "SELECT COUNT(*) FROM DEPT", "SELECT COUNT(*) FROM EMP WHERE DEPTNO = 10", "0", "1" } }));
    // The session asking sees its own query as its statement.
    EXPECT_EQ(value(*admin,
                  "SELECT Q.SQL_TEXT FROM V$SESSION S JOIN V$SQL Q ON Q.ADDRESS = S.SQL_ADDRESS WHERE S.SID = "
                  "SYS_CONTEXT('USERENV', 'SID') AND Q.SQL_TEXT LIKE '%JOIN V$SQL Q%'")
                  .left(20),
        "SELECT Q.SQL_TEXT FR");
    EXPECT_EQ(rows(*admin,
                  QStringLiteral("SELECT AUTHENTICATION_TYPE, CLIENT_CHARSET, OSUSER = (SELECT OSUSER FROM "
                                 "V$SESSION WHERE SID = %1) FROM V$SESSION_CONNECT_INFO WHERE SID = %1")
                      .arg(sid)),
        (QList<QStringList> { { "DATABASE", "AL32UTF8", "1" } }));
}
