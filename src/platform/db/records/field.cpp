#include "platform/db/records/field.h"

#include "platform/db/backend.h"
#include "platform/db/records/compositevalue.h"
#include "platform/db/records/deferredlob.h"
#include "platform/db/timestampvalue.h"

#include <QLocale>

namespace platform::db {

const QVariant* Field::shown() const
{
    if (m_cursor && !m_read) {
        m_readValue = m_cursor->value(m_index);
        m_read = true;
    }
    return m_cursor ? &m_readValue : m_value;
}

const QVariant& Field::current() const
{
    static const QVariant null;
    const QVariant* value = shown();
    if (!value)
        return null;
    if (const DeferredLob* lob = DeferredLob::of(*value))
        return lob->contents();
    return *value;
}

bool Field::isNull() const
{
    if (m_cursor && !m_read)
        return m_cursor->isNull(m_index);
    // A LOB not read yet has a locator, so it is not null; asking does not read it.
    const QVariant* value = shown();
    return !value || (!DeferredLob::of(*value) && value->isNull());
}

QString fieldText(const ColumnInfo& column, const QVariant& value)
{
    if (value.isNull())
        return {};
    if (isCompositeType(column.type))
        return compositeText(column, value);
    switch (column.type) {
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    case FieldType::Timestamp:
        if (const std::optional<TimestampValue> stamp = timestampOf(value))
            return timestampText(*stamp, QStringLiteral("yyyy/MM/dd HH:mm:ss"), column.scale);
        return value.toString();
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        // Numbers without the variant's general conversion: this runs for every number of every row a tool writes.
        switch (value.typeId()) {
        case QMetaType::LongLong:
            return QString::number(*static_cast<const qlonglong*>(value.constData()));
        case QMetaType::Double:
            return QString::number(*static_cast<const double*>(value.constData()), 'g', QLocale::FloatingPointShortest);
        default:
            return value.toString();
        }
    }
}

} // namespace platform::db
