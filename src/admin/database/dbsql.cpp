#include "admin/database/dbsql.h"

#include "shell/sqlquoting.h"

namespace dbsql {

const QString Parameter = QStringLiteral("SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER");
const QString LogFile = QStringLiteral(
    "SELECT A.GROUP#, A.MEMBER, B.BYTES, B.THREAD#, B.FIRST_CHANGE#, B.FIRST_TIME, B.STATUS, A.STATUS FROM V$LOGFILE "
    "A, V$LOG B WHERE A.GROUP# = B.GROUP# ORDER BY A.GROUP#, A.MEMBER");
const QString Version = QStringLiteral("SELECT BANNER FROM V$VERSION");

const QString DiagTrace = QStringLiteral("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'");

const QString SgaAreas = QStringLiteral("SELECT NAME, VALUE FROM V$SGA");
const QString SgaStatAll = QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT");
QString SgaStatOfPool(const QString& pool)
{
    return QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = '%1'").arg(pool);
}
const QString LibraryCacheTotals = QStringLiteral("SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE");
const QString RowCacheTotals = QStringLiteral("SELECT SUM(GETS), SUM(GETMISSES) FROM V$ROWCACHE");
const QString BufferCacheReads = QStringLiteral(
    "SELECT A.VALUE + B.VALUE, C.VALUE FROM V$SYSSTAT A, V$SYSSTAT B, V$SYSSTAT C WHERE A.NAME = 'db block gets' AND "
    "B.NAME = 'consistent gets' AND C.NAME = 'physical reads'");
const QString RedoBufferRetries
    = QStringLiteral("SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'redo buffer allocation retries'");
// Every pool's allocation counts, also when two pools have the same size.
const QString InMemoryArea = QStringLiteral("SELECT SUM(ALLOC_BYTES) FROM V$INMEMORY_AREA");

const QString MemoryParameters = QStringLiteral(
    "SELECT P.NAME, P.VALUE, P.ISSYS_MODIFIABLE, SP.VALUE FROM V$PARAMETER P LEFT JOIN V$SPPARAMETER SP ON P.NAME = "
    "SP.NAME");
const QString DatabaseBuffers = QStringLiteral("SELECT SUM(VALUE) FROM V$SGA WHERE NAME = 'Database Buffers'");
const QString SgaTotal = QStringLiteral("SELECT SUM(VALUE) FROM V$SGA");
const QString PoolFreeMemory = QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT");
const QString MemoryTargets
    = QStringLiteral("SELECT NAME, VALUE FROM V$SPPARAMETER WHERE NAME IN ('memory_max_target', 'memory_target')");
const QString SharedPoolStat
    = QStringLiteral("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool' ORDER BY NAME");

const QString LibraryCacheByNamespace
    = QStringLiteral("SELECT NAMESPACE, SUM(PINS), SUM(PINHITS), SUM(RELOADS) FROM V$LIBRARYCACHE GROUP BY NAMESPACE");
const QString SharedPoolAdvice = QStringLiteral(
    "SELECT SHARED_POOL_SIZE_FOR_ESTIMATE, SHARED_POOL_SIZE_FACTOR, ESTD_LC_TIME_SAVED, ESTD_LC_TIME_SAVED_FACTOR FROM "
    "V$SHARED_POOL_ADVICE ORDER BY SHARED_POOL_SIZE_FOR_ESTIMATE");
const QString CacheReads = QStringLiteral(
    "SELECT NAME, VALUE FROM V$SYSSTAT WHERE NAME IN ('session logical reads','physical reads','physical reads "
    "direct','physical reads direct (lob)')");
const QString CacheAdviceState = QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_cache_advice'");
const QString CacheAdvice = QStringLiteral(
    "SELECT SIZE_FOR_ESTIMATE, BUFFERS_FOR_ESTIMATE, ESTD_PHYSICAL_READS, ESTD_PHYSICAL_READ_FACTOR FROM "
    "V$DB_CACHE_ADVICE ORDER BY SIZE_FOR_ESTIMATE");
const QString PgaTargetAdvice = QStringLiteral(
    "SELECT PGA_TARGET_FOR_ESTIMATE, ESTD_PGA_CACHE_HIT_PERCENTAGE, ESTD_OVERALLOC_COUNT FROM V$PGA_TARGET_ADVICE "
    "ORDER BY PGA_TARGET_FOR_ESTIMATE");

QString SetParameter(const QString& name, const QString& value, bool deferred)
{
    return QStringLiteral("ALTER SYSTEM SET ") + name + u'=' + value
        + (deferred ? QStringLiteral(" DEFERRED") : QString());
}

QString SetMemoryParameter(const QString& name, const QString& value, bool spfile)
{
    return QStringLiteral("ALTER SYSTEM SET ") + name + QStringLiteral(" = ") + value
        + (spfile ? QStringLiteral(" SCOPE = SPFILE") : QString());
}

QString DropLogGroup(const QString& group, bool rds)
{
    return rds ? QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(") + group + QStringLiteral("); END;")
               : QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP ") + group;
}

QString DropLogMember(const QString& file)
{
    return QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER ") + QuoteLiteral(file);
}

QString SwitchLogfile(bool rds)
{
    return rds ? QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;")
               : QStringLiteral("ALTER SYSTEM SWITCH LOGFILE");
}

QString AddLogGroup(const TLogGroupSpec& spec)
{
    QString sql = QStringLiteral("ALTER DATABASE ADD LOGFILE");
    if (!spec.thread.isEmpty())
        sql += QStringLiteral(" THREAD ") + spec.thread;
    if (!spec.group.isEmpty())
        sql += QStringLiteral(" GROUP ") + spec.group;
    sql += u' ' + QuoteLiteral(spec.file) + QStringLiteral(" SIZE ") + spec.size + spec.unitLetter;
    if (spec.reuse)
        sql += QStringLiteral(" REUSE");
    return sql;
}

QString AddLogGroupRds(qint64 bytes)
{
    return QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(") + QString::number(bytes)
        + QStringLiteral("); END;");
}

QString AddLogMember(const QString& file, bool reuse, const QString& group)
{
    return QStringLiteral("ALTER DATABASE ADD LOGFILE MEMBER ") + QuoteLiteral(file)
        + (reuse ? QStringLiteral(" REUSE") : QString()) + QStringLiteral(" TO GROUP ") + group;
}

} // namespace dbsql
