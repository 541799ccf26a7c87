#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

const char* const kRangeTable
    = "CREATE TABLE SALES_R (ID NUMBER PRIMARY KEY, SOLD DATE, AMOUNT NUMBER(10,2)) PARTITION BY RANGE (SOLD) ("
      "PARTITION Q1 VALUES LESS THAN (TO_DATE('2024-04-01', 'YYYY-MM-DD')) TABLESPACE USERS, "
      "PARTITION Q2 VALUES LESS THAN (DATE '2024-07-01') PCTFREE 20 NOLOGGING, "
      "PARTITION QMAX VALUES LESS THAN (MAXVALUE)) ENABLE ROW MOVEMENT";

const char* const kNumberRange = "CREATE TABLE NR (K NUMBER, V VARCHAR2(10)) PARTITION BY RANGE (K) ("
                                 "PARTITION P1 VALUES LESS THAN (100), PARTITION P2 VALUES LESS THAN (200))";

QString dateBound(const QString& day)
{
    return QStringLiteral("TO_DATE(' %1 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')").arg(day);
}

} // namespace

class PartitionTest : public EmbeddedTest
{
protected:
    // The partitions of a table or index as NAME:HIGH_VALUE, in their order.
    static QStringList partitions(Connection& c, const QString& view, const QString& column, const QString& name)
    {
        QStringList list;
        for (const QStringList& row : rows(c,
                 QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE FROM %1 WHERE %2 = '%3' ORDER BY "
                                "PARTITION_POSITION")
                     .arg(view, column, name)))
            list.append(row[0] + u':' + row[1]);
        return list;
    }
};

TEST_F(PartitionTest, RangePartitionsAreShownAsOracleShowsThem)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kRangeTable);
    EXPECT_EQ(value(*c, "SELECT PARTITIONED FROM USER_TABLES WHERE TABLE_NAME = 'SALES_R'"), "YES");
    EXPECT_EQ(value(*c, "SELECT PARTITIONED FROM USER_TABLES WHERE TABLE_NAME = 'EMP'"), "NO");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, PARTITIONING_KEY_COUNT, "
                  "DEF_TABLESPACE_NAME FROM USER_PART_TABLES WHERE TABLE_NAME = 'SALES_R'"),
        (Rows { { "RANGE", "NONE", "3", "1", "USERS" } }));
    EXPECT_EQ(rows(*c, "SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM USER_PART_KEY_COLUMNS"),
        (Rows { { "SALES_R", "TABLE", "SOLD", "1" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, HIGH_VALUE, HIGH_VALUE_LENGTH, PARTITION_POSITION, TABLESPACE_NAME, "
                  "PCT_FREE, LOGGING, COMPOSITE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES_R' ORDER BY "
                  "PARTITION_POSITION"),
        (Rows { { "Q1", dateBound("2024-04-01"), "83", "1", "USERS", "10", "YES", "NO" },
            { "Q2", dateBound("2024-07-01"), "83", "2", "USERS", "20", "NO", "NO" },
            { "QMAX", "MAXVALUE", "8", "3", "USERS", "10", "YES", "NO" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = 'SCOTT'"), "3");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TAB_SUBPARTITIONS"), "0");
}

TEST_F(PartitionTest, RowsArePlacedInTheirPartition)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kRangeTable);
    exec(*c, kNumberRange);
    for (const char* row : { "1, DATE '2024-01-15', 10", "2, DATE '2024-03-31', 20", "3, DATE '2024-04-01', 30",
             "4, DATE '2030-01-01', 40", "5, NULL, 50" })
        exec(*c, QStringLiteral("INSERT INTO SALES_R VALUES (%1)").arg(row));
    const QList<QPair<QString, QString>> placed = {
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SALES_R PARTITION (Q1)", "1,2" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SALES_R PARTITION (Q2)", "3" },
        // A NULL key sorts above every value: it goes to the MAXVALUE partition.
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SALES_R PARTITION (QMAX)", "4,5" },
        { "SELECT COUNT(*) FROM SALES_R PARTITION FOR (DATE '2024-05-05')", "1" },
        { "SELECT S.ID FROM SALES_R PARTITION (Q2) S WHERE S.ROWID IS NOT NULL", "3" },
        { "SELECT COUNT(*) FROM SALES_R", "5" },
    };
    for (const auto& [sql, expected] : placed)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // Changes through a partition-extended name touch that partition only.
    EXPECT_EQ(exec(*c, "UPDATE SALES_R PARTITION (Q1) SET AMOUNT = AMOUNT + 1"), 2);
    EXPECT_EQ(exec(*c, "DELETE FROM SALES_R PARTITION (QMAX) WHERE ID > 4"), 1);
    EXPECT_EQ(exec(*c, "INSERT INTO SALES_R PARTITION (Q2) VALUES (6, DATE '2024-06-30', 60)"), 1);
    EXPECT_EQ(
        exec(*c, "INSERT INTO SALES_R PARTITION (Q1) SELECT ID + 100, SOLD, AMOUNT FROM SALES_R PARTITION (Q1)"), 2);
    EXPECT_EQ(value(*c, "SELECT SUM(AMOUNT) FROM SALES_R PARTITION (Q1)"), "64");
    const QList<QPair<QString, int>> refused = {
        { "INSERT INTO NR VALUES (200, 'x')", 14400 },
        { "INSERT INTO NR VALUES (NULL, 'x')", 14400 },
        { "UPDATE NR SET K = 500", 0 },
        { "INSERT INTO NR PARTITION (P1) VALUES (150, 'x')", 14401 },
        { "INSERT INTO SALES_R PARTITION (Q1) VALUES (7, DATE '2024-05-01', 1)", 14401 },
        { "SELECT * FROM SALES_R PARTITION (Q9)", 2149 },
        { "DELETE FROM SALES_R PARTITION (Q9)", 2149 },
        { "SELECT * FROM EMP PARTITION (P1)", 14501 },
        { "SELECT * FROM SALES_R SUBPARTITION (Q1)", 14251 },
        { "SELECT * FROM SALES_R PARTITION FOR (1, 2)", 14017 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "INSERT INTO NR VALUES (150, 'x')");
    EXPECT_EQ(oraCode([&] { exec(*c, "UPDATE NR SET K = 500"); }), 14400);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NR PARTITION (P2)"), "1");
    // A table with triggers takes no changes through a partition-extended name, rather than changing every
    // partition.
    exec(*c, "CREATE TRIGGER NR_T BEFORE INSERT OR UPDATE OR DELETE ON NR FOR EACH ROW BEGIN NULL; END;");
    for (const char* sql : { "UPDATE NR PARTITION (P1) SET V = 'y'", "DELETE FROM NR PARTITION (P1)",
             "INSERT INTO NR PARTITION (P1) VALUES (50, 'x')" })
        EXPECT_EQ(oraCode([&] { exec(*c, sql); }), 3001) << sql;
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NR"), "1");
}

TEST_F(PartitionTest, ListAndHashPartitions)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE REGIONS_L (ID NUMBER, REGION VARCHAR2(10)) PARTITION BY LIST (REGION) ("
        "PARTITION P_EAST VALUES ('EAST', 'NORTH'), PARTITION P_WEST VALUES ('WEST', NULL), "
        "PARTITION P_OTHER VALUES (DEFAULT))");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "REGIONS_L"),
        (QStringList { "P_EAST:'EAST', 'NORTH'", "P_WEST:'WEST', NULL", "P_OTHER:DEFAULT" }));
    exec(*c,
        "INSERT INTO REGIONS_L SELECT ROWNUM, COLUMN_VALUE FROM (SELECT 'EAST' COLUMN_VALUE FROM DUAL UNION ALL "
        "SELECT 'NORTH' FROM DUAL UNION ALL SELECT 'WEST' FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL "
        "SELECT 'SOUTH' FROM DUAL)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM REGIONS_L PARTITION (P_EAST)"), "2");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM REGIONS_L PARTITION (P_WEST)"), "2");
    EXPECT_EQ(value(*c, "SELECT REGION FROM REGIONS_L PARTITION (P_OTHER)"), "SOUTH");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM REGIONS_L PARTITION FOR ('WEST')"), "2");
    EXPECT_EQ(oraCode([&] {
        exec(*c,
            "CREATE TABLE L2 (R VARCHAR2(5)) PARTITION BY LIST (R) (PARTITION A VALUES ('X'), PARTITION B "
            "VALUES ('Y', 'X'))");
    }),
        14312);
    EXPECT_EQ(oraCode([&] {
        exec(*c,
            "CREATE TABLE L3 (R VARCHAR2(5)) PARTITION BY LIST (R) (PARTITION A VALUES LESS "
            "THAN ('X'))");
    }),
        14310);
    EXPECT_EQ(oraCode([&] {
        exec(*c,
            "CREATE TABLE R3 (R NUMBER) PARTITION BY RANGE (R) (PARTITION A VALUES LESS "
            "THAN (10), PARTITION B VALUES LESS THAN (5))");
    }),
        14037);
    EXPECT_EQ(oraCode([&] {
        exec(*c,
            "CREATE TABLE R4 (R NUMBER) PARTITION BY RANGE (R) (PARTITION A VALUES LESS "
            "THAN (10, 20))");
    }),
        14017);
    EXPECT_EQ(oraCode([&] {
        exec(*c,
            "CREATE TABLE R5 (R NUMBER) PARTITION BY RANGE (NOPE) (PARTITION A VALUES "
            "LESS THAN (10))");
    }),
        904);

    exec(*c, "CREATE TABLE H (ID NUMBER) PARTITION BY HASH (ID) PARTITIONS 4");
    EXPECT_EQ(rows(*c,
                  "SELECT COUNT(*), COUNT(HIGH_VALUE), MIN(SUBSTR(PARTITION_NAME, 1, 5)) FROM "
                  "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'H'"),
        (Rows { { "4", "0", "SYS_P" } }));
    EXPECT_EQ(value(*c, "SELECT PARTITIONING_TYPE FROM USER_PART_TABLES WHERE TABLE_NAME = 'H'"), "HASH");
    exec(*c, "INSERT INTO H SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 200");
    // Every row is in exactly one partition, and the rows spread over all four.
    QStringList names;
    for (const QStringList& row : rows(*c, "SELECT PARTITION_NAME FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'H'"))
        names.append(row[0]);
    int total = 0;
    for (const QString& name : names) {
        const int count = value(*c, QStringLiteral("SELECT COUNT(*) FROM H PARTITION (%1)").arg(name)).toInt();
        EXPECT_GT(count, 20) << name.toStdString();
        total += count;
    }
    EXPECT_EQ(total, 200);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM H PARTITION FOR (77) WHERE ID = 77"), "1");
    exec(*c, "CREATE TABLE DEPT_H PARTITION BY HASH (DEPTNO) PARTITIONS 2 AS SELECT * FROM DEPT");
    EXPECT_EQ(value(*c, "SELECT PARTITION_COUNT FROM USER_PART_TABLES WHERE TABLE_NAME = 'DEPT_H'"), "2");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM DEPT_H"), "4");
}

