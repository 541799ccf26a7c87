#pragma once

#include "platform/db/embedded/plsql/nodes.h"

namespace platform::db::embedded::plsql {

// Object values cross between PL/SQL and SQL in the form SQL keeps them in: {"t": "OWNER.NAME", "v": [attributes]},
// an attribute that is an object itself nested the same way.

// Collections of the schema's collection types cross the same way: {"t": "OWNER.NAME", "v": [elements]}; those of
// a package's types, which SQL reads only through TABLE(), with an empty type name, their records as objects.

// Whether the object type "OWNER.NAME" is the other type or one of its subtypes.
bool isOfType(const QString& type, const QString& other, Context& ctx);

// The stored form of a PL/SQL object value.
QString storedObject(const Record& object);

// A PL/SQL object value of the type from its stored form (ORA-06502 for text of another form or type).
Value objectFromStored(const QString& stored, const TypeSpec& type, Context& ctx);

// The stored form of a collection of a schema collection type, and the collection of the type from it.
QString storedCollection(const Collection& collection);
// The stored form of a collection of a package's type "OWNER.PACKAGE.TYPE", for TABLE() of a variable.
QString storedPackageCollection(const Collection& collection, const QString& type);
Value collectionFromStored(const QString& stored, const TypeSpec& type, Context& ctx);

} // namespace platform::db::embedded::plsql
