#include "platform/db/embedded/catalog/mviewlogpurge.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/objectnames.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <algorithm>

// DBMS_MVIEW.REFRESH: complete refreshes of the materialized views a comma-separated list names. Every refresh is
// complete whatever method is asked for. PURGE_LOG: the rows of a master's materialized view log that all but the
// least recently refreshed users of the log have read.

namespace platform::db::embedded::plsql {

namespace {

Value refresh(Context& ctx, std::vector<Value>& a)
{
    Host& host = ctx.runtime.host();
    for (const QualifiedName& view : qualifiedNames(a[0].isNull() ? QString() : a[0].toText(), host.currentSchema()))
        host.refreshMaterializedView(view.owner, view.name);
    return {};
}

constexpr int kNoMaterializedViewLog = 12002;

Value purgeLog(Context& ctx, std::vector<Value>& a)
{
    Host& host = ctx.runtime.host();
    const QualifiedName master = qualifiedName(a[0].isNull() ? QString() : a[0].toText(), host.currentSchema());
    const auto logs = host.catalogRows(MaterializedViewLogPurge::masterLogQuery(), { master.owner, master.name });
    const bool mayPurge = master.owner == host.currentUser()
        || !sessionRows(ctx, QStringLiteral("SELECT 1 FROM SESSION_PRIVS WHERE PRIVILEGE = 'DELETE ANY TABLE'"))
                .empty();
    if (logs.empty() || !mayPurge)
        raiseError(kNoMaterializedViewLog,
            QStringLiteral("there is no materialized view log on table \"%1\".\"%2\"").arg(master.owner, master.name));
    // DELETE purges the rows of one materialized view at least.
    qint64 disregarded = a[1].isNull() ? 1 : a[1].toInteger();
    if (!a[2].isNull() && a[2].toText().compare(QStringLiteral("DELETE"), Qt::CaseInsensitive) == 0)
        disregarded = std::max<qint64>(disregarded, 1);
    const qint64 purged = host.changeCatalog(MaterializedViewLogPurge::purgeStatement(logs.front()[1].toString()),
        { logs.front()[0], std::max<qint64>(disregarded, 0) });
    host.changeCatalog(MaterializedViewLogPurge::recordStatement(), { logs.front()[0], purged });
    return {};
}

} // namespace

void registerDbmsMview()
{
    registerBuiltin(QStringLiteral("DBMS_MVIEW.REFRESH"),
        { { "LIST", "METHOD", "ROLLBACK_SEG", "PUSH_DEFERRED_RPC", "REFRESH_AFTER_ERRORS", "PURGE_OPTION",
              "PARALLELISM", "HEAP_SIZE", "ATOMIC_REFRESH", "NESTED", "OUT_OF_PLACE", "SKIP_EXT_DATA" },
            {}, 1, false, refresh, {} });
    registerBuiltin(QStringLiteral("DBMS_MVIEW.PURGE_LOG"),
        { { "MASTER", "NUM", "FLAG" }, {}, 1, false, purgeLog,
            { Value(), Value::integer(1), Value::text(QStringLiteral("NOP")) } });
}

} // namespace platform::db::embedded::plsql