TEST_F(PartitionTest, PartitionOperationsDoWhatOracleDoes)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kNumberRange);
    exec(*c, "INSERT INTO NR SELECT LEVEL * 10, 'v' FROM DUAL CONNECT BY LEVEL < 20");
    const QList<QPair<QString, QStringList>> steps = {
        { "ALTER TABLE NR ADD PARTITION P3 VALUES LESS THAN (300)", { "P1:100", "P2:200", "P3:300" } },
        { "ALTER TABLE NR SPLIT PARTITION P2 AT (150) INTO (PARTITION P2A, PARTITION P2B)",
            { "P1:100", "P2A:150", "P2B:200", "P3:300" } },
        { "ALTER TABLE NR MERGE PARTITIONS P2A, P2B INTO PARTITION P2", { "P1:100", "P2:200", "P3:300" } },
        { "ALTER TABLE NR RENAME PARTITION P3 TO P_300", { "P1:100", "P2:200", "P_300:300" } },
        { "ALTER TABLE NR DROP PARTITION P1", { "P2:200", "P_300:300" } },
        { "ALTER TABLE NR ADD PARTITION PMAX VALUES LESS THAN (MAXVALUE)", { "P2:200", "P_300:300", "PMAX:MAXVALUE" } },
        { "ALTER TABLE NR TRUNCATE PARTITION FOR (250)", { "P2:200", "P_300:300", "PMAX:MAXVALUE" } },
    };
    for (const auto& [sql, expected] : steps) {
        exec(*c, sql);
        EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "NR"), expected) << sql.toStdString();
    }
    // P1 (keys 10..90) was dropped with its rows; 100..190 are in P2; P_300 was truncated.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) || ':' || MIN(K) || '-' || MAX(K) FROM NR"), "10:100-190");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NR PARTITION (P2)"), "10");
    exec(*c, "INSERT INTO NR VALUES (1000, 'big')");
    EXPECT_EQ(value(*c, "SELECT K FROM NR PARTITION (PMAX)"), "1000");

    const QList<QPair<QString, int>> refused = {
        { "ALTER TABLE NR ADD PARTITION P9 VALUES LESS THAN (5000)", 14074 },
        { "ALTER TABLE NR DROP PARTITION NOPE", 2149 },
        { "ALTER TABLE NR TRUNCATE PARTITION NOPE", 2149 },
        { "ALTER TABLE NR SPLIT PARTITION P2 AT (250) INTO (PARTITION A, PARTITION B)", 14080 },
        { "ALTER TABLE NR SPLIT PARTITION P_300 AT (150) INTO (PARTITION A, PARTITION B)", 14080 },
        { "ALTER TABLE NR SPLIT PARTITION P2 VALUES (150) INTO (PARTITION A, PARTITION B)", 14311 },
        { "ALTER TABLE NR MERGE PARTITIONS P2, PMAX INTO PARTITION PM", 14274 },
        { "ALTER TABLE NR MERGE PARTITIONS P2, P_300 INTO PARTITION P2", 14275 },
        { "ALTER TABLE NR RENAME PARTITION P2 TO PMAX", 14012 },
        { "ALTER TABLE NR ADD PARTITION P2 VALUES LESS THAN (9000)", 14012 },
        { "ALTER TABLE NR MOVE TABLESPACE USERS", 14511 },
        { "ALTER TABLE NR DROP COLUMN K", 12984 },
        { "ALTER TABLE NR COALESCE PARTITION", 14242 },
        { "ALTER TABLE EMP DROP PARTITION P1", 14501 },
        { "ALTER TABLE EMP SPLIT PARTITION P1 AT (5) INTO (PARTITION A, PARTITION B)", 14501 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "ALTER TABLE NR DROP PARTITION P_300");
    exec(*c, "ALTER TABLE NR DROP PARTITION P2");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE NR DROP PARTITION PMAX"); }), 14083);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NR"), "1");
}

TEST_F(PartitionTest, ExchangeMoveAndListValueChanges)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kNumberRange);
    exec(*c, "INSERT INTO NR VALUES (10, 'in p1')");
    exec(*c, "CREATE TABLE NR_X (K NUMBER, V VARCHAR2(10))");
    exec(*c, "INSERT INTO NR_X VALUES (20, 'from x')");
    exec(*c, "INSERT INTO NR_X VALUES (30, 'from x')");
    exec(*c, "ALTER TABLE NR EXCHANGE PARTITION P1 WITH TABLE NR_X");
    EXPECT_EQ(value(*c, "SELECT LISTAGG(K, ',') WITHIN GROUP (ORDER BY K) FROM NR PARTITION (P1)"), "20,30");
    EXPECT_EQ(value(*c, "SELECT LISTAGG(V, ',') FROM NR_X"), "in p1");
    exec(*c, "INSERT INTO NR_X VALUES (150, 'p2 row')");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE NR EXCHANGE PARTITION P1 WITH TABLE NR_X"); }), 14099);
    exec(*c, "CREATE TABLE NR_Y (K NUMBER)");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE NR EXCHANGE PARTITION P1 WITH TABLE NR_Y"); }), 14096);
    exec(*c, "CREATE TABLE NR_Z (K NUMBER, V DATE)");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE NR EXCHANGE PARTITION P1 WITH TABLE NR_Z"); }), 14097);

    exec(*c, "CREATE INDEX NR_V ON NR (V)");
    exec(*c, "ALTER TABLE NR MOVE PARTITION P1 TABLESPACE SYSAUX PCTFREE 30 COMPRESS");
    EXPECT_EQ(rows(*c,
                  "SELECT TABLESPACE_NAME, PCT_FREE, COMPRESSION FROM USER_TAB_PARTITIONS WHERE "
                  "PARTITION_NAME = 'P1'"),
        (Rows { { "SYSAUX", "30", "ENABLED" } }));
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'NR_V'"), "UNUSABLE");
    exec(*c, "ALTER TABLE NR MODIFY PARTITION P2 NOLOGGING");
    EXPECT_EQ(value(*c, "SELECT LOGGING FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'P2'"), "NO");

    exec(*c,
        "CREATE TABLE L (R VARCHAR2(5)) PARTITION BY LIST (R) (PARTITION A VALUES ('X', 'Y'), "
        "PARTITION B VALUES ('Z'))");
    exec(*c, "INSERT INTO L VALUES ('Y')");
    exec(*c, "ALTER TABLE L MODIFY PARTITION B ADD VALUES ('W')");
    exec(*c, "INSERT INTO L VALUES ('W')");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "L"), (QStringList { "A:'X', 'Y'", "B:'Z', 'W'" }));
    const QList<QPair<QString, int>> refused = {
        { "ALTER TABLE L MODIFY PARTITION B ADD VALUES ('X')", 14312 },
        { "ALTER TABLE L MODIFY PARTITION A DROP VALUES ('Y')", 14518 },
        { "ALTER TABLE L MODIFY PARTITION A DROP VALUES ('Q')", 14313 },
        { "ALTER TABLE L MODIFY PARTITION B DROP VALUES ('Z', 'W')", 14314 },
        { "INSERT INTO L VALUES ('Q')", 14400 },
        { "ALTER TABLE L SPLIT PARTITION A AT ('X') INTO (PARTITION A1, PARTITION A2)", 14310 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "ALTER TABLE L MODIFY PARTITION A DROP VALUES ('X')");
    exec(*c, "ALTER TABLE L SPLIT PARTITION B VALUES ('W') INTO (PARTITION BW, PARTITION BZ)");
    exec(*c, "ALTER TABLE L ADD PARTITION D VALUES (DEFAULT)");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "L"),
        (QStringList { "A:'Y'", "BW:'W'", "BZ:'Z'", "D:DEFAULT" }));
    EXPECT_EQ(value(*c, "SELECT R FROM L PARTITION (BW)"), "W");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE L ADD PARTITION E VALUES ('E')"); }), 14323);
    exec(*c, "INSERT INTO L VALUES ('Q')");
    EXPECT_EQ(value(*c, "SELECT R FROM L PARTITION (D)"), "Q");

    exec(*c, "CREATE TABLE H (ID NUMBER) PARTITION BY HASH (ID) (PARTITION H1, PARTITION H2)");
    exec(*c, "INSERT INTO H SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 50");
    exec(*c, "ALTER TABLE H ADD PARTITION H3");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "H"),
        (QStringList { "H1:<null>", "H2:<null>", "H3:<null>" }));
    EXPECT_EQ(value(*c,
                  "SELECT (SELECT COUNT(*) FROM H PARTITION (H1)) + (SELECT COUNT(*) FROM H PARTITION (H2)) + "
                  "(SELECT COUNT(*) FROM H PARTITION (H3)) FROM DUAL"),
        "50");
    exec(*c, "ALTER TABLE H COALESCE PARTITION");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "H"), (QStringList { "H1:<null>", "H2:<null>" }));
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE H DROP PARTITION H1"); }), 14255);
    EXPECT_EQ(
        oraCode([&] { exec(*c, "ALTER TABLE H SPLIT PARTITION H1 AT (5) INTO (PARTITION A, PARTITION B)"); }), 14255);
}

TEST_F(PartitionTest, LocalIndexesFollowTheirTable)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kNumberRange);
    exec(*c, "INSERT INTO NR SELECT LEVEL * 10, 'v' || LEVEL FROM DUAL CONNECT BY LEVEL < 20");
    exec(*c, "CREATE INDEX NR_K ON NR (K) LOCAL");
    exec(*c, "CREATE INDEX NR_VL ON NR (V) LOCAL (PARTITION I1 TABLESPACE SYSAUX, PARTITION I2)");
    exec(*c, "CREATE INDEX NR_G ON NR (V, K)");
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, PARTITIONING_TYPE, PARTITION_COUNT, LOCALITY, ALIGNMENT FROM "
                  "USER_PART_INDEXES ORDER BY INDEX_NAME"),
        (Rows { { "NR_K", "RANGE", "2", "LOCAL", "PREFIXED" }, { "NR_VL", "RANGE", "2", "LOCAL", "NON_PREFIXED" } }));
    EXPECT_EQ(rows(*c, "SELECT INDEX_NAME, PARTITIONED, STATUS FROM USER_INDEXES WHERE TABLE_NAME = 'NR' ORDER BY 1"),
        (Rows { { "NR_G", "NO", "VALID" }, { "NR_K", "YES", "N/A" }, { "NR_VL", "YES", "N/A" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, HIGH_VALUE, STATUS, TABLESPACE_NAME FROM USER_IND_PARTITIONS WHERE "
                  "INDEX_NAME = 'NR_VL' ORDER BY PARTITION_POSITION"),
        (Rows { { "I1", "100", "USABLE", "SYSAUX" }, { "I2", "200", "USABLE", "USERS" } }));
    EXPECT_EQ(rows(*c, "SELECT NAME, OBJECT_TYPE, COLUMN_NAME FROM USER_PART_KEY_COLUMNS ORDER BY 1"),
        (Rows { { "NR", "TABLE", "K" }, { "NR_K", "INDEX", "K" }, { "NR_VL", "INDEX", "K" } }));

    // Splitting a partition that holds rows leaves the new local partitions and the other indexes unusable.
    exec(*c, "ALTER TABLE NR SPLIT PARTITION P2 AT (150) INTO (PARTITION P2A, PARTITION P2B)");
    EXPECT_EQ(
        partitions(*c, "USER_IND_PARTITIONS", "INDEX_NAME", "NR_K"), (QStringList { "P1:100", "P2A:150", "P2B:200" }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, STATUS FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'NR_VL' ORDER BY "
                  "PARTITION_POSITION"),
        (Rows { { "I1", "USABLE" }, { "P2A", "UNUSABLE" }, { "P2B", "UNUSABLE" } }));
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'NR_G'"), "UNUSABLE");
    exec(*c, "ALTER INDEX NR_VL REBUILD PARTITION P2A");
    exec(*c, "ALTER INDEX NR_K MODIFY PARTITION P1 UNUSABLE");
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, PARTITION_NAME FROM USER_IND_PARTITIONS WHERE STATUS = 'UNUSABLE' ORDER BY "
                  "1, 2"),
        (Rows { { "NR_K", "P1" }, { "NR_K", "P2A" }, { "NR_K", "P2B" }, { "NR_VL", "P2B" } }));
    exec(*c, "ALTER TABLE NR MODIFY PARTITION P2B REBUILD UNUSABLE LOCAL INDEXES");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_IND_PARTITIONS WHERE STATUS = 'UNUSABLE'"), "2");
    exec(*c, "ALTER TABLE NR RENAME PARTITION P1 TO P_LOW");
    exec(*c, "ALTER TABLE NR DROP PARTITION P2A");
    EXPECT_EQ(partitions(*c, "USER_IND_PARTITIONS", "INDEX_NAME", "NR_K"), (QStringList { "P1:100", "P2B:200" }));
    exec(*c, "ALTER INDEX NR_K RENAME PARTITION P1 TO K_LOW");
    EXPECT_EQ(value(*c,
                  "SELECT PARTITION_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'NR_K' AND "
                  "PARTITION_POSITION = 1"),
        "K_LOW");

    const QList<QPair<QString, int>> refused = {
        { "CREATE INDEX EMP_L ON EMP (ENAME) LOCAL", 14016 },
        { "CREATE UNIQUE INDEX NR_U ON NR (V) LOCAL", 14039 },
        { "CREATE INDEX NR_C ON NR (V) LOCAL (PARTITION A)", 14024 },
        { "ALTER INDEX NR_K REBUILD", 14086 },
        { "ALTER INDEX NR_K REBUILD PARTITION NOPE", 2149 },
        { "ALTER INDEX PK_EMP REBUILD PARTITION P1", 14501 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "CREATE UNIQUE INDEX NR_UK ON NR (K, V) LOCAL");
    exec(*c, "DROP TABLE NR");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_IND_PARTITIONS"), "0");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TAB_PARTITIONS"), "0");
}

