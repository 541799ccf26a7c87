#include "embeddedfixture.h"

#include <QFileInfo>

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

} // namespace

TEST_F(EmbeddedTest, PhysicalAttributesOfTablesAreKeptAndShown)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE T1 (A NUMBER) PCTFREE 20 INITRANS 3 STORAGE (INITIAL 128K NEXT 1M MAXEXTENTS UNLIMITED) "
        "NOLOGGING COMPRESS CACHE ENABLE ROW MOVEMENT PARALLEL 4");
    const QString columns
        = "SELECT PCT_FREE, INI_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MAX_EXTENTS, LOGGING, COMPRESSION, "
          "CACHE, ROW_MOVEMENT, DEGREE, READ_ONLY FROM USER_TABLES WHERE TABLE_NAME = :N";
    EXPECT_EQ(rows(*c, columns, { "T1" }),
        (QList<QStringList> { { "20", "3", "131072", "1048576", "2147483645", "NO", "ENABLED", "    Y", "ENABLED",
            "         4", "NO" } }));
    exec(*c, "ALTER TABLE T1 LOGGING NOCOMPRESS NOCACHE DISABLE ROW MOVEMENT NOPARALLEL READ ONLY");
    EXPECT_EQ(rows(*c, columns, { "T1" }),
        (QList<QStringList> { { "20", "3", "131072", "1048576", "2147483645", "YES", "DISABLED", "    N", "DISABLED",
            "         1", "YES" } }));
    // Clauses written before AS in CREATE TABLE ... AS SELECT count as well.
    exec(*c, "CREATE TABLE T2 PCTFREE 5 NOLOGGING AS SELECT * FROM DEPT");
    EXPECT_EQ(rows(*c, "SELECT PCT_FREE, LOGGING FROM USER_TABLES WHERE TABLE_NAME = 'T2'"),
        (QList<QStringList> { { "5", "NO" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM T2"), "4");
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE T3 (A NUMBER) TABLESPACE NO_SUCH_SPACE"); }), 959);
}

TEST_F(EmbeddedTest, StorageTheEngineDoesNotKeepIsRefusedNotDropped)
{
    auto c = logon("SCOTT", "tiger");
    const QList<QPair<QString, int>> cases = {
        { "CREATE TABLE P1 (A NUMBER) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER DEFAULT DIRECTORY D LOCATION "
          "('x.csv'))",
            3001 },
        { "CREATE TABLE P1 (A NUMBER) CLUSTER C1 (A)", 943 },
        { "CREATE INDEX I1 ON EMP (JOB) LOCAL", 14016 },
        { "CREATE INDEX I1 ON EMP (JOB) GLOBAL PARTITION BY HASH (ENAME) PARTITIONS 2", 14038 },
        // EMP is not partitioned.
        { "ALTER TABLE EMP TRUNCATE PARTITION P1", 14501 },
        { "ALTER TABLE EMP SPLIT PARTITION P1 AT (5) INTO (PARTITION P2, PARTITION P3)", 14501 },
        { "ALTER TABLE EMP EXCHANGE PARTITION P1 WITH TABLE DEPT", 14501 },
        { "ALTER TABLE EMP ADD PARTITION P2 VALUES LESS THAN (10)", 14501 },
        { "ALTER TABLE EMP DROP PARTITION P1", 14501 },
        { "ALTER INDEX PK_EMP REBUILD PARTITION P1", 14501 },
    };
    for (const auto& [sql, code] : cases)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('P1', 'I1')"), "0");
    EXPECT_EQ(errorText([&] { exec(*c, "CREATE TABLE P1 (A NUMBER) ORGANIZATION EXTERNAL (TYPE ORACLE_LOADER)"); }),
        "ORA-03001: unimplemented feature: ORGANIZATION EXTERNAL");
}

TEST_F(EmbeddedTest, IndexOrganizedTablesAreKeptAndShown)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE IOT1 (ID NUMBER, NAME VARCHAR2(30), NOTE VARCHAR2(400), CONSTRAINT PK_IOT1 PRIMARY KEY (ID)) "
        "ORGANIZATION INDEX PCTFREE 15 PCTTHRESHOLD 20 INCLUDING NAME OVERFLOW TABLESPACE SYSTEM PCTFREE 30 NOLOGGING");
    exec(*c, "INSERT INTO IOT1 VALUES (2, 'b', NULL)");
    exec(*c, "INSERT INTO IOT1 VALUES (1, 'a', 'x')");
    EXPECT_EQ(rows(*c, "SELECT ID, NAME FROM IOT1 ORDER BY ID"), (QList<QStringList> { { "1", "a" }, { "2", "b" } }));
    const QString overflow
        = "SYS_IOT_OVER_" + value(*c, "SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'IOT1'");
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, IOT_TYPE, IOT_NAME, TABLESPACE_NAME, PCT_FREE, LOGGING FROM USER_TABLES WHERE "
                  "TABLE_NAME = 'IOT1' OR IOT_NAME = 'IOT1' ORDER BY 1"),
        (QList<QStringList> { { "IOT1", "IOT", "<null>", "USERS", "15", "YES" },
            { overflow, "IOT_OVERFLOW", "IOT1", "SYSTEM", "30", "NO" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, INDEX_TYPE, PCT_FREE, PCT_THRESHOLD, INCLUDE_COLUMN FROM USER_INDEXES WHERE "
                  "TABLE_NAME = 'IOT1'"),
        (QList<QStringList> { { "PK_IOT1", "IOT - TOP", "15", "20", "2" } }));

    const QList<QPair<QString, int>> refused = {
        { "CREATE TABLE IOT2 (A NUMBER) ORGANIZATION INDEX", 25175 },
        { "CREATE TABLE IOT2 (A NUMBER PRIMARY KEY, B NUMBER) ORGANIZATION INDEX INCLUDING B", 25186 },
        { "CREATE TABLE IOT2 (A NUMBER, B NUMBER, C NUMBER, PRIMARY KEY (A, B)) ORGANIZATION INDEX INCLUDING A "
          "OVERFLOW",
            25185 },
        { "CREATE TABLE IOT2 (A NUMBER PRIMARY KEY) ORGANIZATION INDEX INCLUDING Z OVERFLOW", 904 },
        { "CREATE TABLE IOT2 (A NUMBER PRIMARY KEY) ORGANIZATION INDEX OVERFLOW TABLESPACE NO_SUCH_SPACE", 959 },
        { "ALTER TABLE IOT1 DROP PRIMARY KEY", 25188 },
        { "ALTER TABLE IOT1 DISABLE CONSTRAINT PK_IOT1", 25188 },
        { "ALTER TABLE IOT1 MODIFY CONSTRAINT PK_IOT1 DISABLE", 25188 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'IOT2'"), "0");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'PK_IOT1'"), "ENABLED");

    // A key column that is the last one may divide the row, and a table without overflow lists no overflow segment.
    exec(*c, "CREATE TABLE IOT3 (A NUMBER, B NUMBER, PRIMARY KEY (A, B)) ORGANIZATION INDEX INCLUDING B OVERFLOW");
    exec(*c, "CREATE TABLE IOT4 (A NUMBER PRIMARY KEY) ORGANIZATION INDEX");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE IOT_NAME = 'IOT4'"), "0");
    EXPECT_EQ(value(*c, "SELECT PCT_THRESHOLD FROM USER_INDEXES WHERE TABLE_NAME = 'IOT4'"), "50");

    exec(*c, "DROP TABLE IOT1");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE IOT_NAME = 'IOT1'"), "0");
}

TEST_F(EmbeddedTest, MappingTablesOfIndexOrganizedTablesComeAndGoWithTheirClauses)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE IOT5 (A NUMBER PRIMARY KEY, B VARCHAR2(10)) ORGANIZATION INDEX TABLESPACE SYSTEM MAPPING TABLE");
    const QString mapping = "SYS_IOT_MAP_" + value(*c, "SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'IOT5'");
    const QString segments
        = "SELECT TABLE_NAME, IOT_TYPE, IOT_NAME, TABLESPACE_NAME FROM USER_TABLES WHERE IOT_NAME = 'IOT5'";
    EXPECT_EQ(rows(*c, segments), (QList<QStringList> { { mapping, "IOT_MAPPING", "IOT5", "SYSTEM" } }));
    exec(*c, "ALTER TABLE IOT5 MOVE NOMAPPING");
    EXPECT_EQ(rows(*c, segments), QList<QStringList>());
    exec(*c, "ALTER TABLE IOT5 MOVE MAPPING TABLE");
    EXPECT_EQ(rows(*c, segments).size(), 1);
    exec(*c, "CREATE TABLE IOT6 (A NUMBER PRIMARY KEY) ORGANIZATION INDEX MAPPING TABLE NOMAPPING");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE IOT_NAME = 'IOT6'"), "0");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE DEPT MOVE MAPPING TABLE"); }), 1735);
    exec(*c, "DROP TABLE IOT5");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'SYS_IOT_MAP%'"), "0");
}

