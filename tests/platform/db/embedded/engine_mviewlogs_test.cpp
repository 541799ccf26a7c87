#include "embeddedfixture.h"

using namespace platform::db;

namespace {
using Rows = QList<QStringList>;

const char* const kLogs = "SELECT LOG_OWNER, MASTER, LOG_TABLE, LOG_TRIGGER, ROWIDS, PRIMARY_KEY, OBJECT_ID, "
                          "FILTER_COLUMNS, SEQUENCE, INCLUDE_NEW_VALUES FROM USER_MVIEW_LOGS ORDER BY MASTER";
const char* const kLogColumns = "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :T ORDER BY "
                                "COLUMN_ID";
} // namespace

class MaterializedViewLogTest : public EmbeddedTest
{
protected:
    // SCOTT, who may create materialized views.
    static std::unique_ptr<Connection> scottWithMaterializedViews()
    {
        exec(*logon("KLADMIN", "kladmin"), "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
        return logon("SCOTT", "tiger");
    }
};

TEST_F(EmbeddedTest, MaterializedViewLogsKeepWhatTheyRecordInTheirLogTable)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EMP");
    EXPECT_EQ(
        rows(*scott, kLogs), Rows({ { "SCOTT", "EMP", "MLOG$_EMP", "<null>", "NO", "YES", "NO", "NO", "NO", "NO" } }));
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EMP" }),
        Rows({ { "EMPNO", "NUMBER" }, { "SNAPTIME$$", "DATE" }, { "DMLTYPE$$", "VARCHAR2" },
            { "OLD_NEW$$", "VARCHAR2" }, { "CHANGE_VECTOR$$", "RAW" }, { "XID$$", "NUMBER" } }));
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EMP WITH ROWID"); }), 12000);

    // ADD records more from now on: the log table gets the columns for it; storage clauses change the log table.
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON EMP ADD ROWID, SEQUENCE (DEPTNO, SAL) INCLUDING NEW VALUES");
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON EMP PCTFREE 30");
    EXPECT_EQ(rows(*scott, kLogs),
        Rows({ { "SCOTT", "EMP", "MLOG$_EMP", "<null>", "YES", "YES", "NO", "YES", "YES", "YES" } }));
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EMP" }).mid(6),
        Rows({ { "DEPTNO", "NUMBER" }, { "SAL", "NUMBER" }, { "M_ROW$$", "VARCHAR2" }, { "SEQUENCE$$", "NUMBER" } }));
    EXPECT_EQ(value(*scott, "SELECT PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = 'MLOG$_EMP'"), "30");

    // A ROWID log of a table without a primary key, in the tablespace it names.
    exec(*scott, "CREATE TABLE EVENTS (HAPPENED DATE, WHAT VARCHAR2(200))");
    EXPECT_EQ(errorText([&] { exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EVENTS"); }),
        "ORA-12014: table 'EVENTS' does not contain a primary key constraint");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EVENTS TABLESPACE SYSTEM WITH ROWID (WHAT) EXCLUDING NEW VALUES");
    EXPECT_EQ(rows(*scott, kLogs).last(),
        Rows({ { "SCOTT", "EVENTS", "MLOG$_EVENTS", "<null>", "YES", "NO", "NO", "YES", "NO", "NO" } }).last());
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EVENTS" }).first(), (QStringList { "WHAT", "VARCHAR2" }));
    EXPECT_EQ(value(*scott, "SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'MLOG$_EVENTS'"), "SYSTEM");

    exec(*scott, "CREATE TABLE CODES (CODE VARCHAR2(10) PRIMARY KEY, NAME VARCHAR2(40)) ORGANIZATION INDEX");
    const QList<QPair<QString, int>> refused = {
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH ROWID", 12041 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH PRIMARY KEY (CODE)", 12026 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH PRIMARY KEY (NO_SUCH_COLUMN)", 904 },
        { "CREATE MATERIALIZED VIEW LOG ON NO_SUCH_TABLE", 942 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES PURGE START WITH SYSDATE NEXT SYSDATE + 1", 3001 },
        { "ALTER MATERIALIZED VIEW LOG ON CODES ADD ROWID", 12002 },
        { "DROP MATERIALIZED VIEW LOG ON CODES", 12002 },
        { "DROP TABLE MLOG$_EMP", 32417 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&] { exec(*scott, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEW_LOGS WHERE MASTER = 'CODES'"), "0");

    // The log goes with DROP MATERIALIZED VIEW LOG and with its master table.
    exec(*scott, "DROP MATERIALIZED VIEW LOG ON EMP");
    exec(*scott, "DROP TABLE EVENTS");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEW_LOGS"), "0");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'MLOG$%'"), "0");
}

TEST_F(MaterializedViewLogTest, FastRefreshNeedsALogOnEachMasterAndTheOtherAlterClausesAreKept)
{
    auto scott = scottWithMaterializedViews();
    exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");
    EXPECT_EQ(errorText([&] { exec(*scott, "CREATE MATERIALIZED VIEW SALES_MV REFRESH FAST AS SELECT * FROM SALES"); }),
        "ORA-23413: table \"SCOTT\".\"SALES\" does not have a materialized view log");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON SALES");
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_MV REFRESH FAST ON DEMAND AS SELECT * FROM SALES");
    const QString settings = "SELECT REFRESH_METHOD, REFRESH_MODE, REWRITE_ENABLED, STALENESS, COMPILE_STATE FROM "
                             "USER_MVIEWS WHERE MVIEW_NAME = 'SALES_MV'";
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FAST", "DEMAND", "N", "FRESH", "VALID" } }));

    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_MV', method => 'F'); END;");
    EXPECT_EQ(value(*scott, "SELECT SUM(AMOUNT) FROM SALES_MV"), "30");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FAST", "DEMAND", "N", "FRESH", "VALID" } }));

    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH COMPLETE ON COMMIT ENABLE QUERY REWRITE PCTFREE 20");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "COMPLETE", "COMMIT", "Y", "FRESH", "VALID" } }));
    EXPECT_EQ(value(*scott, "SELECT PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = 'SALES_MV'"), "20");
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV DISABLE QUERY REWRITE REFRESH FORCE ON DEMAND");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "FRESH", "VALID" } }));

    // CONSIDER FRESH takes a changed master's materialized view as fresh without refreshing it.
    exec(*scott, "UPDATE SALES SET AMOUNT = 11 WHERE ID = 1");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "NEEDS_COMPILE", "NEEDS_COMPILE" } }));
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV CONSIDER FRESH");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "FRESH", "VALID" } }));
    EXPECT_EQ(value(*scott, "SELECT SUM(AMOUNT) FROM SALES_MV"), "30");

    exec(*scott, "DROP MATERIALIZED VIEW LOG ON SALES");
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH FAST"); }), 23413);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV TABLESPACE NO_SUCH_SPACE"); }), 959);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH NEXT SYSDATE + 1"); }), 3001);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH ON STATEMENT"); }), 3001);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW NO_SUCH_MV REFRESH FAST"); }), 12003);
    EXPECT_EQ(value(*scott, "SELECT REFRESH_METHOD FROM USER_MVIEWS"), "FORCE");
}

