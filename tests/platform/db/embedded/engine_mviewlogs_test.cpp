/*
 * Runs DDL and DML through the database's own SQL and compares its dictionary views, log tables
 * and error numbers with fixed expected rows. The tests follow a materialized view log from
 * creation through recording changes and fast refresh to purging, by hand or by a scheduled job.
 * Each test builds its own tables in the order the rules demand: master, then log, then
 * fast-refreshed view. Statements within a test build on the rows left by earlier ones, so
 * reordering them changes the expected values. The last test edits the database file directly
 * through SQLite and then logs on again.
 */
#include "embeddedfixture.h"

#include <sqlite3.h>

using namespace platform::db;

namespace {
using Rows = QList<QStringList>;

// The expected rows list their values in this column order. Sorting by MASTER makes the position
// of a log predictable, so a test can pick one with last().
const char* const kLogs = "SELECT LOG_OWNER, MASTER, LOG_TABLE, LOG_TRIGGER, ROWIDS, PRIMARY_KEY, OBJECT_ID, "
                          "FILTER_COLUMNS, SEQUENCE, INCLUDE_NEW_VALUES FROM USER_MVIEW_LOGS ORDER BY MASTER";
// COLUMN_ID order is the order of the columns in the log table, which lets a test skip the first
// ones with mid() or check only the first.
const char* const kLogColumns = "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :T ORDER BY "
                                "COLUMN_ID";
} // namespace

// Adds set-up for tests that need materialized views as well as logs; tests that use only logs
// derive from EmbeddedTest directly. The helpers return SCOTT's open session, which the caller
// owns.
class MaterializedViewLogTest : public EmbeddedTest
{
protected:
    // SCOTT, who may create materialized views.
    static std::unique_ptr<Connection> scottWithMaterializedViews()
    {
        // The grant needs KLADMIN's session, a temporary that ends with this statement, so SCOTT
        // logs on with the privilege already in place.
        exec(*logon("KLADMIN", "kladmin"), "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
        return logon("SCOTT", "tiger");
    }

    // SCOTT's table SALES with a primary key log, and SALES_A and SALES_B refreshed fast from it.
    static std::unique_ptr<Connection> salesWithTwoFastViews()
    {
        auto scott = scottWithMaterializedViews();
        exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
        // The log has to come before the views, because REFRESH FAST is refused with ORA-23413
        // while a master has none. SALES is still empty, so both views and the log start without
        // rows.
        exec(*scott, "CREATE MATERIALIZED VIEW LOG ON SALES");
        exec(*scott, "CREATE MATERIALIZED VIEW SALES_A REFRESH FAST AS SELECT * FROM SALES");
        exec(*scott, "CREATE MATERIALIZED VIEW SALES_B REFRESH FAST AS SELECT * FROM SALES");
        return scott;
    }
};

TEST_F(EmbeddedTest, MaterializedViewLogsKeepWhatTheyRecordInTheirLogTable)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EMP");
    // Without a WITH clause the log records the primary key only: ROWIDS is NO and PRIMARY_KEY is
    // YES.
    EXPECT_EQ(
        rows(*scott, kLogs), Rows({ { "SCOTT", "EMP", "MLOG$_EMP", "<null>", "NO", "YES", "NO", "NO", "NO", "NO" } }));
    // The key column of the master comes first with its own type, followed by the bookkeeping
    // columns that end in $$.
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EMP" }),
        Rows({ { "EMPNO", "NUMBER" }, { "SNAPTIME$$", "DATE" }, { "DMLTYPE$$", "VARCHAR2" },
            { "OLD_NEW$$", "VARCHAR2" }, { "CHANGE_VECTOR$$", "RAW" }, { "XID$$", "NUMBER" } }));
    // A master has at most one log, so a second CREATE fails even though it asks for something
    // else to be recorded.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EMP WITH ROWID"); }), 12000);

    // ADD records more from now on: the log table gets the columns for it; storage clauses change the log table.
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON EMP ADD ROWID, SEQUENCE (DEPTNO, SAL) INCLUDING NEW VALUES");
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON EMP PCTFREE 30");
    // ADD keeps what was recorded before, so PRIMARY_KEY stays YES. The listed columns DEPTNO and
    // SAL turn FILTER_COLUMNS on.
    EXPECT_EQ(rows(*scott, kLogs),
        Rows({ { "SCOTT", "EMP", "MLOG$_EMP", "<null>", "YES", "YES", "NO", "YES", "YES", "YES" } }));
    // mid(6) skips the six columns checked above. The four new ones are appended behind them, so
    // the existing columns keep their places.
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EMP" }).mid(6),
        Rows({ { "DEPTNO", "NUMBER" }, { "SAL", "NUMBER" }, { "M_ROW$$", "VARCHAR2" }, { "SEQUENCE$$", "NUMBER" } }));
    EXPECT_EQ(value(*scott, "SELECT PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = 'MLOG$_EMP'"), "30");

    // A ROWID log of a table without a primary key, in the tablespace it names.
    exec(*scott, "CREATE TABLE EVENTS (HAPPENED DATE, WHAT VARCHAR2(200))");
    // The plain form asks for a primary key log, which EVENTS can't have; the ROWID form below
    // works for the same table.
    EXPECT_EQ(errorText([&] { exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EVENTS"); }),
        "ORA-12014: table 'EVENTS' does not contain a primary key constraint");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EVENTS TABLESPACE SYSTEM WITH ROWID (WHAT) EXCLUDING NEW VALUES");
    // EVENTS sorts after EMP, so its log is the last row.
    EXPECT_EQ(rows(*scott, kLogs).last(),
        Rows({ { "SCOTT", "EVENTS", "MLOG$_EVENTS", "<null>", "YES", "NO", "NO", "YES", "NO", "NO" } }).last());
    // With no key column to record, the filter column takes the first place.
    EXPECT_EQ(rows(*scott, kLogColumns, { "MLOG$_EVENTS" }).first(), (QStringList { "WHAT", "VARCHAR2" }));
    EXPECT_EQ(value(*scott, "SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'MLOG$_EVENTS'"), "SYSTEM");

    exec(*scott, "CREATE TABLE CODES (CODE VARCHAR2(10) PRIMARY KEY, NAME VARCHAR2(40)) ORGANIZATION INDEX");
    // CODES is an index-organized table and never gets a log here, hence 12002 for ALTER and DROP.
    // The last entry needs the log of EMP to exist still, so this list has to run before that log
    // is dropped.
    const QList<QPair<QString, int>> refused = {
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH ROWID", 12041 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH PRIMARY KEY (CODE)", 12026 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES WITH PRIMARY KEY (NO_SUCH_COLUMN)", 904 },
        { "CREATE MATERIALIZED VIEW LOG ON NO_SUCH_TABLE", 942 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES FOR SYNCHRONOUS REFRESH USING STAGE", 3001 },
        { "CREATE MATERIALIZED VIEW LOG ON CODES PURGE", 921 },
        { "ALTER MATERIALIZED VIEW LOG ON CODES ADD ROWID", 12002 },
        { "DROP MATERIALIZED VIEW LOG ON CODES", 12002 },
        { "DROP TABLE MLOG$_EMP", 32417 },
    };
    // A lambda can't capture a structured binding by its plain name in C++17, so sql is captured
    // through an initializer that refers to it.
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*scott, sql); }), code) << sql.toStdString();
    // A refused CREATE must leave nothing in the dictionary.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEW_LOGS WHERE MASTER = 'CODES'"), "0");

    // The log goes with DROP MATERIALIZED VIEW LOG and with its master table.
    exec(*scott, "DROP MATERIALIZED VIEW LOG ON EMP");
    exec(*scott, "DROP TABLE EVENTS");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEW_LOGS"), "0");
    // The log tables have to go along with their dictionary entries: MLOG$_EMP by the explicit
    // drop, MLOG$_EVENTS with its master.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'MLOG$%'"), "0");
}

