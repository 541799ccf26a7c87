#include "platform/db/param.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"

#include <QDateTime>

namespace platform::db {

void Param::setAsString(const QString& text)
{
    m_type = FieldType::String;
    m_value = text;
}

void Param::setAsWideString(const QString& text)
{
    m_type = FieldType::WideString;
    m_value = text;
}

void Param::setAsInteger(qint64 value)
{
    m_type = FieldType::LargeInt;
    m_value = value;
}

void Param::setAsFloat(double value)
{
    m_type = FieldType::Float;
    m_value = value;
}

void Param::setAsDateTime(const QDateTime& value)
{
    m_type = FieldType::DateTime;
    m_value = value;
}

void Param::setAsBytes(const QByteArray& value)
{
    m_type = FieldType::Bytes;
    m_value = value;
}

void Param::setAsCursor()
{
    m_type = FieldType::Cursor;
    m_direction = ParamDirection::Output;
    clear();
}

void Param::takeOutput(const BindValue& output)
{
    m_value = output.value;
    m_resultSet = output.cursor;
}

Param* ParamList::find(const QString& name)
{
    for (Param& p : m_params) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Param* ParamList::find(const QString& name) const
{
    return const_cast<ParamList*>(this)->find(name);
}

Param& ParamList::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw DatabaseError(messages::paramNotFound(name));
}

Param& ParamList::add(const QString& name)
{
    m_params.append(Param(name.toUpper()));
    return m_params.last();
}

void ParamList::rebuild(const QStringList& names)
{
    QList<Param> rebuilt;
    for (const QString& name : names) {
        const Param* old = find(name);
        rebuilt.append(old ? *old : Param(name));
    }
    m_params = rebuilt;
}

} // namespace platform::db