TEST_F(EmbeddedTest, IndexKindsAndStatesAreKept)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE BITMAP INDEX EMP_JOB_BX ON EMP (JOB)");
    exec(*c, "CREATE INDEX EMP_MGR_RX ON EMP (MGR) REVERSE COMPRESS INVISIBLE PCTFREE 30 NOLOGGING");
    exec(*c, "CREATE INDEX EMP_HIRE_UX ON EMP (HIREDATE) UNUSABLE");
    const QString columns = "SELECT INDEX_NAME, INDEX_TYPE, COMPRESSION, VISIBILITY, PCT_FREE, LOGGING, STATUS FROM "
                            "USER_INDEXES WHERE INDEX_NAME LIKE 'EMP\\_%' ESCAPE '\\' ORDER BY INDEX_NAME";
    EXPECT_EQ(rows(*c, columns),
        (QList<QStringList> { { "EMP_HIRE_UX", "NORMAL", "DISABLED", "VISIBLE", "10", "YES", "UNUSABLE" },
            { "EMP_JOB_BX", "BITMAP", "DISABLED", "VISIBLE", "10", "YES", "VALID" },
            { "EMP_MGR_RX", "NORMAL/REV", "ENABLED", "INVISIBLE", "30", "NO", "VALID" } }));
    exec(*c, "ALTER INDEX EMP_HIRE_UX REBUILD");
    exec(*c, "ALTER INDEX EMP_MGR_RX REBUILD NOREVERSE");
    exec(*c, "ALTER INDEX EMP_MGR_RX VISIBLE");
    exec(*c, "ALTER INDEX EMP_JOB_BX UNUSABLE");
    exec(*c, "ALTER INDEX EMP_JOB_BX RENAME TO EMP_JOB_BITMAP");
    EXPECT_EQ(rows(*c, columns),
        (QList<QStringList> { { "EMP_HIRE_UX", "NORMAL", "DISABLED", "VISIBLE", "10", "YES", "VALID" },
            { "EMP_JOB_BITMAP", "BITMAP", "DISABLED", "VISIBLE", "10", "YES", "UNUSABLE" },
            { "EMP_MGR_RX", "NORMAL", "ENABLED", "VISIBLE", "30", "NO", "VALID" } }));
    // The old name is free again.
    exec(*c, "CREATE INDEX EMP_JOB_BX ON EMP (JOB, SAL)");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER INDEX NO_SUCH_INDEX REBUILD"); }), 1418);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER INDEX EMP_MGR_RX RENAME TO EMP_HIRE_UX"); }), 955);
}