TEST_F(MaterializedViewLogTest, FastRefreshNeedsALogOnEachMasterAndTheOtherAlterClausesAreKept)
{
    auto scott = scottWithMaterializedViews();
    exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");
    // The same query is accepted below once the log exists, so the missing log is the only reason
    // for the refusal.
    EXPECT_EQ(errorText([&] { exec(*scott, "CREATE MATERIALIZED VIEW SALES_MV REFRESH FAST AS SELECT * FROM SALES"); }),
        "ORA-23413: table \"SCOTT\".\"SALES\" does not have a materialized view log");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON SALES");
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_MV REFRESH FAST ON DEMAND AS SELECT * FROM SALES");
    const QString settings = "SELECT REFRESH_METHOD, REFRESH_MODE, REWRITE_ENABLED, STALENESS, COMPILE_STATE FROM "
                             "USER_MVIEWS WHERE MVIEW_NAME = 'SALES_MV'";
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FAST", "DEMAND", "N", "FRESH", "VALID" } }));

    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    // The second row is not committed by the test beforehand, yet the refresh includes it: 10 + 20
    // = 30.
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_MV', method => 'F'); END;");
    EXPECT_EQ(value(*scott, "SELECT SUM(AMOUNT) FROM SALES_MV"), "30");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FAST", "DEMAND", "N", "FRESH", "VALID" } }));

    // One ALTER changes refresh method, refresh mode, query rewrite and storage together. PCTFREE
    // lands on the table named SALES_MV that holds the rows of the view.
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH COMPLETE ON COMMIT ENABLE QUERY REWRITE PCTFREE 20");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "COMPLETE", "COMMIT", "Y", "FRESH", "VALID" } }));
    EXPECT_EQ(value(*scott, "SELECT PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = 'SALES_MV'"), "20");
    // The rewrite clause may also stand before the refresh clause.
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV DISABLE QUERY REWRITE REFRESH FORCE ON DEMAND");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "FRESH", "VALID" } }));

    // CONSIDER FRESH takes a changed master's materialized view as fresh without refreshing it.
    exec(*scott, "UPDATE SALES SET AMOUNT = 11 WHERE ID = 1");
    // The view turns stale as soon as its master changes, before any COMMIT, and ON DEMAND means
    // nothing refreshes it by itself.
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "NEEDS_COMPILE", "NEEDS_COMPILE" } }));
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV CONSIDER FRESH");
    EXPECT_EQ(rows(*scott, settings), Rows({ { "FORCE", "DEMAND", "N", "FRESH", "VALID" } }));
    // The master now sums to 11 + 20 = 31. The old 30 shows that only the state was changed, not
    // the rows.
    EXPECT_EQ(value(*scott, "SELECT SUM(AMOUNT) FROM SALES_MV"), "30");

    exec(*scott, "DROP MATERIALIZED VIEW LOG ON SALES");
    // Switching to FAST is checked against the present logs, just as creating a fast view is.
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH FAST"); }), 23413);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV TABLESPACE NO_SUCH_SPACE"); }), 959);
    exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH NEXT SYSDATE + 1");
    // The NEXT expression is kept as text, to be evaluated for each run, not as a computed date.
    EXPECT_EQ(value(*scott, "SELECT INTERVAL FROM USER_REFRESH_CHILDREN WHERE NAME = 'SALES_MV'"), "SYSDATE + 1");
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW SALES_MV REFRESH ON STATEMENT"); }), 3001);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW NO_SUCH_MV REFRESH FAST"); }), 12003);
    // The refused statements changed nothing, and REFRESH NEXT without a method kept the FORCE set
    // earlier.
    EXPECT_EQ(value(*scott, "SELECT REFRESH_METHOD FROM USER_MVIEWS"), "FORCE");
}

