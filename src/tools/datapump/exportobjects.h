#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace platform::db {
class Connection;
}
class ToolParameters;

// An object an export writes: its DDL statements, in the order an import runs them.
struct ExportedObject
{
    QString owner;
    QString kind; // TABLE, INDEX, SEQUENCE, VIEW, SYNONYM, TYPE, PACKAGE, PROCEDURE, FUNCTION, TRIGGER, OBJECT_GRANT...
    QString name;
};

// The rows of a dictionary query as text, the binds given in order.
QList<QStringList> DictionaryRows(platform::db::Connection& connection, const QString& sql, const QStringList& binds);

// The objects of the schemas (and the named tables) in the order an import creates them: sequences, types,
// tables, indexes, views, synonyms, code, triggers, then the object grants. Kinds named in excluded (INDEX,
// GRANT, TRIGGER, ... as EXCLUDE= names them) are left out.
QList<ExportedObject> ExportedObjects(platform::db::Connection& connection, const QStringList& schemas,
    const QList<QPair<QString, QString>>& tables, const QSet<QString>& excluded);

// The PUBLIC synonyms of the users' objects, which a full export carries after the schemas.
QList<ExportedObject> PublicSynonyms(platform::db::Connection& connection);

// The kinds of objects EXCLUDE= leaves out, in the names the export lists them by.
QSet<QString> ExcludedKinds(const ToolParameters& parameters);

// The DDL statements that create the object (a trigger's second one disables it; a grant object's are its grants).
QStringList ExportedDdl(platform::db::Connection& connection, const ExportedObject& object);

// The COMMENT statements of a table's or view's comment and of its columns' comments.
QStringList CommentDdl(platform::db::Connection& connection, const ExportedObject& object);

// The object path the Data Pump log names a kind by ("TABLE/INDEX/INDEX", "PACKAGE/PACKAGE_BODY", ...).
QString ObjectPath(const QString& kind);

// Whether the kind's DDL is PL/SQL, ended by a "/" line in an SQL file.
bool IsCodeKind(const QString& kind);
