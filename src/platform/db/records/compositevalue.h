#pragma once

#include "platform/db/fieldtype.h"

#include <QMetaType>
#include <QVariantList>

namespace platform::db {

// The value of an object, VARRAY or nested-table column: an object's attribute values in the order of its
// column's children, or a collection's elements (each described by the column's one child). An attribute or
// element that is an object or a collection itself is a CompositeValue again; a null one is an invalid QVariant.
struct CompositeValue
{
    QVariantList items;
};

// The composite a field value holds, nullptr for any other value.
const CompositeValue* compositeOf(const QVariant& value);

// The value as the client shows it: ADDR_T('Main St', 12345), PHONES_T('555-1234', '555-9876'), NULL.
QString compositeText(const ColumnInfo& column, const QVariant& value);

} // namespace platform::db

Q_DECLARE_METATYPE(platform::db::CompositeValue)