TEST_F(PartitionTest, GlobalIndexesArePartitionedOnTheirLeadingColumns)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, kNumberRange);
    exec(*c, "INSERT INTO NR SELECT LEVEL * 10, 'v' || LEVEL FROM DUAL CONNECT BY LEVEL < 20");
    exec(*c,
        "CREATE INDEX NR_GR ON NR (V, K) TABLESPACE SYSAUX GLOBAL PARTITION BY RANGE (V) (PARTITION G1 VALUES LESS "
        "THAN ('v5') TABLESPACE USERS PCTFREE 20, PARTITION G2 VALUES LESS THAN (MAXVALUE))");
    exec(*c, "CREATE INDEX NR_GH ON NR (K) GLOBAL PARTITION BY HASH (K) PARTITIONS 3 STORE IN (USERS, SYSAUX)");
    exec(
        *c, "CREATE INDEX NR_GN ON NR (V) GLOBAL PARTITION BY HASH (V) (PARTITION H1, PARTITION H2 TABLESPACE SYSAUX)");
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, PARTITIONING_TYPE, PARTITION_COUNT, PARTITIONING_KEY_COUNT, LOCALITY, ALIGNMENT, "
                  "DEF_TABLESPACE_NAME FROM USER_PART_INDEXES ORDER BY INDEX_NAME"),
        (Rows { { "NR_GH", "HASH", "3", "1", "GLOBAL", "PREFIXED", "USERS" },
            { "NR_GN", "HASH", "2", "1", "GLOBAL", "PREFIXED", "USERS" },
            { "NR_GR", "RANGE", "2", "1", "GLOBAL", "PREFIXED", "SYSAUX" } }));
    EXPECT_EQ(rows(*c, "SELECT INDEX_NAME, PARTITIONED, STATUS FROM USER_INDEXES WHERE TABLE_NAME = 'NR' ORDER BY 1"),
        (Rows { { "NR_GH", "YES", "N/A" }, { "NR_GN", "YES", "N/A" }, { "NR_GR", "YES", "N/A" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, HIGH_VALUE, PARTITION_POSITION, STATUS, TABLESPACE_NAME, PCT_FREE FROM "
                  "USER_IND_PARTITIONS WHERE INDEX_NAME = 'NR_GR' ORDER BY PARTITION_POSITION"),
        (Rows { { "G1", "'v5'", "1", "USABLE", "USERS", "20" }, { "G2", "MAXVALUE", "2", "USABLE", "SYSAUX", "10" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT HIGH_VALUE, PARTITION_POSITION, TABLESPACE_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = "
                  "'NR_GH' ORDER BY PARTITION_POSITION"),
        (Rows { { "<null>", "1", "USERS" }, { "<null>", "2", "SYSAUX" }, { "<null>", "3", "USERS" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, TABLESPACE_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'NR_GN' ORDER BY "
                  "PARTITION_POSITION"),
        (Rows { { "H1", "USERS" }, { "H2", "SYSAUX" } }));
    EXPECT_EQ(rows(*c, "SELECT NAME, COLUMN_NAME FROM USER_PART_KEY_COLUMNS WHERE OBJECT_TYPE = 'INDEX' ORDER BY 1"),
        (Rows { { "NR_GH", "K" }, { "NR_GN", "V" }, { "NR_GR", "V" } }));
    EXPECT_EQ(value(*c, "SELECT K FROM NR WHERE V = 'v3'"), "30");

    // Rows moved between the table's partitions leave every partition of a global index unusable.
    exec(*c, "ALTER TABLE NR SPLIT PARTITION P2 AT (150) INTO (PARTITION P2A, PARTITION P2B)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_IND_PARTITIONS WHERE STATUS = 'UNUSABLE'"), "7");
    exec(*c, "ALTER INDEX NR_GR REBUILD PARTITION G1");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_IND_PARTITIONS WHERE PARTITION_NAME = 'G1'"), "USABLE");
    EXPECT_EQ(partitions(*c, "USER_IND_PARTITIONS", "INDEX_NAME", "NR_GR"), (QStringList { "G1:'v5'", "G2:MAXVALUE" }))
        << "a global index keeps its own partitions when its table's change";

    const QList<QPair<QString, int>> refused = {
        { "CREATE INDEX E1 ON NR (V, K) GLOBAL PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (MAXVALUE))",
            14038 },
        { "CREATE INDEX E2 ON NR (K) GLOBAL PARTITION BY HASH (K, V) PARTITIONS 2", 14038 },
        { "CREATE INDEX E3 ON NR (K) GLOBAL PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (10))", 14021 },
        { "CREATE INDEX E4 ON NR (V) GLOBAL PARTITION BY RANGE (V) (PARTITION A VALUES LESS THAN ('abcdefghijk'), "
          "PARTITION B VALUES LESS THAN (MAXVALUE))",
            14036 },
        { "CREATE INDEX E5 ON NR (K) GLOBAL PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (20), PARTITION B "
          "VALUES LESS THAN (10), PARTITION C VALUES LESS THAN (MAXVALUE))",
            14037 },
        { "CREATE INDEX E6 ON NR (K) GLOBAL PARTITION BY LIST (K) (PARTITION A VALUES (1))", 14005 },
        { "CREATE BITMAP INDEX E7 ON NR (K) GLOBAL PARTITION BY HASH (K) PARTITIONS 2", 25113 },
        { "CREATE INDEX E8 ON NR (K) GLOBAL PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (10, 20))", 14017 },
        { "CREATE TABLE E9 (K NUMBER(3)) PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (1000))", 14036 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'E_'"), "0");
    exec(*c, "DROP INDEX NR_GR");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'NR_GR'"), "0");
}

TEST_F(PartitionTest, KeysKeepThePartitioningOfTheirIndex)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE NK (K NUMBER, V VARCHAR2(10), W NUMBER, CONSTRAINT NK_PK PRIMARY KEY (K) USING INDEX LOCAL "
        "TABLESPACE SYSAUX) PARTITION BY RANGE (K) (PARTITION P1 VALUES LESS THAN (100), PARTITION P2 VALUES LESS "
        "THAN (MAXVALUE))");
    exec(*c,
        "ALTER TABLE NK ADD CONSTRAINT NK_UV UNIQUE (V, K) USING INDEX (CREATE UNIQUE INDEX NK_UI ON NK (V, K) "
        "GLOBAL PARTITION BY HASH (V) PARTITIONS 2)");
    exec(*c,
        "ALTER TABLE NK ADD CONSTRAINT NK_UW UNIQUE (W) USING INDEX GLOBAL PARTITION BY RANGE (W) (PARTITION A VALUES "
        "LESS THAN (10), PARTITION B VALUES LESS THAN (MAXVALUE)) DISABLE");
    exec(*c,
        "ALTER TABLE NK ADD CONSTRAINT NK_UT UNIQUE (W, V) USING INDEX GLOBAL PARTITION BY HASH (W) PARTITIONS 4 "
        "NOVALIDATE");
    EXPECT_EQ(rows(*c,
                  "SELECT C.CONSTRAINT_NAME, C.INDEX_NAME, P.LOCALITY, P.PARTITIONING_TYPE, P.PARTITION_COUNT, "
                  "C.STATUS, C.VALIDATED FROM USER_CONSTRAINTS C LEFT JOIN USER_PART_INDEXES P ON P.INDEX_NAME = "
                  "C.INDEX_NAME WHERE C.TABLE_NAME = 'NK' ORDER BY 1"),
        (Rows { { "NK_PK", "NK_PK", "LOCAL", "RANGE", "2", "ENABLED", "VALIDATED" },
            { "NK_UT", "NK_UT", "GLOBAL", "HASH", "4", "ENABLED", "NOT VALIDATED" },
            { "NK_UV", "NK_UI", "GLOBAL", "HASH", "2", "ENABLED", "VALIDATED" },
            // the state after the index's clauses still counts
            { "NK_UW", "<null>", "<null>", "<null>", "<null>", "DISABLED", "NOT VALIDATED" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, HIGH_VALUE, TABLESPACE_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = "
                  "'NK_PK' ORDER BY PARTITION_POSITION"),
        (Rows { { "P1", "100", "SYSAUX" }, { "P2", "MAXVALUE", "SYSAUX" } }));
    EXPECT_EQ(value(*c, "SELECT TABLESPACE_NAME FROM USER_INDEXES WHERE INDEX_NAME = 'NK_PK'"), "SYSAUX");
    exec(*c, "INSERT INTO NK VALUES (1, 'a', 1)");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO NK VALUES (1, 'b', 2)"); }), 1);

    const QList<QPair<QString, int>> refused = {
        { "CREATE TABLE E1 (K NUMBER, V NUMBER, PRIMARY KEY (V) USING INDEX LOCAL) PARTITION BY RANGE (K) "
          "(PARTITION P1 VALUES LESS THAN (MAXVALUE))",
            14039 },
        { "CREATE TABLE E2 (K NUMBER PRIMARY KEY USING INDEX LOCAL)", 14016 },
        { "CREATE TABLE E3 (K NUMBER, V NUMBER, UNIQUE (V, K) USING INDEX GLOBAL PARTITION BY RANGE (K) "
          "(PARTITION A VALUES LESS THAN (MAXVALUE)))",
            14038 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'E_'"), "0");
}

// Partitioning the engine does not keep is refused, never accepted and dropped.
TEST_F(PartitionTest, CompositePartitionsPlaceRowsInTheirSubpartitions)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE SALES_C (ID NUMBER, SOLD NUMBER, REGION VARCHAR2(5)) PARTITION BY RANGE (SOLD) SUBPARTITION BY "
        "LIST (REGION) SUBPARTITION TEMPLATE (SUBPARTITION EAST VALUES ('E') TABLESPACE KLDATA, SUBPARTITION WEST "
        "VALUES ('W')) (PARTITION P1 VALUES LESS THAN (100), PARTITION P2 VALUES LESS THAN (200) (SUBPARTITION P2_EW "
        "VALUES ('E', 'W'), SUBPARTITION P2_REST VALUES (DEFAULT) NO INMEMORY))");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, "
                  "PARTITIONING_KEY_COUNT, SUBPARTITIONING_KEY_COUNT FROM USER_PART_TABLES WHERE TABLE_NAME = "
                  "'SALES_C'"),
        Rows({ { "RANGE", "LIST", "2", "2", "1", "1" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, COMPOSITE, SUBPARTITION_COUNT FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = "
                  "'SALES_C' ORDER BY PARTITION_POSITION"),
        Rows({ { "P1", "YES", "2" }, { "P2", "YES", "2" } }));
    // The template names each partition's subpartitions after it; a partition's own list replaces the template.
    const QString subpartitions
        = "SELECT PARTITION_NAME, SUBPARTITION_NAME, HIGH_VALUE, SUBPARTITION_POSITION, TABLESPACE_NAME FROM "
          "USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'SALES_C' ORDER BY PARTITION_POSITION, SUBPARTITION_POSITION";
    EXPECT_EQ(rows(*c, subpartitions),
        Rows({ { "P1", "P1_EAST", "'E'", "1", "KLDATA" }, { "P1", "P1_WEST", "'W'", "2", "USERS" },
            { "P2", "P2_EW", "'E', 'W'", "1", "USERS" }, { "P2", "P2_REST", "DEFAULT", "2", "USERS" } }));
    EXPECT_EQ(rows(*c, "SELECT NAME, COLUMN_NAME FROM USER_SUBPART_KEY_COLUMNS"), Rows({ { "SALES_C", "REGION" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT SUBPARTITION_NAME, SUBPARTITION_POSITION, TABLESPACE_NAME, HIGH_BOUND FROM "
                  "USER_SUBPARTITION_TEMPLATES WHERE TABLE_NAME = 'SALES_C' ORDER BY 2"),
        Rows({ { "EAST", "1", "KLDATA", "'E'" }, { "WEST", "2", "<null>", "'W'" } }));
    EXPECT_EQ(value(*c, "SELECT INMEMORY FROM USER_TAB_SUBPARTITIONS WHERE SUBPARTITION_NAME = 'P2_REST'"), "DISABLED");

    // Rows go to their subpartition; a row that fits none is refused.
    exec(*c, "INSERT INTO SALES_C VALUES (1, 50, 'E')");
    exec(*c, "INSERT INTO SALES_C VALUES (2, 50, 'W')");
    exec(*c, "INSERT INTO SALES_C VALUES (3, 150, 'X')");
    exec(*c, "INSERT INTO SALES_C VALUES (4, 150, 'E')");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO SALES_C VALUES (5, 50, 'X')"); }), 14400);
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO SALES_C VALUES (6, 250, 'E')"); }), 14400);
    EXPECT_EQ(value(*c, "SELECT ID FROM SALES_C SUBPARTITION (P1_WEST)"), "2");
    EXPECT_EQ(value(*c, "SELECT ID FROM SALES_C SUBPARTITION (P2_REST)"), "3");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SALES_C PARTITION (P2)"), "2");
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM SALES_C SUBPARTITION (NOPE)"); }), 14251);
    exec(*c, "DELETE FROM SALES_C SUBPARTITION (P2_EW)");
    EXPECT_EQ(rows(*c, "SELECT ID FROM SALES_C ORDER BY ID"), Rows({ { "1" }, { "2" }, { "3" } }));

    // The partition operations: ADD takes the template, RENAME keeps the subpartitions, TRUNCATE and DROP take
    // their rows.
    exec(*c, "ALTER TABLE SALES_C ADD PARTITION P3 VALUES LESS THAN (300)");
    exec(*c, "INSERT INTO SALES_C VALUES (7, 250, 'W')");
    exec(*c, "ALTER TABLE SALES_C RENAME PARTITION P1 TO P_LOW");
    exec(*c, "ALTER TABLE SALES_C TRUNCATE PARTITION P_LOW");
    exec(*c, "ALTER TABLE SALES_C DROP PARTITION P2");
    EXPECT_EQ(rows(*c, subpartitions),
        Rows({ { "P_LOW", "P1_EAST", "'E'", "1", "KLDATA" }, { "P_LOW", "P1_WEST", "'W'", "2", "USERS" },
            { "P3", "P3_EAST", "'E'", "1", "KLDATA" }, { "P3", "P3_WEST", "'W'", "2", "USERS" } }));
    EXPECT_EQ(rows(*c, "SELECT ID FROM SALES_C SUBPARTITION (P3_WEST)"), Rows({ { "7" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SALES_C"), "1");

    // The subpartition statements of the storage frame.
    exec(*c, "ALTER TABLE SALES_C MODIFY PARTITION P3 ADD SUBPARTITION P3_NORTH VALUES ('N') TABLESPACE KLDATA");
    exec(*c, "INSERT INTO SALES_C VALUES (8, 260, 'N')");
    exec(*c, "ALTER TABLE SALES_C RENAME SUBPARTITION P3_WEST TO P3_W");
    exec(*c, "ALTER TABLE SALES_C MOVE SUBPARTITION P3_W TABLESPACE KLDATA");
    exec(*c, "ALTER TABLE SALES_C MODIFY SUBPARTITION P3_EAST INMEMORY PRIORITY HIGH");
    EXPECT_EQ(rows(*c,
                  "SELECT SUBPARTITION_NAME, HIGH_VALUE, TABLESPACE_NAME, INMEMORY, INMEMORY_PRIORITY FROM "
                  "USER_TAB_SUBPARTITIONS WHERE PARTITION_NAME = 'P3' ORDER BY SUBPARTITION_POSITION"),
        Rows({ { "P3_EAST", "'E'", "KLDATA", "ENABLED", "HIGH" }, { "P3_W", "'W'", "KLDATA", "DISABLED", "<null>" },
            { "P3_NORTH", "'N'", "KLDATA", "DISABLED", "<null>" } }));
    EXPECT_EQ(value(*c, "SELECT ID FROM SALES_C SUBPARTITION (P3_NORTH)"), "8");
    exec(*c, "ALTER TABLE SALES_C TRUNCATE SUBPARTITION P3_W");
    EXPECT_EQ(rows(*c, "SELECT ID FROM SALES_C"), Rows({ { "8" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE SALES_C RENAME SUBPARTITION P3_W TO P3_EAST"); }), 14159);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE SALES_C MOVE SUBPARTITION NOPE TABLESPACE USERS"); }), 14251);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE SALES_C MODIFY PARTITION P3 ADD SUBPARTITION P3_N2 VALUES ('N')"); }),
        14312);

    // What composite tables do not take yet is refused, not dropped.
    const QString text = errorText([&] { exec(*c, "ALTER TABLE SALES_C SET SUBPARTITION TEMPLATE ()"); });
    EXPECT_TRUE(text.startsWith("ORA-03001")) << text.toStdString();
}

TEST_F(PartitionTest, SubpartitionOperations)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE SO (ID NUMBER, K NUMBER, R VARCHAR2(2)) PARTITION BY RANGE (K) SUBPARTITION BY LIST (R) "
        "(PARTITION P1 VALUES LESS THAN (100) (SUBPARTITION P1_AB VALUES ('A', 'B'), SUBPARTITION P1_C VALUES ('C'), "
        "SUBPARTITION P1_REST VALUES (DEFAULT)), PARTITION P2 VALUES LESS THAN (200) (SUBPARTITION P2_ALL VALUES "
        "(DEFAULT) TABLESPACE SYSAUX))");
    exec(*c, "CREATE INDEX SO_LX ON SO (K) LOCAL");
    exec(*c, "CREATE INDEX SO_ID ON SO (ID)");
    for (const char* row : { "1, 10, 'A'", "2, 10, 'B'", "3, 10, 'C'", "4, 10, 'Z'", "5, 150, 'A'", "6, 150, 'C'" })
        exec(*c, QStringLiteral("INSERT INTO SO VALUES (%1)").arg(row));
    const auto subpartitions = [&](const QString& table) {
        QStringList list;
        for (const QStringList& row : rows(*c,
                 "SELECT PARTITION_NAME || '.' || SUBPARTITION_NAME || ':' || HIGH_VALUE FROM USER_TAB_SUBPARTITIONS "
                 "WHERE TABLE_NAME = :1 ORDER BY PARTITION_POSITION, SUBPARTITION_POSITION",
                 { table }))
            list.append(row[0]);
        return list;
    };
    const auto ids = [&](const QString& from) {
        return value(*c, "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SO " + from);
    };

    // SPLIT and MERGE keep the rows in the subpartitions their values now map to.
    exec(*c, "ALTER TABLE SO SPLIT SUBPARTITION P1_AB VALUES ('A') INTO (SUBPARTITION P1_A, SUBPARTITION P1_B)");
    exec(*c, "ALTER TABLE SO MERGE SUBPARTITIONS P1_B, P1_C INTO SUBPARTITION P1_BC TABLESPACE SYSAUX");
    EXPECT_EQ(subpartitions("SO"),
        (QStringList { "P1.P1_A:'A'", "P1.P1_BC:'B', 'C'", "P1.P1_REST:DEFAULT", "P2.P2_ALL:DEFAULT" }));
    EXPECT_EQ(
        value(*c, "SELECT TABLESPACE_NAME FROM USER_TAB_SUBPARTITIONS WHERE SUBPARTITION_NAME = 'P1_BC'"), "SYSAUX");
    EXPECT_EQ(ids("SUBPARTITION (P1_A)"), "1");
    EXPECT_EQ(ids("SUBPARTITION (P1_BC)"), "2,3");
    EXPECT_EQ(ids("SUBPARTITION FOR (10, 'Z')"), "4");
    EXPECT_EQ(ids("SUBPARTITION FOR (150, 'Q')"), "5,6");

    // DROP takes the rows with it; a value of the dropped subpartition no longer maps anywhere.
    exec(*c, "ALTER TABLE SO DROP SUBPARTITION FOR (10, 'Z')");
    EXPECT_EQ(ids(""), "1,2,3,5,6");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO SO VALUES (7, 10, 'Z')"); }), 14400);
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'SO_ID'"), "UNUSABLE");

    // A subpartition changes places with a table's rows.
    exec(*c, "CREATE TABLE SO_X (ID NUMBER, K NUMBER, R VARCHAR2(2))");
    exec(*c, "INSERT INTO SO_X VALUES (8, 20, 'A')");
    exec(*c, "ALTER TABLE SO EXCHANGE SUBPARTITION P1_A WITH TABLE SO_X");
    EXPECT_EQ(ids("SUBPARTITION (P1_A)"), "8");
    EXPECT_EQ(value(*c, "SELECT LISTAGG(ID, ',') FROM SO_X"), "1");

    const QList<QPair<QString, int>> refused = {
        { "ALTER TABLE SO DROP SUBPARTITION NOPE", 14251 },
        { "ALTER TABLE SO DROP SUBPARTITION P2_ALL", 14629 },
        { "ALTER TABLE SO SPLIT SUBPARTITION P1_BC VALUES ('Q') INTO (SUBPARTITION X1, SUBPARTITION X2)", 14623 },
        { "ALTER TABLE SO SPLIT SUBPARTITION P1_BC VALUES ('B', 'C') INTO (SUBPARTITION X1, SUBPARTITION X2)", 14314 },
        { "ALTER TABLE SO SPLIT SUBPARTITION P1_BC AT ('B') INTO (SUBPARTITION X1, SUBPARTITION X2)", 14310 },
        { "ALTER TABLE SO SPLIT SUBPARTITION P1_BC VALUES ('B') INTO (SUBPARTITION P1_A, SUBPARTITION X2)", 14159 },
        { "ALTER TABLE SO MERGE SUBPARTITIONS P1_A, P1_A INTO SUBPARTITION X", 14637 },
        { "ALTER TABLE SO MERGE SUBPARTITIONS P1_A, P2_ALL INTO SUBPARTITION X", 14638 },
        { "ALTER TABLE SO MODIFY PARTITION P1 COALESCE SUBPARTITION", 14242 },
        { "ALTER TABLE SO EXCHANGE PARTITION P1 WITH TABLE SO_X", 14291 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();

    // Composite partitions: a split one's parts take its subpartitions (named by the system), a merged one the
    // template's or one DEFAULT subpartition; an exchange takes a table partitioned as the partition is divided.
    exec(*c, "ALTER TABLE SO SPLIT PARTITION P2 AT (150) INTO (PARTITION P2A, PARTITION P2B)");
    EXPECT_EQ(value(*c,
                  "SELECT LISTAGG(PARTITION_NAME || ':' || HIGH_VALUE || ':' || TABLESPACE_NAME, ',') WITHIN GROUP "
                  "(ORDER BY PARTITION_POSITION) FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'SO' AND "
                  "SUBPARTITION_NAME LIKE 'SYS_SUBP%'"),
        "P2A:DEFAULT:SYSAUX,P2B:DEFAULT:SYSAUX");
    EXPECT_EQ(ids("PARTITION (P2B)"), "5,6");
    exec(*c, "ALTER TABLE SO MERGE PARTITIONS P1, P2A INTO PARTITION P12");
    EXPECT_EQ(subpartitions("SO").size(), 2);
    EXPECT_EQ(ids("PARTITION (P12)"), "2,3,8");
    EXPECT_EQ(rows(*c, "SELECT PARTITION_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'SO_LX' ORDER BY 1"),
        Rows({ { "P12" }, { "P2B" } }));
    exec(*c,
        "CREATE TABLE SO_L (ID NUMBER, K NUMBER, R VARCHAR2(2)) PARTITION BY LIST (R) (PARTITION D VALUES "
        "(DEFAULT))");
    exec(*c, "INSERT INTO SO_L VALUES (9, 50, 'Q')");
    exec(*c, "ALTER TABLE SO EXCHANGE PARTITION P12 WITH TABLE SO_L");
    EXPECT_EQ(ids("PARTITION (P12)"), "9");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SO_L"), "3");
    exec(*c,
        "CREATE TABLE SO_R (ID NUMBER, K NUMBER, R VARCHAR2(2)) PARTITION BY RANGE (R) (PARTITION D VALUES LESS "
        "THAN (MAXVALUE))");
    exec(*c,
        "CREATE TABLE SO_2 (ID NUMBER, K NUMBER, R VARCHAR2(2)) PARTITION BY LIST (R) (PARTITION A VALUES "
        "('A'), PARTITION D VALUES (DEFAULT))");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE SO EXCHANGE PARTITION P12 WITH TABLE SO_R"); }), 14292);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE SO EXCHANGE PARTITION P12 WITH TABLE SO_2"); }), 14294);

    // RANGE subpartitions split at a point inside them and merge with their neighbour only.
    exec(*c,
        "CREATE TABLE SR2 (K NUMBER, D NUMBER) PARTITION BY LIST (K) SUBPARTITION BY RANGE (D) (PARTITION A VALUES "
        "(1) (SUBPARTITION A_LO VALUES LESS THAN (10), SUBPARTITION A_HI VALUES LESS THAN (MAXVALUE)))");
    exec(*c, "INSERT INTO SR2 SELECT 1, LEVEL * 5 FROM DUAL CONNECT BY LEVEL <= 6");
    exec(*c, "ALTER TABLE SR2 SPLIT SUBPARTITION A_HI AT (20) INTO (SUBPARTITION A_MID, SUBPARTITION A_HI)");
    EXPECT_EQ(subpartitions("SR2"), (QStringList { "A.A_LO:10", "A.A_MID:20", "A.A_HI:MAXVALUE" }));
    EXPECT_EQ(value(*c, "SELECT LISTAGG(D, ',') WITHIN GROUP (ORDER BY D) FROM SR2 SUBPARTITION (A_MID)"), "10,15");
    const QList<QPair<QString, int>> rangeRefused = {
        { "ALTER TABLE SR2 MERGE SUBPARTITIONS A_LO, A_HI INTO SUBPARTITION X", 14209 },
        { "ALTER TABLE SR2 MERGE SUBPARTITIONS A_LO, A_MID INTO SUBPARTITION A_LO", 14210 },
        { "ALTER TABLE SR2 SPLIT SUBPARTITION A_LO AT (50) INTO (SUBPARTITION X1, SUBPARTITION X2)", 14080 },
    };
    for (const auto& [sql, code] : rangeRefused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "ALTER TABLE SR2 MERGE SUBPARTITIONS A_MID, A_LO INTO SUBPARTITION A_MID");
    EXPECT_EQ(subpartitions("SR2"), (QStringList { "A.A_MID:20", "A.A_HI:MAXVALUE" }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SR2 SUBPARTITION (A_MID)"), "3");

    // HASH subpartitions are coalesced, never dropped.
    exec(*c,
        "CREATE TABLE HS (K NUMBER, H NUMBER) PARTITION BY RANGE (K) SUBPARTITION BY HASH (H) SUBPARTITIONS 2 "
        "(PARTITION P VALUES LESS THAN (MAXVALUE))");
    exec(*c, "INSERT INTO HS SELECT 1, LEVEL FROM DUAL CONNECT BY LEVEL <= 30");
    exec(*c, "ALTER TABLE HS MODIFY PARTITION P COALESCE SUBPARTITION");
    EXPECT_EQ(subpartitions("HS").size(), 1);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM HS SUBPARTITION FOR (1, 7)"), "30");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE HS MODIFY PARTITION P COALESCE SUBPARTITION"); }), 14286);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE HS DROP SUBPARTITION FOR (1, 7)"); }), 14255);
}

TEST_F(PartitionTest, SplitAndMergeMakeIntervalPartitionsRangePartitions)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE IV (ID NUMBER, AMOUNT NUMBER) PARTITION BY RANGE (AMOUNT) INTERVAL (100) (PARTITION P0 "
        "VALUES LESS THAN (100))");
    for (const char* row : { "1, 150", "2, 250", "3, 260", "4, 450" })
        exec(*c, QStringLiteral("INSERT INTO IV VALUES (%1)").arg(row));
    const QString shown = "SELECT CASE WHEN PARTITION_NAME LIKE 'SYS_P%' THEN 'SYS_P' ELSE PARTITION_NAME END || ':' "
                          "|| HIGH_VALUE || ':' || INTERVAL FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IV' ORDER BY "
                          "PARTITION_POSITION";
    const auto partitionList = [&] {
        QStringList list;
        for (const QStringList& row : rows(*c, shown))
            list.append(row[0]);
        return list;
    };
    exec(*c, "ALTER TABLE IV SPLIT PARTITION FOR (250) AT (255) INTO (PARTITION I1, PARTITION I2)");
    EXPECT_EQ(
        partitionList(), (QStringList { "P0:100:NO", "SYS_P:200:NO", "I1:255:NO", "I2:300:NO", "SYS_P:500:YES" }));
    EXPECT_EQ(value(*c, "SELECT ID FROM IV PARTITION (I2)"), "3");
    // Below the new transition point a key takes the range partition above it; beyond it an interval is made.
    exec(*c, "INSERT INTO IV VALUES (5, 350)");
    exec(*c, "INSERT INTO IV VALUES (6, 90)");
    EXPECT_EQ(partitionList(),
        (QStringList { "P0:100:NO", "SYS_P:200:NO", "I1:255:NO", "I2:300:NO", "SYS_P:400:YES", "SYS_P:500:YES" }));
    exec(*c, "ALTER TABLE IV MERGE PARTITIONS FOR (350), FOR (450) INTO PARTITION M");
    EXPECT_EQ(partitionList(), (QStringList { "P0:100:NO", "SYS_P:200:NO", "I1:255:NO", "I2:300:NO", "M:500:NO" }));
    EXPECT_EQ(value(*c, "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM IV PARTITION (M)"), "4,5");
    exec(*c, "INSERT INTO IV VALUES (7, 320)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM IV PARTITION (M)"), "3");
}

TEST_F(PartitionTest, HashSubpartitionsAndTheirLocalIndexes)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ORD_H (ID NUMBER, CUST NUMBER, ST CHAR(1)) PARTITION BY LIST (ST) SUBPARTITION BY HASH (CUST) "
        "SUBPARTITIONS 3 (PARTITION PO VALUES ('O'), PARTITION PC VALUES ('C') SUBPARTITIONS 2 STORE IN (KLDATA))");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, SUBPARTITION_COUNT FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'ORD_H' "
                  "ORDER BY PARTITION_POSITION"),
        Rows({ { "PO", "3" }, { "PC", "2" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT COUNT(*), MIN(TABLESPACE_NAME) FROM USER_TAB_SUBPARTITIONS WHERE PARTITION_NAME = 'PC' AND "
                  "SUBPARTITION_NAME LIKE 'SYS_SUBP%' AND HIGH_VALUE IS NULL"),
        Rows({ { "2", "KLDATA" } }));
    exec(*c,
        "INSERT INTO ORD_H SELECT LEVEL, LEVEL, CASE WHEN MOD(LEVEL, 2) = 0 THEN 'O' ELSE 'C' END FROM DUAL "
        "CONNECT BY LEVEL <= 40");
    // Every row is in exactly one subpartition of its partition, and the rows are spread over them.
    int total = 0;
    for (const QStringList& sub :
        rows(*c, "SELECT PARTITION_NAME, SUBPARTITION_NAME FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'ORD_H'")) {
        const int count = value(*c, "SELECT COUNT(*) FROM ORD_H SUBPARTITION (" + sub[1] + ")").toInt();
        EXPECT_GT(count, 0) << sub[1].toStdString();
        EXPECT_EQ(value(*c,
                      "SELECT COUNT(*) FROM ORD_H SUBPARTITION (" + sub[1] + ") WHERE ST <> '"
                          + (sub[0] == "PO" ? "O" : "C") + "'"),
            "0");
        total += count;
    }
    EXPECT_EQ(total, 40);

    exec(*c, "CREATE INDEX ORD_H_IX ON ORD_H (CUST) LOCAL");
    EXPECT_EQ(rows(*c, "SELECT LOCALITY, SUBPARTITIONING_TYPE FROM USER_PART_INDEXES WHERE INDEX_NAME = 'ORD_H_IX'"),
        Rows({ { "LOCAL", "HASH" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, COMPOSITE, SUBPARTITION_COUNT FROM USER_IND_PARTITIONS WHERE INDEX_NAME = "
                  "'ORD_H_IX' ORDER BY PARTITION_POSITION"),
        Rows({ { "PO", "YES", "3" }, { "PC", "YES", "2" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, SUBPARTITION_NAME, STATUS FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = "
                  "'ORD_H_IX' ORDER BY PARTITION_POSITION, SUBPARTITION_POSITION"),
        rows(*c,
            "SELECT PARTITION_NAME, SUBPARTITION_NAME, 'USABLE' FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = "
            "'ORD_H' ORDER BY PARTITION_POSITION, SUBPARTITION_POSITION"));

    // Oracle's errors for wrong subpartitioning.
    const QList<QPair<QString, int>> wrong = {
        { "CREATE TABLE W1 (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY LIST (NOPE) "
          "(PARTITION P VALUES LESS THAN (1))",
            904 },
        { "CREATE TABLE W2 (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY LIST (B) (PARTITION P VALUES "
          "LESS THAN (1) (SUBPARTITION S1 VALUES (1), SUBPARTITION S1 VALUES (2)))",
            14159 },
        { "CREATE TABLE W3 (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY LIST (B) (PARTITION P VALUES "
          "LESS THAN (1) (SUBPARTITION S1 VALUES (1), SUBPARTITION S2 VALUES (1)))",
            14312 },
        { "CREATE TABLE W4 (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY RANGE (B) (PARTITION P VALUES "
          "LESS THAN (1) (SUBPARTITION S1 VALUES LESS THAN (5), SUBPARTITION S2 VALUES LESS THAN (3)))",
            14037 },
        { "CREATE TABLE W5 (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY LIST (B) SUBPARTITIONS 2 "
          "(PARTITION P VALUES LESS THAN (1))",
            922 },
    };
    for (const auto& [sql, code] : wrong)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'W_'"), "0");
}

TEST_F(PartitionTest, ListKeysOfSeveralColumnsTakeTuples)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ML (REGION VARCHAR2(2), KIND NUMBER, V NUMBER) PARTITION BY LIST (REGION, KIND) (PARTITION PE "
        "VALUES (('E', 1), ('E', 2)), PARTITION PW VALUES (('W', 1)), PARTITION PN VALUES (('N', NULL)), PARTITION PD "
        "VALUES (DEFAULT))");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "ML"),
        QStringList({ "PE:( 'E', 1 ), ( 'E', 2 )", "PW:( 'W', 1 )", "PN:( 'N', NULL )", "PD:DEFAULT" }));
    EXPECT_EQ(value(*c, "SELECT PARTITIONING_KEY_COUNT FROM USER_PART_TABLES WHERE TABLE_NAME = 'ML'"), "2");
    for (const QString& row : { "'E', 2, 1", "'W', 1, 2", "'N', NULL, 3", "'W', 2, 4", "'E', NULL, 5" })
        exec(*c, "INSERT INTO ML VALUES (" + row + ")");
    const QList<QPair<QString, QString>> placed = { { "PE", "1" }, { "PW", "2" }, { "PN", "3" }, { "PD", "4,5" } };
    for (const auto& [partition, ids] : placed) {
        QStringList found;
        for (const QStringList& row : rows(*c, "SELECT V FROM ML PARTITION (" + partition + ") ORDER BY V"))
            found.append(row[0]);
        EXPECT_EQ(found.join(','), ids) << partition.toStdString();
    }
    EXPECT_EQ(value(*c, "SELECT V FROM ML PARTITION FOR ('W', 1)"), "2");

    // Without the DEFAULT partition, a tuple no partition lists is refused until one takes it.
    exec(*c, "ALTER TABLE ML DROP PARTITION PD");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO ML VALUES ('W', 2, 6)"); }), 14400);
    exec(*c, "ALTER TABLE ML MODIFY PARTITION PW ADD VALUES (('W', 2))");
    EXPECT_EQ(
        value(*c, "SELECT HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'PW'"), "( 'W', 1 ), ( 'W', 2 )");
    exec(*c, "INSERT INTO ML VALUES ('W', 2, 6)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ML PARTITION (PW)"), "2");

    const QList<QPair<QString, int>> wrong = {
        { "ALTER TABLE ML ADD PARTITION PX VALUES (('E', 1))", 14312 },
        { "ALTER TABLE ML ADD PARTITION PX VALUES ('X')", 14018 },
        { "ALTER TABLE ML ADD PARTITION PX VALUES (('X', 1, 2))", 14017 },
    };
    for (const auto& [sql, code] : wrong)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
}

TEST_F(PartitionTest, IntervalPartitionsAreMadeForRowsBeyondTheRangeSection)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE IV (ID NUMBER, AMOUNT NUMBER) PARTITION BY RANGE (AMOUNT) INTERVAL (100) (PARTITION P0 "
        "VALUES LESS THAN (100))");
    exec(*c, "CREATE INDEX IV_IX ON IV (AMOUNT) LOCAL");
    EXPECT_EQ(value(*c, "SELECT INTERVAL FROM USER_PART_TABLES WHERE TABLE_NAME = 'IV'"), "100");
    for (const QString& row : { "1, 50", "2, 250", "3, 299.5", "4, 1000", "5, 120" })
        exec(*c, "INSERT INTO IV VALUES (" + row + ")");
    const QString made = "SELECT CASE WHEN PARTITION_NAME LIKE 'SYS_P%' THEN 'SYS_P' ELSE PARTITION_NAME END, "
                         "HIGH_VALUE, INTERVAL FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = :1 ORDER BY "
                         "PARTITION_POSITION";
    EXPECT_EQ(rows(*c, made, { "IV" }),
        Rows({ { "P0", "100", "NO" }, { "SYS_P", "200", "YES" }, { "SYS_P", "300", "YES" },
            { "SYS_P", "1100", "YES" } }));
    EXPECT_EQ(rows(*c, "SELECT ID FROM IV PARTITION FOR (250) ORDER BY ID"), Rows({ { "2" }, { "3" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT HIGH_VALUE, INTERVAL FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'IV_IX' ORDER BY "
                  "PARTITION_POSITION"),
        Rows({ { "100", "NO" }, { "200", "YES" }, { "300", "YES" }, { "1100", "YES" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO IV VALUES (6, NULL)"); }), 14400);

    // A dropped interval partition is made again for the next row that needs it; the range section stays.
    exec(*c, "ALTER TABLE IV DROP PARTITION FOR (1000)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM IV"), "4");
    exec(*c, "INSERT INTO IV VALUES (7, 1050)");
    EXPECT_EQ(rows(*c, made, { "IV" }).value(3), (QStringList { "SYS_P", "1100", "YES" }));
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IV DROP PARTITION P0"); }), 14758);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE IV ADD PARTITION PX VALUES LESS THAN (5000)"); }), 14760);

    // Months from the transition point: a row on a bound starts the next partition.
    exec(*c,
        "CREATE TABLE IVD (D DATE) PARTITION BY RANGE (D) INTERVAL (NUMTOYMINTERVAL(1, 'MONTH')) (PARTITION "
        "P2023 VALUES LESS THAN (DATE '2024-01-01'))");
    for (const QString& day : { "2024-03-15", "2024-03-01", "2024-04-01", "2023-06-01" })
        exec(*c, "INSERT INTO IVD VALUES (DATE '" + day + "')");
    EXPECT_EQ(rows(*c, made, { "IVD" }),
        Rows({ { "P2023", dateBound("2024-01-01"), "NO" }, { "SYS_P", dateBound("2024-04-01"), "YES" },
            { "SYS_P", dateBound("2024-05-01"), "YES" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM IVD PARTITION FOR (DATE '2024-03-31')"), "2");

    const QList<QPair<QString, int>> wrong = {
        { "CREATE TABLE W1 (A NUMBER) PARTITION BY LIST (A) INTERVAL (10) (PARTITION P VALUES (1))", 922 },
        { "CREATE TABLE W2 (A NUMBER, B NUMBER) PARTITION BY RANGE (A, B) INTERVAL (10) (PARTITION P VALUES LESS "
          "THAN (1, 1))",
            14750 },
        { "CREATE TABLE W3 (A VARCHAR2(5)) PARTITION BY RANGE (A) INTERVAL (10) (PARTITION P VALUES LESS THAN ('A'))",
            14751 },
        { "CREATE TABLE W4 (A DATE) PARTITION BY RANGE (A) INTERVAL (10) (PARTITION P VALUES LESS THAN (DATE "
          "'2024-01-01'))",
            14752 },
        { "CREATE TABLE W5 (A NUMBER) PARTITION BY RANGE (A) INTERVAL (10) (PARTITION P VALUES LESS THAN (MAXVALUE))",
            14761 },
        { "CREATE TABLE W6 (A NUMBER) PARTITION BY RANGE (A) INTERVAL (-1) (PARTITION P VALUES LESS THAN (1))", 14752 },
    };
    for (const auto& [sql, code] : wrong)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
}

TEST_F(PartitionTest, StatisticsAndSegmentsArePerPartition)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ST (K NUMBER, R VARCHAR2(1), V VARCHAR2(300)) PARTITION BY RANGE (K) SUBPARTITION BY LIST (R) "
        "SUBPARTITION TEMPLATE (SUBPARTITION E VALUES ('E'), SUBPARTITION W VALUES ('W')) (PARTITION P1 VALUES LESS "
        "THAN (100), PARTITION P2 VALUES LESS THAN (200))");
    exec(*c, "CREATE INDEX ST_LX ON ST (V) LOCAL");
    exec(*c,
        "CREATE TABLE SR (K NUMBER) PARTITION BY RANGE (K) (PARTITION A VALUES LESS THAN (10), PARTITION B "
        "VALUES LESS THAN (MAXVALUE))");
    exec(*c,
        "CREATE INDEX SR_GX ON SR (K) GLOBAL PARTITION BY RANGE (K) (PARTITION G1 VALUES LESS THAN (5), "
        "PARTITION G2 VALUES LESS THAN (MAXVALUE))");
    exec(*c, "INSERT INTO ST SELECT 50, 'E', RPAD('x', 300, 'x') FROM DUAL CONNECT BY LEVEL <= 600");
    exec(*c, "INSERT INTO ST VALUES (150, 'W', 'abc')");
    exec(*c, "INSERT INTO ST VALUES (160, 'W', NULL)");
    exec(*c, "INSERT INTO SR SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 12");
    exec(*c, "COMMIT");

    const QString tablePartitions = "SELECT PARTITION_NAME, NUM_ROWS, BLOCKS, AVG_ROW_LEN, SAMPLE_SIZE, "
                                    "NVL2(LAST_ANALYZED, 'Y', 'N') FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'ST' "
                                    "ORDER BY PARTITION_POSITION";
    const QString subpartitions = "SELECT SUBPARTITION_NAME, NUM_ROWS, NVL2(LAST_ANALYZED, 'Y', 'N') FROM "
                                  "USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'ST' ORDER BY PARTITION_POSITION, "
                                  "SUBPARTITION_POSITION";
    const QString indexPartitions = "SELECT INDEX_NAME, PARTITION_NAME, NUM_ROWS FROM USER_IND_PARTITIONS ORDER BY "
                                    "INDEX_NAME, PARTITION_POSITION";
    const Rows unanalyzed = { { "P1", "<null>", "<null>", "<null>", "<null>", "N" },
        { "P2", "<null>", "<null>", "<null>", "<null>", "N" } };
    EXPECT_EQ(rows(*c, tablePartitions), unanalyzed);

    // Each partition and subpartition counts its own rows; an index partition its entries (no all-NULL keys).
    const auto expectAnalyzed = [&] {
        const Rows parts = rows(*c, tablePartitions);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0][1], "600");
        EXPECT_GT(parts[0][3].toInt(), 300);
        EXPECT_GT(parts[0][2].toInt(), 20);
        EXPECT_EQ(parts[1].mid(1, 1) + parts[1].mid(4), (QStringList { "2", "2", "Y" }));
        EXPECT_LT(parts[1][3].toInt(), parts[0][3].toInt());
        EXPECT_EQ(rows(*c, subpartitions),
            Rows({ { "P1_E", "600", "Y" }, { "P1_W", "0", "Y" }, { "P2_E", "0", "Y" }, { "P2_W", "2", "Y" } }));
        EXPECT_EQ(rows(*c, indexPartitions),
            Rows({ { "SR_GX", "G1", "4" }, { "SR_GX", "G2", "8" }, { "ST_LX", "P1", "600" }, { "ST_LX", "P2", "1" } }));
        EXPECT_EQ(
            rows(*c, "SELECT PARTITION_NAME, NUM_ROWS FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SR' ORDER BY 1"),
            Rows({ { "A", "9" }, { "B", "3" } }));
    };
    exec(*c, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('SCOTT', 'ST'); DBMS_STATS.GATHER_TABLE_STATS(USER, 'SR'); END;");
    expectAnalyzed();
    exec(*c, "BEGIN DBMS_STATS.DELETE_TABLE_STATS('SCOTT', 'ST'); END;");
    EXPECT_EQ(rows(*c, tablePartitions), unanalyzed);
    EXPECT_EQ(value(*c, "SELECT COUNT(NUM_ROWS) FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'ST_LX'"), "0");
    exec(*c, "ANALYZE TABLE ST COMPUTE STATISTICS");
    expectAnalyzed();
    exec(*c, "ANALYZE TABLE SCOTT.ST DELETE STATISTICS");
    EXPECT_EQ(rows(*c, tablePartitions), unanalyzed);
    exec(*c, "ANALYZE TABLE ST ESTIMATE STATISTICS SAMPLE 10 PERCENT");
    EXPECT_EQ(value(*c, "SELECT NUM_ROWS FROM USER_TABLES WHERE TABLE_NAME = 'ST'"), "602");
    EXPECT_EQ(oraCode([&] { exec(*c, "ANALYZE TABLE ST PARTITION (NOPE) COMPUTE STATISTICS"); }), 2149);
    EXPECT_EQ(oraCode([&] { exec(*c, "ANALYZE TABLE ST SUBPARTITION (P1) COMPUTE STATISTICS"); }), 14251);
    EXPECT_EQ(oraCode([&] { exec(*c, "ANALYZE TABLE NOPE COMPUTE STATISTICS"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*c, "ANALYZE TABLE EMP PARTITION (P1) COMPUTE STATISTICS"); }), 14501);

    // A partitioned table or index has a segment per partition, or per subpartition where there are subpartitions;
    // the rows share one storage, so each takes its rows' share of it, at least its first extent.
    EXPECT_EQ(rows(*c,
                  "SELECT SEGMENT_NAME, SEGMENT_TYPE, PARTITION_NAME, TABLESPACE_NAME FROM USER_SEGMENTS WHERE "
                  "SEGMENT_NAME IN ('ST', 'ST_LX', 'SR', 'SR_GX') ORDER BY 1, 3"),
        Rows({ { "SR", "TABLE PARTITION", "A", "USERS" }, { "SR", "TABLE PARTITION", "B", "USERS" },
            { "SR_GX", "INDEX PARTITION", "G1", "USERS" }, { "SR_GX", "INDEX PARTITION", "G2", "USERS" },
            { "ST", "TABLE SUBPARTITION", "P1_E", "USERS" }, { "ST", "TABLE SUBPARTITION", "P1_W", "USERS" },
            { "ST", "TABLE SUBPARTITION", "P2_E", "USERS" }, { "ST", "TABLE SUBPARTITION", "P2_W", "USERS" },
            { "ST_LX", "INDEX SUBPARTITION", "P1_E", "USERS" }, { "ST_LX", "INDEX SUBPARTITION", "P1_W", "USERS" },
            { "ST_LX", "INDEX SUBPARTITION", "P2_E", "USERS" }, { "ST_LX", "INDEX SUBPARTITION", "P2_W", "USERS" } }));
    const auto bytes = [&](const QString& segment, const QString& partition) {
        return value(*c,
            QStringLiteral("SELECT BYTES FROM USER_SEGMENTS WHERE SEGMENT_NAME = '%1' AND PARTITION_NAME = '%2'")
                .arg(segment, partition))
            .toLongLong();
    };
    EXPECT_GT(bytes("ST", "P1_E"), 65536 * 2);
    EXPECT_GT(bytes("ST_LX", "P1_E"), 65536 * 2);
    EXPECT_EQ(bytes("ST", "P2_W"), 65536);
    EXPECT_EQ(bytes("ST", "P1_W"), 65536);
    // Each segment's extents are its own.
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM (SELECT PARTITION_NAME, SUM(BYTES) B FROM USER_EXTENTS WHERE SEGMENT_NAME = "
                  "'ST' GROUP BY PARTITION_NAME) E JOIN USER_SEGMENTS S ON S.SEGMENT_NAME = 'ST' AND "
                  "S.PARTITION_NAME = E.PARTITION_NAME AND S.BYTES = E.B"),
        "4");
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM (SELECT FILE_ID, BLOCK_ID FROM DBA_EXTENTS GROUP BY FILE_ID, BLOCK_ID HAVING "
                  "COUNT(*) > 1)"),
        "0");
}

TEST_F(PartitionTest, HashCompositeAndIntervalWithSubpartitions)
{
    auto c = logon("SCOTT", "tiger");
    const QString subpartitionsOf = "SELECT COUNT(*) || ':' || COUNT(DISTINCT PARTITION_NAME) FROM "
                                    "USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = :1";
    exec(*c,
        "CREATE TABLE HC (A NUMBER, B NUMBER) PARTITION BY HASH (A) SUBPARTITION BY LIST (B) SUBPARTITION TEMPLATE "
        "(SUBPARTITION LO VALUES (1, 2), SUBPARTITION HI VALUES (DEFAULT)) PARTITIONS 2");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT FROM "
                  "USER_PART_TABLES WHERE TABLE_NAME = 'HC'"),
        Rows({ { "HASH", "LIST", "2", "2" } }));
    EXPECT_EQ(value(*c, subpartitionsOf, { "HC" }), "4:2");
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'HC' AND SUBPARTITION_NAME = "
                  "PARTITION_NAME || '_LO' AND HIGH_VALUE = '1, 2'"),
        "2");
    exec(*c, "INSERT INTO HC SELECT LEVEL, MOD(LEVEL, 4) FROM DUAL CONNECT BY LEVEL <= 20");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM HC SUBPARTITION FOR (3, 1) WHERE B NOT IN (1, 2)"), "0");
    EXPECT_GT(value(*c, "SELECT COUNT(*) FROM HC SUBPARTITION FOR (3, 1)").toInt(), 0);
    exec(*c, "ALTER TABLE HC ADD PARTITION P3");
    EXPECT_EQ(value(*c, subpartitionsOf, { "HC" }), "6:3");
    exec(*c, "ALTER TABLE HC COALESCE PARTITION");
    EXPECT_EQ(value(*c, subpartitionsOf, { "HC" }), "4:2");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM HC"), "20");
    exec(*c,
        "CREATE TABLE HH (A NUMBER, B NUMBER) PARTITION BY HASH (A) SUBPARTITION BY HASH (B) SUBPARTITIONS 4 "
        "PARTITIONS 2");
    EXPECT_EQ(value(*c, subpartitionsOf, { "HH" }), "8:2");

    // Interval partitions take the template's subpartitions and the STORE IN tablespaces in turn.
    exec(*c,
        "CREATE TABLE IC (D NUMBER, R VARCHAR2(1)) PARTITION BY RANGE (D) INTERVAL (10) STORE IN (SYSAUX, USERS) "
        "SUBPARTITION BY LIST (R) SUBPARTITION TEMPLATE (SUBPARTITION E VALUES ('E'), SUBPARTITION W VALUES ('W')) "
        "(PARTITION P0 VALUES LESS THAN (10) TABLESPACE KLDATA)");
    for (const char* row : { "5, 'E'", "15, 'W'", "25, 'E'" })
        exec(*c, QStringLiteral("INSERT INTO IC VALUES (%1)").arg(row));
    EXPECT_EQ(rows(*c,
                  "SELECT HIGH_VALUE, INTERVAL, SUBPARTITION_COUNT FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IC' "
                  "ORDER BY PARTITION_POSITION"),
        Rows({ { "10", "NO", "2" }, { "20", "YES", "2" }, { "30", "YES", "2" } }));
    EXPECT_EQ(value(*c,
                  "SELECT LISTAGG(TABLESPACE_NAME, ',') WITHIN GROUP (ORDER BY TABLESPACE_NAME) FROM "
                  "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IC' AND INTERVAL = 'YES'"),
        "SYSAUX,USERS");
    EXPECT_EQ(value(*c, "SELECT D FROM IC SUBPARTITION FOR (15, 'W')"), "15");
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM USER_TAB_SUBPARTITIONS S JOIN USER_TAB_PARTITIONS P ON P.TABLE_NAME = "
                  "S.TABLE_NAME AND P.PARTITION_NAME = S.PARTITION_NAME WHERE S.TABLE_NAME = 'IC' AND "
                  "S.SUBPARTITION_NAME = P.PARTITION_NAME || '_W' AND P.INTERVAL = 'YES'"),
        "2");
    // A row whose subpartitioning key the template does not take is refused, and makes no partition.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO IC VALUES (35, 'X')"); }), 14400);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IC'"), "3");
}