TEST_F(EmbeddedTest, MovingATableLeavesItsIndexesUnusableUnlessKept)
{
    auto c = logon("SCOTT", "tiger");
    const QString statuses = "SELECT INDEX_NAME, STATUS FROM USER_INDEXES WHERE TABLE_NAME = :T ORDER BY INDEX_NAME";
    exec(*c, "ALTER TABLE EMP MOVE TABLESPACE USERS");
    EXPECT_EQ(rows(*c, statuses, { "EMP" }),
        (QList<QStringList> {
            { "IX_EMP_DEPTNO", "UNUSABLE" }, { "IX_EMP_ENAME", "UNUSABLE" }, { "PK_EMP", "UNUSABLE" } }));
    exec(*c, "ALTER INDEX PK_EMP REBUILD");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'PK_EMP'"), "VALID");
    exec(*c, "ALTER TABLE DEPT MOVE ONLINE");
    exec(*c, "ALTER TABLE SALGRADE MOVE UPDATE INDEXES");
    EXPECT_EQ(rows(*c, statuses, { "DEPT" }), (QList<QStringList> { { "PK_DEPT", "VALID" } }));
    EXPECT_EQ(rows(*c, statuses, { "SALGRADE" }), (QList<QStringList> { { "PK_SALGRADE", "VALID" } }));
}

