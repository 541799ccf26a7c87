#pragma once

#include "platform/db/fieldtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

namespace platform::db {

class Cursor;

// A value of the column as the program shows it in grids and copies as text.
QString fieldText(const ColumnInfo& column, const QVariant& value);

// One column of the current record of an open query.
class Field
{
public:
    Field(int index, const ColumnInfo& info)
        : m_index(index)
        , m_info(info)
    {
    }

    int index() const { return m_index; }
    QString name() const { return m_info.name; }
    FieldType type() const { return m_info.type; }
    QString typeName() const { return m_info.typeName; }
    // Bytes, or characters for character data while the column-size switch is on.
    int size() const { return m_size; }
    int precision() const { return m_info.precision; }
    int scale() const { return m_info.scale; }
    const ColumnInfo& info() const { return m_info; }

    bool isNull() const;
    // With LOB fetching off, the first read of a LOB value fetches its contents (DatabaseError when that fails).
    QVariant value() const { return current(); }
    QString asString() const { return fieldText(m_info, current()); }
    qint64 asInteger() const { return current().toLongLong(); }
    double asFloat() const { return current().toDouble(); }
    QDateTime asDateTime() const { return current().toDateTime(); }
    QByteArray asBytes() const { return current().toByteArray(); }

    // Set by the query that owns the field: the value in its current record, which the query keeps alive.
    void showValue(const QVariant* value)
    {
        m_value = value;
        m_cursor = nullptr;
    }
    // Or the record a cursor is on (none: null): the value is converted when first asked for.
    void showCursorValue(const Cursor* cursor)
    {
        m_cursor = cursor;
        m_value = nullptr;
        m_read = false;
    }
    void setReportedSize(int size) { m_size = size; }

private:
    int m_index;
    ColumnInfo m_info;
    const QVariant& current() const;
    const QVariant* shown() const;

    int m_size = 0;
    const QVariant* m_value = nullptr;
    const Cursor* m_cursor = nullptr;
    mutable QVariant m_readValue; // m_cursor's value, once read
    mutable bool m_read = false;
};

} // namespace platform::db
