#pragma once

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QVariant>

#include <sqlite3.h>

namespace platform::db::embedded {

// A text in UTF-8 in memory from sqlite3_malloc64, for SQLite to take over and free: spares a copy of it. Null when
// memory ran out.
inline char* sqliteUtf8(const QString& text, sqlite3_uint64& size)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* utf8 = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(encoder.requiredSpace(text.size())) + 1));
    if (utf8)
        size = sqlite3_uint64(encoder.appendToBuffer(utf8, text) - utf8);
    return utf8;
}

// Where a value goes in SQLite: a statement's parameter or a SQL function's result. Each setter gives SQLite's
// result code.
class ParameterSlot
{
public:
    ParameterSlot(sqlite3_stmt* statement, int index)
        : m_statement(statement)
        , m_index(index)
    {
    }
    int setNull() { return sqlite3_bind_null(m_statement, m_index); }
    int setInteger(qint64 v) { return sqlite3_bind_int64(m_statement, m_index, v); }
    int setReal(double v) { return sqlite3_bind_double(m_statement, m_index, v); }
    int setText(const QByteArray& utf8)
    {
        return sqlite3_bind_text(m_statement, m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int setBlob(const QByteArray& bytes)
    {
        return sqlite3_bind_blob(m_statement, m_index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    int setString(const QString& text)
    {
        sqlite3_uint64 size = 0;
        char* utf8 = sqliteUtf8(text, size);
        return utf8 ? sqlite3_bind_text64(m_statement, m_index, utf8, size, sqlite3_free, SQLITE_UTF8) : SQLITE_NOMEM;
    }

private:
    sqlite3_stmt* m_statement;
    int m_index;
};

class ResultSlot
{
public:
    explicit ResultSlot(sqlite3_context* context)
        : m_context(context)
    {
    }
    int setNull() { return sqlite3_result_null(m_context), SQLITE_OK; }
    int setInteger(qint64 v) { return sqlite3_result_int64(m_context, v), SQLITE_OK; }
    int setReal(double v) { return sqlite3_result_double(m_context, v), SQLITE_OK; }
    int setText(const QByteArray& utf8)
    {
        sqlite3_result_text(m_context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    int setBlob(const QByteArray& bytes)
    {
        sqlite3_result_blob(m_context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    int setString(const QString& text)
    {
        sqlite3_uint64 size = 0;
        char* utf8 = sqliteUtf8(text, size);
        if (!utf8) {
            sqlite3_result_error_nomem(m_context);
            return SQLITE_NOMEM;
        }
        sqlite3_result_text64(m_context, utf8, size, sqlite3_free, SQLITE_UTF8);
        return SQLITE_OK;
    }

private:
    sqlite3_context* m_context;
};

// A value as SQLite takes it: numbers as they are, bytes as a BLOB, a date or timestamp in the stored text form,
// anything else as its text, an empty text as NULL (as in Oracle).
template <typename Slot> int putVariant(Slot&& slot, const QVariant& value)
{
    if (value.isNull())
        return slot.setNull();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return slot.setInteger(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return slot.setReal(value.toDouble());
    case QMetaType::QByteArray:
        return slot.setBlob(value.toByteArray());
    case QMetaType::QDateTime:
        if (static_cast<const QDateTime*>(value.constData())->time().msec() == 0)
            return slot.setString(storeDate(value.toDateTime()));
        return slot.setString(storeTimestampValue(value));
    case QMetaType::QDate:
        return slot.setString(storeDate(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC)));
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        return text.isEmpty() ? slot.setNull() : slot.setString(text);
    }
    default: {
        if (isPreciseTimestamp(value))
            return slot.setString(storeTimestampValue(value));
        const QByteArray text = value.toString().toUtf8();
        return text.isEmpty() ? slot.setNull() : slot.setText(text);
    }
    }
}

} // namespace platform::db::embedded
