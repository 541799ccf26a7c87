#include "platform/win/secretpipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::win {

namespace {
constexpr int kSecretPipePollMilliseconds = 50;

// Writes to the pipe without the SIGPIPE a reader that went away would raise: the signal is blocked on this
// thread for the write and a pending one taken back.
bool writeWithoutSigPipe(int fd, const QByteArray& data)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    const timespec noWait {};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) { }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == data.size();
}
} // namespace

SecretPipe* SecretPipe::create(const QString& fileName, const QByteArray& secret, int waitMilliseconds)
{
    // QTemporaryDir makes its folder with mode 0700.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kl-pipe-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    const QString path = folder->filePath(fileName);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return nullptr;
    return new SecretPipe(std::move(folder), path, secret, waitMilliseconds);
}

SecretPipe::SecretPipe(std::unique_ptr<QTemporaryDir> folder, const QString& path, const QByteArray& secret, int wait)
    : m_folder(std::move(folder))
    , m_path(path)
    , m_secret(secret)
    , m_remaining(wait)
{
    m_poll.setInterval(kSecretPipePollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &SecretPipe::tryWrite);
    m_poll.start();
}

SecretPipe::~SecretPipe()
{
    m_secret.fill('\0');
}

void SecretPipe::tryWrite()
{
    // Opening for writing without blocking fails (ENXIO) until a reader has the pipe open.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_remaining -= kSecretPipePollMilliseconds;
        if (m_remaining <= 0)
            finish(false);
        return;
    }
    const bool delivered = writeWithoutSigPipe(fd, m_secret);
    ::close(fd);
    finish(delivered);
}

void SecretPipe::finish(bool delivered)
{
    m_poll.stop();
    QFile::remove(m_path);
    m_folder.reset();
    emit finished(delivered);
    deleteLater();
}

} // namespace platform::win
