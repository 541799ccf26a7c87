#pragma once

#include <QStringList>

class ToolConsole;

// expdp: "expdp [logon] [DIRECTORY=] [DUMPFILE=] [LOGFILE=] [SCHEMAS= | TABLES= | FULL=Y] [CONTENT=]
// [REUSE_DUMPFILES=] [PARFILE=]"; writes the dump format of dumpformat.h. impdp: the same with
// REMAP_SCHEMA=source:target, TABLE_EXISTS_ACTION=SKIP|APPEND|TRUNCATE|REPLACE and SQLFILE=, which writes the
// DDL to that file instead of importing. A file named without a directory and without a folder goes to
// DATA_PUMP_DIR. A keyword the tool does not know or a value it does not take ends the run before the logon
// (LRM-...); HELP=Y lists the keywords. Exit codes: 0 completed, 5 completed with errors, 1 failed.
int RunExpdp(const QStringList& arguments, ToolConsole& console);
int RunImpdp(const QStringList& arguments, ToolConsole& console);

// exp and imp on the same dump format: FILE, LOG, OWNER, TABLES, FULL, ROWS; imp also FROMUSER/TOUSER, IGNORE,
// INDEXFILE (the DDL to that file) and SHOW (lists the DDL, imports nothing); with the original tools' lines and
// the same exit codes.
int RunExp(const QStringList& arguments, ToolConsole& console);
int RunImp(const QStringList& arguments, ToolConsole& console);