TEST_F(PartitionTest, PartitioningNotKeptIsRefusedAsUnimplemented)
{
    auto c = logon("SCOTT", "tiger");
    const QStringList unkept = {
        "CREATE TABLE T4 (A NUMBER) PARTITION BY RANGE (A) (PARTITION P0 VALUES LESS THAN (10) (SUBPARTITION S1))",
    };
    for (const QString& sql : unkept) {
        const QString text = errorText([&] { exec(*c, sql); });
        EXPECT_TRUE(text.startsWith("ORA-03001")) << sql.toStdString() << " -> " << text.toStdString();
    }
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'T_'"), "0");
}

TEST_F(PartitionTest, ReferencePartitionsFollowTheirParent)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY, ODATE DATE NOT NULL) PARTITION BY RANGE (ODATE) (PARTITION Q1 "
        "VALUES LESS THAN (DATE '2024-04-01'), PARTITION Q2 VALUES LESS THAN (DATE '2024-07-01'), PARTITION Q3 "
        "VALUES LESS THAN (DATE '2024-10-01'))");
    exec(*c,
        "CREATE TABLE LINES (ID NUMBER PRIMARY KEY, ORDER_ID NUMBER NOT NULL, CONSTRAINT LINES_FK FOREIGN KEY "
        "(ORDER_ID) REFERENCES ORDERS) PARTITION BY REFERENCE (LINES_FK)");
    exec(*c,
        "CREATE TABLE NOTES (ORDER_ID NUMBER NOT NULL, CONSTRAINT NOTES_FK FOREIGN KEY (ORDER_ID) REFERENCES ORDERS "
        "ON DELETE CASCADE) PARTITION BY REFERENCE (NOTES_FK) (PARTITION N1, PARTITION N2 PCTFREE 30, PARTITION N3)");
    exec(*c,
        "CREATE TABLE SHIPS (LINE_ID NUMBER NOT NULL, CONSTRAINT SHIPS_FK FOREIGN KEY (LINE_ID) REFERENCES LINES) "
        "PARTITION BY REFERENCE (SHIPS_FK)");
    exec(*c, "CREATE INDEX LINES_LX ON LINES (ORDER_ID) LOCAL");
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, PARTITIONING_TYPE, PARTITION_COUNT, REF_PTN_CONSTRAINT_NAME FROM "
                  "USER_PART_TABLES ORDER BY 1"),
        Rows({ { "LINES", "REFERENCE", "3", "LINES_FK" }, { "NOTES", "REFERENCE", "3", "NOTES_FK" },
            { "ORDERS", "RANGE", "3", "<null>" }, { "SHIPS", "REFERENCE", "3", "SHIPS_FK" } }));
    EXPECT_EQ(value(*c, "SELECT PARTITIONED FROM USER_TABLES WHERE TABLE_NAME = 'SHIPS'"), "YES");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, HIGH_VALUE_LENGTH, PCT_FREE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = "
                  "'NOTES' ORDER BY PARTITION_POSITION"),
        Rows({ { "N1", "0", "10" }, { "N2", "0", "30" }, { "N3", "0", "10" } }));
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "SHIPS"),
        QStringList({ "Q1:<null>", "Q2:<null>", "Q3:<null>" }));
    EXPECT_EQ(value(*c, "SELECT PARTITIONING_TYPE FROM USER_PART_INDEXES WHERE INDEX_NAME = 'LINES_LX'"), "REFERENCE");

    // A child row goes to the partition of its parent row, and moves with it.
    exec(*c,
        "INSERT INTO ORDERS SELECT LEVEL, ADD_MONTHS(DATE '2024-02-10', (LEVEL - 1) * 3) FROM DUAL CONNECT BY LEVEL "
        "<= 3");
    exec(*c, "INSERT INTO LINES SELECT ID * 10 + N, ID FROM ORDERS, (SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 2)");
    exec(*c, "INSERT INTO SHIPS SELECT ID FROM LINES");
    exec(*c, "INSERT INTO NOTES SELECT ID FROM ORDERS");
    const auto linesOf = [&](const QString& partition) {
        return value(*c,
            QStringLiteral("SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM LINES PARTITION (%1)")
                .arg(partition));
    };
    EXPECT_EQ(linesOf("Q2"), "21,22");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NOTES PARTITION (N3)"), "1");
    EXPECT_EQ(value(*c, "SELECT LISTAGG(LINE_ID, ',') WITHIN GROUP (ORDER BY 1) FROM SHIPS PARTITION (Q1)"), "11,12");
    exec(*c, "UPDATE ORDERS SET ODATE = DATE '2024-09-09' WHERE ID = 1");
    EXPECT_EQ(linesOf("Q3"), "11,12,31,32");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SHIPS PARTITION (Q3)"), "4");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO LINES PARTITION (Q1) VALUES (99, 2)"); }), 14401);
    exec(*c, "DELETE FROM SHIPS PARTITION (Q2)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM SHIPS"), "4");
    exec(*c, "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'LINES'); END;");
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, NUM_ROWS FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'LINES' ORDER BY "
                  "PARTITION_POSITION"),
        Rows({ { "Q1", "0" }, { "Q2", "2" }, { "Q3", "4" } }));
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM USER_SEGMENTS WHERE SEGMENT_NAME = 'LINES' AND SEGMENT_TYPE = "
                  "'TABLE PARTITION'"),
        "3");

    // The parent's partition operations are carried to its children, and to theirs.
    const QList<QPair<QString, QStringList>> steps = {
        { "ALTER TABLE ORDERS ADD PARTITION Q4 VALUES LESS THAN (DATE '2025-01-01')", { "N1", "N2", "N3", "Q4" } },
        { "ALTER TABLE ORDERS SPLIT PARTITION Q2 AT (DATE '2024-05-12') INTO (PARTITION Q2A, PARTITION Q2B)",
            { "N1", "Q2A", "Q2B", "N3", "Q4" } },
        { "ALTER TABLE ORDERS MERGE PARTITIONS Q2A, Q2B INTO PARTITION Q2B", { "N1", "Q2B", "N3", "Q4" } },
        { "ALTER TABLE ORDERS RENAME PARTITION Q1 TO JAN", { "N1", "Q2B", "N3", "Q4" } },
        { "ALTER TABLE ORDERS DROP PARTITION JAN", { "Q2B", "N3", "Q4" } },
    };
    for (const auto& [sql, notes] : steps) {
        exec(*c, sql);
        EXPECT_EQ(value(*c,
                      "SELECT LISTAGG(PARTITION_NAME, ',') WITHIN GROUP (ORDER BY PARTITION_POSITION) FROM "
                      "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'NOTES'"),
            notes.join(u','))
            << sql.toStdString();
    }
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "SHIPS"),
        QStringList({ "Q2B:<null>", "Q3:<null>", "Q4:<null>" }));
    EXPECT_EQ(partitions(*c, "USER_IND_PARTITIONS", "INDEX_NAME", "LINES_LX"),
        QStringList({ "Q2B:<null>", "Q3:<null>", "Q4:<null>" }));
    EXPECT_EQ(linesOf("Q2B"), "21,22");
    EXPECT_EQ(linesOf("Q3"), "11,12,31,32");
    // TRUNCATE leaves the children's rows unless CASCADE takes them too.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE ORDERS TRUNCATE PARTITION Q3"); }), 2266);
    exec(*c, "ALTER TABLE ORDERS TRUNCATE PARTITION Q3 UPDATE INDEXES CASCADE");
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM SHIPS) || '/' || (SELECT COUNT(*) FROM "
                  "ORDERS) FROM LINES"),
        "2/0/1");
    exec(*c, "ALTER TABLE ORDERS DROP PARTITION Q2B");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM LINES"), "0");

    // A child takes the partition operations that keep its parent's partitions; the others, and what would undo its
    // partitioning, are refused.
    exec(*c, "ALTER TABLE LINES RENAME PARTITION Q4 TO L4");
    exec(*c, "ALTER TABLE LINES MOVE PARTITION L4 TABLESPACE USERS");
    exec(*c, "ALTER TABLE LINES TRUNCATE PARTITION L4");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "LINES"), QStringList({ "Q3:<null>", "L4:<null>" }));
    const QList<QPair<QString, int>> refused = {
        { "ALTER TABLE LINES ADD PARTITION L5", 14650 },
        { "ALTER TABLE LINES DROP PARTITION L4", 14650 },
        { "ALTER TABLE LINES SPLIT PARTITION L4 AT (5) INTO (PARTITION A, PARTITION B)", 14650 },
        { "ALTER TABLE LINES MERGE PARTITIONS Q3, L4 INTO PARTITION L", 14650 },
        { "ALTER TABLE LINES DISABLE CONSTRAINT LINES_FK", 14650 },
        { "ALTER TABLE LINES MODIFY CONSTRAINT LINES_FK NOVALIDATE", 14650 },
        { "ALTER TABLE LINES DROP CONSTRAINT LINES_FK", 14650 },
        { "ALTER TABLE LINES DROP COLUMN ORDER_ID", 12984 },
        { "DROP TABLE ORDERS CASCADE CONSTRAINTS", 14656 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "DROP TABLE SHIPS");
    exec(*c, "DROP TABLE NOTES");
    exec(*c, "DROP TABLE LINES");
    exec(*c, "DROP TABLE ORDERS");
}

