#include "platform/db/embedded/sql/oracletype.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/interval.h"

#include <QHash>
#include <QRegularExpression>

namespace platform::db::embedded {

namespace {
constexpr int kBytesPerChar = 4;
constexpr int kMaxVarchar = 4000;

OracleType parseType(const QString& declaration)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^([A-Z_ 0-9]+?)\s*(?:\(\s*(\*|\d+)\s*(?:,\s*(-?\d+))?\s*(CHAR|BYTE)?\s*\))?(\s+WITH.*)?$)"));
    const QString upper = declaration.trimmed().toUpper();
    if (upper.startsWith(u"INTERVAL")) {
        const auto interval = intervalType(upper);
        if (!interval)
            raise(ora::kInvalidDatatype);
        OracleType t;
        t.text = interval->declaration();
        t.dataType = t.text;
        t.dataLength = interval->yearToMonth ? 5 : 11;
        t.precision = interval->leading;
        t.scale = interval->fraction;
        t.fieldType = FieldType::Interval;
        return t;
    }
    const auto m = shape.match(upper);
    if (!m.hasMatch())
        raise(ora::kInvalidDatatype);
    QString base = m.captured(1).trimmed();
    const QString arg1 = m.captured(2);
    const QString arg2 = m.captured(3);
    const QString semantics = m.captured(4);
    const QString zone = m.captured(5).trimmed();
    OracleType t;
    std::optional<int> n;
    if (!arg1.isEmpty() && arg1 != u"*")
        n = arg1.toInt();
    if (base == u"VARCHAR" || base == u"CHARACTER VARYING")
        base = QStringLiteral("VARCHAR2");
    if (base == u"CHARACTER")
        base = QStringLiteral("CHAR");
    if (base == u"VARCHAR2" || base == u"CHAR") {
        if (!n && base == u"VARCHAR2")
            raise(ora::kMissingLeftParenthesis);
        const int length = n.value_or(1);
        t.charLength = length;
        t.charUsed = semantics == u"CHAR" ? QStringLiteral("C") : QStringLiteral("B");
        t.dataLength = t.charUsed == u"C" ? std::min(length * kBytesPerChar, kMaxVarchar) : length;
        t.dataType = base;
        t.text = QStringLiteral("%1(%2%3)")
                     .arg(base)
                     .arg(length)
                     .arg(semantics == u"CHAR" ? QStringLiteral(" CHAR") : QString());
        t.fieldType = base == u"CHAR" ? FieldType::FixedChar : FieldType::String;
    } else if (base == u"NVARCHAR2" || base == u"NCHAR") {
        const int length = n.value_or(1);
        t.charLength = length;
        t.charUsed = QStringLiteral("C");
        t.dataLength = length * 2;
        t.dataType = base;
        t.text = QStringLiteral("%1(%2)").arg(base).arg(length);
        t.fieldType = base == u"NCHAR" ? FieldType::FixedWideChar : FieldType::WideString;
    } else if (base == u"NUMBER" || base == u"NUMERIC" || base == u"DECIMAL" || base == u"DEC" || base == u"INTEGER"
        || base == u"INT" || base == u"SMALLINT") {
        t.dataType = QStringLiteral("NUMBER");
        t.dataLength = 22;
        const bool integer = base == u"INTEGER" || base == u"INT" || base == u"SMALLINT";
        // INTEGER is NUMBER(*,0): no precision, scale 0; the text describes as the same type again.
        if (integer) {
            t.scale = 0;
            t.text = QStringLiteral("NUMBER(*,0)");
        } else if (n) {
            t.precision = *n;
            t.scale = arg2.isEmpty() ? 0 : arg2.toInt();
            t.text = arg2.isEmpty() ? QStringLiteral("NUMBER(%1)").arg(*n)
                                    : QStringLiteral("NUMBER(%1,%2)").arg(*n).arg(*t.scale);
        } else {
            t.text = QStringLiteral("NUMBER");
            if (arg1 == u"*" && !arg2.isEmpty()) {
                t.scale = arg2.toInt();
                t.text = QStringLiteral("NUMBER(*,%1)").arg(*t.scale);
            }
        }
        const int p = t.precision.value_or(integer ? 38 : 0);
        if (t.scale == 0 && p > 0 && p <= 9)
            t.fieldType = FieldType::Integer;
        else if (t.scale == 0 && p > 0 && p <= 18)
            t.fieldType = FieldType::LargeInt;
        else
            t.fieldType = FieldType::Number;
    } else if (base == u"FLOAT" || base == u"REAL" || base == u"DOUBLE PRECISION") {
        t.dataType = QStringLiteral("FLOAT");
        t.dataLength = 22;
        t.precision = n.value_or(base == u"REAL" ? 63 : 126);
        t.text = QStringLiteral("FLOAT(%1)").arg(*t.precision);
        t.fieldType = FieldType::Float;
    } else if (base == u"BINARY_FLOAT" || base == u"BINARY_DOUBLE") {
        t.dataType = base;
        t.dataLength = base == u"BINARY_FLOAT" ? 4 : 8;
        t.text = base;
        t.fieldType = FieldType::Float;
    } else if (base == u"DATE") {
        t.dataType = base;
        t.dataLength = 7;
        t.text = base;
        t.fieldType = FieldType::DateTime;
    } else if (base == u"TIMESTAMP") {
        const int fraction = n.value_or(6);
        t.dataType = QStringLiteral("TIMESTAMP(%1)").arg(fraction) + (zone.isEmpty() ? QString() : u' ' + zone);
        t.text = t.dataType;
        t.scale = fraction;
        // Only a value with its own time zone stores the zone; a local one is kept in the database's zone.
        t.dataLength = zone == u"WITH TIME ZONE" ? 13 : 11;
        t.fieldType = FieldType::Timestamp;
    } else if (base == u"CLOB" || base == u"NCLOB" || base == u"BLOB" || base == u"BFILE") {
        t.dataType = base;
        t.text = base;
        t.dataLength = base == u"BFILE" ? 530 : 4000;
        t.fieldType = base == u"CLOB" ? FieldType::Clob
            : base == u"NCLOB"        ? FieldType::NClob
            : base == u"BLOB"         ? FieldType::Blob
                                      : FieldType::BFile;
    } else if (base == u"RAW") {
        if (!n)
            raise(ora::kMissingLeftParenthesis);
        t.dataType = base;
        t.dataLength = *n;
        t.text = QStringLiteral("RAW(%1)").arg(*n);
        t.fieldType = FieldType::Bytes;
    } else if (base == u"LONG" || base == u"LONG RAW") {
        t.dataType = base;
        t.text = base;
        t.fieldType = base == u"LONG" ? FieldType::LongString : FieldType::LongBytes;
    } else if (base == u"XMLTYPE") {
        t.dataType = base;
        t.text = base;
        t.dataLength = 2000;
        t.fieldType = FieldType::Clob;
    } else if (base == u"ROWID" || base == u"UROWID") {
        t.dataType = base;
        t.text = base;
        t.dataLength = 10;
        t.fieldType = FieldType::RowId;
    } else {
        raise(ora::kInvalidDatatype);
    }
    return t;
}

} // namespace

