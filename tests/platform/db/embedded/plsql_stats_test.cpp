#include "embeddedfixture.h"

using namespace platform::db;

// DBMS_STATS: the statistics it gathers show in the table and column dictionary views.
class PlsqlStatsTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlStatsTest, GatherTableStatsFillsTableAndColumnStatistics)
{
    const QString tableStats
        = "SELECT NUM_ROWS, BLOCKS, AVG_ROW_LEN, NVL2(LAST_ANALYZED, 'yes', 'no') FROM USER_TABLES "
          "WHERE TABLE_NAME = 'EMP'";
    EXPECT_EQ(rows(*scott, tableStats), (QList<QStringList> { { "<null>", "<null>", "<null>", "no" } }));
    exec(*scott, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('scott', 'emp'); END;");
    const QStringList table = rows(*scott, tableStats).value(0);
    EXPECT_EQ(table.value(0), "14");
    EXPECT_EQ(table.value(1), "1");
    EXPECT_GT(table.value(2).toInt(), 20);
    EXPECT_EQ(table.value(3), "yes");

    const QList<QStringList> expected = {
        { "EMPNO", "14", "0", "C24A46", "C25023" },
        { "ENAME", "14", "0", "4144414D53", "57415244" },
        { "JOB", "5", "0", "414E414C595354", "53414C45534D414E" },
        { "MGR", "6", "1", "C24C43", "C25003" },
        { "HIREDATE", "13", "0", "77B40C11010101", "77BB0517010101" },
        { "SAL", "12", "0", "C209", "C233" },
        { "COMM", "4", "10", "80", "C20F" },
        { "DEPTNO", "3", "0", "C10B", "C11F" },
    };
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, NUM_DISTINCT, NUM_NULLS, RAWTOHEX(LOW_VALUE), RAWTOHEX(HIGH_VALUE) FROM "
                  "USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' ORDER BY COLUMN_ID"),
        expected);
    EXPECT_EQ(rows(*scott,
                  "SELECT DENSITY, SAMPLE_SIZE, NVL2(LAST_ANALYZED, 'yes', 'no'), GLOBAL_STATS FROM USER_TAB_COLUMNS "
                  "WHERE TABLE_NAME = 'EMP' AND COLUMN_NAME = 'DEPTNO'")
                  .value(0)
                  .mid(1),
        (QStringList { "14", "yes", "YES" }));

    // Negative numbers and fractions in their internal form.
    exec(*scott, "CREATE TABLE T_STATS (N NUMBER, D VARCHAR2(3))");
    exec(*scott, "INSERT INTO T_STATS VALUES (-10, NULL)");
    exec(*scott, "INSERT INTO T_STATS VALUES (0.5, NULL)");
    exec(*scott,
        "BEGIN DBMS_STATS.GATHER_TABLE_STATS(ownname => USER, tabname => 'T_STATS', estimate_percent => "
        "DBMS_STATS.AUTO_SAMPLE_SIZE, cascade => TRUE); END;");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, NUM_DISTINCT, NUM_NULLS, RAWTOHEX(LOW_VALUE), RAWTOHEX(HIGH_VALUE), "
                  "AVG_COL_LEN FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'T_STATS' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "N", "2", "0", "3E5B66", "C033", "4" }, { "D", "0", "2", "<null>", "<null>", "0" } }));

    exec(*scott, "BEGIN DBMS_STATS.DELETE_TABLE_STATS('SCOTT', 'EMP'); END;");
    EXPECT_EQ(rows(*scott, tableStats), (QList<QStringList> { { "<null>", "<null>", "<null>", "no" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(NUM_DISTINCT) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP'"), "0");
}

TEST_F(PlsqlStatsTest, GatherSchemaStatsCoversEveryTableAndErrorsNameTheTable)
{
    exec(*scott, "BEGIN DBMS_STATS.GATHER_SCHEMA_STATS('SCOTT'); END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_TABLES WHERE LAST_ANALYZED IS NULL AND TEMPORARY = 'N'"), "0");
    EXPECT_EQ(rows(*scott, "SELECT NUM_ROWS, BLOCKS, AVG_ROW_LEN FROM USER_TABLES WHERE TABLE_NAME = 'BONUS'"),
        (QList<QStringList> { { "0", "0", "0" } }));
    EXPECT_EQ(value(*scott, "SELECT NUM_ROWS FROM USER_TABLES WHERE TABLE_NAME = 'DEPT'"), "4");

    EXPECT_EQ(errorText([&] {
        exec(*scott, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('SCOTT', 'NO_SUCH'); END;");
    }).section(u'\n', 0, 0),
        "ORA-20000: Unable to analyze TABLE \"SCOTT\".\"NO_SUCH\", insufficient privileges or does not exist");
    // A table of another schema takes ANALYZE ANY, which a grant on the table does not give.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('SALES', 'CUSTOMERS'); END;"); }), 20000);
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('SALES', 'CUSTOMERS'); END;");
    EXPECT_EQ(value(*admin,
                  "SELECT NVL2(LAST_ANALYZED, 'yes', 'no') FROM DBA_TABLES WHERE OWNER = 'SALES' AND "
                  "TABLE_NAME = 'CUSTOMERS'"),
        "yes");
}

TEST_F(PlsqlStatsTest, GatherSystemStatsMeasuresTheSystemIntoAuxStats)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString status = "SELECT PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_INFO' AND PNAME = 'STATUS'";
    const QString statistic = "SELECT PVAL1 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' AND PNAME = '%1'";
    // The load test's bracket around its run, and its read of the results.
    exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;");
    EXPECT_EQ(value(*admin, status), "MANUALGATHERING");
    exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;");
    EXPECT_EQ(value(*admin, status), "COMPLETED");
    EXPECT_GT(value(*admin, statistic.arg("CPUSPEED")).toDouble(), 0);
    const auto main
        = rows(*admin, "SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME ");
    ASSERT_EQ(main.size(), 9);
    EXPECT_EQ(main[3], QStringList({ "IOTFRSPEED", "4096", "<null>" }));
    EXPECT_EQ(main[7], QStringList({ "SLAVETHR", "<null>", "<null>" })) << "nothing was read in parallel";
    EXPECT_EQ(oraCode([&] { exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS('STOP'); END;"); }), 20000);

    EXPECT_EQ(value(*admin, statistic.arg("CPUSPEEDNW")), "<null>");
    exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS; END;");
    EXPECT_GT(value(*admin, statistic.arg("CPUSPEEDNW")).toDouble(), 0);
    EXPECT_EQ(oraCode([&] { exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS('SOMETIMES'); END;"); }), 20001);

    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS('START'); END;"); }), 20000);
    EXPECT_EQ(oraCode([&] { rows(*scott, "SELECT * FROM SYS.AUX_STATS$"); }), 942);
}
