#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the benchmarks on the embedded demo database share: where the database lies, logons, the tables and
// schemas they build, and the program's run of the benchmarks.
namespace bench {

// The folder of the demo database: KL_BENCH_DB_FOLDER when set, so that later runs reuse what an earlier one
// built, otherwise a temporary folder of this run.
QString DatabaseFolder();
// The demo database's file in DatabaseFolder().
QString DatabaseFile();

// Points the embedded database at `folder` and runs `build` there once in this run. With a `builtMark`, a file of
// that name in the folder records the build, and later runs using the folder skip it.
void PrepareDatabase(const QString& folder, const QString& builtMark, const std::function<void()>& build);

QStringList LogonLines(const QString& user, const QString& password);
// A connection of the demo user, opened.
std::unique_ptr<platform::db::Connection> Logon(const QString& user, const QString& password);

void ExecAll(platform::db::Connection& connection, const QStringList& statements);
void Exec(platform::db::Connection& connection, const QString& statement);
// Drops the table, there or not.
void DropTable(platform::db::Connection& connection, const QString& table);

// SCOTT.BIG (ID, NAME, AMOUNT, CREATED, NOTE) with `rows` rows. The rows go in through SQLite directly: building
// them is not what is measured.
void CreateBigTable(int rows);

// The user MANY owning `objects` objects: a table (with its primary key) for every fourth, sequences for the rest.
void CreateManySchema(int objects);

// Offscreen windows, and everything the windows write (settings, files of the program) kept below `folder`.
void UseTemporaryHome(const QString& folder);

// Runs the benchmarks the command line names; the program's application object is made before.
int RunBenchmarks(int argc, char** argv);

} // namespace bench
