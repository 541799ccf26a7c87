#pragma once

#include "tools/toollogon.h"
#include "tools/tooloutputfile.h"
#include "tools/toolparameters.h"

#include <QSet>

#include <memory>

namespace platform::db {
class Connection;
}
class ToolConsole;

// The four tools a job runs as: the Data Pump ones and the original ones, which print their own lines.
enum class PumpTool {
    Expdp,
    Impdp,
    Exp,
    Imp,
};

// A write to a dump, SQL or log file that failed: the job ends with these lines.
struct PumpWriteFailure
{
    QString message;
};

// The job's lines: on the console and in the log file when there is one. A line the log file does not take ends
// the job (PumpWriteFailure).
class PumpLog
{
public:
    PumpLog(ToolConsole& console, PumpTool tool);
    // Opens the log file; false after the message when it cannot be opened.
    bool open(const QString& path, ToolFilePlace place);
    void line(const QString& text);
    // Closes the log file; throws PumpWriteFailure when its last lines or its close failed.
    void close();
    // The lines of a failure: on the console, and in the log file while it takes them.
    void failure(const QString& text);

private:
    void fail();

    ToolConsole& m_console;
    PumpTool m_tool;
    ToolOutputFile m_file;
};

// The files of a job: the dump file (written by an export, read by an import), the log file and the SQL file.
enum class PumpFile {
    Dump,
    Log,
    Sql,
};

// One job: the parameters, the session and the folders its files go to.
class PumpJob
{
public:
    PumpJob(PumpTool tool, ToolConsole& console);

    // Reads the parameters and logs on; false (after the messages) when the job cannot start. helpShown is set
    // when HELP=Y printed the keywords instead.
    bool start(const QStringList& arguments, bool& helpShown);
    // The path of a file parameter "[DIRECTORY:]name"; empty after the message when the directory is unknown, the
    // user may not read (a dump to import) or write (any other file) there, the name holds a path of its own, or the
    // folder is missing. Without any directory a file named with a folder is the user's own file.
    QString filePath(const QString& value, const QString& fallbackName, PumpFile file);
    // Opens the log file LOGFILE names (fallbackName when it names none) unless NOLOGFILE is set; false after the
    // message when it cannot be opened.
    bool openLog(const QString& fallbackName);

    // Where a path filePath() gave lies: in a directory object's folder or where the user named it.
    ToolFilePlace placeOf(const QString& path) const
    {
        return m_directoryFiles.contains(path) ? ToolFilePlace::Directory : ToolFilePlace::Anywhere;
    }

    bool original() const { return m_tool == PumpTool::Exp || m_tool == PumpTool::Imp; }
    bool isExport() const { return m_tool == PumpTool::Expdp || m_tool == PumpTool::Exp; }
    // Whether the job's database is an embedded one, whose stored dates and timestamps a dump holds as they are.
    bool embedded() const;

    PumpTool m_tool;
    ToolConsole& m_console;
    PumpLog m_log;
    ToolParameters m_parameters;
    ToolLogon m_logon;
    std::unique_ptr<platform::db::Connection> m_connection;
    int m_errors = 0;
    // The job's name once it has started ("SCOTT.SYS_EXPORT_TABLE_01"), for the line that stops it.
    QString m_jobName;

private:
    QSet<QString> m_directoryFiles;

    // Whether the job writes the file (any but the dump of an import).
    bool writes(PumpFile file) const;
    bool mayUseDirectory(const QString& directory, const QString& privilege);
    // The lines of a file the job may not use: the tool's own first lines, then the server's reason.
    void refuseFile(PumpFile file, const QString& path, const QString& reason);
};

// The lines that name a write to the file that failed, as the tool says it for that kind of file.
QString PumpWriteFailureText(PumpTool tool, const ToolOutputFile& file, PumpFile kind);

// The exit codes of the tools.
constexpr int kPumpSuccess = 0;
constexpr int kPumpFailure = 1;
constexpr int kPumpWithErrors = 5;

QString PumpNowText();
// The line of a job that ends on a fatal error.
QString PumpStoppedLine(const QString& jobName);
// The first lines of the server's answer to a dump file it cannot use (ORA-39001 with ORA-39000).
QString PumpBadDumpFileLines();
QString PumpQualifiedName(const QString& owner, const QString& name);
