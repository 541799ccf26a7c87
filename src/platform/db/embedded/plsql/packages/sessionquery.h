#pragma once

#include "platform/db/backend.h"

#include <QVariant>

#include <vector>

namespace platform::db::embedded::plsql {

class Context;

// The rows of a query a server package runs on the calling session, with its privileges and name resolution.
std::vector<std::vector<QVariant>> sessionRows(
    Context& ctx, const QString& sql, const std::vector<BindValue>& binds = {});

// An input bind for such a query.
BindValue inputBind(const QString& name, const QVariant& value);

} // namespace platform::db::embedded::plsql
