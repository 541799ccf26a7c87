#pragma once

#include <QStringList>

#include <sqlite3.h>

namespace platform::db::embedded {

// The version of the catalog layout, dictionary views and planner statistics; a database of another version gets
// its dictionary views and statistics rebuilt when it is opened.
constexpr int kCatalogVersion = 80;

// Creates the engine's catalog tables, the built-in users, roles, tablespaces and parameters in a new database.
void createCatalog(sqlite3* db);

// (Re)creates the data-dictionary views (owned by SYS, with PUBLIC synonyms and grants) and the planner statistics
// of the catalog tables.
void installDictionary(sqlite3* db);

// The CREATE TYPE statements of the types the system's own schemas hold (MDSYS's spatial types), which SYS runs in
// a new database, and the names of those types, each granted to PUBLIC and named by a PUBLIC synonym.
const QStringList& systemTypeStatements();
const QStringList& systemTypeNames();

// Adds the columns of a "NAME TYPE, NAME TYPE" list to the catalog for an object.
void registerColumns(sqlite3* db, qint64 objectId, const QString& columnList);

} // namespace platform::db::embedded
