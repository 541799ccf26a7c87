#pragma once

#include "loopbackhandles.h"

#include "platform/db/records/compositevalue.h"

namespace loopback {

// An object or collection type as OCITypeByName hands it out.
struct TypeDescriptor : Handle
{
    TypeDescriptor(Env* env, const platform::db::ColumnInfo& column)
        : Handle(TypeTypeDescriptor, env)
        , column(column)
    {
    }
    platform::db::ColumnInfo column;
};

// The bytes of an OCIString (in the client's character set, or UTF-8 for national text) or of an OCIRaw.
struct Text : Handle
{
    Text(Env* env, QByteArray bytes)
        : Handle(TypeText, env)
        , bytes(std::move(bytes))
    {
    }
    QByteArray bytes;
};

// The client's DATE form: year, month, day, hour, minute, second.
struct OciDate
{
    sb2 year = 0;
    ub1 month = 0;
    ub1 day = 0;
    ub1 hour = 0;
    ub1 minute = 0;
    ub1 second = 0;
};

struct Instance;

// One attribute or element of an instance in the form the client gives it: a NUMBER as an OCINumber, a DATE as
// an OCIDate, the binary floats as C floats, and pointers to what holds the others: text and RAW, LOBs,
// timestamps and collections. An object attribute or element is an instance of its own, embedded.
struct Part
{
    sb2 indicator = 0;
    unsigned char number[22] = {};
    OciDate date;
    double binaryDouble = 0;
    float binaryFloat = 0;
    void* pointer = nullptr;
    std::unique_ptr<Handle> held;
    bool embedded = false;
    // where the value is, as OCIObjectGetAttr and OCICollGetElem hand it out
    void* storage = nullptr;

    // the null indicator, or an embedded object's null structure
    void* nullStruct();
};

// An object or collection value in the object cache, built from the embedded database's value of the column.
// Its null structure begins with the indicator of the whole value.
struct Instance : Handle
{
    Instance(Env* env, const platform::db::ColumnInfo& column, const QVariant& value);
    sb2 atomicNull = 0;
    TypeDescriptor type;
    std::vector<std::unique_ptr<Part>> parts;

    bool isObject() const { return type.column.type == platform::db::FieldType::Object; }
    // the part of the attribute of the name; nullptr when the type has none
    Part* attribute(const QString& name);
};

} // namespace loopback
