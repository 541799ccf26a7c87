#pragma once

#include <sqlite3.h>

namespace platform::db::embedded::plsql {

class Runtime;

// Registers KL_PLSQL_FN(changes_rows, 'name', args...) on a session's connection: the translator's form of a call
// of a stored PL/SQL function from SQL, run by the session's PL/SQL runtime; and KL_PLSQL_OWNED_FN('owner',
// changes_rows, 'name', args...), the form of a view's query, run with the rights of the view's owner.
void registerSqlCalls(sqlite3* db, Runtime& runtime);

} // namespace platform::db::embedded::plsql
