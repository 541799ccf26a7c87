#include "platform/db/embedded/sql/rowid.h"

namespace platform::db::embedded {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr qsizetype kObjectDigits = 6;
constexpr qsizetype kRowDigits = 12;

QString encode(qint64 value, qsizetype width)
{
    QString out(width, u'A');
    for (qsizetype i = width - 1; i >= 0; --i, value >>= 6)
        out[i] = QLatin1Char(kDigits[value & 63]);
    return out;
}

// The number in width digits from `from`, when the whole text is a ROWID.
std::optional<qint64> decode(QStringView rowid, qsizetype from, qsizetype width)
{
    if (rowid.size() != kObjectDigits + kRowDigits)
        return std::nullopt;
    static const QString digits = QString::fromLatin1(kDigits);
    qint64 value = 0;
    for (qsizetype i = 0; i < rowid.size(); ++i) {
        const qsizetype digit = digits.indexOf(rowid[i]);
        if (digit < 0)
            return std::nullopt;
        if (i >= from && i < from + width)
            value = (value << 6) | digit;
    }
    return value;
}

} // namespace

QString encodeRowid(qint64 objectId, qint64 row)
{
    return encode(objectId, kObjectDigits) + encode(row, kRowDigits);
}

std::optional<qint64> rowidObject(QStringView rowid)
{
    return decode(rowid, 0, kObjectDigits);
}

std::optional<qint64> rowidRow(QStringView rowid)
{
    return decode(rowid, kObjectDigits, kRowDigits);
}

} // namespace platform::db::embedded
