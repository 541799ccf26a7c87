#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/objectnames.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_MVIEW.REFRESH: complete refreshes of the materialized views a comma-separated list names. Every refresh is
// complete whatever method is asked for.

namespace platform::db::embedded::plsql {

namespace {

Value refresh(Context& ctx, std::vector<Value>& a)
{
    Host& host = ctx.runtime.host();
    for (const QualifiedName& view : qualifiedNames(a[0].isNull() ? QString() : a[0].toText(), host.currentSchema()))
        host.refreshMaterializedView(view.owner, view.name);
    return {};
}

} // namespace

void registerDbmsMview()
{
    registerBuiltin(QStringLiteral("DBMS_MVIEW.REFRESH"),
        { { "LIST", "METHOD", "ROLLBACK_SEG", "PUSH_DEFERRED_RPC", "REFRESH_AFTER_ERRORS", "PURGE_OPTION",
              "PARALLELISM", "HEAP_SIZE", "ATOMIC_REFRESH", "NESTED", "OUT_OF_PLACE", "SKIP_EXT_DATA" },
            {}, 1, false, refresh, {} });
}

} // namespace platform::db::embedded::plsql