TEST_F(PartitionTest, ReferencePartitioningNeedsAnEnabledNotNullForeignKeyToAPartitionedTable)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PARENT_H (ID NUMBER PRIMARY KEY) PARTITION BY HASH (ID) (PARTITION H1, PARTITION H2)");
    exec(*c,
        "CREATE TABLE PARENT_I (ID NUMBER PRIMARY KEY) PARTITION BY RANGE (ID) INTERVAL (10) (PARTITION P0 VALUES "
        "LESS THAN (10))");
    exec(*c,
        "CREATE TABLE PARENT_C (ID NUMBER PRIMARY KEY) PARTITION BY RANGE (ID) SUBPARTITION BY HASH (ID) "
        "SUBPARTITIONS 2 (PARTITION P0 VALUES LESS THAN (MAXVALUE))");
    const auto child = [](const QString& key, const QString& parent, const QString& tail) {
        return QStringLiteral("CREATE TABLE CHILD (P NUMBER %1, N NUMBER, CONSTRAINT CHILD_FK FOREIGN KEY (P) "
                              "REFERENCES %2) PARTITION BY REFERENCE %3")
            .arg(key, parent, tail);
    };
    const QList<QPair<QString, int>> refused = {
        { child("", "PARENT_H", "(CHILD_FK)"), 14652 },
        { child("NOT NULL", "PARENT_H", "(NOPE)"), 14655 },
        { child("NOT NULL CONSTRAINT CHILD_CK CHECK (P > 0)", "PARENT_H", "(CHILD_CK)"), 14655 },
        { child("NOT NULL", "PARENT_H DISABLE", "(CHILD_FK)"), 14651 },
        { child("NOT NULL", "PARENT_H DEFERRABLE", "(CHILD_FK)"), 14651 },
        { child("NOT NULL", "PARENT_H ON DELETE SET NULL", "(CHILD_FK)"), 14651 },
        { child("NOT NULL", "DEPT", "(CHILD_FK)"), 14653 },
        { child("NOT NULL", "PARENT_I", "(CHILD_FK)"), 14659 },
        { child("NOT NULL", "PARENT_H", "(CHILD_FK) (PARTITION A)"), 14654 },
        { child("NOT NULL", "PARENT_H", "(CHILD_FK) (PARTITION A, PARTITION A)"), 14012 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_TRUE(errorText([&] { exec(*c, child("NOT NULL", "PARENT_C", "(CHILD_FK)")); }).startsWith("ORA-03001"));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'CHILD'"), "0");

    // A HASH parent's rows are spread again when it gains or loses a partition, and its children's follow them.
    exec(*c, child("NOT NULL", "PARENT_H", "(CHILD_FK) (PARTITION C1, PARTITION C2)"));
    exec(*c, "INSERT INTO PARENT_H SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 40");
    exec(*c, "INSERT INTO CHILD SELECT ID, ID FROM PARENT_H");
    exec(*c, "ALTER TABLE PARENT_H ADD PARTITION H3");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "CHILD"),
        QStringList({ "C1:<null>", "C2:<null>", "H3:<null>" }));
    const QString spread = "SELECT (SELECT COUNT(*) FROM PARENT_H PARTITION (H3)) - (SELECT COUNT(*) FROM CHILD "
                           "PARTITION (H3)) || '/' || (SELECT COUNT(*) FROM CHILD PARTITION (H3)) FROM DUAL";
    EXPECT_EQ(value(*c, spread).section(u'/', 0, 0), "0");
    EXPECT_NE(value(*c, spread).section(u'/', 1), "0");
    exec(*c, "ALTER TABLE PARENT_H COALESCE PARTITION");
    EXPECT_EQ(partitions(*c, "USER_TAB_PARTITIONS", "TABLE_NAME", "CHILD"), QStringList({ "C1:<null>", "C2:<null>" }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM CHILD PARTITION (C1)"),
        value(*c, "SELECT COUNT(*) FROM PARENT_H PARTITION (H1)"));
}

