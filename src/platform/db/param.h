#pragma once

#include "platform/db/backend.h"
#include "platform/db/fieldtype.h"

#include <QList>
#include <QVariant>

namespace platform::db {

// One named parameter of a query.
class Param
{
public:
    Param() = default;
    explicit Param(const QString& name)
        : m_name(name)
    {
    }

    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    ParamDirection direction() const { return m_direction; }
    // After a PL/SQL block ran: the rows of the ref cursor it left in a Cursor parameter (null when it left none).
    // Query::setResultSet() reads them.
    std::shared_ptr<Cursor> resultSet() const { return m_resultSet; }

    void setDataType(FieldType type) { m_type = type; }
    void setValue(const QVariant& value) { m_value = value; }
    void setDirection(ParamDirection direction) { m_direction = direction; }
    // An output parameter for a ref cursor.
    void setAsCursor();
    // The values a block left in the bind, taken after the statement ran.
    void takeOutput(const BindValue& output);
    void setAsString(const QString& text);
    void setAsWideString(const QString& text);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime& value);
    void setAsBytes(const QByteArray& value);
    void clear()
    {
        m_value = QVariant();
        m_resultSet.reset();
    }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
    ParamDirection m_direction = ParamDirection::InputOutput;
    std::shared_ptr<Cursor> m_resultSet;
};

// The parameters of a query in the order their names first appear in the text.
class ParamList
{
public:
    int count() const { return int(m_params.size()); }
    bool isEmpty() const { return m_params.isEmpty(); }
    Param& operator[](int i) { return m_params[i]; }
    const Param& operator[](int i) const { return m_params[i]; }
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // The parameter of that name (case-insensitive); throws DatabaseError when there is none.
    Param& byName(const QString& name);
    Param& add(const QString& name);
    void clear() { m_params.clear(); }
    // Rebuilds the list for the given names, keeping the values and types of names already present.
    void rebuild(const QStringList& names);

    QList<Param>::iterator begin() { return m_params.begin(); }
    QList<Param>::iterator end() { return m_params.end(); }
    QList<Param>::const_iterator begin() const { return m_params.begin(); }
    QList<Param>::const_iterator end() const { return m_params.end(); }

private:
    QList<Param> m_params;
};

} // namespace platform::db
