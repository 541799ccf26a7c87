#include "platform/db/oci/ocivalues.h"

#include "platform/db/exactnumber.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::db::oci {

namespace {

struct TypeName
{
    FieldType type;
    const char* name;
};

TypeName describeType(const DescribedColumn& column)
{
    const bool national = column.charsetForm == SQLCS_NCHAR;
    switch (column.dataType) {
    case SQLT_CHR:
    case SQLT_VCS:
        return national ? TypeName { FieldType::WideString, "NVARCHAR2" } : TypeName { FieldType::String, "VARCHAR2" };
    case SQLT_AFC:
        return national ? TypeName { FieldType::FixedWideChar, "NCHAR" } : TypeName { FieldType::FixedChar, "CHAR" };
    case SQLT_NUM:
        if (column.scale == -127 && column.precision > 0)
            return { FieldType::Float, "FLOAT" };
        if (column.scale == 0 && column.precision > 0 && column.precision <= 9)
            return { FieldType::Integer, "NUMBER" };
        if (column.scale == 0 && column.precision > 0 && column.precision <= 18)
            return { FieldType::LargeInt, "NUMBER" };
        return { FieldType::Number, "NUMBER" };
    case SQLT_IBFLOAT:
    case SQLT_BFLOAT:
        return { FieldType::Float, "BINARY_FLOAT" };
    case SQLT_IBDOUBLE:
    case SQLT_BDOUBLE:
        return { FieldType::Float, "BINARY_DOUBLE" };
    case SQLT_DAT:
        return { FieldType::DateTime, "DATE" };
    case 180:
    case SQLT_TIMESTAMP:
        return { FieldType::Timestamp, "TIMESTAMP" };
    case 181:
    case SQLT_TIMESTAMP_TZ:
        return { FieldType::Timestamp, "TIMESTAMP WITH TIME ZONE" };
    case 231:
    case SQLT_TIMESTAMP_LTZ:
        return { FieldType::Timestamp, "TIMESTAMP WITH LOCAL TIME ZONE" };
    case 182:
    case SQLT_INTERVAL_YM:
        return { FieldType::Interval, "INTERVAL YEAR TO MONTH" };
    case 183:
    case SQLT_INTERVAL_DS:
        return { FieldType::Interval, "INTERVAL DAY TO SECOND" };
    case SQLT_INT:
        // an attribute of an object type declared INTEGER
        return { FieldType::Number, "INTEGER" };
    case SQLT_FLT:
        return { FieldType::Float, "FLOAT" };
    case SQLT_BIN:
        return { FieldType::Bytes, "RAW" };
    case SQLT_LNG:
        return { FieldType::LongString, "LONG" };
    case SQLT_LBI:
        return { FieldType::LongBytes, "LONG RAW" };
    case SQLT_CLOB:
        return national ? TypeName { FieldType::NClob, "NCLOB" } : TypeName { FieldType::Clob, "CLOB" };
    case SQLT_BLOB:
        return { FieldType::Blob, "BLOB" };
    case SQLT_BFILEE:
        return { FieldType::BFile, "BFILE" };
    case SQLT_RID:
    case SQLT_RDD:
        return { FieldType::RowId, "ROWID" };
    case SQLT_UROWID:
        return { FieldType::RowId, "UROWID" };
    case SQLT_NTY:
        // XMLTYPE is SYS's object type; its value is shown as the text of the document, as a CLOB's
        if (column.typeName == u"XMLTYPE" && column.typeSchema == u"SYS")
            return { FieldType::Clob, "XMLTYPE" };
        return { FieldType::Unknown, nullptr };
    default:
        return { FieldType::Unknown, nullptr };
    }
}

// A NUMBER in its variable form: a length byte, the exponent byte and up to 20 base-100 digits.
constexpr qsizetype kNumberSize = 22;
// Longest text or byte value bound in its short form; PL/SQL takes up to this much.
constexpr qsizetype kShortValueLimit = 32767;

FieldType typeOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Bytes;
    default:
        return FieldType::WideString;
    }
}

WireValue textValue(const QString& text, bool wide, const ClientText& client)
{
    WireValue wire;
    wire.utf16 = wide;
    wire.data = wide ? QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) : client.encode(text);
    wire.type = wire.data.size() > kShortValueLimit ? SQLT_LNG : SQLT_CHR;
    return wire;
}

} // namespace

