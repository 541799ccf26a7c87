/*
 * Checks that the engine's statistics views follow the work that sessions do. One session of SCOTT
 * runs statements while an administrator's session reads the figures before and after, so that the
 * tests compare differences and not totals, which may include earlier work. The first test covers
 * the figures of single tables and indexes, the second the waits for locks and commits.
 */
#include "embeddedfixture.h"

using namespace platform::db;

namespace {

const QString kFigure = "SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = :1 AND "
                        "STATISTIC_NAME = :2";

} // namespace

TEST_F(EmbeddedTest, SegmentStatisticsCountThePagesOfTheStatementsOnEachTable)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    // Reads through the administrator's session, so that looking at a figure is no statement of
    // the session under test.
    const auto figure = [&](const QString& table, const QString& statistic) {
        return value(*admin, kFigure, { table, statistic }).toLongLong();
    };
    exec(*scott, "CREATE TABLE SEGSTAT_T (N NUMBER, S VARCHAR2(200))");
    exec(*scott, "INSERT INTO SEGSTAT_T SELECT LEVEL, RPAD('x', 200, 'x') FROM DUAL CONNECT BY LEVEL <= 2000");
    exec(*scott, "COMMIT");
    // The first figures are taken after the insert is committed, so what it read and wrote isn't
    // mistaken for the work of the statements below.
    const qint64 readsBefore = figure("SEGSTAT_T", "logical reads");
    const qint64 deptBefore = figure("DEPT", "logical reads");
    const qint64 changesBefore = figure("SEGSTAT_T", "db block changes");
    EXPECT_GT(changesBefore, 0) << "the rows written by the insert and its commit";

    // No index covers S, so the condition can be tested only by reading the table's rows.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM SEGSTAT_T WHERE S LIKE 'x%'"), "2000");
    EXPECT_GT(figure("SEGSTAT_T", "logical reads"), readsBefore);
    EXPECT_EQ(figure("DEPT", "logical reads"), deptBefore) << "a table no statement read";

    exec(*scott, "UPDATE SEGSTAT_T SET S = RPAD('y', 200, 'y')");
    exec(*scott, "COMMIT");
    EXPECT_GT(figure("SEGSTAT_T", "db block changes"), changesBefore);
    // Each changed page counts as written too, so both figures have to agree at any time, not only
    // grow together.
    EXPECT_EQ(figure("SEGSTAT_T", "physical writes"), figure("SEGSTAT_T", "db block changes"));

    // Every table and index segment shows every statistic; those without counterpart stay 0.
    EXPECT_EQ(rows(*admin,
                  "SELECT OBJECT_TYPE, TABLESPACE_NAME, COUNT(*) FROM V$SEGMENT_STATISTICS WHERE OWNER = 'SCOTT' AND "
                  "OBJECT_NAME IN ('SEGSTAT_T', 'PK_DEPT') GROUP BY OBJECT_TYPE, TABLESPACE_NAME ORDER BY 1"),
        (QList<QStringList> { { "INDEX", "USERS", "9" }, { "TABLE", "USERS", "9" } }));
    EXPECT_EQ(figure("SEGSTAT_T", "ITL waits"), 0);
    EXPECT_EQ(rows(*admin, "SELECT STATISTIC#, NAME FROM V$SEGSTAT_NAME WHERE STATISTIC# IN (0, 3)"),
        (QList<QStringList> { { "0", "logical reads" }, { "3", "physical reads" } }));
    // The figures summed by statistic, as the performance window groups them.
    EXPECT_EQ(value(*admin,
                  "SELECT SUM(VALUE) FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :1 AND OBJECT_NAME LIKE :2 AND "
                  "TABLESPACE_NAME LIKE '%' AND STATISTIC_NAME IN ('logical reads') GROUP BY STATISTIC_NAME",
                  { "SCOTT", "SEGSTAT_T" })
                  .toLongLong(),
        figure("SEGSTAT_T", "logical reads"));
}

TEST_F(EmbeddedTest, WaitEventsCountTheLockWaitsAndCommitsOfEachSession)
{
    auto scott = logon("SCOTT", "tiger");
    auto other = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    // SUM over no rows is null, and NVL turns that into 0, so an event that hasn't occurred yet
    // gives a usable first count.
    const QString waits = "SELECT NVL(SUM(TOTAL_WAITS), 0) FROM V$SYSTEM_EVENT WHERE EVENT = :1";
    const qint64 locksBefore = value(*admin, waits, { "enq: TX - row lock contention" }).toLongLong();
    const qint64 commitsBefore = value(*admin, waits, { "log file sync" }).toLongLong();

    // Setting LOC to itself changes no value but locks the row and, with it, the table against an
    // exclusive lock until the commit.
    exec(*scott, "UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10");
    // NOWAIT makes the second session fail at once with ORA-00054 instead of blocking this single
    // thread. The refused request still counts as one lock wait.
    EXPECT_EQ(oraCode([&] { exec(*other, "LOCK TABLE DEPT IN EXCLUSIVE MODE NOWAIT"); }), 54);
    // This is the one commit between the two readings, which is why exactly one more "log file
    // sync" is expected.
    exec(*scott, "COMMIT");

    EXPECT_EQ(value(*admin, waits, { "enq: TX - row lock contention" }).toLongLong(), locksBefore + 1);
    EXPECT_EQ(value(*admin, waits, { "log file sync" }).toLongLong(), commitsBefore + 1);
    // SYS_CONTEXT tells a session its own number, so the second session has to ask for itself.
    const QString otherSid = value(*other, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    // The whole list is compared: the second session met a lock but committed nothing, so the
    // commit wait of the first must not appear under its number.
    EXPECT_EQ(rows(*admin,
                  "SELECT E.EVENT, E.TOTAL_WAITS, N.WAIT_CLASS FROM V$SESSION_EVENT E JOIN V$EVENT_NAME N ON N.NAME "
                  "= E.EVENT WHERE E.SID = :1",
                  { otherSid }),
        (QList<QStringList> { { "enq: TX - row lock contention", "1", "Application" } }));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$EVENT_NAME WHERE NAME LIKE 'enq: %'"), "6");
}
