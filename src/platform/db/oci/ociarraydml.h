#pragma once

#include "platform/db/backend.h"

#include <optional>

namespace platform::db::oci {

class OciContext;

// One DML statement run for every row of array binds in a single call: each bind name is bound to an array of
// its values in one form, the statement is executed once for as many iterations as there are rows, and the rows
// the server refuses come back with their errors while the others are done (batch errors). Nothing when a
// name's values have no common form (numbers mixed with dates, or a value too long for an array), for the rows
// then go one at a time. An error of the statement as a whole is thrown.
std::optional<ArrayResult> executeArrayDml(const OciContext& context, const QString& sql, const ArrayBinds& binds);

} // namespace platform::db::oci