TEST_F(MaterializedViewLogTest, MaterializedViewsRefreshedOnCommitShowTheCommittedMasters)
{
    auto scott = scottWithMaterializedViews();
    // A second session sees committed data only, so what it reads shows what the COMMIT published.
    auto other = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");
    exec(*scott,
        "CREATE MATERIALIZED VIEW SALES_TOTAL REFRESH COMPLETE ON COMMIT AS SELECT SUM(AMOUNT) TOTAL FROM SALES");
    // Has no refresh clause and serves as the counterpart: the COMMIT below refreshes SALES_TOTAL
    // but leaves this view stale.
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_COUNT AS SELECT COUNT(*) N FROM SALES");

    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    // Even the writing session reads the old total until it commits.
    EXPECT_EQ(value(*scott, "SELECT TOTAL FROM SALES_TOTAL"), "10");
    exec(*scott, "COMMIT");
    const QString state = "SELECT MVIEW_NAME, STALENESS FROM USER_MVIEWS ORDER BY 1";
    EXPECT_EQ(value(*other, "SELECT TOTAL FROM SALES_TOTAL"), "30");
    EXPECT_EQ(rows(*other, state), Rows({ { "SALES_COUNT", "NEEDS_COMPILE" }, { "SALES_TOTAL", "FRESH" } }));

    // A rolled back change refreshes nothing.
    exec(*scott, "DELETE FROM SALES");
    exec(*scott, "ROLLBACK");
    // A commit right after the rollback must not find a refresh still pending. Had the DELETE
    // reached the view, its SUM over no rows would be null instead of 30.
    exec(*scott, "COMMIT");
    EXPECT_EQ(value(*other, "SELECT TOTAL FROM SALES_TOTAL"), "30");
}

namespace {
// The rows of the log of ITEMS, in the order they were written.
const char* const kItemsLog = "SELECT ID, QTY, DMLTYPE$$, OLD_NEW$$, RAWTOHEX(CHANGE_VECTOR$$) FROM MLOG$_ITEMS ORDER "
                              "BY SEQUENCE$$";
} // namespace

