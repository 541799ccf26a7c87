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
    // As JSON text laid out for reading: a member or element a line, indented two blanks a level, "name" : value.
    QString prettyText() const;
};

// The target document changed as a merge patch says: a patch that is no object replaces the target; a member of
// one whose value is null removes the target's member of that name, any other is merged into it (added when the
// target lacks it); a target that is no object merges as an empty one.
JsonValue mergePatch(const JsonValue& target, const JsonValue& patch);

// The JSON text parsed, or nullopt when it is none. Lax syntax (the default) also takes members' names without
// quotes, strings in single quotes, true, false and null in any case, and numbers such as +1, .5 and 1.
std::optional<JsonValue> parseJson(const QString& text, bool strict = false);

// A text as a JSON string, in quotes and escaped.
QString jsonString(const QString& text);

} // namespace platform::db::embedded
