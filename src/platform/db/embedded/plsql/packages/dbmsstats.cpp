#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_STATS: optimizer statistics of tables and their columns. Statistics are always computed over every row;
// a sample size, degree or method given is accepted and changes nothing.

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

Value gatherTableStats(Context& ctx, std::vector<Value>& a)
{
    ctx.runtime.host().tableStatistics(objectName(ctx, a[0], true), objectName(ctx, a[1], false), true);
    return {};
}

Value deleteTableStats(Context& ctx, std::vector<Value>& a)
{
    ctx.runtime.host().tableStatistics(objectName(ctx, a[0], true), objectName(ctx, a[1], false), false);
    return {};
}

Value gatherSchemaStats(Context& ctx, std::vector<Value>& a)
{
    const QString owner = objectName(ctx, a[0], true);
    const auto tables = sessionRows(ctx,
        QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = :OWNER AND TEMPORARY = 'N' ORDER BY "
                       "TABLE_NAME"),
        { inputBind(QStringLiteral("OWNER"), owner) });
    for (const auto& row : tables)
        ctx.runtime.host().tableStatistics(owner, row[0].toString(), true);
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
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_SAMPLE_SIZE"), Value::integer(0));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.DEFAULT_DEGREE"), Value::integer(32767));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_DEGREE"), Value::integer(32768));
    registerBuiltinConstant(QStringLiteral("DBMS_STATS.AUTO_INVALIDATE"), Value());
}

} // namespace platform::db::embedded::plsql