TEST_F(EmbeddedTest, EachChangeToAMasterTableWritesItsLogRows)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ITEMS (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20), QTY NUMBER)");
    exec(*scott, "INSERT INTO ITEMS VALUES (1, 'one', 5)");
    // Row 1 exists before the log does and is therefore not recorded. INCLUDING NEW VALUES makes
    // an update write two rows, the old values marked U and the new ones marked N.
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON ITEMS WITH PRIMARY KEY, ROWID, SEQUENCE (QTY) INCLUDING NEW VALUES");
    exec(*scott, "COMMIT");

    // The change vector has bit 1 for ID, 2 for NAME and 3 for QTY; an update of the key is a delete and an insert.
    struct Case
    {
        const char* statement;
        // Expected ID, QTY, change type, old or new mark and change vector, in the order the rows
        // were written.
        Rows logged;
    };
    // The cases share one table and run in order: the key update turns row 2 of the first case
    // into 3, which the MERGE then matches. Bit n counts 2 to the power n, so an insert sets 2 + 4
    // + 8 = 14, hex 0E, and QTY alone gives 08. Assigning QTY to itself sets no bit, so that
    // update shows only NAME with 04. Deletes have 00.
    const Case cases[] = {
        { "INSERT INTO ITEMS VALUES (2, 'two', 7)", { { "2", "7", "I", "N", "0E" } } },
        { "INSERT INTO ITEMS SELECT ID + 10, NAME, QTY FROM ITEMS WHERE ID <= 2",
            { { "11", "5", "I", "N", "0E" }, { "12", "7", "I", "N", "0E" } } },
        { "UPDATE ITEMS SET QTY = 6 WHERE ID = 1", { { "1", "5", "U", "U", "08" }, { "1", "6", "U", "N", "08" } } },
        { "UPDATE ITEMS SET NAME = 'uno', QTY = QTY WHERE ID = 1",
            { { "1", "6", "U", "U", "04" }, { "1", "6", "U", "N", "04" } } },
        { "UPDATE ITEMS SET ID = 3 WHERE ID = 2", { { "2", "7", "D", "O", "00" }, { "3", "7", "I", "N", "0E" } } },
        { "DELETE FROM ITEMS WHERE ID > 10", { { "11", "5", "D", "O", "00" }, { "12", "7", "D", "O", "00" } } },
        { "MERGE INTO ITEMS T USING (SELECT 3 ID, 9 Q FROM DUAL UNION ALL SELECT 4, 1 FROM DUAL) S ON (T.ID = S.ID) "
          "WHEN MATCHED THEN UPDATE SET T.QTY = S.Q WHEN NOT MATCHED THEN INSERT VALUES (S.ID, 'four', S.Q)",
            { { "3", "7", "U", "U", "08" }, { "3", "9", "U", "N", "08" }, { "4", "1", "I", "N", "0E" } } },
    };
    for (const Case& c : cases) {
        // Empties the log so that the comparison sees this case's rows only; ITEMS keeps the
        // changes of all the cases before.
        exec(*scott, "DELETE FROM MLOG$_ITEMS");
        exec(*scott, c.statement);
        EXPECT_EQ(rows(*scott, kItemsLog), c.logged) << c.statement;
    }

    // The rows name the changed row by its ROWID, wait for a refresh and carry the writing transaction.
    exec(*scott, "DELETE FROM MLOG$_ITEMS");
    exec(*scott, "UPDATE ITEMS SET QTY = QTY + 1");
    // ITEMS now holds the rows 1, 3 and 4. The update logs an old and a new row for each, which
    // makes 6 log rows, 3 different ROWIDs and 1 transaction. The year 4000 in SNAPTIME$$ marks a
    // row that no refresh has read.
    EXPECT_EQ(rows(*scott,
                  "SELECT COUNT(*), COUNT(DISTINCT L.M_ROW$$), COUNT(DISTINCT XID$$), MIN(TO_CHAR(SNAPTIME$$, "
                  "'YYYY-MM-DD HH24:MI:SS')), MAX(TO_CHAR(SNAPTIME$$, 'YYYY-MM-DD HH24:MI:SS')) FROM MLOG$_ITEMS L "
                  "JOIN ITEMS I ON I.ROWID = L.M_ROW$$"),
        Rows({ { "6", "3", "1", "4000-01-01 00:00:00", "4000-01-01 00:00:00" } }));
}

