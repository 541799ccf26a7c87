#include "loopbackobjects.h"

#include "loopbackvalues.h"

#include <algorithm>
#include <cstring>

namespace db = platform::db;

namespace loopback {

namespace {

std::unique_ptr<Part> partOf(Env* env, const db::ColumnInfo& column, const QVariant& value)
{
    auto part = std::make_unique<Part>();
    if (value.isNull()) {
        part->indicator = -1;
        return part;
    }
    switch (column.type) {
    case db::FieldType::Object:
        part->held = std::make_unique<Instance>(env, column, value);
        part->embedded = true;
        part->storage = part->held.get();
        return part;
    case db::FieldType::Array:
    case db::FieldType::NestedTable:
        part->held = std::make_unique<Instance>(env, column, value);
        part->pointer = part->held.get();
        break;
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Number:
    case db::FieldType::Float: {
        if (column.typeName == QLatin1String("BINARY_FLOAT")) {
            part->binaryFloat = value.toFloat();
            part->storage = &part->binaryFloat;
        } else if (column.typeName == QLatin1String("BINARY_DOUBLE")) {
            part->binaryDouble = value.toDouble();
            part->storage = &part->binaryDouble;
        } else {
            const QByteArray bytes = numberBytes(value);
            std::memcpy(part->number, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 22)));
            part->storage = part->number;
        }
        return part;
    }
    case db::FieldType::DateTime: {
        const QDateTime stamp = value.toDateTime();
        part->date = { sb2(stamp.date().year()), ub1(stamp.date().month()), ub1(stamp.date().day()),
            ub1(stamp.time().hour()), ub1(stamp.time().minute()), ub1(stamp.time().second()) };
        part->storage = &part->date;
        return part;
    }
    case db::FieldType::Timestamp: {
        auto stamp = std::make_unique<Timestamp>(TypeTimestamp, env);
        stamp->take(value);
        part->held = std::move(stamp);
        part->pointer = part->held.get();
        break;
    }
    case db::FieldType::Clob:
    case db::FieldType::NClob:
    case db::FieldType::Blob:
    case db::FieldType::BFile: {
        auto lob = std::make_unique<Lob>(column.type == db::FieldType::BFile ? TypeFile : TypeLob, env);
        lob->characters = column.type == db::FieldType::Clob || column.type == db::FieldType::NClob;
        lob->text = lob->characters ? value.toString() : QString();
        lob->bytes = lob->characters ? QByteArray() : value.toByteArray();
        part->held = std::move(lob);
        part->pointer = part->held.get();
        break;
    }
    case db::FieldType::Bytes:
        part->held = std::make_unique<Text>(env, value.toByteArray());
        part->pointer = part->held.get();
        break;
    case db::FieldType::WideString:
    case db::FieldType::FixedWideChar:
        part->held = std::make_unique<Text>(env, value.toString().toUtf8());
        part->pointer = part->held.get();
        break;
    default:
        part->held = std::make_unique<Text>(env, encodeText(env->charset, value.toString()));
        part->pointer = part->held.get();
        break;
    }
    // the others hold a pointer to what holds the value
    part->storage = &part->pointer;
    return part;
}

} // namespace

void* Part::nullStruct()
{
    return embedded ? static_cast<void*>(&static_cast<Instance*>(held.get())->atomicNull) : &indicator;
}

Instance::Instance(Env* env, const db::ColumnInfo& column, const QVariant& value)
    : Handle(TypeInstance, env)
    , type(env, column)
{
    const db::CompositeValue* composite = db::compositeOf(value);
    if (!composite) {
        atomicNull = -1;
        return;
    }
    for (qsizetype i = 0; i < composite->items.size(); ++i) {
        const size_t child = isObject() ? size_t(i) : 0;
        if (child >= column.children.size())
            break;
        parts.push_back(partOf(env, column.children[child], composite->items[i]));
    }
}

Part* Instance::attribute(const QString& name)
{
    const auto& children = type.column.children;
    for (size_t i = 0; i < children.size() && i < parts.size(); ++i) {
        if (children[i].name == name)
            return parts[i].get();
    }
    return nullptr;
}

} // namespace loopback
