#include "platform/db/embedded/plsql/packagetypes.h"

#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/runtime.h"

namespace platform::db::embedded::plsql {

namespace {

// The SQL declaration of a PL/SQL type: a package's own record or collection type by its qualified name.
QString sqlDeclaration(const TypeSpec& type)
{
    switch (type.kind) {
    case TypeSpec::Kind::Integer:
        return QStringLiteral("NUMBER");
    case TypeSpec::Kind::Number:
        if (type.precision <= 0)
            return QStringLiteral("NUMBER");
        return type.scale >= 0 ? QStringLiteral("NUMBER(%1,%2)").arg(type.precision).arg(type.scale)
                               : QStringLiteral("NUMBER(%1)").arg(type.precision);
    case TypeSpec::Kind::Text:
        if (type.lob)
            return QStringLiteral("CLOB");
        return QStringLiteral("%1(%2)")
            .arg(type.blankPadded ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR2"))
            .arg(type.length > 0 ? type.length : 4000);
    case TypeSpec::Kind::Date:
        return type.fraction < 0 ? QStringLiteral("DATE") : QStringLiteral("TIMESTAMP(%1)").arg(type.fraction);
    case TypeSpec::Kind::Bytes:
        return type.lob ? QStringLiteral("BLOB") : QStringLiteral("RAW(%1)").arg(type.length > 0 ? type.length : 2000);
    case TypeSpec::Kind::Record:
        if (type.record && !type.record->objectType.isEmpty())
            return type.record->objectType;
        return type.declaredIn + u'.' + type.name.section(u'.', -1);
    case TypeSpec::Kind::Collection:
        if (type.collection && !type.collection->schemaType.isEmpty())
            return type.collection->schemaType;
        return type.declaredIn + u'.' + type.name.section(u'.', -1);
    default:
        return QStringLiteral("VARCHAR2(4000)");
    }
}

} // namespace

std::optional<UserType> describePackageType(Runtime& runtime, const QString& declaration)
{
    const QStringList parts = declaration.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto head = runtime.compiled(parts[0], parts[1], QStringLiteral("PACKAGE"));
    if (!head)
        return std::nullopt;
    const auto it = head->publicNames.constFind(parts[2]);
    if (it == head->publicNames.cend() || it->kind != Symbol::Kind::Type)
        return std::nullopt;
    const TypeSpec& type = it->type;
    UserType described;
    described.owner = parts[0];
    described.name = parts[1] + u'.' + parts[2];
    if (type.collection) {
        described.collection = true;
        described.nestedTable = type.collection->kind != Collection::Kind::Varray;
        described.elementType = sqlDeclaration(type.collection->element);
    } else if (type.record && type.record->names) {
        described.attributeNames = *type.record->names;
        for (const TypeSpec& field : type.record->fields)
            described.attributeTypes.append(sqlDeclaration(field));
    } else {
        return std::nullopt;
    }
    return described;
}

} // namespace platform::db::embedded::plsql
