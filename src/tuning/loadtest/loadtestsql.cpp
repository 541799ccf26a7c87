/*
 * Builds the fixed Oracle statements for reading lock waits and for gathering and reading system
 * statistics; nothing is executed here.
 */
#include "tuning/loadtest/loadtestsql.h"

namespace loadtestsql {

QString TotalLockWait()
{
    // The view accumulates waits since instance startup, so the wait of one run is the difference
    // between two readings. SUM yields NULL when no event matches.
    return QStringLiteral(
        "SELECT SUM(TIME_WAITED_MICRO) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = N.NAME AND N.NAME IN "
        "('enq: PW - flush prewarm buffers', 'enq: RO - contention', 'enq: RO - fast object reuse', "
        "'enq: KO - fast object checkpoint', 'enq: TM - contention', 'enq: TX - row lock contention')");
}

QString GatherSystemStats(bool start)
{
    return start ? QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;")
                 : QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;");
}

QString SystemStats()
{
    return QStringLiteral(
        "SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME ");
}

} // namespace loadtestsql
