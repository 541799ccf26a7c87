#include "platform/db/embedded/plsql/packages/sessionquery.h"

#include "platform/db/embedded/plsql/runtime.h"

namespace platform::db::embedded::plsql {

std::vector<std::vector<QVariant>> sessionRows(Context& ctx, const QString& sql, const std::vector<BindValue>& binds)
{
    auto cursor = ctx.runtime.host().runSql(sql, binds, {});
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> row;
    while (cursor->fetch(row))
        rows.push_back(row);
    return rows;
}

BindValue inputBind(const QString& name, const QVariant& value)
{
    BindValue bind;
    bind.name = name;
    bind.value = value;
    bind.direction = ParamDirection::Input;
    return bind;
}

} // namespace platform::db::embedded::plsql
