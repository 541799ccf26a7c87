#pragma once

#include "platform/db/backend.h"

namespace platform::db::oci {

// The table whose rows a query shows one for one, so that edits can be written back by ROWID: a plain SELECT
// from a single table or view (optionally qualified by its owner), without DISTINCT, grouping, set operators,
// a WITH clause or a database link. The owner stays empty when the query does not name one; the server then
// resolves the name as it did for the query. rowIdColumn is the first ROWID column of the result.
UpdateTarget updateTargetOf(const QString& sql, const std::vector<ColumnInfo>& columns);

} // namespace platform::db::oci
