#pragma once

#include <QString>

#include <vector>

#include <sqlite3.h>

namespace platform::db::embedded {

// A JSON value of an SQL value: text flagged as JSON stands as it is (ORA-40441 when it is not JSON), numbers as
// numbers, other values as strings.
QString jsonOf(sqlite3_value* v, bool isJson);

struct JsonValue;

// What JSON_VALUE reads from the values its path selects (at least one): the scalar as written, or as a number when
// asked (a string that reads as one converts); error is the ORA- number when it cannot give one. A JSON null gives
// a null text.
struct JsonScalar
{
    int error = 0;
    bool isNumber = false;
    QString text;
};
JsonScalar jsonScalar(const std::vector<const JsonValue*>& values, bool asNumber);

// What JSON_QUERY reads from the values its path selects (at least one): wrapper 0 gives the one object or array,
// 1 puts whatever it selects in an array, 2 only what is not one object or array; error is the ORA- number when it
// cannot give one.
struct JsonQueryText
{
    int error = 0;
    QString text;
};
JsonQueryText jsonQueryText(const std::vector<const JsonValue*>& values, int wrapper);

// The value of an 'EMPTY [ARRAY]' or 'EMPTY OBJECT' error or empty mode as JSON text; a null text for the others.
QString emptyJson(const QString& mode);

// KL_JSON_TABLE (jsontable.cpp).
void registerJsonTable(sqlite3* db);

} // namespace platform::db::embedded
