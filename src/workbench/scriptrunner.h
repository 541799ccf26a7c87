#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform::db {
class Query;
}

// How a line of the script runner's log is shown.
enum class TScriptLogStyle { Plain, Header, Error };

// Runs script files block by block for the batch script runner: each file is split at lines holding only
// "/", each block goes to the database as written (a statement that returns rows is refused), and every
// script, success and failure is written to the log.
class TScriptRunner
{
public:
    using Log = std::function<void(const QString& line, TScriptLogStyle style)>;

    // query: the runner's query on the chosen connection; keepGoing is asked before each line (false stops
    // the run, as the Esc key does).
    TScriptRunner(platform::db::Query& query, Log log, std::function<bool()> keepGoing);

    bool StopOnError = false;

    // Runs one file. clean tells whether the file ran without an error; the result is false when the run
    // must stop (an error with StopOnError, or keepGoing said so).
    bool RunFile(const QString& fileName, bool& clean);
    int ErrorCount() const { return m_errors; }
    // True when keepGoing stopped the run.
    bool Interrupted() const { return m_interrupted; }

    // The log lines of a failed block: a block of more than 4 lines as its first 3 lines, "  -- (中略) --"
    // and its last line; then the error text line by line, or for a statement that returns rows the
    // runner's own note.
    static QStringList FailureLines(const QStringList& block, const QString& error);

private:
    // Runs a block; false when it failed.
    bool ExecBlock(QStringList block);

    platform::db::Query& m_query;
    Log m_log;
    std::function<bool()> m_keepGoing;
    int m_errors = 0;
    bool m_interrupted = false;
};
