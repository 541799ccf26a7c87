#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::db {
class ConnectionParams;
}
namespace platform::win {
struct ProcessResult;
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

// The bytes of a parameter file in the tool's character set; raises std::runtime_error naming the file when a
// character is not in that set.
QByteArray ParameterFileBytes(const QString& fileName, const QStringList& lines, const QString& nlsLang);
// Writes the lines, each ended by CR LF, without a byte-order mark, in place of the file, in the character set
// the tool reads it in: the one of the NLS_LANG the tool runs with (see ToolCharacterSetEncoding); the folder is
// made first. Throws std::runtime_error when the file cannot be written or a line holds a character that
// character set lacks.
void WriteParameterFile(const QString& fileName, const QStringList& lines, const QString& nlsLang);

// The path a parameter file or dump file names: the folder when it exists, followed by the file name; the bare
// file name when the folder does not exist.
QString ToolFilePath(const QString& fileName);

// The text of a tool's log file: by its byte-order mark; else UTF-8, as this program's tools write it; else the
// character set of the NLS_LANG the tool ran with.
QString ToolLogText(const QByteArray& bytes, const QString& nlsLang);

// The lines of a tool's output that tell how its run ended: the row counts, the records discarded, the "terminated" or
// "completed" line, the tool's error lines (ORA-, EXP-, IMP-, LRM-, UDE-, SQL*Loader-) and the system's cause under
// them ("Linux-x86_64 Error: 28: No space left on device"), the last ten of them.
QStringList ToolOutcomeLines(const QStringList& output);

// What the window says after a captured run: the completion for exit code 0; the completion with a warning for
// the tool's warning code; else the exit code; each followed by the outcome lines. That the program failed is
// said only when it did not start (or crashed).
struct TUtilityOutcome
{
    QString Program;
    QString Completed;
    int WarningExitCode = 0;
};
QString UtilityOutcomeMessage(
    const TUtilityOutcome& kind, const platform::win::ProcessResult& result, const QStringList& outcomeLines);
