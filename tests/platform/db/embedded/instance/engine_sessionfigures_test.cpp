/*
 * Checks what the engine reports about sessions, statements and indexes while they are in use.
 * Most tests keep two sessions open, one that acts and one that reads the views, because a session
 * that queried its own state would change it by that very call. Counters are cumulative, so the
 * CPU test reads them before and after the work and compares the differences within tolerances. A
 * session of another program is imitated by writing its entry straight into the session directory
 * of the demo file.
 */
#include "support/embeddedfixture.h"

#include "platform/db/embedded/session/sessiondirectory.h"

#include <QElapsedTimer>

#include <pwd.h>
#include <unistd.h>

using Rows = QList<QStringList>;

// A system privilege granted to the user, or to a role the session has enabled, counts at once in the user's open
// sessions, and a revoked one is gone at once; a role granted later waits for SET ROLE or the next logon.
TEST_F(EmbeddedTest, ASystemPrivilegeGrantedDirectlyCountsAtOnceInTheOpenSessions)
{
    // Both sessions are open before the first grant, so a privilege that works for SCOTT has
    // reached a session that was already there.
    auto sys = logon("SYSTEM", "kldemo");
    auto scott = logon("SCOTT", "tiger");
    // OR REPLACE lets the same statement succeed again after the synonym exists, so the result
    // depends on the privilege alone.
    const QString synonym = "CREATE OR REPLACE PUBLIC SYNONYM EMP_SYNONYM FOR SCOTT.EMP";
    struct Step
    {
        // Run by SYSTEM before the attempt; null in the first step, which checks the state before
        // any grant.
        const char* grant;
        // What SCOTT's CREATE SYNONYM gives after the grant: 0 for success, 1031 for insufficient
        // privileges.
        int code;
    };
    // The steps build on each other. The direct grant works at once and its revocation too; then
    // the privilege goes to a role and the role to SCOTT, which still gives 1031 because his open
    // session has not enabled the role.
    const Step steps[] = {
        { nullptr, 1031 },
        { "GRANT CREATE PUBLIC SYNONYM TO SCOTT", 0 },
        { "REVOKE CREATE PUBLIC SYNONYM FROM SCOTT", 1031 },
        { "CREATE ROLE SYNONYM_MAKER", 1031 },
        { "GRANT CREATE PUBLIC SYNONYM TO SYNONYM_MAKER", 1031 },
        { "GRANT SYNONYM_MAKER TO SCOTT", 1031 },
    };
    for (const Step& step : steps) {
        if (step.grant)
            exec(*sys, QString::fromUtf8(step.grant));
        EXPECT_EQ(oraCode([&] { exec(*scott, synonym); }), step.code) << (step.grant ? step.grant : "before");
    }
    exec(*scott, "SET ROLE ALL");
    EXPECT_EQ(oraCode([&] { exec(*scott, synonym); }), 0) << "the role counts once enabled";
    // The role stays granted and enabled here; only the privilege inside it is taken away.
    exec(*sys, "REVOKE CREATE PUBLIC SYNONYM FROM SYNONYM_MAKER");
    EXPECT_EQ(oraCode([&] { exec(*scott, synonym); }), 1031) << "a privilege taken from an enabled role goes at once";
}

// V$SESSION.COMMAND is the command type of the session's last call, OSUSER the user the program runs as.
TEST_F(EmbeddedTest, TheSessionViewShowsTheCommandOfTheLastCallAndTheOperatingSystemUser)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    // SCOTT's own SID is read once, before the calls, and handed to the other session's queries as
    // a bind value.
    const QString sid = value(*scott, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    // Each statement stands beside Oracle's command number for it, such as 3 for SELECT and 2 for
    // INSERT. The order matters: department 99 is inserted before it is changed and deleted, and
    // COMMAND_T must exist before its index, its new column, TRUNCATE and DROP.
    const std::pair<const char*, const char*> calls[] = {
        { "SELECT COUNT(*) FROM EMP", "3" },
        { "INSERT INTO DEPT VALUES (99, 'X', 'Y')", "2" },
        { "UPDATE DEPT SET LOC = 'Z' WHERE DEPTNO = 99", "6" },
        { "DELETE FROM DEPT WHERE DEPTNO = 99", "7" },
        { "COMMIT", "44" },
        { "BEGIN NULL; END;", "47" },
        { "CREATE TABLE COMMAND_T (X NUMBER)", "1" },
        { "CREATE INDEX COMMAND_I ON COMMAND_T (X)", "9" },
        { "ALTER TABLE COMMAND_T ADD (Y NUMBER)", "15" },
        { "TRUNCATE TABLE COMMAND_T", "85" },
        { "DROP TABLE COMMAND_T", "12" },
        { "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'", "42" },
        { "LOCK TABLE EMP IN SHARE MODE", "26" },
        { "ROLLBACK", "45" },
    };
    for (const auto& [statement, command] : calls) {
        exec(*scott, QString::fromUtf8(statement));
        // Asked from the administrator's session, since the same query run by SCOTT would itself
        // become his last call and show as 3.
        EXPECT_EQ(value(*admin, "SELECT COMMAND FROM V$SESSION WHERE SID = :1", { sid }), command) << statement;
    }
    // The result of getpwuid points to storage of the C library, so it is not freed and is used
    // before another lookup can overwrite it. It is null when the user has no account entry.
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(value(*admin, "SELECT OSUSER FROM V$SESSION WHERE SID = :1", { sid }),
        QString::fromLocal8Bit(account->pw_name));
}

