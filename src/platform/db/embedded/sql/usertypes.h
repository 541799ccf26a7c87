#pragma once

#include "platform/db/fieldtype.h"

#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;

namespace platform::db::embedded {

// An object or collection type as the catalog keeps its head.
struct UserType
{
    QString owner;
    QString name;
    bool collection = false;
    bool instantiable = true; // NOT INSTANTIABLE types have no constructor
    bool nestedTable = false; // a collection declared AS TABLE OF, else a VARRAY
    std::optional<qint64> upperBound; // a VARRAY's limit
    QStringList attributeNames; // an object type's attributes in order
    QStringList attributeTypes; // ... and their declarations ("VARCHAR2(30)", "SCOTT.ADDR_T")
    QString elementType; // a collection's element declaration

    QString qualifiedName() const { return owner + u'.' + name; }
};

// User types are declared as "OWNER.NAME"; the built-in types never hold a dot.
inline bool isUserTypeDeclaration(const QString& declaration)
{
    return declaration.contains(u'.') && !declaration.startsWith(u"REF ");
}

// The type a declaration "OWNER.NAME" names; nullopt for a built-in type or a type that is not there.
std::optional<UserType> findUserType(sqlite3* db, const QString& declaration);

// The type "OWNER.NAME" of an object table's rows; empty for any other table.
QString objectTableType(sqlite3* db, qint64 tableId);

// Whether the object type "OWNER.NAME" has a method of the name (taking so many parameters, SELF included).
bool hasMethod(
    sqlite3* db, const QString& declaration, const QString& method, std::optional<int> parameters = std::nullopt);

// The object types "OWNER.NAME" that have a method of the name, their own or inherited.
QStringList typesWithMethod(sqlite3* db, const QString& method);

// The object type "OWNER.NAME" and all its subtypes, the type itself first.
QStringList typeFamily(sqlite3* db, const QString& declaration);

// The type whose body runs a member or static method for objects of the object type "OWNER.NAME" and for those
// of each of its subtypes, the type itself first: {object type, implementing type}, the implementing type being
// the nearest one up the supertype chain that declares the method itself.
std::vector<std::pair<QString, QString>> methodImplementations(
    sqlite3* db, const QString& declaration, const QString& method);

// The MAP or ORDER method that compares values of the object type "OWNER.NAME": {"MAP" | "ORDER", name}.
// The query that finds it takes the type's owner and name (?1, ?2) and gives the kind and the name.
QString comparisonMethodQuery();
std::optional<std::pair<QString, QString>> comparisonMethod(sqlite3* db, const QString& declaration);

// The result column a value of the declared type gives: built-in types as columnInfo() describes them, object
// types with their attributes and collections with their element as children.
ColumnInfo describeColumn(sqlite3* db, const QString& name, const QString& declaration);

// The SQLite expression that builds a stored value of the type from the SQL of its attributes or elements
// (`nested`: which of them are objects or collections themselves).
QString constructorSql(const UserType& type, const QStringList& values, const std::vector<bool>& nested);

// A stored object or collection value handed to the data layer as a CompositeValue, its attributes and elements
// converted as their columns describe them.
QVariant compositeValue(const ColumnInfo& column, const QString& stored);

} // namespace platform::db::embedded
