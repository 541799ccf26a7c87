#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform::db::embedded {

// A JSON value as the JSON functions read it: members keep the order the text gives them.
struct JsonValue
{
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    QString scalar; // a number as written, a string's text, "true" or "false"
    QStringList names; // an object's members' names
    std::vector<JsonValue> items; // an array's elements, or an object's members' values
    bool duplicateKeys = false; // an object here or below names a member twice

    bool isContainer() const { return kind == Kind::Array || kind == Kind::Object; }
    QString text() const; // as JSON text
};

// The JSON text parsed, or nullopt when it is none.
std::optional<JsonValue> parseJson(const QString& text);

// A text as a JSON string, in quotes and escaped.
QString jsonString(const QString& text);

// The values an SQL/JSON path expression ("$.a.b[0]", "$.items[*].name", "$.a[1 to 3, last]") selects, in lax mode:
// a member step applies to each element of an array, an array step to a value that is no array as if it were the
// one element of one. nullopt for a path that is not well formed.
std::optional<std::vector<const JsonValue*>> selectJson(const JsonValue& root, const QString& path);

} // namespace platform::db::embedded