// The figures of a session of another program are not known here: NULL, where this program's sessions have theirs.
TEST_F(EmbeddedTest, StatisticsOfAnotherProgramsSessionAreNull)
{
    auto admin = logon("KLADMIN", "kladmin");
    // A second directory object on the same database file stands in for the other program; the
    // engine has no connection behind the number it claims.
    platform::db::embedded::SessionDirectory otherProcess(demoFile());
    const int otherSid = otherProcess.claim();
    ASSERT_GT(otherSid, 0);
    // The entry names the session and its user but holds no figures, which is what the views have
    // to cope with.
    otherProcess.publish(otherSid,
        QStringLiteral(R"({"sid":%1,"serial":5,"user":"SCOTT","schema":"SCOTT","program":"loader"})")
            .arg(otherSid)
            .toUtf8());
    // The rows of V$MYSTAT carry the session's own SID, so MAX just reduces them to one value.
    const QString adminSid = value(*admin, "SELECT MAX(SID) FROM V$MYSTAT");
    // Three flags as 1 or 0: the session has rows, some of them have a value, some are NULL. The
    // other program's session must give 1, 0, 1, so it is listed without figures, and the
    // administrator's 1, 1, 0.
    const QString sessionFigures
        = "SELECT COUNT(*) > 0, COUNT(VALUE) > 0, COUNT(*) - COUNT(VALUE) > 0 FROM V$SESSTAT WHERE SID = :1";
    EXPECT_EQ(rows(*admin, sessionFigures, { otherSid }), Rows({ { "1", "0", "1" } }));
    EXPECT_EQ(rows(*admin, sessionFigures, { adminSid }), Rows({ { "1", "1", "0" } }));
    EXPECT_EQ(
        rows(*admin, "SELECT BLOCK_GETS, CONSISTENT_GETS, PHYSICAL_READS FROM V$SESS_IO WHERE SID = :1", { otherSid }),
        Rows({ { "<null>", "<null>", "<null>" } }));
    // Gives the claimed session number back to the directory.
    otherProcess.release(otherSid);
}

