#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_MVIEW.REFRESH: complete refreshes of the materialized views a comma-separated list names. Every refresh is
// complete whatever method is asked for.

namespace platform::db::embedded::plsql {

namespace {

// A name of the list: upper-cased unless written in double quotes.
QString listName(const QString& part)
{
    const QString name = part.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

Value refresh(Context& ctx, std::vector<Value>& a)
{
    const QString list = a[0].isNull() ? QString() : a[0].toText();
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'.');
        const QString owner = parts.size() > 1 ? listName(parts[0]) : ctx.runtime.host().currentSchema();
        ctx.runtime.host().refreshMaterializedView(owner, listName(parts.back()));
    }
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