WireValue wireValue(FieldType type, const QVariant& value, const ClientText& text)
{
    if (type == FieldType::Unknown)
        type = typeOfValue(value);
    if (value.isNull()) {
        WireValue wire;
        wire.isNull = true;
        return wire;
    }
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 number = value.toLongLong();
        return { SQLT_INT, QByteArray(reinterpret_cast<const char*>(&number), sizeof number), false, false };
    }
    case FieldType::Number:
    case FieldType::Float: {
        // The server's own decimal form, so that no digit is lost (a double by its shortest text, which gives the
        // same double back to a BINARY_DOUBLE); a double no decimal holds (the infinities, NaN) as it is; text
        // that is no number as text, for the server to refuse.
        if (const std::optional<DecimalDigits> digits = decimalDigits(value))
            return { SQLT_VNU, numberBytes(*digits), false, false };
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            return textValue(value.toString(), true, text);
        const double number = value.toDouble();
        return { SQLT_FLT, QByteArray(reinterpret_cast<const char*>(&number), sizeof number), false, false };
    }
    case FieldType::DateTime:
    case FieldType::Timestamp:
        return { SQLT_DAT, dateBytes(value.toDateTime()), false, false };
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob: {
        const QByteArray bytes = value.toByteArray();
        return { bytes.size() > kShortValueLimit ? SQLT_LBI : SQLT_BIN, bytes, false, false };
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::LongString:
        return textValue(value.toString(), false, text);
    default:
        return textValue(value.toString(), true, text);
    }
}

WireValue outputWireValue(FieldType type, const QVariant& value, const ClientText& text)
{
    if (type == FieldType::Unknown)
        type = value.isNull() ? FieldType::WideString : typeOfValue(value);
    if (type == FieldType::Clob || type == FieldType::NClob)
        type = FieldType::WideString;
    const QVariant input = !value.isNull() ? value : isNumericType(type) ? QVariant(qlonglong(0)) : QVariant(QString());
    WireValue wire = wireValue(type, input, text);
    wire.isNull = value.isNull();
    qsizetype capacity = wire.data.size();
    wire.inputLength = wire.isNull ? 0 : int(wire.data.size());
    if (wire.type == SQLT_VNU) {
        capacity = kNumberSize;
    } else if (wire.type == SQLT_LBI || wire.type == SQLT_BIN) {
        wire.type = SQLT_BIN;
        capacity = kShortValueLimit;
    } else if (wire.type == SQLT_LNG || wire.type == SQLT_CHR) {
        // The length goes in 16 bits: room for PL/SQL's longest text in UTF-16 or in a client character set.
        wire.type = SQLT_CHR;
        capacity = wire.utf16 ? kShortValueLimit * 2 : 0xFFFF;
    }
    if (wire.data.size() > capacity) {
        wire.data.truncate(capacity);
        wire.inputLength = int(capacity);
    }
    wire.data.resize(capacity, '\0');
    return wire;
}

QVariant outputValue(const WireValue& wire, ub2 length, const ClientText& text)
{
    const char* bytes = wire.data.constData();
    switch (wire.type) {
    case SQLT_INT: {
        qint64 number = 0;
        std::memcpy(&number, bytes, sizeof number);
        return number;
    }
    case SQLT_FLT: {
        double number = 0;
        std::memcpy(&number, bytes, sizeof number);
        return number;
    }
    case SQLT_VNU: {
        const auto* number = reinterpret_cast<const unsigned char*>(bytes);
        return numberValue(numberText(number + 1, number[0]));
    }
    case SQLT_DAT:
        return dateFromBytes(reinterpret_cast<const unsigned char*>(bytes));
    case SQLT_BIN:
        return wire.data.left(length);
    default:
        return wire.utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes), length / 2)
                          : text.decode(QByteArrayView(bytes, length));
    }
}

bool isBinaryFloating(const ColumnInfo& column)
{
    return column.typeName == u"BINARY_DOUBLE" || column.typeName == u"BINARY_FLOAT";
}

bool isXmlColumn(const ColumnInfo& column)
{
    return column.type == FieldType::Clob && column.typeName == u"XMLTYPE";
}