TEST_F(EmbeddedTest, LogRowsBelongToTheWritingTransaction)
{
    auto scott = logon("SCOTT", "tiger");
    auto other = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE EVENTS (HAPPENED DATE, WHAT VARCHAR2(200))");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON EVENTS WITH ROWID (WHAT)");
    // This log has no SEQUENCE$$ to sort by, so the change type and the text give a fixed order.
    const QString logged = "SELECT WHAT, DMLTYPE$$, OLD_NEW$$ FROM MLOG$_EVENTS ORDER BY DMLTYPE$$, WHAT";

    exec(*scott, "INSERT INTO EVENTS VALUES (SYSDATE, 'start')");
    // Log rows stay as invisible to other sessions as the change that wrote them, and the rollback
    // removes both.
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM MLOG$_EVENTS"), "0");
    exec(*scott, "ROLLBACK");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_EVENTS"), "0");

    // Without the new values an update logs the old ones only.
    exec(*scott, "INSERT INTO EVENTS VALUES (SYSDATE, 'start')");
    exec(*scott, "UPDATE EVENTS SET WHAT = 'begin'");
    exec(*scott, "COMMIT");
    // The update row shows the old text 'start'; 'begin' appears nowhere in the log.
    EXPECT_EQ(rows(*other, logged), Rows({ { "start", "I", "N" }, { "start", "U", "U" } }));

    // A statement that fails takes its own log rows back and keeps the transaction's earlier ones.
    exec(*scott, "ALTER TABLE EVENTS ADD CONSTRAINT EVENTS_WHAT CHECK (WHAT <> 'bad')");
    exec(*scott, "DELETE FROM MLOG$_EVENTS");
    exec(*scott, "INSERT INTO EVENTS VALUES (SYSDATE, 'ok')");
    // The CHECK constraint rejects the row with ORA-02290. The log row of 'ok', written earlier in
    // the same transaction, has to survive.
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO EVENTS SELECT SYSDATE, 'bad' FROM DUAL"); }), 2290);
    EXPECT_EQ(rows(*scott, logged), Rows({ { "ok", "I", "N" } }));
    exec(*scott, "COMMIT");

    // TRUNCATE writes nothing into the log and keeps its rows unless it purges them; the log outlives the rebuild
    // of its master by ALTER TABLE.
    exec(*scott, "TRUNCATE TABLE EVENTS");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "ok", "I", "N" } }));
    exec(*scott, "ALTER TABLE EVENTS ADD (SOURCE VARCHAR2(30))");
    exec(*scott, "INSERT INTO EVENTS (WHAT) VALUES ('after')");
    exec(*scott, "TRUNCATE TABLE EVENTS PURGE MATERIALIZED VIEW LOG");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_EVENTS"), "0");
    // Logging must still work after the added column and the purge, so a fresh insert is recorded
    // again.
    exec(*scott, "INSERT INTO EVENTS (WHAT) VALUES ('again')");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "again", "I", "N" } }));

    // Without its log the master changes as before.
    exec(*scott, "DROP MATERIALIZED VIEW LOG ON EVENTS");
    // The count of 1 is the row 'again', the only one since the last TRUNCATE. The DELETE would
    // fail here if something still tried to write into the dropped log.
    EXPECT_EQ(exec(*scott, "DELETE FROM EVENTS"), 1);

    // Partition maintenance is DDL as well: the rows it removes are not logged.
    exec(*scott,
        "CREATE TABLE READINGS (ID NUMBER PRIMARY KEY, TAKEN NUMBER) PARTITION BY RANGE (TAKEN) (PARTITION P1 VALUES "
        "LESS THAN (10), PARTITION P2 VALUES LESS THAN (MAXVALUE))");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON READINGS");
    exec(*scott, "INSERT INTO READINGS VALUES (1, 5)");
    exec(*scott, "INSERT INTO READINGS VALUES (2, 50)");
    // Row 1 with TAKEN 5 lies in P1 and row 2 with 50 in P2, so these two statements empty the
    // table. The log must still show the two inserts and no D row.
    exec(*scott, "ALTER TABLE READINGS TRUNCATE PARTITION P1");
    exec(*scott, "ALTER TABLE READINGS DROP PARTITION P2");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM READINGS"), "0");
    EXPECT_EQ(
        rows(*scott, "SELECT ID, DMLTYPE$$ FROM MLOG$_READINGS ORDER BY ID"), Rows({ { "1", "I" }, { "2", "I" } }));
}

TEST_F(EmbeddedTest, ObjectIdLogsRecordTheObjectIdentifierOfEachChangedRow)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TYPE POINT_T AS OBJECT (X NUMBER, Y NUMBER)");
    exec(*scott, "CREATE TABLE POINTS OF POINT_T");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON POINTS WITH OBJECT ID");
    exec(*scott, "INSERT INTO POINTS VALUES (POINT_T(1, 2))");
    exec(*scott, "UPDATE POINTS SET Y = 3");
    // The join finds the changed row by its object identifier. X is bit 1 and Y bit 2, so the
    // insert gives 2 + 4 = 06 and the update of Y gives 04. Without INCLUDING NEW VALUES the
    // update writes one row.
    EXPECT_EQ(rows(*scott,
                  "SELECT L.DMLTYPE$$, RAWTOHEX(L.CHANGE_VECTOR$$) FROM MLOG$_POINTS L JOIN POINTS P ON "
                  "P.SYS_NC_OID$ = L.SYS_NC_OID$ ORDER BY L.DMLTYPE$$"),
        Rows({ { "I", "06" }, { "U", "04" } }));
}

