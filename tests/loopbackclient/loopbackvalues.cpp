#include "loopbackvalues.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <limits>

namespace loopback {

namespace {

struct KnownCharset
{
    ub2 id;
    const char* name;
    const char* codec;
};

// The character sets this library converts, with the codec that does it.
constexpr KnownCharset kCharsets[] = {
    { 1, "US7ASCII", "US-ASCII" },
    { 31, "WE8ISO8859P1", "ISO-8859-1" },
    { 832, "JA16SJIS", "Shift_JIS" },
    { 871, "UTF8", "UTF-8" },
    { 873, "AL32UTF8", "UTF-8" },
};

const KnownCharset* knownCharset(ub2 id)
{
    for (const KnownCharset& known : kCharsets) {
        if (known.id == id)
            return &known;
    }
    return nullptr;
}

const char* codecOf(const Charset& charset)
{
    const KnownCharset* known = knownCharset(charset.id);
    return known ? known->codec : "UTF-8";
}

// The decimal digits of a number with the place of its decimal point: value = 0.digits x 10^pointPlace.
struct Decimal
{
    bool negative = false;
    QString digits;
    int pointPlace = 0;
};

Decimal decimalOf(const QString& text)
{
    Decimal decimal;
    QString mantissa = text.trimmed();
    int exponent = 0;
    const qsizetype e = mantissa.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = mantissa.mid(e + 1).toInt();
        mantissa.truncate(e);
    }
    if (mantissa.startsWith(u'-')) {
        decimal.negative = true;
        mantissa.remove(0, 1);
    } else if (mantissa.startsWith(u'+'))
        mantissa.remove(0, 1);
    qsizetype point = mantissa.indexOf(u'.');
    if (point < 0)
        point = mantissa.size();
    else
        mantissa.remove(point, 1);
    qsizetype first = 0;
    while (first < mantissa.size() && mantissa[first] == u'0')
        ++first;
    decimal.digits = mantissa.mid(first);
    while (decimal.digits.endsWith(u'0'))
        decimal.digits.chop(1);
    decimal.pointPlace = int(point - first) + exponent;
    return decimal;
}

QString numberText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

ub2 charsetId(const QByteArray& name)
{
    for (const KnownCharset& known : kCharsets) {
        if (name.compare(known.name, Qt::CaseInsensitive) == 0)
            return known.id;
    }
    return 0;
}

std::optional<Charset> charsetOf(ub2 id)
{
    const KnownCharset* known = knownCharset(id);
    if (!known)
        return std::nullopt;
    return Charset { known->id, known->name };
}

QByteArray encodeText(const Charset& charset, const QString& text)
{
    QStringEncoder encoder(codecOf(charset));
    return encoder.encode(text);
}

QString decodeText(const Charset& charset, QByteArrayView bytes)
{
    QStringDecoder decoder(codecOf(charset));
    return decoder.decode(bytes);
}

QByteArray numberBytes(const QVariant& value)
{
    const double asDouble = value.toDouble();
    if (value.typeId() == QMetaType::Double && std::isinf(asDouble)) {
        // the server's own forms of the infinities
        return asDouble > 0 ? QByteArray("\x02\xFF\x65", 3) : QByteArray("\x01\x00", 2);
    }
    Decimal decimal = decimalOf(numberText(value));
    if (decimal.digits.isEmpty())
        return QByteArray("\x01\x80", 2);
    // Base-100 digits: the point must fall between pairs, so pad the front when its place is odd.
    if (decimal.pointPlace % 2 != 0) {
        decimal.digits.prepend(u'0');
        ++decimal.pointPlace;
    }
    if (decimal.digits.size() % 2 != 0)
        decimal.digits.append(u'0');
    const int exponent = decimal.pointPlace / 2 - 1;
    QByteArray bytes;
    bytes.append(char(decimal.negative ? 62 - exponent : 193 + exponent));
    for (qsizetype i = 0; i < decimal.digits.size() && bytes.size() < 21; i += 2) {
        const int pair = decimal.digits.mid(i, 2).toInt();
        bytes.append(char(decimal.negative ? 101 - pair : pair + 1));
    }
    if (decimal.negative && bytes.size() < 21)
        bytes.append(char(102));
    bytes.prepend(char(bytes.size()));
    return bytes;
}

QByteArray dateBytes(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const char bytes[7] = { char(date.year() / 100 + 100), char(date.year() % 100 + 100), char(date.month()),
        char(date.day()), char(time.hour() + 1), char(time.minute() + 1), char(time.second() + 1) };
    return QByteArray(bytes, 7);
}

QDateTime dateOf(const unsigned char* bytes)
{
    const int year = (bytes[0] - 100) * 100 + bytes[1] - 100;
    return QDateTime(QDate(year, bytes[2], bytes[3]), QTime(bytes[4] - 1, bytes[5] - 1, bytes[6] - 1));
}

} // namespace loopback
