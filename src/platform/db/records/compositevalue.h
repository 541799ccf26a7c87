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

// The constructor that makes the value again in SQL, "ADDR_T"('1 Main St', 'Tokyo', 10001) or "TAGS_T"('a', 'b'):
// its attributes and elements literals (numbers with every digit, dates in TO_DATE, bytes in HEXTORAW) or
// constructors again; NULL for a null value. A type of the table's own schema is named alone, so that the value
// follows the table into another schema; another schema's is qualified.
QString compositeConstructor(const ColumnInfo& column, const QVariant& value, const QString& tableOwner);

} // namespace platform::db

Q_DECLARE_METATYPE(platform::db::CompositeValue)