TEST_F(EmbeddedTest, ChangesMadeThroughTriggersAndPlsqlAreLogged)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ITEMS (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20), QTY NUMBER)");
    // Names only SEQUENCE, yet the log also records the primary key, which kItemsLog reads as ID.
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON ITEMS WITH SEQUENCE (QTY)");
    exec(*scott,
        "CREATE TRIGGER ITEMS_NAME BEFORE INSERT OR UPDATE ON ITEMS FOR EACH ROW BEGIN :NEW.NAME := "
        "UPPER(:NEW.NAME); END;");
    // One statement for the whole INSERT ... SELECT, then one row at a time past an AFTER trigger.
    exec(*scott, "INSERT INTO ITEMS SELECT LEVEL, 'n', LEVEL FROM DUAL CONNECT BY LEVEL <= 2");
    exec(*scott, "CREATE TRIGGER ITEMS_AFTER AFTER UPDATE ON ITEMS FOR EACH ROW BEGIN NULL; END;");
    exec(*scott, "UPDATE ITEMS SET QTY = 0 WHERE ID = 2");
    exec(*scott,
        "BEGIN FOR i IN 3 .. 4 LOOP INSERT INTO ITEMS VALUES (i, 'p', i); END LOOP; DELETE FROM ITEMS "
        "WHERE ID = 1; END;");
    // The update shows 08, QTY alone: the BEFORE trigger assigns NAME too, but UPPER leaves the
    // stored 'N' unchanged. The log row carries the old QTY 2. The delete of row 1 comes last
    // because the rows are sorted by the order of writing.
    EXPECT_EQ(rows(*scott, kItemsLog),
        Rows({ { "1", "1", "I", "N", "0E" }, { "2", "2", "I", "N", "0E" }, { "2", "2", "U", "U", "08" },
            { "3", "3", "I", "N", "0E" }, { "4", "4", "I", "N", "0E" }, { "1", "1", "D", "O", "00" } }));
}

TEST_F(MaterializedViewLogTest, RefreshesPurgeTheLogRowsEveryFastRefreshedViewHasRead)
{
    auto scott = salesWithTwoFastViews();
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_SUM REFRESH COMPLETE AS SELECT SUM(AMOUNT) TOTAL FROM SALES");
    // Passes no method, so each view is refreshed by the one it was created with.
    const auto refresh = [&](const char* view) {
        exec(*scott, QStringLiteral("BEGIN DBMS_MVIEW.REFRESH('%1'); END;").arg(QLatin1String(view)));
    };
    // A refresh replaces the far date in SNAPTIME$$ with its own, which this query turns into
    // 'read'. A row marked so may still be needed by another view.
    const QString logged = "SELECT ID, CASE WHEN SNAPTIME$$ = DATE '4000-01-01' THEN 'unread' ELSE 'read' END FROM "
                           "MLOG$_SALES ORDER BY ID";

    // A view that uses no log leaves it alone.
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");
    refresh("SALES_SUM");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "1", "unread" } }));

    // A row goes once both fast-refreshed views have read it, however close their refreshes.
    refresh("SALES_A");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "1", "read" } }));
    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    exec(*scott, "COMMIT");
    // SALES_B reads rows 1 and 2. Row 1 has now been read by both views and goes; row 2 waits for
    // SALES_A.
    refresh("SALES_B");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "2", "read" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM SALES_B"), "2");
    refresh("SALES_A");
    EXPECT_EQ(rows(*scott, logged), Rows());
    // A DATE has no fraction of a second, and the two refreshes may run within the same one. They
    // must still get different dates, so that it stays clear which view read what.
    EXPECT_EQ(value(*scott,
                  "SELECT COUNT(DISTINCT LAST_REFRESH_DATE) FROM USER_MVIEWS WHERE MVIEW_NAME IN ('SALES_A', "
                  "'SALES_B')"),
        "2");

    // A view not refreshed since it was built deferred has read nothing.
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_LATE BUILD DEFERRED REFRESH FAST AS SELECT * FROM SALES");
    exec(*scott, "INSERT INTO SALES VALUES (3, 30)");
    exec(*scott, "COMMIT");
    refresh("SALES_A");
    refresh("SALES_B");
    EXPECT_EQ(rows(*scott, logged), Rows({ { "3", "read" } }));
    refresh("SALES_LATE");
    EXPECT_EQ(rows(*scott, logged), Rows());
}