TEST_F(PartitionTest, StatisticsOfOnePartitionOrOneLevel)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE SP (K NUMBER, R VARCHAR2(1)) PARTITION BY RANGE (K) SUBPARTITION BY LIST (R) SUBPARTITION "
        "TEMPLATE (SUBPARTITION E VALUES ('E'), SUBPARTITION W VALUES (DEFAULT)) (PARTITION P1 VALUES LESS THAN "
        "(100), PARTITION P2 VALUES LESS THAN (200))");
    exec(*c, "CREATE INDEX SP_LX ON SP (R) LOCAL");
    exec(*c, "INSERT INTO SP SELECT LEVEL, 'E' FROM DUAL CONNECT BY LEVEL <= 30");
    exec(*c, "INSERT INTO SP SELECT 150, 'W' FROM DUAL CONNECT BY LEVEL <= 5");
    // The rows counted: the table's, its partitions', its subpartitions' and its index partitions'; '-' for none.
    const QString counted
        = "SELECT (SELECT NVL(TO_CHAR(NUM_ROWS), '-') FROM USER_TABLES WHERE TABLE_NAME = 'SP') || ' ' || (SELECT "
          "LISTAGG(NVL(TO_CHAR(NUM_ROWS), '-'), ',') WITHIN GROUP (ORDER BY PARTITION_POSITION) FROM "
          "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SP') || ' ' || (SELECT LISTAGG(NVL(TO_CHAR(NUM_ROWS), '-'), ',') "
          "WITHIN GROUP (ORDER BY SUBPARTITION_NAME) FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'SP') || ' ' || "
          "(SELECT LISTAGG(NVL(TO_CHAR(NUM_ROWS), '-'), ',') WITHIN GROUP (ORDER BY PARTITION_POSITION) FROM "
          "USER_IND_PARTITIONS WHERE INDEX_NAME = 'SP_LX') FROM DUAL";
    // From the start given, each statement leaves the counts given.
    const auto expectCounts = [&](const QString& start, const QList<QPair<QString, QString>>& steps) {
        for (const auto& [sql, expected] : steps) {
            exec(*c, start);
            exec(*c, sql);
            EXPECT_EQ(value(*c, counted), expected) << sql.toStdString();
        }
    };
    expectCounts("BEGIN DBMS_STATS.DELETE_TABLE_STATS(USER, 'SP'); END;",
        {
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP'); END;", "35 30,5 30,0,0,5 30,5" },
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', 'P1'); END;", "35 30,- 30,0,-,- 30,-" },
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', PARTNAME => 'p2', GRANULARITY => 'PARTITION'); END;",
                "- -,5 -,-,-,- -,5" },
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', GRANULARITY => 'GLOBAL'); END;", "35 -,- -,-,-,- -,-" },
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', PARTNAME => 'P2_W', GRANULARITY => 'SUBPARTITION'); "
              "END;",
                "- -,- -,-,-,5 -,-" },
            { "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', GRANULARITY => 'GLOBAL AND PARTITION'); END;",
                "35 30,5 -,-,-,- 30,5" },
            { "ANALYZE TABLE SP PARTITION (P2) COMPUTE STATISTICS", "- -,5 -,-,0,5 -,5" },
            { "ANALYZE TABLE SP SUBPARTITION (P1_E) COMPUTE STATISTICS", "- -,- 30,-,-,- -,-" },
        });
    // Deleting: what is named, and what lies below it, loses its statistics; the rest keeps them.
    expectCounts("BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP'); END;",
        {
            { "ANALYZE TABLE SP PARTITION (P2) DELETE STATISTICS", "35 30,- 30,0,-,- 30,-" },
            { "ANALYZE TABLE SP SUBPARTITION (P1_E) DELETE STATISTICS", "35 30,5 -,0,0,5 30,5" },
            { "BEGIN DBMS_STATS.DELETE_TABLE_STATS(USER, 'SP', 'p1'); END;", "35 -,5 -,-,0,5 -,5" },
            { "BEGIN DBMS_STATS.DELETE_TABLE_STATS(USER, 'SP', PARTNAME => 'P2_W'); END;", "35 30,5 30,0,0,- 30,5" },
            { "BEGIN DBMS_STATS.DELETE_TABLE_STATS(USER, 'SP', CASCADE_PARTS => FALSE); END;", "- 30,5 30,0,0,5 30,5" },
            { "ANALYZE TABLE SP DELETE STATISTICS", "- -,- -,-,-,- -,-" },
        });
    EXPECT_EQ(oraCode([&] { exec(*c, "BEGIN DBMS_STATS.DELETE_TABLE_STATS(USER, 'SP', 'NOPE'); END;"); }), 20000);
    EXPECT_EQ(oraCode([&] { exec(*c, "ANALYZE TABLE SP PARTITION (NOPE) DELETE STATISTICS"); }), 2149);
    EXPECT_EQ(oraCode([&] { exec(*c, "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', 'NOPE'); END;"); }), 20000);
    EXPECT_EQ(oraCode([&] { exec(*c, "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'EMP', 'P1'); END;"); }), 20000);
    EXPECT_EQ(
        oraCode([&] { exec(*c, "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'SP', GRANULARITY => 'EVERY'); END;"); }),
        20001);
}

