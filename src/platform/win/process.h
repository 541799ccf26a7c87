#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::win {

enum class OutputStream { Output, Error };

// One run of a program. The program gets the argument vector as it is, never through a shell.
struct ProcessRequest
{
    // a path, or a name looked up in PATH
    QString program;
    QStringList arguments;
    // Variables set or changed for the child only; the program's own environment stays as it is.
    QMap<QString, QString> environment;
    // Written to the child's standard input, which is closed afterwards; without it the child reads an empty
    // input. Secrets go this way, never on the command line.
    QByteArray standardInput;
    // The code page the child writes its text in; empty for the system's locale.
    QByteArray outputEncoding;
    // Asked while the child runs; when it gives false the child is ended and the run counts as stopped.
    std::function<bool()> keepWaiting;
};

struct ProcessResult
{
    bool started = false;
    // The program's exit code; meaningful when it started and did not crash.
    int exitCode = -1;
    bool crashed = false;
    // Ended because keepWaiting said so.
    bool stopped = false;
    // Why the program could not be started.
    QString errorText;
};

// Receives each line of a stream without its line break as soon as the line is complete; a last line without a
// line break arrives when the stream has ended. Lines of the two streams are never mixed. An empty handler
// drops the output.
using LineHandler = std::function<void(OutputStream stream, const QString& line)>;

// Runs the program hidden and returns once it has ended and both of its output streams have been read to their
// end. The calling thread handles no events meanwhile; the handler runs on it. The program is ended when this
// process ends before it (killed or crashed), so that no run goes on alone.
ProcessResult runProcess(const ProcessRequest& request, const LineHandler& onLine);

// Starts the program hidden and returns at once: its standard input gets the request's input, its output is
// dropped, and it runs on by itself. False when it could not be started.
bool startInBackground(const ProcessRequest& request);

} // namespace platform::win