TEST_F(MaterializedViewLogTest, PurgeLogRemovesTheRowsAllButTheLeastRecentlyRefreshedViewsHaveRead)
{
    auto scott = salesWithTwoFastViews();
    const QString count = "SELECT COUNT(*) FROM MLOG$_SALES";
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "COMMIT");

    // Nothing has read the row: disregarding one view still leaves the other one needing it.
    exec(*scott, "BEGIN DBMS_MVIEW.PURGE_LOG('SALES', 1); END;");
    EXPECT_EQ(value(*scott, count), "1");
    // Once SALES_A read it, only the least recently refreshed SALES_B needs it.
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_A'); END;");
    // The number says how many of the least recently refreshed views to disregard. Zero disregards
    // none, so SALES_B keeps the row.
    exec(*scott, "BEGIN DBMS_MVIEW.PURGE_LOG('SALES', 0); END;");
    EXPECT_EQ(value(*scott, count), "1");
    // Leaving out the number disregards one view, here SALES_B, and the row goes. The master may
    // be given with its owner.
    exec(*scott, "BEGIN DBMS_MVIEW.PURGE_LOG(master => 'SCOTT.SALES'); END;");
    EXPECT_EQ(value(*scott, count), "0");

    // A high number disregards every view; DELETE purges for one view at least.
    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    exec(*scott, "BEGIN DBMS_MVIEW.PURGE_LOG('SALES', 9999); END;");
    EXPECT_EQ(value(*scott, count), "0");
    exec(*scott, "INSERT INTO SALES VALUES (3, 30)");
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_B'); END;");
    // SALES_B has just been refreshed, so SALES_A is now the least recent one. With DELETE the 0
    // counts as 1, SALES_A is disregarded and row 3 goes.
    exec(*scott, "BEGIN DBMS_MVIEW.PURGE_LOG('SALES', 0, 'DELETE'); END;");
    EXPECT_EQ(value(*scott, count), "0");

    // A table without a log and a table that doesn't exist get the same error number.
    const QList<QPair<QString, QString>> refused = {
        { "BEGIN DBMS_MVIEW.PURGE_LOG('DEPT'); END;",
            "ORA-12002: there is no materialized view log on table \"SCOTT\".\"DEPT\"" },
        { "BEGIN DBMS_MVIEW.PURGE_LOG('NO_SUCH_TABLE'); END;",
            "ORA-12002: there is no materialized view log on table \"SCOTT\".\"NO_SUCH_TABLE\"" },
    };
    for (const auto& [sql, error] : refused)
        EXPECT_TRUE(errorText([&, &sql = sql] { exec(*scott, sql); }).startsWith(error)) << sql.toStdString();
    // SALES is a user here, not the table. The log of SCOTT.SALES exists, but this session gets
    // the same error as for a table without one.
    auto sales = logon("SALES", "sales");
    EXPECT_TRUE(
        errorText([&] { exec(*sales, "BEGIN DBMS_MVIEW.PURGE_LOG('SCOTT.SALES'); END;"); }).startsWith("ORA-12002"));
}

