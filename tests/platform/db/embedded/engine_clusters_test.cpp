#include "embeddedfixture.h"

using namespace platform::db;

namespace {
using Rows = QList<QStringList>;
}

TEST_F(EmbeddedTest, AnIndexClusterTakesRowsOnceItHasItsIndexAndGoesWithItsTables)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott,
        "CREATE CLUSTER EMP_DEPT (DEPTNO NUMBER(3)) SIZE 600 PCTFREE 5 TABLESPACE KLDATA STORAGE (INITIAL 200K)");
    EXPECT_EQ(rows(*scott,
                  "SELECT CLUSTER_TYPE, FUNCTION, HASHKEYS, KEY_SIZE, PCT_FREE, PCT_USED, INI_TRANS, TABLESPACE_NAME, "
                  "INITIAL_EXTENT, CACHE, SINGLE_TABLE FROM USER_CLUSTERS WHERE CLUSTER_NAME = 'EMP_DEPT'"),
        Rows({ { "INDEX", "<null>", "0", "600", "5", "40", "2", "KLDATA", "204800", "    N", "    N" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP_DEPT'"),
        Rows({ { "DEPTNO", "NUMBER", "3" } }));
    EXPECT_EQ(value(*scott, "SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP_DEPT'"), "CLUSTER");

    exec(*scott, "CREATE TABLE C_DEPT (DEPTNO NUMBER(3) PRIMARY KEY, DNAME VARCHAR2(14)) CLUSTER EMP_DEPT (DEPTNO)");
    EXPECT_EQ(errorText([&] { exec(*scott, "INSERT INTO C_DEPT VALUES (10, 'ACCOUNTING')"); }),
        "ORA-02032: clustered tables cannot be used before the cluster index is built");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE UNIQUE INDEX EMP_DEPT_IX ON CLUSTER EMP_DEPT"); }), 1715);
    exec(*scott, "CREATE INDEX EMP_DEPT_IX ON CLUSTER EMP_DEPT INITRANS 3");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE INDEX EMP_DEPT_IX2 ON CLUSTER EMP_DEPT"); }), 2033);
    EXPECT_EQ(rows(*scott,
                  "SELECT INDEX_TYPE, TABLE_NAME, TABLE_TYPE, UNIQUENESS, INI_TRANS FROM USER_INDEXES WHERE "
                  "INDEX_NAME = 'EMP_DEPT_IX'"),
        Rows({ { "CLUSTER", "EMP_DEPT", "CLUSTER", "NONUNIQUE", "3" } }));
    EXPECT_EQ(rows(*scott, "SELECT TABLE_NAME, COLUMN_NAME FROM USER_IND_COLUMNS WHERE INDEX_NAME = 'EMP_DEPT_IX'"),
        Rows({ { "EMP_DEPT", "DEPTNO" } }));

    exec(*scott, "INSERT INTO C_DEPT VALUES (10, 'ACCOUNTING')");
    exec(*scott,
        "CREATE TABLE C_EMP (EMPNO NUMBER(4) PRIMARY KEY, DEPT NUMBER(3) REFERENCES C_DEPT) CLUSTER EMP_DEPT (DEPT)");
    exec(*scott, "INSERT INTO C_EMP VALUES (7839, 10)");
    EXPECT_EQ(rows(*scott,
                  "SELECT TABLE_NAME, CLUSTER_NAME, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME LIKE 'C\\_%' "
                  "ESCAPE '\\' ORDER BY 1"),
        Rows({ { "C_DEPT", "EMP_DEPT", "KLDATA" }, { "C_EMP", "EMP_DEPT", "KLDATA" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT CLUSTER_NAME, CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS "
                  "ORDER BY TABLE_NAME"),
        Rows({ { "EMP_DEPT", "DEPTNO", "C_DEPT", "DEPTNO" }, { "EMP_DEPT", "DEPTNO", "C_EMP", "DEPT" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_CLUSTERS WHERE CLUSTER_NAME = 'EMP_DEPT'"), "1");
    EXPECT_EQ(rows(*logon("SALES", "sales"), "SELECT CLUSTER_NAME FROM ALL_CLUSTERS WHERE OWNER = 'SCOTT'"), Rows());

    // The rows go as the whole cluster is truncated, never one table of it.
    EXPECT_EQ(oraCode([&] { exec(*scott, "TRUNCATE TABLE C_EMP"); }), 3292);
    exec(*scott, "TRUNCATE CLUSTER EMP_DEPT REUSE STORAGE");
    EXPECT_EQ(value(*scott, "SELECT (SELECT COUNT(*) FROM C_DEPT) + (SELECT COUNT(*) FROM C_EMP) FROM DUAL"), "0");

    exec(*scott, "ALTER CLUSTER EMP_DEPT PCTFREE 20 SIZE 1K CACHE");
    EXPECT_EQ(rows(*scott, "SELECT PCT_FREE, KEY_SIZE, CACHE FROM USER_CLUSTERS"), Rows({ { "20", "1024", "    Y" } }));
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER CLUSTER EMP_DEPT HASHKEYS 10"); }), 922);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER CLUSTER NO_CLUSTER PCTFREE 5"); }), 943);

    // A cluster goes with its tables only when told to, and their keys referenced from outside only with CASCADE.
    exec(*scott, "CREATE TABLE C_BONUS (DEPTNO NUMBER(3) CONSTRAINT C_BONUS_FK REFERENCES C_DEPT)");
    EXPECT_EQ(errorText([&] { exec(*scott, "DROP CLUSTER EMP_DEPT"); }), "ORA-00951: cluster not empty");
    EXPECT_EQ(oraCode([&] { exec(*scott, "DROP CLUSTER EMP_DEPT INCLUDING TABLES"); }), 2449);
    exec(*scott, "DROP CLUSTER EMP_DEPT INCLUDING TABLES CASCADE CONSTRAINTS");
    EXPECT_EQ(rows(*scott,
                  "SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME IN ('EMP_DEPT', 'EMP_DEPT_IX', 'C_DEPT', "
                  "'C_EMP', 'C_BONUS')"),
        Rows({ { "C_BONUS" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'C_BONUS'"), "0");
    EXPECT_EQ(oraCode([&] { exec(*scott, "DROP CLUSTER EMP_DEPT"); }), 943);
}

TEST_F(EmbeddedTest, ATableJoinsAClusterByColumnsOfTheKeysTypes)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE CLUSTER PAIR_CL (ID NUMBER(5), DAY DATE)");
    exec(*scott, "CREATE CLUSTER INT_CL (ID INT)");
    struct Case
    {
        const char* table;
        int error;
    };
    const Case cases[] = {
        { "CREATE TABLE T1 (ID NUMBER(5), DAY DATE) CLUSTER NO_CL (ID, DAY)", 943 },
        { "CREATE TABLE T1 (ID NUMBER(5), DAY DATE) CLUSTER PAIR_CL (ID)", 944 },
        { "CREATE TABLE T1 (ID NUMBER(5), DAY DATE) CLUSTER PAIR_CL (ID, NOPE)", 945 },
        { "CREATE TABLE T1 (ID VARCHAR2(5), DAY DATE) CLUSTER PAIR_CL (ID, DAY)", 1753 },
        { "CREATE TABLE T1 (ID NUMBER(6), DAY DATE) CLUSTER PAIR_CL (ID, DAY)", 1753 },
        { "CREATE TABLE T1 (ID NUMBER) CLUSTER INT_CL (ID)", 1753 },
        { "CREATE TABLE T1 (ID INTEGER) CLUSTER INT_CL (ID)", 0 },
        { "CREATE TABLE T2 (DAY DATE, ID NUMBER(5)) CLUSTER PAIR_CL (ID, DAY)", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*scott, c.table); }), c.error) << c.table;
    EXPECT_EQ(
        rows(*scott, "SELECT TABLE_NAME, CLUSTER_NAME FROM USER_TABLES WHERE CLUSTER_NAME IS NOT NULL ORDER BY 1"),
        Rows({ { "T1", "INT_CL" }, { "T2", "PAIR_CL" } }));
}

TEST_F(EmbeddedTest, HashClustersKeepTheirHashFunctionAndTakeRowsWithoutAnIndex)
{
    auto scott = logon("SCOTT", "tiger");
    struct Case
    {
        const char* cluster;
        Rows shown; // FUNCTION, HASHKEYS, SINGLE_TABLE
    };
    const Case cases[] = {
        { "CREATE CLUSTER H_DEFAULT (ID NUMBER(10)) HASHKEYS 100", { { "HASH", "DEFAULT2", "101", "    N" } } },
        { "CREATE CLUSTER H_COLUMN (ID NUMBER(10)) SINGLE TABLE HASHKEYS 10 HASH IS ID",
            { { "HASH", "COLUMN", "11", "    Y" } } },
        { "CREATE CLUSTER H_EXPR (A NUMBER, B VARCHAR2(10)) HASHKEYS 1 HASH IS MOD(A, 7)",
            { { "HASH", "HASH EXPRESSION", "2", "    N" } } },
    };
    for (const Case& c : cases) {
        exec(*scott, c.cluster);
        const QString name = QString::fromLatin1(c.cluster).section(u' ', 2, 2);
        EXPECT_EQ(rows(*scott,
                      "SELECT CLUSTER_TYPE, FUNCTION, HASHKEYS, SINGLE_TABLE FROM USER_CLUSTERS WHERE "
                      "CLUSTER_NAME = :N",
                      { name }),
            c.shown)
            << c.cluster;
    }
    EXPECT_EQ(rows(*scott, "SELECT CLUSTER_NAME, HASH_EXPRESSION FROM USER_CLUSTER_HASH_EXPRESSIONS ORDER BY 1"),
        Rows({ { "H_COLUMN", "ID" }, { "H_EXPR", "MOD(A, 7)" } }));
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE CLUSTER H_BOTH (ID NUMBER) INDEX HASHKEYS 5"); }), 2464);
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE CLUSTER H_SINGLE (ID NUMBER) SINGLE TABLE"); }), 921);

    exec(*scott, "CREATE TABLE H_ROWS (ID NUMBER(10), NAME VARCHAR2(10)) CLUSTER H_DEFAULT (ID)");
    exec(*scott, "INSERT INTO H_ROWS VALUES (1, 'ONE')");
    EXPECT_EQ(value(*scott, "SELECT NAME FROM H_ROWS WHERE ID = 1"), "ONE");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE INDEX H_IX ON CLUSTER H_DEFAULT"); }), 2464);
    EXPECT_EQ(errorText([&] { exec(*scott, "TRUNCATE CLUSTER H_DEFAULT"); }),
        "ORA-03293: Cluster to be truncated is a HASH CLUSTER");
    exec(*scott, "CREATE TABLE H_ONE (ID NUMBER(10)) CLUSTER H_COLUMN (ID)");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE TABLE H_TWO (ID NUMBER(10)) CLUSTER H_COLUMN (ID)"); }), 25136);
}

TEST_F(EmbeddedTest, AClusterIsTheSegmentOfItsTables)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE CLUSTER SEG_IX (ID NUMBER) TABLESPACE KLDATA");
    exec(*scott, "CREATE INDEX SEG_IX_I ON CLUSTER SEG_IX");
    exec(*scott, "CREATE TABLE SEG_T (ID NUMBER, PAD VARCHAR2(400)) CLUSTER SEG_IX (ID)");
    exec(*scott, "CREATE CLUSTER SEG_H (ID NUMBER) SIZE 1024 HASHKEYS 100");
    const QString segments = "SELECT SEGMENT_NAME, SEGMENT_TYPE, TABLESPACE_NAME, BYTES FROM USER_SEGMENTS WHERE "
                             "SEGMENT_NAME IN ('SEG_IX', 'SEG_T', 'SEG_H') ORDER BY 1";
    const Rows created = rows(*scott, segments);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1], QStringList({ "SEG_IX", "CLUSTER", "KLDATA", "65536" }));
    // 101 hash keys of 1024 bytes, eight to a block: thirteen blocks at once.
    EXPECT_EQ(created[0].mid(0, 2), QStringList({ "SEG_H", "CLUSTER" }));
    EXPECT_GE(created[0][3].toLongLong(), 13 * 8192);

    // The clustered table's rows grow its cluster's segment; its extents are the cluster's.
    exec(*scott, "INSERT INTO SEG_T SELECT LEVEL, RPAD('x', 400, 'x') FROM DUAL CONNECT BY LEVEL <= 2000");
    const Rows filled = rows(*scott, segments);
    ASSERT_EQ(filled.size(), 2);
    EXPECT_GT(filled[1][3].toLongLong(), 400 * 2000);
    EXPECT_EQ(value(*scott, "SELECT SUM(BYTES) FROM USER_EXTENTS WHERE SEGMENT_NAME = 'SEG_IX'"), filled[1][3]);
}
