#pragma once

#include <QString>

#include <functional>

namespace platform::db::embedded {

// The script that fills the demo database (compiled in from resources/kldemo.sql).
QString demoScript();

// Creates a new database file at path and runs the demo script in it as SYS.
void buildDemoDatabase(const QString& path);

// Creates a new database file at path with the catalog and the system's own types alone.
void buildEmptyDatabase(const QString& path);

// Builds a database file under a temporary name beside path and moves it into place, so that a failed build leaves
// nothing; the folder is created when missing. What the build's sessions left beside the temporary file goes.
void buildInPlace(const QString& path, const std::function<void(const QString& building)>& build);

// Splits a script into statements at ";" outside literals and comments, and at lines holding only "/".
QStringList splitScript(const QString& script);

} // namespace platform::db::embedded