TEST_F(EmbeddedTest, TriggersOfATableAreEnabledAndDisabledTogether)
{
    auto c = logon("SCOTT", "tiger");
    const QString status = "SELECT STATUS FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'TRG_EMP_SAL'";
    exec(*c, "ALTER TABLE EMP DISABLE ALL TRIGGERS");
    EXPECT_EQ(value(*c, status), "DISABLED");
    exec(*c, "ALTER TABLE EMP ENABLE ALL TRIGGERS");
    EXPECT_EQ(value(*c, status), "ENABLED");
}

TEST_F(EmbeddedTest, InMemorySettingsOfTablesColumnsAndTablespacesAreKeptAndShown)
{
    auto c = logon("KLADMIN", "kladmin");
    const QString table = "SELECT INMEMORY, INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, "
                          "INMEMORY_DUPLICATE FROM DBA_TABLES WHERE OWNER = 'KLADMIN' AND TABLE_NAME = :N";
    const QString columns = "SELECT COLUMN_NAME, INMEMORY_COMPRESSION FROM V$IM_COLUMN_LEVEL WHERE OWNER = 'KLADMIN' "
                            "AND TABLE_NAME = :N ORDER BY SEGMENT_COLUMN_ID";
    exec(*c,
        "CREATE TABLE IM1 (A NUMBER, B VARCHAR2(10), C DATE) INMEMORY MEMCOMPRESS FOR QUERY LOW PRIORITY HIGH "
        "INMEMORY MEMCOMPRESS FOR DML(A) NO INMEMORY(C) PCTFREE 5");
    EXPECT_EQ(rows(*c, table, { "IM1" }),
        (QList<QStringList> { { "ENABLED", "FOR QUERY LOW", "HIGH", "AUTO", "NO DUPLICATE" } }));
    EXPECT_EQ(rows(*c, columns, { "IM1" }),
        (QList<QStringList> { { "A", "FOR DML" }, { "B", "DEFAULT" }, { "C", "NO INMEMORY" } }));

    // What an ALTER leaves out stays while the table stays in memory; switched off, the table forgets it all.
    exec(*c, "ALTER TABLE IM1 INMEMORY DISTRIBUTE BY ROWID RANGE DUPLICATE ALL INMEMORY NO MEMCOMPRESS(B)");
    EXPECT_EQ(rows(*c, table, { "IM1" }),
        (QList<QStringList> { { "ENABLED", "FOR QUERY LOW", "HIGH", "BY ROWID RANGE", "DUPLICATE ALL" } }));
    EXPECT_EQ(rows(*c, columns, { "IM1" }).value(1), (QStringList { "B", "NO MEMCOMPRESS" }));
    exec(*c, "ALTER TABLE IM1 NO INMEMORY");
    EXPECT_EQ(
        rows(*c, table, { "IM1" }), (QList<QStringList> { { "DISABLED", "<null>", "<null>", "<null>", "<null>" } }));
    EXPECT_TRUE(rows(*c, columns, { "IM1" }).isEmpty());
    exec(*c, "ALTER TABLE IM1 INMEMORY");
    EXPECT_EQ(rows(*c, table, { "IM1" }),
        (QList<QStringList> { { "ENABLED", "FOR QUERY LOW", "NONE", "AUTO", "NO DUPLICATE" } }));
    EXPECT_EQ(rows(*c, columns, { "IM1" }).value(2), (QStringList { "C", "DEFAULT" }));

    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IM1 INMEMORY MEMCOMPRESS BASIC"); }), 905);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IM1 NO INMEMORY(NO_SUCH_COLUMN)"); }), 904);

    // A tablespace's default, after its default storage in the CREATE and alone in the ALTER.
    const QString tablespace = "SELECT DEF_INMEMORY, DEF_INMEMORY_COMPRESSION, DEF_INMEMORY_PRIORITY FROM "
                               "DBA_TABLESPACES WHERE TABLESPACE_NAME = :N";
    exec(*c,
        "CREATE TABLESPACE IMTS DATAFILE 'imts01.dbf' SIZE 10M DEFAULT STORAGE (INITIAL 64K) "
        "DEFAULT INMEMORY MEMCOMPRESS FOR CAPACITY");
    EXPECT_EQ(rows(*c, tablespace, { "IMTS" }), (QList<QStringList> { { "ENABLED", "FOR CAPACITY LOW", "NONE" } }));
    exec(*c, "ALTER TABLESPACE IMTS DEFAULT INMEMORY PRIORITY CRITICAL");
    EXPECT_EQ(rows(*c, tablespace, { "IMTS" }), (QList<QStringList> { { "ENABLED", "FOR CAPACITY LOW", "CRITICAL" } }));
    exec(*c, "ALTER TABLESPACE IMTS DEFAULT NO INMEMORY");
    EXPECT_EQ(rows(*c, tablespace, { "USERS" }), (QList<QStringList> { { "DISABLED", "<null>", "<null>" } }));
    EXPECT_EQ(rows(*c, tablespace, { "IMTS" }), (QList<QStringList> { { "DISABLED", "<null>", "<null>" } }));
}

