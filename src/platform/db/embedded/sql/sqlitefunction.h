#pragma once

#include "platform/db/dberror.h"
#include "platform/db/embedded/oraerror.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cctype>
#include <cmath>

namespace platform::db::embedded::sqlfn {

// Helpers shared by the SQL functions the engine registers on its connections.

inline bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

inline QString text(sqlite3_value* v)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

inline bool isNumeric(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A number argument; ORA-01722 for a text that is none.
inline double number(sqlite3_value* v)
{
    if (isNumeric(v))
        return sqlite3_value_double(v);
    bool ok = false;
    const double d = text(v).trimmed().toDouble(&ok);
    if (!ok)
        raise(ora::kInvalidNumber);
    return d;
}

// A text result; an empty text is NULL, as in Oracle.
inline void resultText(sqlite3_context* ctx, const QString& value)
{
    if (value.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The bytes of a RAW value: a BLOB as it stands, a text read as hexadecimal digits (an odd count of digits gets a
// leading zero); ORA-01465 for a text that is not hexadecimal.
inline QByteArray rawBytes(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    const QByteArray digits = text(v).toLatin1();
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            raise(ora::kInvalidHexNumber);
    }
    return QByteArray::fromHex(digits.size() % 2 ? '0' + digits : digits);
}

inline void resultNumber(sqlite3_context* ctx, double value)
{
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        sqlite3_result_int64(ctx, qint64(value));
    else
        sqlite3_result_double(ctx, value);
}

// A date argument: the stored form, or a text read with the session's date format (the function's user data is
// the session's state).
QDateTime dateArg(sqlite3_context* ctx, sqlite3_value* v);

// Runs a function body so that an Oracle error becomes the SQLite error text "ORA-nnnnn: ...".
template <typename F> void guarded(sqlite3_context* ctx, F&& body)
{
    try {
        body();
    } catch (const DatabaseError& e) {
        const QByteArray message = e.message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    }
}

} // namespace platform::db::embedded::sqlfn
