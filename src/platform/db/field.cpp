#include "platform/db/field.h"

namespace platform::db {

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    switch (m_info.type) {
    case FieldType::DateTime:
        return m_value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case FieldType::Timestamp:
        return m_value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
        return QString::fromLatin1(m_value.toByteArray().toHex().toUpper());
    default:
        return m_value.toString();
    }
}

} // namespace platform::db
