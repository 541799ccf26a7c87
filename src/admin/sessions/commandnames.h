#pragma once

#include <QString>

// The name of a V$SESSION COMMAND code as the monitors show it; a code without a name as its number, 0 as nothing.
QString SessionCommandName(int code);

// A V$SESSION PROGRAM without its folder: the text after its last "\" or ":".
QString ProgramWithoutFolder(const QString& program);