ColumnInfo columnInfo(const DescribedColumn& column)
{
    const TypeName described = describeType(column);
    ColumnInfo info;
    info.name = column.name;
    info.type = described.type;
    info.typeName = described.name ? QString::fromLatin1(described.name) : column.typeName;
    info.dataSize = column.dataSize;
    info.charLength = isCharacterType(described.type) ? column.charSize : 0;
    info.precision = column.precision;
    info.scale = column.scale == -127 ? 0 : column.scale;
    info.nullable = column.nullable;
    return info;
}

QString numberText(const unsigned char* bytes, int length)
{
    if (length <= 0)
        return {};
    const unsigned char head = bytes[0];
    if (length == 1 && head == 0x80)
        return QStringLiteral("0");
    const bool negative = (head & 0x80) == 0;
    if (negative && length == 1)
        return QStringLiteral("-Infinity");
    if (!negative && head == 0xFF)
        return QStringLiteral("Infinity");
    const int exponent = (negative ? (~head & 0x7F) : (head & 0x7F)) - 65;
    int digitCount = length - 1;
    if (negative && bytes[length - 1] == 102)
        --digitCount;
    // Base-100 digits with the first one weighing 100^exponent.
    QString integral;
    QString fraction;
    for (int i = 0; i < digitCount; ++i) {
        const int digit = negative ? 101 - bytes[i + 1] : bytes[i + 1] - 1;
        const QString pair = QStringLiteral("%1").arg(digit, 2, 10, QLatin1Char('0'));
        if (exponent - i >= 0)
            integral += pair;
        else
            fraction += pair;
    }
    for (int i = digitCount; i <= exponent; ++i)
        integral += QStringLiteral("00");
    if (exponent < -1)
        fraction.prepend(QString((-exponent - 1) * 2, QLatin1Char('0')));
    while (integral.size() > 1 && integral.front() == u'0')
        integral.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integral.isEmpty())
        integral = QStringLiteral("0");
    QString text = negative ? QStringLiteral("-") + integral : integral;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

QVariant numberValue(const QString& text)
{
    if (text == u"Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == u"-Infinity")
        return -std::numeric_limits<double>::infinity();
    return numberVariant(text);
}

QByteArray numberBytes(const DecimalDigits& number)
{
    QByteArray digits = number.digits;
    qint64 point = number.point;
    if (digits.isEmpty())
        return QByteArray("\x01\x80", 2);
    // Base-100 digits: the point falls between pairs, so an odd place takes a leading zero.
    if (point % 2 != 0) {
        digits.prepend('0');
        ++point;
    }
    if (digits.size() % 2 != 0)
        digits.append('0');
    // Twenty pairs at the most, the rest rounded half away from zero.
    constexpr qsizetype kMostDigits = 40;
    if (digits.size() > kMostDigits) {
        const bool up = digits[kMostDigits] >= '5';
        digits.truncate(kMostDigits);
        for (qsizetype i = kMostDigits - 1; up && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                digits.prepend("01");
                point += 2;
                digits.truncate(kMostDigits);
            }
        }
    }
    while (digits.endsWith("00"))
        digits.chop(2);
    const int exponent = int(point / 2) - 1;
    QByteArray bytes;
    bytes.append(char(number.negative ? 62 - exponent : 193 + exponent));
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int pair = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
        bytes.append(char(number.negative ? 101 - pair : pair + 1));
    }
    if (number.negative && bytes.size() < 21)
        bytes.append(char(102));
    bytes.prepend(char(bytes.size()));
    return bytes;
}

QDateTime dateFromBytes(const unsigned char* bytes)
{
    const int year = (bytes[0] - 100) * 100 + (bytes[1] - 100);
    return QDateTime(QDate(year, bytes[2], bytes[3]), QTime(bytes[4] - 1, bytes[5] - 1, bytes[6] - 1));
}

QByteArray dateBytes(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const int year = date.year();
    const char bytes[7] = { char(year / 100 + 100), char(year % 100 + 100), char(date.month()), char(date.day()),
        char(time.hour() + 1), char(time.minute() + 1), char(time.second() + 1) };
    return QByteArray(bytes, 7);
}

} // namespace platform::db::oci
