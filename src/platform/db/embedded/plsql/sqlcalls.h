#pragma once

#include <sqlite3.h>

namespace platform::db::embedded::plsql {

class Runtime;

// Registers KL_PLSQL_FN(changes_rows, 'name', args...) on a session's connection: the translator's form of a call
// of a stored PL/SQL function from SQL, run by the session's PL/SQL runtime.
void registerSqlCalls(sqlite3* db, Runtime& runtime);

} // namespace platform::db::embedded::plsql
