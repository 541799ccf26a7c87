#pragma once

#include "platform/db/embedded/json/jsonvalue.h"

#include <QString>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace platform::db::embedded {

// The values a path's filters name as $name (PASSING value AS name).
using JsonVariables = std::vector<std::pair<QString, JsonValue>>;

// What a path selects: values of the document, and of `made`, which holds what item methods give.
struct JsonSelection
{
    std::vector<const JsonValue*> values;
    std::deque<JsonValue> made;
};

// The values an SQL/JSON path expression selects, in lax mode: "$.a.b[0]", "$.items[*].name", "$.a[1 to 3, last]",
// filters ("$.items?(@.price > 3 && exists(@.tag))", "?(@ == $v)"), and the item methods size(), type(), number(),
// string(), length(), upper() and lower() as steps. A member step applies to each element of an array, an array step
// to a value that is no array as if it were the one element of one, a filter to each element of an array.
// nullopt for a path that is not well formed.
std::optional<JsonSelection> selectJson(
    const JsonValue& root, const QString& path, const JsonVariables& variables = {});

} // namespace platform::db::embedded
