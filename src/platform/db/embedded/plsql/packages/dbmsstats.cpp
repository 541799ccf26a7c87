#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// DBMS_STATS: optimizer statistics of tables and their columns, of indexes, and of the system in SYS.AUX_STATS$.
// Statistics are always computed over every row; a sample size (checked), degree or method given changes nothing.

namespace platform::db::embedded::plsql {

namespace {

// A name as DBMS_STATS takes it: upper-cased unless written in double quotes; the current schema for no owner.
QString objectName(Context& ctx, const Value& v, bool isOwner)
{
    if (v.isNull())
        return isOwner ? ctx.runtime.host().currentSchema() : QString();
    const QString name = v.toText().trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

// ESTIMATE_PERCENT: NULL, 0 (AUTO_SAMPLE_SIZE) or a percentage; statistics are computed over every row anyway.
void checkSamplePercent(const Value& percent)
{
    if (percent.isNull())
        return;
    const double p = percent.toDouble();
    if (p != 0 && (p < 0.000001 || p > 100))
        raiseError(ora::kServerPackageInvalidInput,
            QStringLiteral("Illegal sample percent %1: must be in the range [0.000001,100]").arg(percent.toText()));
}

// The statistics of an index, kept or cleared as ANALYZE INDEX does it.
void indexStatistics(Context& ctx, const QString& owner, const QString& index, bool gather)
{
    ctx.runtime.host().indexStatistics(owner, index, gather);
}

// The indexes of a table, for the statistics that cascade to them.
void tableIndexStatistics(Context& ctx, const QString& owner, const QString& table, bool gather)
{
    const auto indexes = sessionRows(ctx,
        QStringLiteral("SELECT OWNER, INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                       "AND INDEX_TYPE <> 'DOMAIN' ORDER BY OWNER, INDEX_NAME"),
        { inputBind(QStringLiteral("OWNER"), owner), inputBind(QStringLiteral("NAME"), table) });
    for (const auto& row : indexes)
        indexStatistics(ctx, row[0].toString(), row[1].toString(), gather);
}

// METHOD_OPT: the histograms asked for; NULL for the default.
HistogramRequest histogramRequest(const Value& methodOpt)
{
    if (methodOpt.isNull())
        return {};
    const auto request = HistogramRequest::parse(methodOpt.toText());
    if (!request)
        raiseError(
            ora::kServerPackageInvalidInput, QStringLiteral("Cannot parse for clause: %1").arg(methodOpt.toText()));
    return *request;
}

Value gatherIndexStats(Context& ctx, std::vector<Value>& a)
{
    checkSamplePercent(a[3]);
    indexStatistics(ctx, objectName(ctx, a[0], true), objectName(ctx, a[1], false), true);
    return {};
}

Value deleteIndexStats(Context& ctx, std::vector<Value>& a)
{
    indexStatistics(ctx, objectName(ctx, a[0], true), objectName(ctx, a[1], false), false);
    return {};
}

// PARTNAME: that partition's (or subpartition's) statistics only, and the table's as GRANULARITY says. CASCADE: the
// table's indexes too.
Value gatherTableStats(Context& ctx, std::vector<Value>& a)
{
    checkSamplePercent(a[3]);
    const QString granularity = a[7].isNull() ? QString() : a[7].toText();
    const auto scope = StatisticsScope::ofGranularity(granularity, objectName(ctx, a[2], false));
    if (!scope)
        raiseError(ora::kServerPackageInvalidInput,
            QStringLiteral("Illegal granularity %1: must be AUTO | ALL | GLOBAL | PARTITION | SUBPARTITION | GLOBAL "
                           "AND PARTITION")
                .arg(granularity));
    StatisticsScope asked = *scope;
    asked.histograms = histogramRequest(a[5]);
    asked.sampled = !a[3].isNull() && a[3].toDouble() != 0;
    const QString owner = objectName(ctx, a[0], true);
    const QString table = objectName(ctx, a[1], false);
    ctx.runtime.host().tableStatistics(owner, table, true, asked);
    if (!a[8].isNull() && a[8].b)
        tableIndexStatistics(ctx, owner, table, true);
    return {};
}

// PARTNAME: that partition's statistics only (with its subpartitions'), or that subpartition's. Without one, the
// table's, and its partitions' and subpartitions' unless CASCADE_PARTS is FALSE.
Value deleteTableStats(Context& ctx, std::vector<Value>& a)
{
    StatisticsScope scope;
    scope.partition = objectName(ctx, a[2], false);
    scope.table = scope.partition.isEmpty();
    scope.partitions = scope.subpartitions = !scope.table || a[5].isNull() || a[5].b;
    const QString owner = objectName(ctx, a[0], true);
    const QString table = objectName(ctx, a[1], false);
    ctx.runtime.host().tableStatistics(owner, table, false, scope);
    if (scope.table && (a[7].isNull() || a[7].b))
        tableIndexStatistics(ctx, owner, table, false);
    return {};
}

Value gatherSchemaStats(Context& ctx, std::vector<Value>& a)
{
    StatisticsScope scope;
    scope.histograms = histogramRequest(a[3]);
    scope.sampled = !a[1].isNull() && a[1].toDouble() != 0;
    const QString owner = objectName(ctx, a[0], true);
    const auto tables = sessionRows(ctx,
        QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TEMPORARY = 'N' ORDER BY "
                       "TABLE_NAME"),
        { inputBind(QStringLiteral("OWNER"), owner) });
    for (const auto& row : tables)
        ctx.runtime.host().tableStatistics(owner, row[0].toString(), true, scope);
    return {};
}

// A measure of the processor: millions of simple dependent operations a second.
double processorSpeed()
{
    constexpr int kTurns = 2'000'000;
    QElapsedTimer timer;
    timer.start();
    volatile quint64 x = 1;
    for (int i = 0; i < kTurns; ++i)
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return std::round(kTurns * 1000.0 / double(std::max<qint64>(1, timer.nsecsElapsed())));
}

void setSystemStatistic(
    Context& ctx, const QString& section, const QString& name, const QVariant& number, const QVariant& text = {})
{
    ctx.runtime.host().changeCatalog(
        QStringLiteral("UPDATE KL$AUX_STATS SET PVAL1 = ?1, PVAL2 = ?2 WHERE SNAME = ?3 AND PNAME = ?4"),
        { number, text, section, name });
}

// GATHER_SYSTEM_STATS: NOWORKLOAD measures the processor at once; START (or INTERVAL) and STOP bracket a workload,
// measured at its end. No I/O is timed: the read figures stay empty, as after a workload that read nothing.
Value gatherSystemStats(Context& ctx, std::vector<Value>& a)
{
    if (sessionRows(ctx, QStringLiteral("SELECT 1 FROM SESSION_PRIVS WHERE PRIVILEGE = 'ANALYZE ANY'")).empty())
        raiseError(ora::kServerPackageError, QStringLiteral("Insufficient privileges"));
    const QString mode = a[0].isNull() ? QStringLiteral("NOWORKLOAD") : a[0].toText().trimmed().toUpper();
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm"));
    const QString info = QStringLiteral("SYSSTATS_INFO");
    const QString main = QStringLiteral("SYSSTATS_MAIN");
    if (mode == u"NOWORKLOAD") {
        setSystemStatistic(ctx, main, QStringLiteral("CPUSPEEDNW"), processorSpeed());
        setSystemStatistic(ctx, info, QStringLiteral("DSTART"), {}, now);
    } else if (mode == u"START" || mode == u"INTERVAL") {
        setSystemStatistic(ctx, info, QStringLiteral("STATUS"), {},
            mode == u"START" ? QStringLiteral("MANUALGATHERING") : QStringLiteral("AUTOGATHERING"));
        setSystemStatistic(ctx, info, QStringLiteral("DSTART"), {}, now);
        setSystemStatistic(ctx, info, QStringLiteral("DSTOP"), {});
        ctx.runtime.host().runSql(QStringLiteral("COMMIT"), {}, {});
        return {};
    } else if (mode == u"STOP") {
        const auto status = ctx.runtime.host().catalogRows(
            QStringLiteral("SELECT PVAL2 FROM KL$AUX_STATS WHERE SNAME = 'SYSSTATS_INFO' AND PNAME = 'STATUS'"), {});
        if (status.empty() || !status.front()[0].toString().endsWith(u"GATHERING"))
            raiseError(
                ora::kServerPackageError, QStringLiteral("Unable to stop system statistics: gathering not started"));
        setSystemStatistic(ctx, main, QStringLiteral("CPUSPEED"), processorSpeed());
    } else {
        raiseError(ora::kServerPackageInvalidInput, QStringLiteral("Invalid or inconsistent input values"));
    }
    setSystemStatistic(ctx, info, QStringLiteral("STATUS"), {}, QStringLiteral("COMPLETED"));
    setSystemStatistic(ctx, info, QStringLiteral("DSTOP"), {}, now);
    ctx.runtime.host().runSql(QStringLiteral("COMMIT"), {}, {});
    return {};
}

} // namespace

void registerDbmsStats()
{
    registerBuiltin(QStringLiteral("DBMS_STATS.GATHER_TABLE_STATS"),
        { { "OWNNAME", "TABNAME", "PARTNAME", "ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE", "GRANULARITY",
              "CASCADE", "STATTAB", "STATID", "STATOWN", "NO_INVALIDATE", "STATTYPE", "FORCE", "CONTEXT", "OPTIONS" },
            {}, 2, false, gatherTableStats, {} });
    registerBuiltin(QStringLiteral("DBMS_STATS.GATHER_SCHEMA_STATS"),
        { { "OWNNAME", "ESTIMATE_PERCENT", "BLOCK_SAMPLE", "METHOD_OPT", "DEGREE", "GRANULARITY", "CASCADE", "STATTAB",
              "STATID", "OPTIONS", "STATOWN", "NO_INVALIDATE", "FORCE", "OBJ_FILTER_LIST" },
            {}, 1, false, gatherSchemaStats, {} });
    registerBuiltin(QStringLiteral("DBMS_STATS.DELETE_TABLE_STATS"),
        { { "OWNNAME", "TABNAME", "PARTNAME", "STATTAB", "STATID", "CASCADE_PARTS", "CASCADE_COLUMNS",
              "CASCADE_INDEXES", "STATOWN", "NO_INVALIDATE", "FORCE", "STAT_CATEGORY" },
            {}, 2, false, deleteTableStats, {} });
    registerBuiltin(QStringLiteral("DBMS_STATS.GATHER_INDEX_STATS"),
        { { "OWNNAME", "INDNAME", "PARTNAME", "ESTIMATE_PERCENT", "STATTAB", "STATID", "STATOWN", "DEGREE",
              "GRANULARITY", "NO_INVALIDATE", "FORCE" },
            {}, 2, false, gatherIndexStats, {} });
    registerBuiltin(QStringLiteral("DBMS_STATS.DELETE_INDEX_STATS"),
        { { "OWNNAME", "INDNAME", "PARTNAME", "STATTAB", "STATID", "STATOWN", "CASCADE_PARTS", "STAT_CATEGORY",
              "NO_INVALIDATE", "FORCE" },
            {}, 2, false, deleteIndexStats, {} });
    registerBuiltin(QStringLiteral("DBMS_STATS.GATHER_SYSTEM_STATS"),
        { { "GATHERING_MODE", "INTERVAL", "STATTAB", "STATID", "STATOWN" }, {}, 0, false, gatherSystemStats, {} });
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_SAMPLE_SIZE"), Value::integer(0));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.DEFAULT_DEGREE"), Value::integer(32767));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_DEGREE"), Value::integer(32768));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_INVALIDATE"), Value());
}

} // namespace platform::db::embedded::plsql
