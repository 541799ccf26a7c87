#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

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
        raiseError(ora::kPlsqlNumericOrValueError,
            QStringLiteral("PL/SQL: numeric or value error: raw variable length too long"));
    return raw(all);
}

} // namespace

void registerUtlRaw()
{
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_RAW"), { { "C" }, {}, 1, true, castToRaw, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CAST_TO_VARCHAR2"), { { "R" }, {}, 1, true, castToVarchar2, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.LENGTH"), { { "R" }, {}, 1, true, length, {} });
    registerBuiltin(QStringLiteral("UTL_RAW.CONCAT"),
        { { "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11", "R12" }, {}, 0, true, concat, {} });
}

} // namespace platform::db::embedded::plsql
