#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::db {
class ConnectionParams;
}

// How the data movement windows start a command-line tool: the options go into a parameter file, the logon
// (without its password) is the first argument, and the password reaches the tool on its standard input, so
// that it stands neither on a command line nor in a file.
struct TUtilityRun
{
    QString Program;
    QStringList Arguments;
    QByteArray Input;
};

// The logon of a run: the connection's own (typedUser empty) or a typed user and password on the connection's
// database. A connection without a net service name ("<LOCAL>") gives no "@" part; a connect mode other than
// NORMAL follows as " AS " and the mode.
TUtilityRun UtilityRun(const QString& program, const platform::db::ConnectionParams& params, const QString& typedUser,
    const QString& typedPassword, const QString& parameterFile);

// A run of a tool with the connection's own logon followed by the arguments (no parameter file).
TUtilityRun ConnectionToolRun(
    const QString& program, const platform::db::ConnectionParams& params, const QStringList& arguments);

// Writes the lines, each ended by CR LF, in the ANSI code page without a byte-order mark, in place of the file;
// the folder is made first. Throws std::runtime_error when the file cannot be written.
void WriteParameterFile(const QString& fileName, const QStringList& lines);

// The path a parameter file or dump file names: the folder when it exists, followed by the file name; the bare
// file name when the folder does not exist.
QString ToolFilePath(const QString& fileName);