TEST_F(PartitionTest, PartitionOperationsThatMoveRowsMakeMaterializedViewsStale)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
    auto c = logon("SCOTT", "tiger");
    exec(*c, kNumberRange);
    exec(*c, "ALTER TABLE NR ADD PARTITION PMAX VALUES LESS THAN (MAXVALUE)");
    exec(*c, "CREATE TABLE NR_X (K NUMBER, V VARCHAR2(10))");
    exec(*c, "INSERT INTO NR SELECT LEVEL * 10, 'v' FROM DUAL CONNECT BY LEVEL < 40");
    exec(*c, "CREATE MATERIALIZED VIEW NR_MV AS SELECT COUNT(*) N FROM NR");
    exec(*c, "CREATE MATERIALIZED VIEW NR_X_MV AS SELECT COUNT(*) N FROM NR_X");
    const auto staleness = [&] {
        return value(*c,
            "SELECT LISTAGG(STALENESS, ',') WITHIN GROUP (ORDER BY MVIEW_NAME) FROM USER_MVIEWS WHERE MVIEW_NAME "
            "LIKE 'NR%'");
    };
    const QList<QPair<QString, QString>> steps = {
        { "ALTER TABLE NR TRUNCATE PARTITION P1", "NEEDS_COMPILE,FRESH" },
        { "ALTER TABLE NR TRUNCATE PARTITION P1", "FRESH,FRESH" },
        { "ALTER TABLE NR MOVE PARTITION P2 TABLESPACE USERS", "NEEDS_COMPILE,FRESH" },
        { "ALTER TABLE NR SPLIT PARTITION PMAX AT (300) INTO (PARTITION P3, PARTITION PMAX)", "NEEDS_COMPILE,FRESH" },
        { "ALTER TABLE NR MERGE PARTITIONS P3, PMAX INTO PARTITION PMAX", "NEEDS_COMPILE,FRESH" },
        { "ALTER TABLE NR EXCHANGE PARTITION P2 WITH TABLE NR_X", "NEEDS_COMPILE,NEEDS_COMPILE" },
        { "DELETE FROM NR PARTITION (PMAX) WHERE K = 390", "NEEDS_COMPILE,FRESH" },
        { "ALTER TABLE NR DROP PARTITION P1", "FRESH,FRESH" },
        { "ALTER TABLE NR DROP PARTITION PMAX", "NEEDS_COMPILE,FRESH" },
    };
    for (const auto& [sql, expected] : steps) {
        exec(*c, sql);
        EXPECT_EQ(staleness(), expected) << sql.toStdString();
        exec(*c, "BEGIN DBMS_MVIEW.REFRESH('NR_MV, NR_X_MV'); END;");
    }
}

