#pragma once

#include "platform/db/fieldtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

namespace platform::db {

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

    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }
    QString asString() const;
    qint64 asInteger() const { return m_value.toLongLong(); }
    double asFloat() const { return m_value.toDouble(); }
    QDateTime asDateTime() const { return m_value.toDateTime(); }
    QByteArray asBytes() const { return m_value.toByteArray(); }

    // Set by the query that owns the field.
    void setValue(const QVariant& value) { m_value = value; }
    void setReportedSize(int size) { m_size = size; }

private:
    int m_index;
    ColumnInfo m_info;
    int m_size = 0;
    QVariant m_value;
};

} // namespace platform::db
