#pragma once

#include "platform/db/backend.h"

#include <functional>
#include <memory>

namespace platform::db::oci {

// The table whose rows a query shows one for one, so that edits can be written back by ROWID: a plain SELECT
// from a single table or view (optionally qualified by its owner), without DISTINCT, grouping, set operators,
// a WITH clause or a database link. The owner stays empty when the query does not name one.
// rowIdColumn is the first ROWID column of the result.
UpdateTarget updateTargetOf(const QString& sql, const std::vector<ColumnInfo>& columns);

// Runs a dictionary query of the session whose result is being resolved.
using DictionaryQuery = std::function<std::unique_ptr<Cursor>(const QString& sql, const std::vector<BindValue>& binds)>;

// The table behind the name the query used, found as the server found it: a name without owner is the current
// schema's object or private synonym, else the public synonym of that name; synonyms are followed (through
// ALL_SYNONYMS) to the object they name. A synonym for an object behind a database link gives no target.
UpdateTarget resolveUpdateTarget(const UpdateTarget& target, const DictionaryQuery& query);

} // namespace platform::db::oci
