#pragma once

#include <QString>
#include <QStringList>

// The owner of public synonyms.
inline const QString kPublicSchema = QStringLiteral("PUBLIC");

// What the synonym editor holds: the synonym and the object it names.
struct TSynonymDefinition
{
    bool Public = false;
    QString Schema;
    QString Name;
    QString TableOwner;
    QString TableName;
    // Empty for an object of this database.
    QString DBLink;
};

// The prefixes the CREATE puts before the synonym's and the object's names (by the script options).
struct TSynonymPrefixes
{
    QString Synonym;
    QString Object;
};

// The CREATE in two lines, the second starting with " FOR ", then "/".
QStringList SynonymCreateScript(const TSynonymDefinition& synonym, const TSynonymPrefixes& prefixes);
// The DROP of a private synonym, or of a public one when the schema is PUBLIC, then "/".
QStringList SynonymDropScript(const QString& schema, const QString& name);

// The object kinds a synonym's object may have, as the kind box lists them.
QStringList SynonymObjectTypes(int DBVer);
// The kind the box shows for an object whose dictionary rows give these types: the first one the box lists (a
// package, not its body); empty when none is.
QString SynonymObjectType(const QStringList& dictionaryTypes, const QStringList& listedTypes);