TEST_F(MaterializedViewLogTest, PurgeClausesAreKeptAndAScheduledPurgeRunsAsAJob)
{
    auto scott = scottWithMaterializedViews();
    exec(*scott, "CREATE TABLE SALES (ID NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON SALES PURGE IMMEDIATE ASYNCHRONOUS");
    exec(*scott, "CREATE MATERIALIZED VIEW SALES_MV REFRESH FAST AS SELECT * FROM SALES");
    // The tests below cut this row by position: 0 to 3 are the purge settings, 4 and 5 the result
    // of the last purge.
    const QString purging = "SELECT PURGE_ASYNCHRONOUS, PURGE_DEFERRED, TO_CHAR(PURGE_START, 'YYYY-MM-DD'), "
                            "PURGE_INTERVAL, LAST_PURGE_STATUS, NUM_ROWS_PURGED FROM USER_MVIEW_LOGS";
    const QString jobs = "SELECT WHAT, INTERVAL FROM USER_JOBS";
    // The result columns stay null until a first purge has run.
    EXPECT_EQ(rows(*scott, purging), Rows({ { "YES", "NO", "<null>", "<null>", "<null>", "<null>" } }));

    // A refresh purges what it read and shows the purge.
    exec(*scott, "INSERT INTO SALES VALUES (1, 10)");
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_MV'); END;");
    // SALES_MV is the only fast view, so its refresh releases the row at once: status 0 and 1 row
    // purged.
    EXPECT_EQ(rows(*scott, purging), Rows({ { "YES", "NO", "<null>", "<null>", "0", "1" } }));

    // A schedule leaves the rows to its job, which starts at START WITH and runs again at each NEXT.
    const QString tomorrow = value(*scott, "SELECT TO_CHAR(SYSDATE + 1, 'YYYY-MM-DD') FROM DUAL");
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON SALES PURGE START WITH SYSDATE + 1 NEXT SYSDATE + 7");
    // A new schedule replaces the settings but keeps the result of the last purge.
    EXPECT_EQ(rows(*scott, purging), Rows({ { "NO", "YES", tomorrow, "SYSDATE + 7", "0", "1" } }));
    EXPECT_EQ(rows(*scott, jobs), Rows({ { "DBMS_MVIEW.PURGE_LOG('\"SCOTT\".\"SALES\"', 0);", "SYSDATE + 7" } }));
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD') FROM USER_JOBS"), tomorrow);
    exec(*scott, "INSERT INTO SALES VALUES (2, 20)");
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('SALES_MV'); END;");
    // SALES_MV has read row 2, but with a deferred purge the refresh leaves it to the job.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_SALES"), "1");
    // Runs the job by hand instead of waiting a day. SELECT INTO needs exactly one row, so this
    // also relies on there being a single job.
    exec(*scott, "DECLARE j NUMBER; BEGIN SELECT JOB INTO j FROM USER_JOBS; DBMS_JOB.RUN(j); END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_SALES"), "0");
    EXPECT_EQ(rows(*scott, purging).front().mid(4), QStringList({ "0", "1" }));

    // A new schedule replaces the job; REPEAT INTERVAL repeats from the first run.
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON SALES PURGE REPEAT INTERVAL 2");
    // The number of days becomes a date expression for the job. The single row shows that the old
    // job is gone.
    EXPECT_EQ(rows(*scott, jobs), Rows({ { "DBMS_MVIEW.PURGE_LOG('\"SCOTT\".\"SALES\"', 0);", "SYSDATE + (2)" } }));
    // Without START WITH the first run is one interval away, so PURGE_START lies two days ahead.
    EXPECT_EQ(rows(*scott, purging).front().mid(1, 3),
        QStringList({ "YES", value(*scott, "SELECT TO_CHAR(SYSDATE + 2, 'YYYY-MM-DD') FROM DUAL"), "2" }));

    // Purging at once again, or without the log, leaves no job behind.
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON SALES PURGE IMMEDIATE SYNCHRONOUS");
    EXPECT_EQ(rows(*scott, purging).front().mid(0, 4), QStringList({ "NO", "NO", "<null>", "<null>" }));
    EXPECT_EQ(rows(*scott, jobs), Rows());
    // NEXT alone also creates a job, which gives the DROP below something to remove.
    exec(*scott, "ALTER MATERIALIZED VIEW LOG ON SALES PURGE NEXT SYSDATE + 1");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_JOBS"), "1");
    exec(*scott, "DROP MATERIALIZED VIEW LOG ON SALES");
    EXPECT_EQ(rows(*scott, jobs), Rows());
}

TEST_F(EmbeddedTest, LogsOfADatabaseFromAnEarlierVersionStartRecordingWhenItIsOpened)
{
    {
        // The block ends SCOTT's session before the file is opened directly, so the logon further
        // down opens it afresh.
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE MATERIALIZED VIEW LOG ON DEPT");
    }
    // The file as an earlier version left it: the log kept, nothing writing into it.
    sqlite3* earlier = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The names are collected first and the statement finalized, so no trigger is dropped while
    // the schema is still being read.
    std::vector<std::string> writers;
    sqlite3_stmt* list = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(earlier,
                  "SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%KL_LOGS_CHANGES%'", -1, &list,
                  nullptr),
        SQLITE_OK);
    while (sqlite3_step(list) == SQLITE_ROW)
        writers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    // With nothing to drop, the log would keep recording and the test would pass without proving
    // anything.
    ASSERT_FALSE(writers.empty());
    for (const std::string& name : writers)
        ASSERT_EQ(
            sqlite3_exec(earlier, ("DROP TRIGGER \"" + name + "\"").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Lowers the stored catalog version so that the next opening takes the file for one from an
    // earlier version.
    ASSERT_EQ(sqlite3_exec(
                  earlier, "UPDATE KL$META SET VALUE = '1' WHERE NAME = 'CATALOG_VERSION'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closed before the logon, so the engine finds the file without another connection on it.
    sqlite3_close_v2(earlier);

    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "UPDATE DEPT SET LOC = 'TOKYO' WHERE DEPTNO = 40");
    // The row can only come from a trigger put back by the logon, as all of them were dropped. A
    // default log writes just the old values, hence a single U row.
    EXPECT_EQ(rows(*scott, "SELECT DEPTNO, DMLTYPE$$, OLD_NEW$$ FROM MLOG$_DEPT"), Rows({ { "40", "U", "U" } }));
}
