#pragma once

#include "platform/db/backend.h"
#include "platform/db/oci/ocidefs.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>
#include <QVariant>

#include <vector>

// Object and collection values: their types described through the client and their values, fetched into the
// client's object cache, read attribute by attribute and element by element.
namespace platform::db::oci {

class OciContext;
struct DescribedColumn;

// The attributes a select-list column, an object type's attribute and a collection's element are all described
// by; the element has no name.
DescribedColumn describedParam(const OciContext& context, void* param);

// An object or collection type as the client describes it: the column it gives, with its attributes or its
// element as children, and the type descriptor its values are read with. The parts are the children again, with
// the descriptors of those that are objects or collections themselves.
struct NamedType
{
    ColumnInfo column;
    OCIType* descriptor = nullptr;
    std::vector<NamedType> parts;
};

// The type owner.name; a type that is neither an object nor a collection type (an opaque one) gives a column of
// the type Unknown, which is not fetched.
NamedType describeNamedType(const OciContext& context, const QString& owner, const QString& name);

// The value of an instance fetched into the object cache (for a collection, the collection itself) as a
// CompositeValue; NULL when its null structure says the whole of it is null.
QVariant namedTypeValue(const OciContext& context, const NamedType& type, void* instance, const void* nullStruct);

// A TIMESTAMP descriptor's value (timestampvalue.h), in its own zone for a TIMESTAMP WITH TIME ZONE column.
QVariant timestampValue(const OciContext& context, OCIDateTime* stamp, const ColumnInfo& column);
// Sets a TIMESTAMP WITH TIME ZONE descriptor to a value, with every digit of its fraction and its zone (the
// session's for a value on the computer's clock).
void setTimestamp(const OciContext& context, OCIDateTime* stamp, const TimestampValue& value);

} // namespace platform::db::oci
