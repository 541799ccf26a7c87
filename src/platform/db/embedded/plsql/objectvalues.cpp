#include "platform/db/embedded/plsql/objectvalues.h"

#include "platform/db/embedded/oraerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::db::embedded::plsql {

namespace {

const QString kTypeKey = QStringLiteral("t");
const QString kValuesKey = QStringLiteral("v");

QJsonObject objectJson(const Record& object);

QJsonValue attributeJson(const Value& v)
{
    switch (v.type) {
    case Value::Type::Integer:
        return QJsonValue(double(v.i));
    case Value::Type::Real:
        return QJsonValue(v.d);
    case Value::Type::Text:
    case Value::Type::Date:
        return QJsonValue(v.s);
    case Value::Type::Record:
        if (v.record && !v.record->objectType.isEmpty())
            return objectJson(*v.record);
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

Value objectFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx);

Value attributeValue(const QJsonValue& json, const TypeSpec& type, Context& ctx)
{
    if (json.isObject() && type.record && !type.record->objectType.isEmpty())
        return objectFromJson(json.toObject(), type, ctx);
    if (json.isDouble()) {
        const double d = json.toDouble();
        const auto whole = qint64(d);
        return coerce(double(whole) == d ? Value::integer(whole) : Value::real(d), type, ctx);
    }
    if (json.isString())
        return coerce(Value::text(json.toString()), type, ctx);
    return {};
}

Value objectFromJson(const QJsonObject& json, const TypeSpec& type, Context& ctx)
{
    if (json.value(kTypeKey).toString() != type.record->objectType)
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    Value v;
    v.type = Value::Type::Record;
    v.record = std::make_shared<Record>();
    v.record->names = type.record->names;
    v.record->objectType = type.record->objectType;
    const QJsonArray values = json.value(kValuesKey).toArray();
    for (size_t i = 0; i < type.record->fields.size(); ++i)
        v.record->fields.push_back(attributeValue(values.at(qsizetype(i)), type.record->fields[i], ctx));
    return v;
}

} // namespace

QString storedObject(const Record& object)
{
    return QString::fromUtf8(QJsonDocument(objectJson(object)).toJson(QJsonDocument::Compact));
}

Value objectFromStored(const QString& stored, const TypeSpec& type, Context& ctx)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    return objectFromJson(document.object(), type, ctx);
}

} // namespace platform::db::embedded::plsql