TEST_F(EmbeddedTest, PartitionsKeepTheirOwnInMemorySettingsOrFollowTheirTable)
{
    auto c = logon("KLADMIN", "kladmin");
    const QString partitions = "SELECT PARTITION_NAME, INMEMORY, INMEMORY_COMPRESSION, INMEMORY_PRIORITY FROM "
                               "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IMP' ORDER BY PARTITION_POSITION";
    exec(*c,
        "CREATE TABLE IMP (ID NUMBER) INMEMORY PRIORITY LOW PARTITION BY RANGE (ID) (PARTITION P1 VALUES LESS THAN "
        "(10) NO INMEMORY, PARTITION P2 VALUES LESS THAN (20) INMEMORY MEMCOMPRESS FOR CAPACITY HIGH PRIORITY HIGH, "
        "PARTITION P3 VALUES LESS THAN (30))");
    EXPECT_EQ(rows(*c, partitions),
        (QList<QStringList> { { "P1", "DISABLED", "<null>", "<null>" },
            { "P2", "ENABLED", "FOR CAPACITY HIGH", "HIGH" }, { "P3", "ENABLED", "FOR QUERY LOW", "LOW" } }));

    // The statement the In-Memory partition dialog gives, and its undoing.
    exec(*c,
        "ALTER TABLE IMP MODIFY PARTITION P1\n    INMEMORY\n        MEMCOMPRESS FOR QUERY HIGH\n        "
        "PRIORITY CRITICAL");
    exec(*c, "ALTER TABLE IMP MODIFY PARTITION P3 NO INMEMORY");
    exec(*c, "ALTER TABLE IMP ADD PARTITION P4 VALUES LESS THAN (40)");
    EXPECT_EQ(rows(*c, partitions),
        (QList<QStringList> { { "P1", "ENABLED", "FOR QUERY HIGH", "CRITICAL" },
            { "P2", "ENABLED", "FOR CAPACITY HIGH", "HIGH" }, { "P3", "DISABLED", "<null>", "<null>" },
            { "P4", "ENABLED", "FOR QUERY LOW", "LOW" } }));

    // A setting of the whole table is that of every partition.
    exec(*c, "ALTER TABLE IMP NO INMEMORY");
    EXPECT_EQ(
        value(*c, "SELECT COUNT(*) FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IMP' AND INMEMORY = 'DISABLED'"), "4");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IMP MODIFY PARTITION P1 INMEMORY (ID)"); }), 905);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IMP MODIFY PARTITION P9 INMEMORY"); }), 2149);
}

