#pragma once

#include <QStringList>

class ToolConsole;

// The sqlldr command: "sqlldr [userid] [CONTROL=file] [DATA=file] [LOG=file] [BAD=file] [DISCARD=file]
// [DISCARDMAX=n] [SKIP=n] [LOAD=n] [ERRORS=n] [ROWS=n] [BINDSIZE=n] [DIRECT=TRUE] [PARFILE=file]". Returns the
// loader's exit code: 0 every row loaded, 1 failed, 2 rows rejected or discarded, 3 a fatal error.
int RunSqlLoader(const QStringList& arguments, ToolConsole& console);
