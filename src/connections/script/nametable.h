#pragma once

#include <QString>

// The script-name table of a database: a table with the columns OWNER, OBJECT_NAME, OBJECT_TYPE and
// SCRIPT_NAME that maps objects to the file names of their scripts. The script options keep one entry per
// database ("database=table").

// The entry of a database, empty when it has none.
QString NameTableOf(const QString& database);
// Sets (or, with an empty table, removes) the entry of a database.
void SetNameTableOf(const QString& database, const QString& table);

// An entry split at its first "." into schema and table, each without enclosing double quotes. An entry
// without "." gives an empty schema.
void SplitNameTable(const QString& entry, QString& schema, QString& table);
// How statements name the table: each part quoted as an identifier needs; the schema "PUBLIC" (or none) is
// left out.
QString NameTableReference(const QString& schema, const QString& table);
// An entry as statements may name it: rebuilt from its parts, so that it is never more than a table name.
// Empty for an empty entry.
QString NameTableReference(const QString& entry);