// The first tablespaces keep their segments in the database's own file: the file views name that file, and its
// figures follow the work done. Filling a table grows the used space of its tablespace; dropping it gives the pages
// back to the file's free space.
TEST_F(EmbeddedTest, DataFilesAreTheDatabaseFileWithItsRealFigures)
{
    auto system = logon("SYSTEM", "kldemo");
    const QString databaseFile = QFileInfo(demoFile()).absoluteFilePath();
    EXPECT_EQ(rows(*system,
                  "SELECT TABLESPACE_NAME, FILE_NAME FROM DBA_DATA_FILES WHERE TABLESPACE_NAME IN ('SYSTEM', "
                  "'SYSAUX', 'UNDOTBS1', 'USERS') ORDER BY FILE_ID"),
        Rows({ { "SYSTEM", databaseFile }, { "SYSAUX", databaseFile }, { "UNDOTBS1", databaseFile },
            { "USERS", databaseFile } }));
    EXPECT_EQ(value(*system, "SELECT COUNT(*) FROM V$DATAFILE WHERE NAME = :F", { databaseFile }), "4");

    const QString usedInUsers = QStringLiteral(
        "SELECT (SELECT SUM(BYTES) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'USERS') - NVL((SELECT SUM(BYTES) "
        "FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME = 'USERS'), 0) FROM DUAL");
    const QString fileBytes = QStringLiteral("SELECT SUM(BYTES) FROM DBA_DATA_FILES WHERE FILE_NAME = :F");
    const QString freeBytes = QStringLiteral("SELECT NVL(SUM(BYTES), 0) FROM DBA_FREE_SPACE WHERE FILE_ID = 1");
    const qint64 usedBefore = value(*system, usedInUsers).toLongLong();

    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE FILLED (ID NUMBER, PAD VARCHAR2(400))");
    exec(*scott, "INSERT INTO FILLED SELECT LEVEL, RPAD('x', 400, 'x') FROM DUAL CONNECT BY LEVEL <= 3000");
    exec(*scott, "COMMIT");
    const qint64 usedFilled = value(*system, usedInUsers).toLongLong();
    EXPECT_GE(usedFilled - usedBefore, 3000 * 400);
    // Every page of the file is some tablespace's: the shares add up to at least what the file holds on disk.
    EXPECT_GE(value(*system, fileBytes, { databaseFile }).toLongLong(), QFileInfo(databaseFile).size());
    EXPECT_EQ(
        value(*system, "SELECT BYTES / BLOCKS FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'USERS' AND BLOCKS > 0"),
        "8192");

    const qint64 freeFilled = value(*system, freeBytes).toLongLong();
    exec(*scott, "DROP TABLE FILLED PURGE");
    EXPECT_EQ(value(*system, usedInUsers).toLongLong(), usedBefore);
    EXPECT_GE(value(*system, freeBytes).toLongLong() - freeFilled, 3000 * 400);

    // What the file may grow to is a setting; its size grows with its data and is not set by hand.
    exec(*system, QStringLiteral("ALTER DATABASE DATAFILE '%1' AUTOEXTEND ON MAXSIZE 2G").arg(databaseFile));
    EXPECT_EQ(value(*system, "SELECT DISTINCT MAXBYTES FROM DBA_DATA_FILES WHERE FILE_NAME = :F", { databaseFile }),
        "2147483648");
    EXPECT_EQ(
        oraCode([&] { exec(*system, QStringLiteral("ALTER DATABASE DATAFILE '%1' RESIZE 100M").arg(databaseFile)); }),
        3001);
}
