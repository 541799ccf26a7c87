#pragma once

#include <QStringList>

class ToolConsole;

// tkprof tracefile outputfile [explain=user[@database]] [table=[schema.]table] [print=n] [aggregate=yes|no]
// [sys=yes|no] [sort=key[,key]...]: the report of an SQL trace file. The explain user's password is read from
// standard input; one on the command line is refused. Exit code 0, or 1 after an error.
int RunTkprof(const QStringList& arguments, ToolConsole& console);
