#include "platform/db/field.h"

namespace platform::db {

const QVariant& Field::current() const
{
    static const QVariant null;
    return m_value ? *m_value : null;
}

QString Field::asString() const
{
    const QVariant& value = current();
    if (value.isNull())
        return {};
    switch (m_info.type) {
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

} // namespace platform::db