OracleType describeType(const QString& declaration)
{
    // Every column of every query is described by its type: each thread reads the few declarations it meets once,
    // which also keeps the sessions' threads from waiting for one another in the pattern match.
    constexpr qsizetype kKeptDeclarations = 1000;
    thread_local QHash<QString, OracleType> described;
    const auto known = described.constFind(declaration);
    if (known != described.cend())
        return *known;
    OracleType type = parseType(declaration);
    if (described.size() >= kKeptDeclarations)
        described.clear();
    described.insert(declaration, type);
    return type;
}

ColumnInfo columnInfo(const QString& name, const QString& declaration, bool nullable)
{
    ColumnInfo info;
    info.name = name;
    info.nullable = nullable;
    try {
        const OracleType t = describeType(declaration);
        info.type = t.fieldType;
        info.typeName = t.fieldType == FieldType::Interval || t.fieldType == FieldType::Timestamp
            ? QString(t.dataType).remove(QRegularExpression(QStringLiteral(R"(\(\d+\))")))
            : t.dataType.section(u'(', 0, 0);
        info.dataSize = t.dataLength;
        info.charLength = t.charLength;
        info.precision = t.precision.value_or(0);
        info.scale = t.scale.value_or(0);
    } catch (const DatabaseError&) {
        info.type = FieldType::Unknown;
        info.typeName = declaration;
    }
    return info;
}

namespace {

// The precision and scale of a NUMBER(p[,s]) description; nullopt for any other type.
std::optional<std::pair<int, int>> numberPrecision(const QString& type)
{
    static const QRegularExpression shape(QStringLiteral(R"(^NUMBER\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\)$)"));
    const auto m = shape.match(type);
    if (!m.hasMatch())
        return std::nullopt;
    return std::pair { m.captured(1).toInt(), m.captured(2).toInt() };
}

} // namespace

bool holdsWideNumbers(const QString& type)
{
    if (const auto ps = numberPrecision(type))
        return ps->second > 0 ? ps->first > 15 : ps->first - ps->second > 18;
    return isNumberType(type) && !type.startsWith(u"BINARY_");
}

bool holdsWholeNumbers(const QString& type)
{
    const auto ps = numberPrecision(type);
    return ps && ps->second <= 0 && ps->first - ps->second <= 18;
}

} // namespace platform::db::embedded
