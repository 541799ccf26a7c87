#include "platform/db/embedded/plsql/objectvalues.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::db::embedded::plsql {

namespace {

const QString kTypeKey = QStringLiteral("t");
const QString kValuesKey = QStringLiteral("v");

QJsonObject objectJson(const Record& object);
QJsonObject collectionJson(const Collection& collection);

QJsonValue attributeJson(const Value& v)
{
    switch (v.type) {
    case Value::Type::Integer:
        return QJsonValue(double(v.i));
    case Value::Type::Real:
        return QJsonValue(v.d);
    case Value::Type::Text:
    case Value::Type::Date:
    case Value::Type::Exact:
        return QJsonValue(v.s);
    case Value::Type::Record:
        if (v.record)
            return objectJson(*v.record);
        break;
    case Value::Type::Collection:
        if (v.collection)
            return collectionJson(*v.collection);
        break;
    case Value::Type::Null:
        return QJsonValue(QJsonValue::Null);
    default:
        break;
    }
    raise(ora::kPlsqlCompilationError,
        { QString(), QString(), QStringLiteral("PLS-00382: expression is of wrong type") });
}

QJsonObject objectJson(const Record& object)
{
    QJsonArray values;
    for (const Value& field : object.fields)
        values.append(attributeJson(field));
    return QJsonObject { { kTypeKey, object.objectType }, { kValuesKey, values } };
}

QJsonObject collectionJson(const Collection& collection, const QString& type)
{
    QJsonArray values;
    for (const auto& [key, element] : collection.elements)
        values.append(attributeJson(element));
    return QJsonObject { { kTypeKey, type }, { kValuesKey, values } };
}

QJsonObject collectionJson(const Collection& collection)
{
    return collectionJson(collection, collection.schemaType);
}

Value objectFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx);
Value collectionFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx);

Value attributeValue(const QJsonValue& json, const TypeSpec& type, Context& ctx)
{
    if (json.isObject() && type.record && !type.record->objectType.isEmpty())
        return objectFromJson(json.toObject(), type, ctx);
    if (json.isObject() && type.collection && !type.collection->schemaType.isEmpty())
        return collectionFromJson(json.toObject(), type, ctx);
    if (json.isDouble()) {
        const double d = json.toDouble();
        const auto whole = qint64(d);
        return coerce(double(whole) == d ? Value::integer(whole) : Value::real(d), type, ctx);
    }
    if (json.isString())
        return coerce(Value::text(json.toString()), type, ctx);
    return {};
}

} // namespace

bool isOfType(const QString& type, const QString& other, Context& ctx)
{
    if (type == other)
        return true;
    return !ctx.runtime.host()
                .catalogRows(
                    QStringLiteral("WITH RECURSIVE UP(OWNER, NAME) AS (SELECT ?1, ?2 UNION SELECT T.SUPERTYPE_OWNER, "
                                   "T.SUPERTYPE_NAME FROM KL$TYPES T JOIN KL$OBJECTS O ON O.OBJECT_ID = T.OBJECT_ID "
                                   "JOIN UP ON O.OWNER = UP.OWNER AND O.OBJECT_NAME = UP.NAME AND O.OBJECT_TYPE = "
                                   "'TYPE' WHERE T.SUPERTYPE_NAME IS NOT NULL) SELECT 1 FROM UP WHERE OWNER = ?3 AND "
                                   "NAME = ?4"),
                    { type.section(u'.', 0, 0), type.section(u'.', 1), other.section(u'.', 0, 0),
                        other.section(u'.', 1) })
                .empty();
}

namespace {

// The object type "OWNER.NAME" as its head declares it; an empty spec when it has none.
TypeSpec storedObjectType(const QString& type, Context& ctx)
{
    const auto head = ctx.runtime.compiled(type.section(u'.', 0, 0), type.section(u'.', 1), QStringLiteral("TYPE"));
    return head ? declaredObjectType(*head) : TypeSpec {};
}

Value objectFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx)
{
    // An object of a subtype keeps its own type and attributes in a variable of its supertype.
    const QString stored = json.value(kTypeKey).toString();
    if (!isOfType(stored, type.record->objectType, ctx))
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    const TypeSpec subtype = stored == type.record->objectType ? TypeSpec {} : storedObjectType(stored, ctx);
    const RecordType& own = subtype.record ? *subtype.record : *type.record;
    Value v;
    v.type = Value::Type::Record;
    v.record = std::make_shared<Record>();
    v.record->names = own.names;
    v.record->objectType = own.objectType;
    const QJsonArray values = json.value(kValuesKey).toArray();
    for (size_t i = 0; i < own.fields.size(); ++i)
        v.record->fields.push_back(attributeValue(values.at(qsizetype(i)), own.fields[i], ctx));
    return v;
}

Value collectionFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx)
{
    if (json.value(kTypeKey).toString() != type.collection->schemaType)
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    auto c = std::make_shared<Collection>();
    c->kind = type.collection->kind;
    c->limit = type.collection->limit;
    c->schemaType = type.collection->schemaType;
    const QJsonArray values = json.value(kValuesKey).toArray();
    for (const QJsonValue& element : values)
        c->elements[++c->extended] = attributeValue(element, type.collection->element, ctx);
    Value v;
    v.type = Value::Type::Collection;
    v.collection = std::move(c);
    return v;
}

QJsonObject storedJson(const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    return document.object();
}

} // namespace

QString storedObject(const Record& object)
{
    return QString::fromUtf8(QJsonDocument(objectJson(object)).toJson(QJsonDocument::Compact));
}

Value objectFromStored(const QString& stored, const TypeSpec& type, Context& ctx)
{
    return objectFromJson(storedJson(stored), type, ctx);
}

QString storedCollection(const Collection& collection)
{
    return QString::fromUtf8(QJsonDocument(collectionJson(collection)).toJson(QJsonDocument::Compact));
}

QString storedPackageCollection(const Collection& collection, const QString& type)
{
    return QString::fromUtf8(QJsonDocument(collectionJson(collection, type)).toJson(QJsonDocument::Compact));
}

Value collectionFromStored(const QString& stored, const TypeSpec& type, Context& ctx)
{
    return collectionFromJson(storedJson(stored), type, ctx);
}

} // namespace platform::db::embedded::plsql
