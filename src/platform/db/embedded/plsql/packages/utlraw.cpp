#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QSysInfo>

#include <algorithm>

// UTL_RAW: RAW values and the bytes of text in the database character set (AL32UTF8).

namespace platform::db::embedded::plsql {

namespace {

constexpr qsizetype kLongestRaw = 32767;

Value raw(const QByteArray& bytes)
{
    Value v;
    v.type = bytes.isEmpty() ? Value::Type::Null : Value::Type::Bytes;
    v.bytes = bytes;
    return v;
}

QByteArray bytesOf(const Value& v)
{
    if (v.isNull())
        return {};
    if (v.type == Value::Type::Bytes)
        return v.bytes;
    // Text given for a RAW is read as hexadecimal digits, as PL/SQL converts it.
    const QString text = v.toText();
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() * 2 != text.size() + (text.size() % 2))
        raiseError(ora::kPlsqlNumericOrValueError,
            QStringLiteral("PL/SQL: numeric or value error: hex to raw conversion error"));
    return bytes;
}

void rawTooLong()
{
    raiseError(
        ora::kPlsqlNumericOrValueError, QStringLiteral("PL/SQL: numeric or value error: raw variable length too long"));
}

Value castToRaw(Context&, std::vector<Value>& a)
{
    return a[0].isNull() ? Value() : raw(a[0].toText().toUtf8());
}

Value castToVarchar2(Context&, std::vector<Value>& a)
{
    return a[0].isNull() ? Value() : Value::text(QString::fromUtf8(bytesOf(a[0])));
}

Value length(Context&, std::vector<Value>& a)
{
    return a[0].isNull() ? Value() : Value::integer(bytesOf(a[0]).size());
}

Value concat(Context&, std::vector<Value>& a)
{
    QByteArray all;
    for (const Value& part : a)
        all += bytesOf(part);
    if (all.size() > kLongestRaw)
        rawTooLong();
    return raw(all);
}

// SUBSTR(r, pos [, len]): the bytes from a position, counted from the end when it is negative.
Value substr(Context&, std::vector<Value>& a)
{
    const QByteArray bytes = bytesOf(a[0]);
    qint64 position = a[1].toInteger();
    if (position < 0)
        position += bytes.size() + 1;
    const qint64 available = bytes.size() - position + 1;
    const qint64 length = a[2].isNull() ? available : a[2].toInteger();
    if (bytes.isEmpty() || position < 1 || position > bytes.size() || length < 1 || length > available)
        raiseError(ora::kPlsqlNumericOrValueError, QStringLiteral("PL/SQL: numeric or value error"));
    return raw(bytes.mid(position - 1, length));
}

// BIT_AND, BIT_OR and BIT_XOR: byte by byte over the shorter value, the longer one's rest appended.
template <char (*combine)(char, char)> Value bitwise(Context&, std::vector<Value>& a)
{
    if (a[0].isNull() || a[1].isNull())
        return {};
    const QByteArray x = bytesOf(a[0]);
    const QByteArray y = bytesOf(a[1]);
    QByteArray out = x.size() >= y.size() ? x : y;
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
        out[i] = combine(x[i], y[i]);
    return raw(out);
}

char bitAnd(char x, char y)
{
    return char(x & y);
}

char bitOr(char x, char y)
{
    return char(x | y);
}

char bitXor(char x, char y)
{
    return char(x ^ y);
}

Value reverse(Context&, std::vector<Value>& a)
{
    QByteArray bytes = bytesOf(a[0]);
    std::reverse(bytes.begin(), bytes.end());
    return raw(bytes);
}

// COMPARE(r1, r2 [, pad]): 0 when equal, else the position of the first byte that differs, the shorter value
// padded with the pad byte (0x00 without one).
Value compare(Context&, std::vector<Value>& a)
{
    QByteArray x = bytesOf(a[0]);
    QByteArray y = bytesOf(a[1]);
    const QByteArray pad = a[2].isNull() ? QByteArray(1, '\0') : bytesOf(a[2]).left(1);
    const qsizetype size = std::max(x.size(), y.size());
    x.append(QByteArray(size - x.size(), pad.isEmpty() ? '\0' : pad[0]));
    y.append(QByteArray(size - y.size(), pad.isEmpty() ? '\0' : pad[0]));
    for (qsizetype i = 0; i < size; ++i) {
        if (x[i] != y[i])
            return Value::integer(i + 1);
    }
    return Value::integer(0);
}

Value castFromNumber(Context&, std::vector<Value>& a)
{
    return a[0].isNull() ? Value() : raw(a[0].toDecimal().oracleBytes());
}

Value castToNumber(Context&, std::vector<Value>& a)
{
    if (a[0].isNull())
        return {};
    const QByteArray bytes = bytesOf(a[0]);
    const std::optional<Decimal> number = Decimal::fromOracleBytes(bytes.constData(), int(bytes.size()));
    if (!number)
        raiseError(ora::kPlsqlNumericOrValueError, QStringLiteral("PL/SQL: numeric or value error"));
    return Value::exact(*number);
}

// The endianness argument of the BINARY_INTEGER casts: 1 big-endian (the default), 2 little-endian, 3 the machine's.
bool bigEndian(const Value& endianness)
{
    const qint64 kind = endianness.isNull() ? 1 : endianness.toInteger();
    return kind == 1 || (kind == 3 && QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

Value castFromBinaryInteger(Context&, std::vector<Value>& a)
{
    if (a[0].isNull())
        return {};
    const auto n = quint32(qint32(a[0].toInteger()));
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian(a[1]) ? 3 - i : i] = char((n >> (8 * i)) & 0xFF);
    return raw(bytes);
}

Value castToBinaryInteger(Context&, std::vector<Value>& a)
{
    if (a[0].isNull())
        return {};
    const QByteArray bytes = bytesOf(a[0]);
    if (bytes.size() > 4)
        rawTooLong();
    quint32 n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = quint32(quint8(bytes[bigEndian(a[1]) ? i : bytes.size() - 1 - i]));
        n = (n << 8) | byte;
    }
    return Value::integer(qint32(n));
}

} // namespace

void registerUtlRaw()
{
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_RAW"), { { "C" }, {}, 1, true, castToRaw, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_VARCHAR2"), { { "R" }, {}, 1, true, castToVarchar2, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.LENGTH"), { { "R" }, {}, 1, true, length, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CONCAT"),
        { { "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11", "R12" }, {}, 0, true, concat, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.SUBSTR"), { { "R", "POS", "LEN" }, {}, 2, true, substr, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.BIT_AND"), { { "R1", "R2" }, {}, 2, true, bitwise<bitAnd>, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.BIT_OR"), { { "R1", "R2" }, {}, 2, true, bitwise<bitOr>, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.BIT_XOR"), { { "R1", "R2" }, {}, 2, true, bitwise<bitXor>, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.REVERSE"), { { "R" }, {}, 1, true, reverse, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.COMPARE"), { { "R1", "R2", "PAD" }, {}, 2, true, compare, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_FROM_NUMBER"), { { "N" }, {}, 1, true, castFromNumber, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_NUMBER"), { { "R" }, {}, 1, true, castToNumber, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_FROM_BINARY_INTEGER"),
        { { "N", "ENDIANESS" }, {}, 1, true, castFromBinaryInteger, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_BINARY_INTEGER"),
        { { "R", "ENDIANESS" }, {}, 1, true, castToBinaryInteger, {} });
}

} // namespace platform::db::embedded::plsql
