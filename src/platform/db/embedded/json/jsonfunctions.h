#pragma once

#include <QString>

#include <sqlite3.h>

namespace platform::db::embedded {

// A JSON value of an SQL value: text flagged as JSON stands as it is (ORA-40441 when it is not JSON), numbers as
// numbers, other values as strings.
QString jsonOf(sqlite3_value* v, bool isJson);

} // namespace platform::db::embedded
