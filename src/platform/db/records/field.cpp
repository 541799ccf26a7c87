#include "platform/db/records/field.h"

#include "platform/db/backend.h"
#include "platform/db/exactnumber.h"
#include "platform/db/records/compositevalue.h"
#include "platform/db/records/deferredlob.h"
#include "platform/db/timestampvalue.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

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

namespace {

// A NUMBER as TO_CHAR writes it (with the zero of its whole part): in fixed notation, in scientific notation
// ("1.5E-50") only for a magnitude beyond forty digits either way.
QString plainNumberText(const QVariant& number)
{
    constexpr qint64 kFixedDigits = 40;
    const std::optional<DecimalDigits> d = decimalDigits(number);
    if (!d)
        return numberText(number);
    if (d->digits.isEmpty())
        return QStringLiteral("0");
    const QString digits = QString::fromLatin1(d->digits);
    const qsizetype point = qsizetype(d->point);
    QString text = d->negative ? QStringLiteral("-") : QString();
    if (point > kFixedDigits || point < 1 - kFixedDigits) {
        const qint64 magnitude = d->point - 1;
        return text + digits.left(1) + u'.' + (digits.size() > 1 ? digits.mid(1) : QStringLiteral("0"))
            + (magnitude < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QStringLiteral("%1").arg(std::abs(magnitude), 2, 10, QLatin1Char('0'));
    }
    if (point <= 0)
        return text + QStringLiteral("0.") + QString(-point, u'0') + digits;
    if (point >= digits.size())
        return text + digits + QString(point - digits.size(), u'0');
    return text + digits.left(point) + u'.' + digits.mid(point);
}

// A binary double as the server writes it: its shortest text, and Nan, Inf and -Inf. A binary float, held widened
// to a double, with the nine significant digits its single precision gives (0.333333343, not 0.3333333432674408).
QString binaryText(double value, bool single)
{
    constexpr int kFloatDigits = 9;
    if (!std::isfinite(value))
        return numberText(value);
    return QString::number(value, 'g', single ? kFloatDigits : QLocale::FloatingPointShortest);
}

} // namespace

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
            if (column.typeName.startsWith(u"BINARY_"))
                return binaryText(*static_cast<const double*>(value.constData()), column.typeName == u"BINARY_FLOAT");
            return plainNumberText(value);
        default:
            return value.toString();
        }
    }
}

} // namespace platform::db
