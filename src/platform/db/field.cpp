#include "platform/db/field.h"

#include "platform/db/deferredlob.h"

namespace platform::db {

const QVariant& Field::current() const
{
    static const QVariant null;
    if (!m_value)
        return null;
    if (const DeferredLob* lob = DeferredLob::of(*m_value))
        return lob->contents();
    return *m_value;
}

bool Field::isNull() const
{
    // A LOB not read yet has a locator, so it is not null; asking does not read it.
    return !m_value || (!DeferredLob::of(*m_value) && m_value->isNull());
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
