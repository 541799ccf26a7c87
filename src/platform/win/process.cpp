#include "platform/win/process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace platform::win {

namespace {

// How long one round waits for the child before it passes on what has arrived; the child's pipes are read
// while it waits, so a child that writes much never blocks.
constexpr int kRoundMilliseconds = 50;

QStringDecoder decoderFor(const QByteArray& encoding)
{
    if (!encoding.isEmpty()) {
        QStringDecoder decoder(encoding.constData());
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder(QStringConverter::System);
}

// Cuts the bytes of one stream into lines. Text that does not yet end in a line break stays pending, so a line
// split across reads, or a character split across them, arrives whole.
class LineSplitter
{
public:
    LineSplitter(OutputStream stream, const QByteArray& encoding, const LineHandler& onLine)
        : m_stream(stream)
        , m_decoder(decoderFor(encoding))
        , m_onLine(onLine)
    {
    }

    void feed(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        m_pending += m_decoder.decode(bytes);
        qsizetype start = 0;
        for (qsizetype end = m_pending.indexOf(u'\n'); end >= 0; end = m_pending.indexOf(u'\n', start)) {
            passOn(QStringView(m_pending).sliced(start, end - start));
            start = end + 1;
        }
        m_pending.remove(0, start);
    }

    // The stream has ended: a last line without a line break is a line too.
    void finish()
    {
        if (!m_pending.isEmpty())
            passOn(m_pending);
        m_pending.clear();
    }

private:
    void passOn(QStringView line)
    {
        if (!m_onLine)
            return;
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_onLine(m_stream, line.toString());
    }

    OutputStream m_stream;
    QStringDecoder m_decoder;
    const LineHandler& m_onLine;
    QString m_pending;
};

void configure(QProcess& process, const ProcessRequest& request)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (request.standardInput.isEmpty())
        process.setStandardInputFile(QProcess::nullDevice());
}

// The child gets a signal to end when the thread that starts it (and waits for it) goes, as when this process
// is killed; a child whose parent went before the request took hold ends at once.
void endWithParent(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

} // namespace

ProcessResult runProcess(const ProcessRequest& request, const LineHandler& onLine)
{
    ProcessResult result;
    QProcess process;
    configure(process, request);
    endWithParent(process);
    process.start(request.program, request.arguments);
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    if (!request.standardInput.isEmpty()) {
        process.write(request.standardInput);
        process.closeWriteChannel();
    }

    LineSplitter output(OutputStream::Output, request.outputEncoding, onLine);
    LineSplitter error(OutputStream::Error, request.outputEncoding, onLine);
    const auto passOnArrived = [&] {
        output.feed(process.readAllStandardOutput());
        error.feed(process.readAllStandardError());
    };
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(kRoundMilliseconds);
        passOnArrived();
        if (request.keepWaiting && process.state() != QProcess::NotRunning && !request.keepWaiting()) {
            process.kill();
            process.waitForFinished(-1);
            result.stopped = true;
        }
    }
    passOnArrived();
    output.finish();
    error.finish();

    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    return result;
}

bool startInBackground(const ProcessRequest& request)
{
    auto* process = new QProcess(QCoreApplication::instance());
    configure(*process, request);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(request.program, request.arguments);
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    if (!request.standardInput.isEmpty()) {
        process->write(request.standardInput);
        process->closeWriteChannel();
    }
    return true;
}

} // namespace platform::win
