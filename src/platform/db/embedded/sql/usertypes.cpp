#include "platform/db/embedded/sql/usertypes.h"

#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/records/compositevalue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace platform::db::embedded {

namespace {

constexpr int kBytesPerChar = 4;
constexpr double kFirstBeyondInt64 = 9223372036854775808.0; // 2^63

// An attribute's or element's declaration rebuilt from its catalog row.
QString declarationOf(const QString& modifier, const QString& owner, const QString& name, const QVariant& length,
    const QVariant& precision, const QVariant& scale, const QString& charUsed)
{
    if (!owner.isEmpty())
        return (modifier.isEmpty() ? QString() : modifier + u' ') + owner + u'.' + name;
    if (!charUsed.isEmpty() || name == u"RAW") {
        if (charUsed == u"C" && name.startsWith(u'N'))
            return QStringLiteral("%1(%2)").arg(name).arg(length.toInt() / 2);
        if (charUsed == u"C")
            return QStringLiteral("%1(%2 CHAR)").arg(name).arg(length.toInt() / kBytesPerChar);
        return QStringLiteral("%1(%2)").arg(name).arg(length.toInt());
    }
    if (name == u"NUMBER" && !precision.isNull())
        return QStringLiteral("NUMBER(%1,%2)").arg(precision.toInt()).arg(scale.toInt());
    if (name == u"FLOAT" && !precision.isNull())
        return QStringLiteral("FLOAT(%1)").arg(precision.toInt());
    return name;
}

QVariant leafValue(const ColumnInfo& column, const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    switch (column.type) {
    case FieldType::Object:
    case FieldType::Array:
    case FieldType::NestedTable:
        // A value read from a column and put into a constructor comes as its stored text.
        return compositeValue(column,
            value.isString() ? value.toString()
                             : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
    case FieldType::DateTime:
    case FieldType::Timestamp: {
        const auto date = readStoredDate(value.toString());
        return date ? QVariant(*date) : QVariant(value.toString());
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Number:
    case FieldType::Float: {
        if (value.isString())
            return value.toString(); // digits beyond the range of a double, kept exactly
        const double number = value.toDouble();
        if (std::abs(number) >= kFirstBeyondInt64)
            return number;
        const auto whole = qint64(number);
        return double(whole) == number ? QVariant(whole) : QVariant(number);
    }
    default:
        return value.isDouble() ? embedded::numberText(value.toDouble()) : value.toVariant();
    }
}

} // namespace

std::optional<UserType> findUserType(sqlite3* db, const QString& declaration)
{
    if (!isUserTypeDeclaration(declaration))
        return std::nullopt;
    UserType type;
    type.owner = declaration.section(u'.', 0, 0);
    type.name = declaration.section(u'.', 1);
    Statement head(db,
        QStringLiteral(
            "SELECT O.OBJECT_ID, T.TYPECODE, C.COLL_TYPE, C.UPPER_BOUND, C.ELEM_TYPE_MOD, C.ELEM_TYPE_OWNER, "
            "C.ELEM_TYPE_NAME, C.LENGTH, C.PRECISION, C.SCALE, C.CHAR_USED, T.INSTANTIABLE FROM KL$OBJECTS O JOIN "
            "KL$TYPES "
            "T ON T.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$COLL_TYPES C ON C.OBJECT_ID = O.OBJECT_ID WHERE "
            "O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = 'TYPE'"));
    head.bindAll(type.owner, type.name);
    if (!head.step())
        return std::nullopt;
    const qint64 id = head.integer(0);
    type.collection = head.text(1) == u"COLLECTION";
    type.instantiable = head.text(11) != u"NO";
    if (type.collection) {
        type.nestedTable = head.text(2) == u"TABLE";
        if (!head.value(3).isNull())
            type.upperBound = head.integer(3);
        type.elementType = declarationOf(
            head.text(4), head.text(5), head.text(6), head.value(7), head.value(8), head.value(9), head.text(10));
        return type;
    }
    Statement attrs(db,
        QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, "
                       "CHAR_USED FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1 ORDER BY ATTR_NO"));
    attrs.bindAll(id);
    while (attrs.step()) {
        type.attributeNames.append(attrs.text(0));
        type.attributeTypes.append(declarationOf(attrs.text(1), attrs.text(2), attrs.text(3), attrs.value(4),
            attrs.value(5), attrs.value(6), attrs.text(7)));
    }
    return type;
}

QString objectTableType(sqlite3* db, qint64 tableId)
{
    Statement s(db, QStringLiteral("SELECT TYPE_OWNER || '.' || TYPE_NAME FROM KL$OBJECT_ROWS WHERE OBJECT_ID = ?1"));
    s.bindAll(tableId);
    return s.step() ? s.text(0) : QString();
}

bool hasMethod(sqlite3* db, const QString& declaration, const QString& method, std::optional<int> parameters)
{
    Statement s(db,
        QStringLiteral("SELECT 1 FROM KL$TYPE_METHODS M JOIN KL$OBJECTS O ON O.OBJECT_ID = M.OBJECT_ID WHERE O.OWNER = "
                       "?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = 'TYPE' AND M.METHOD_NAME = ?3 AND (?4 IS NULL OR "
                       "M.PARAMETERS = ?4)"));
    s.bindAll(declaration.section(u'.', 0, 0), declaration.section(u'.', 1), method,
        parameters ? QVariant(*parameters) : QVariant());
    return s.step();
}

QStringList typesWithMethod(sqlite3* db, const QString& method)
{
    Statement s(db,
        QStringLiteral("SELECT DISTINCT O.OWNER || '.' || O.OBJECT_NAME FROM KL$TYPE_METHODS M JOIN KL$OBJECTS O ON "
                       "O.OBJECT_ID = M.OBJECT_ID WHERE M.METHOD_NAME = ?1 AND O.OBJECT_TYPE = 'TYPE'"));
    s.bindAll(method);
    QStringList types;
    while (s.step())
        types.append(s.text(0));
    return types;
}

std::vector<std::pair<QString, QString>> methodImplementations(
    sqlite3* db, const QString& declaration, const QString& method)
{
    Statement declares(db,
        QStringLiteral("SELECT T.SUPERTYPE_OWNER || '.' || T.SUPERTYPE_NAME, EXISTS (SELECT 1 FROM KL$TYPE_METHODS M "
                       "WHERE M.OBJECT_ID = O.OBJECT_ID AND M.METHOD_NAME = ?3 AND M.INHERITED = 'NO') FROM "
                       "KL$OBJECTS O JOIN KL$TYPES T ON T.OBJECT_ID = O.OBJECT_ID WHERE O.OWNER = ?1 AND "
                       "O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = 'TYPE'"));
    const auto implementing = [&](const QString& type) {
        for (QString t = type; !t.isEmpty();) {
            declares.reset();
            declares.bindAll(t.section(u'.', 0, 0), t.section(u'.', 1), method);
            if (!declares.step())
                break;
            if (declares.integer(1))
                return t;
            t = declares.text(0);
        }
        return type;
    };
    std::vector<std::pair<QString, QString>> result;
    for (const QString& type : typeFamily(db, declaration))
        result.emplace_back(type, implementing(type));
    return result;
}

QStringList typeFamily(sqlite3* db, const QString& declaration)
{
    Statement family(db,
        QStringLiteral("WITH RECURSIVE SUB(OWNER, NAME) AS (SELECT ?1, ?2 UNION SELECT O.OWNER, O.OBJECT_NAME FROM "
                       "KL$TYPES T JOIN KL$OBJECTS O ON O.OBJECT_ID = T.OBJECT_ID JOIN SUB ON T.SUPERTYPE_OWNER = "
                       "SUB.OWNER AND T.SUPERTYPE_NAME = SUB.NAME) SELECT OWNER || '.' || NAME FROM SUB"));
    family.bindAll(declaration.section(u'.', 0, 0), declaration.section(u'.', 1));
    QStringList types;
    while (family.step())
        types.append(family.text(0));
    return types;
}

QString comparisonMethodQuery()
{
    return QStringLiteral("SELECT M.METHOD_TYPE, M.METHOD_NAME FROM KL$TYPE_METHODS M JOIN KL$OBJECTS O ON "
                          "O.OBJECT_ID = M.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = "
                          "'TYPE' AND M.METHOD_TYPE IN ('MAP', 'ORDER') ORDER BY M.INHERITED, M.METHOD_NO");
}

std::optional<std::pair<QString, QString>> comparisonMethod(sqlite3* db, const QString& declaration)
{
    Statement s(db, comparisonMethodQuery());
    s.bindAll(declaration.section(u'.', 0, 0), declaration.section(u'.', 1));
    if (!s.step())
        return std::nullopt;
    return std::pair { s.text(0), s.text(1) };
}

ColumnInfo describeColumn(sqlite3* db, const QString& name, const QString& declaration)
{
    if (declaration.startsWith(u"REF ")) {
        // A REF reads as the hexadecimal text of its bytes.
        ColumnInfo info;
        info.name = name;
        info.type = FieldType::String;
        info.typeName = QStringLiteral("REF");
        info.dataSize = 4000;
        return info;
    }
    const std::optional<UserType> type = findUserType(db, declaration);
    if (!type)
        return columnInfo(name, declaration);
    ColumnInfo info;
    info.name = name;
    info.typeName = type->name;
    info.typeOwner = type->owner;
    if (type->collection) {
        info.type = type->nestedTable ? FieldType::NestedTable : FieldType::Array;
        info.children.push_back(describeColumn(db, QStringLiteral("COLUMN_VALUE"), type->elementType));
    } else {
        info.type = FieldType::Object;
        for (qsizetype i = 0; i < type->attributeNames.size(); ++i)
            info.children.push_back(describeColumn(db, type->attributeNames[i], type->attributeTypes[i]));
    }
    return info;
}

QString constructorSql(const UserType& type, const QStringList& values, const std::vector<bool>& nested)
{
    QStringList items;
    for (qsizetype i = 0; i < values.size(); ++i)
        items.append(nested[size_t(i)] ? QStringLiteral("json(%1)").arg(values[i]) : values[i]);
    return QStringLiteral("json_object('t', %1, 'v', json_array(%2))")
        .arg(quoteText(type.qualifiedName()), items.join(u", "));
}

QVariant compositeValue(const ColumnInfo& column, const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject() || column.children.empty())
        return stored;
    const QJsonArray items = document.object().value(QStringLiteral("v")).toArray();
    CompositeValue value;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool element = column.type != FieldType::Object;
        if (!element && size_t(i) >= column.children.size())
            break;
        value.items.append(leafValue(column.children.at(element ? 0 : size_t(i)), items.at(i)));
    }
    return QVariant::fromValue(value);
}

} // namespace platform::db::embedded
