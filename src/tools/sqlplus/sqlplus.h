#pragma once

#include <QStringList>

class ToolConsole;

// The sqlplus command: "sqlplus [-S] [-L] [logon | /NOLOG] [@script [arguments]]". The logon carries no
// password: it is asked for on standard input. Returns the exit code.
int RunSqlPlus(const QStringList& arguments, ToolConsole& console);