TEST_F(MaterializedViewLogTest, MaterializedViewsRefreshedOnCommitShowTheCommittedMasters)
{
    auto scott = scottWithMaterializedViews();
    auto other = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");
    exec(*scott,
        "CREATE MATERIALIZED VIEW SALES_TOTAL REFRESH COMPLETE ON COMMIT AS SELECT SUM(AMOUNT) TOTAL FROM SALES");
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_COUNT AS SELECT COUNT(*) N FROM SALES");

    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    EXPECT_EQ(value(*scott, "SELECT TOTAL FROM SALES_TOTAL"), "10");
    exec(*scott, "COMMIT");
    const QString state = "SELECT MVIEW_NAME, STALENESS FROM USER_MVIEWS ORDER BY 1";
    EXPECT_EQ(value(*other, "SELECT TOTAL FROM SALES_TOTAL"), "30");
    EXPECT_EQ(rows(*other, state), Rows({ { "SALES_COUNT", "NEEDS_COMPILE" }, { "SALES_TOTAL", "FRESH" } }));

    // A rolled back change refreshes nothing.
    exec(*scott, "DELETE FROM SALES");
    exec(*scott, "ROLLBACK");
    exec(*scott, "COMMIT");
    EXPECT_EQ(value(*other, "SELECT TOTAL FROM SALES_TOTAL"), "30");
}