// An index has no optimizer statistics until it is analysed, and none again once they are deleted.
TEST_F(EmbeddedTest, IndexStatisticsAreNullUntilTheIndexIsAnalysed)
{
    auto scott = logon("SCOTT", "tiger");
    // The date of the analysis changes with each run, so NVL2 turns it into one of two fixed
    // words.
    const QString figures = "SELECT NUM_ROWS, DISTINCT_KEYS, LEAF_BLOCKS, BLEVEL, CLUSTERING_FACTOR, SAMPLE_SIZE, "
                            "NVL2(LAST_ANALYZED, 'analysed', 'never') FROM USER_INDEXES WHERE INDEX_NAME = 'PK_EMP'";
    const QStringList none = { "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "never" };
    // The flag tells whether statistics must exist after the statement. ANALYZE and DBMS_STATS
    // both create and delete them, and each deletion must bring back the state of a new index.
    const std::pair<const char*, bool> steps[] = {
        { nullptr, false },
        { "ANALYZE INDEX PK_EMP COMPUTE STATISTICS", true },
        { "ANALYZE INDEX PK_EMP DELETE STATISTICS", false },
        { "BEGIN DBMS_STATS.GATHER_INDEX_STATS('SCOTT', 'PK_EMP'); END;", true },
        { "BEGIN DBMS_STATS.DELETE_INDEX_STATS('SCOTT', 'PK_EMP'); END;", false },
    };
    for (const auto& [statement, analysed] : steps) {
        if (statement)
            exec(*scott, QString::fromUtf8(statement));
        // Without a row this gives an empty list, and the comparisons below fail instead of
        // reading past the end.
        const QStringList row = rows(*scott, figures).value(0);
        if (analysed) {
            // EMPNO is the key of PK_EMP, so the index has one entry for each row of EMP and as
            // many distinct keys.
            EXPECT_EQ(row.value(0), value(*scott, "SELECT COUNT(*) FROM EMP")) << statement;
            EXPECT_EQ(row.value(1), row.value(0)) << "a unique key per row";
            EXPECT_EQ(row.value(6), "analysed") << statement;
        } else {
            EXPECT_EQ(row, none) << (statement ? statement : "created");
        }
    }
}

// Runs one busy PL/SQL block and finds its CPU time in three places: the session's statistic in
// hundredths of a second, the instance's time model in microseconds and the statement's own row in
// V$SQL.
TEST_F(EmbeddedTest, ACallsCpuTimeCountsForTheSessionTheInstanceAndItsStatement)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString used = "SELECT VALUE FROM V$MYSTAT JOIN V$STATNAME USING (STATISTIC#) WHERE NAME = 'CPU used by this "
                         "session'";
    const QString dbCpu = "SELECT VALUE FROM V$SYS_TIME_MODEL WHERE STAT_NAME = 'DB CPU'";
    const qint64 usedBefore = value(*admin, used).toLongLong();
    const qint64 dbCpuBefore = value(*admin, dbCpu).toLongLong();
    // The loop has to use at least a hundredth of a second of CPU, or the session's figure would
    // not move.
    const QString loop = "declare x number := 0; begin for i in 1 .. 300000 loop x := x + mod(i, 7); end loop; end;";
    QElapsedTimer timer;
    timer.start();
    exec(*admin, loop);
    // Taken before the counters are read again, so that it covers the block alone.
    const qint64 elapsedMicros = timer.nsecsElapsed() / 1000;
    const qint64 centiseconds = value(*admin, used).toLongLong() - usedBefore;
    const qint64 micros = value(*admin, dbCpu).toLongLong() - dbCpuBefore;
    // The lower bound below converts units: a hundredth of a second is 10,000 microseconds, so 12
    // of them ask for at least 120,000 - 50,000 = 70,000 microseconds of DB CPU.
    EXPECT_GT(centiseconds, 0);
    // The figures are read by calls of their own, and the thread's CPU clock drifts by a few milliseconds at most.
    EXPECT_GE(micros + 50'000, centiseconds * 10'000);
    EXPECT_LE(micros, elapsedMicros + 50'000) << "no more CPU than the call's time";
    const QStringList statement
        = rows(*admin, "SELECT CPU_TIME, ELAPSED_TIME FROM V$SQL WHERE SQL_TEXT = :1", { loop }).value(0);
    ASSERT_EQ(statement.size(), 2);
    EXPECT_GT(statement[0].toLongLong(), 0);
    // CPU time cannot exceed elapsed time on one thread; the 5,000 microseconds allow for two
    // clocks that do not agree exactly.
    EXPECT_LE(statement[0].toLongLong(), statement[1].toLongLong() + 5'000);
    EXPECT_LE(statement[0].toLongLong(), micros + 5'000);
}

// Statements inside a block are listed on their own, and their work is also counted for the block
// that ran them.
TEST_F(EmbeddedTest, StatementsAPlsqlBlockRunsShowInTheSqlAreaAndCountForTheBlock)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE LOOP_T (ID NUMBER PRIMARY KEY, V NUMBER)");
    // The values of i with mod(i, 7) = 3 are 3, 10, 17 and so on up to 199, which is (199 - 3) / 7
    // + 1 = 29 rows for the query.
    const QString block = "begin for i in 1 .. 200 loop insert into loop_t values (i, mod(i, 7)); end loop; "
                          "for r in (select v from loop_t where v = 3) loop null; end loop; end;";
    exec(*scott, block);
    auto admin = logon("KLADMIN", "kladmin");
    const QString figures = "SELECT EXECUTIONS, ROWS_PROCESSED, BUFFER_GETS, CPU_TIME, ELAPSED_TIME FROM V$SQL WHERE ";
    // The texts are compared in upper case, so the match does not depend on how the engine spells
    // a statement taken from a block.
    const QStringList insert = rows(*admin, figures + "UPPER(SQL_TEXT) LIKE 'INSERT INTO LOOP_T%'").value(0);
    const QStringList select = rows(*admin, figures + "UPPER(SQL_TEXT) LIKE 'SELECT V FROM LOOP_T%'").value(0);
    const QStringList whole = rows(*admin, figures + "SQL_TEXT = :1", { block }).value(0);
    ASSERT_EQ(insert.size(), 5) << "the loop's INSERT is listed";
    ASSERT_EQ(select.size(), 5) << "the loop's query is listed";
    ASSERT_EQ(whole.size(), 5);
    // One execution for each pass of the loop, with one row each.
    EXPECT_EQ(insert.mid(0, 2), QStringList({ "200", "200" }));
    EXPECT_EQ(select.mid(0, 2), QStringList({ "1", "29" }));
    EXPECT_EQ(whole[0], "1");
    const auto figure = [](const QStringList& row, int column) { return row.value(column).toLongLong(); };
    // Columns 2 to 4 are buffer gets, CPU time and elapsed time. Only the INSERT must be above
    // zero; the single query may be too quick to measure.
    for (const int column : { 2, 3, 4 }) {
        EXPECT_GT(figure(insert, column), 0) << column;
        EXPECT_GE(figure(whole, column), figure(insert, column) + figure(select, column))
            << column << ": the block's figures hold those of its statements";
    }
}