TEST_F(PartitionTest, LocalIndexesNameAndPlaceTheirSubpartitions)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ORD_L (ID NUMBER, CUST NUMBER, ST CHAR(1)) PARTITION BY LIST (ST) SUBPARTITION BY HASH (CUST) "
        "SUBPARTITION TEMPLATE (SUBPARTITION A, SUBPARTITION B) (PARTITION PO VALUES ('O'), PARTITION PC VALUES "
        "('C'))");
    exec(*c, kNumberRange);
    const QList<QPair<QString, int>> wrong = {
        { "CREATE INDEX ORD_L_IX ON ORD_L (CUST) LOCAL (PARTITION X (SUBPARTITION S1), PARTITION Y)", 14186 },
        { "CREATE INDEX ORD_L_IX ON ORD_L (CUST) LOCAL (PARTITION X (SUBPARTITION S1, SUBPARTITION PC_A), "
          "PARTITION Y)",
            14159 },
        { "CREATE INDEX ORD_L_IX ON ORD_L (CUST) LOCAL (PARTITION X (SUBPARTITION S1, SUBPARTITION S1), PARTITION "
          "Y)",
            14159 },
        { "CREATE INDEX NR_IX ON NR (K) LOCAL (PARTITION A (SUBPARTITION S), PARTITION B)", 14187 },
    };
    for (const auto& [sql, code] : wrong)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME IN ('ORD_L_IX', 'NR_IX')"), "0");

    // Subpartitions named take their names and tablespaces; the others those of their table subpartitions.
    exec(*c,
        "CREATE INDEX ORD_L_IX ON ORD_L (CUST) LOCAL (PARTITION IPO (SUBPARTITION IPO_1 TABLESPACE KLDATA, "
        "SUBPARTITION IPO_2), PARTITION IPC)");
    const QString subpartitions = "SELECT PARTITION_NAME, SUBPARTITION_NAME, TABLESPACE_NAME FROM "
                                  "USER_IND_SUBPARTITIONS WHERE INDEX_NAME = 'ORD_L_IX' ORDER BY PARTITION_POSITION, "
                                  "SUBPARTITION_POSITION";
    EXPECT_EQ(rows(*c, subpartitions),
        Rows({ { "IPO", "IPO_1", "KLDATA" }, { "IPO", "IPO_2", "USERS" }, { "IPC", "PC_A", "USERS" },
            { "IPC", "PC_B", "USERS" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARTITION_NAME, TABLESPACE_NAME FROM USER_SEGMENTS WHERE SEGMENT_NAME = 'ORD_L_IX' ORDER BY "
                  "1"),
        Rows({ { "IPO_1", "KLDATA" }, { "IPO_2", "USERS" }, { "PC_A", "USERS" }, { "PC_B", "USERS" } }));

    // They follow their table subpartitions through renames, and go with them.
    exec(*c, "ALTER TABLE ORD_L RENAME SUBPARTITION PO_A TO PO_FIRST");
    exec(*c, "ALTER INDEX ORD_L_IX RENAME PARTITION IPO TO IPO2");
    exec(*c, "ALTER TABLE ORD_L MODIFY PARTITION PO COALESCE SUBPARTITION");
    EXPECT_EQ(rows(*c, subpartitions),
        Rows({ { "IPO2", "IPO_1", "KLDATA" }, { "IPC", "PC_A", "USERS" }, { "IPC", "PC_B", "USERS" } }));
    exec(*c, "DROP INDEX ORD_L_IX");
    exec(*c, "CREATE INDEX ORD_L_IX ON ORD_L (CUST) LOCAL");
    EXPECT_EQ(value(*c,
                  "SELECT LISTAGG(SUBPARTITION_NAME, ',') WITHIN GROUP (ORDER BY PARTITION_POSITION, "
                  "SUBPARTITION_POSITION) FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = 'ORD_L_IX'"),
        "PO_FIRST,PC_A,PC_B");
}
