#pragma once

#include <QString>

namespace platform::db::embedded {

// The script that fills the demo database (compiled in from resources/kldemo.sql).
QString demoScript();

// Creates a new database file at path and runs the demo script in it as SYS.
void buildDemoDatabase(const QString& path);

// Splits a script into statements at ";" outside literals and comments, and at lines holding only "/".
QStringList splitScript(const QString& script);

} // namespace platform::db::embedded
