#pragma once

#include <QString>

#include <sqlite3.h>

namespace platform::db::embedded {

// The version of the catalog layout, dictionary views and planner statistics; a database of another version gets
// its dictionary views and statistics rebuilt when it is opened.
constexpr int kCatalogVersion = 30;

// Creates the engine's catalog tables, the built-in users, roles, tablespaces and parameters in a new database.
void createCatalog(sqlite3* db);

// (Re)creates the data-dictionary views (owned by SYS, with PUBLIC synonyms and grants) and the planner statistics
// of the catalog tables.
void installDictionary(sqlite3* db);

// Adds the columns of a "NAME TYPE, NAME TYPE" list to the catalog for an object.
void registerColumns(sqlite3* db, qint64 objectId, const QString& columnList);

} // namespace platform::db::embedded
