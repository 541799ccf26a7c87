#include "platform/db/embedded/plsql/packages/userlocks.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <chrono>
#include <memory>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::db::embedded::plsql {

namespace {

constexpr int kNullMode = 1;
constexpr int kSubShared = 2;
constexpr int kSubExclusive = 3;
constexpr int kShared = 4;
constexpr int kExclusive = 6;
constexpr unsigned kPollMilliseconds = 10;

// An open file that is closed when it goes; its flock goes with it.
class OpenFile
{
public:
    explicit OpenFile(const QString& path, int flags = O_RDWR)
        : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }
    int take() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

QByteArray readAll(int fd)
{
    char buffer[64] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

bool writeAll(int fd, const QByteArray& text)
{
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

// The contents of a file some live session keeps locked; empty when none does (a file left over is removed).
QByteArray liveContents(const QString& path)
{
    OpenFile file(path);
    if (file.fd() < 0)
        return {};
    if (::flock(file.fd(), LOCK_SH | LOCK_NB) == 0) {
        ::unlink(QFile::encodeName(path).constData());
        return {};
    }
    return readAll(file.fd());
}

// Looking at the locks and taking one is a single step for all sessions.
class Guard
{
public:
    explicit Guard(const QString& folder)
        : m_file(folder + QStringLiteral("/userlocks.guard"), O_RDWR | O_CREAT)
    {
        if (m_file.fd() >= 0)
            ::flock(m_file.fd(), LOCK_EX);
    }

private:
    OpenFile m_file;
};

} // namespace

UserLocks::UserLocks(const QString& folder, int sid, TransactionBlocker transactionBlocker)
    : m_folder(folder)
    , m_sid(sid)
    , m_transactionBlocker(std::move(transactionBlocker))
{
    QDir().mkpath(folder);
}

UserLocks::~UserLocks()
{
    for (const auto& [id, held] : m_held) {
        ::unlink(QFile::encodeName(heldFile(id, m_sid)).constData());
        ::close(held.fd);
    }
}

bool UserLocks::compatible(int held, int wanted)
{
    if (held == kNullMode || wanted == kNullMode)
        return true;
    if (held == kSubShared || wanted == kSubShared)
        return held != kExclusive && wanted != kExclusive;
    return (held == kSubExclusive && wanted == kSubExclusive) || (held == kShared && wanted == kShared);
}

QString UserLocks::heldFile(qint64 id, int sid) const
{
    return QStringLiteral("%1/ulock-%2-%3").arg(m_folder).arg(id).arg(sid);
}

QString UserLocks::waitFile(int sid) const
{
    return QStringLiteral("%1/uwait-%2").arg(m_folder).arg(sid);
}

std::vector<int> UserLocks::blockers(qint64 id, int mode) const
{
    std::vector<int> sids;
    const QString prefix = QStringLiteral("ulock-%1-").arg(id);
    for (const QString& name : QDir(m_folder).entryList({ prefix + u'*' }, QDir::Files)) {
        const int sid = name.mid(prefix.size()).toInt();
        if (sid == m_sid && m_held.count(id))
            continue;
        const QByteArray held = liveContents(m_folder + u'/' + name);
        if (!held.isEmpty() && !compatible(held.toInt(), mode))
            sids.push_back(sid);
    }
    return sids;
}

bool UserLocks::wouldDeadlock(qint64 id, int mode) const
{
    std::set<int> seen;
    std::vector<int> pending = blockers(id, mode);
    while (!pending.empty()) {
        const int sid = pending.back();
        pending.pop_back();
        if (!seen.insert(sid).second)
            continue;
        if (const int holder = m_transactionBlocker(sid)) {
            if (holder == m_sid)
                return true;
            pending.push_back(holder);
        }
        const QList<QByteArray> waited = liveContents(waitFile(sid)).split(' ');
        if (waited.size() != 2)
            continue;
        const qint64 waitedId = waited[0].toLongLong();
        const int waitedMode = waited[1].toInt();
        const auto mine = m_held.find(waitedId);
        if (mine != m_held.end() && !compatible(mine->second.mode, waitedMode))
            return true;
        for (const int next : blockers(waitedId, waitedMode))
            pending.push_back(next);
    }
    return false;
}

UserLocks::Result UserLocks::acquire(qint64 id, int mode, double seconds, const std::function<void()>& stop)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    std::unique_ptr<OpenFile> waiting;
    const auto stopWaiting = qScopeGuard([&] {
        if (waiting)
            ::unlink(QFile::encodeName(waitFile(m_sid)).constData());
    });
    for (;;) {
        {
            const Guard guard(m_folder);
            if (blockers(id, mode).empty()) {
                const auto mine = m_held.find(id);
                if (mine != m_held.end()) {
                    writeAll(mine->second.fd, QByteArray::number(mode));
                    mine->second.mode = mode;
                    return Success;
                }
                OpenFile file(heldFile(id, m_sid), O_RDWR | O_CREAT);
                if (file.fd() < 0 || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0
                    || !writeAll(file.fd(), QByteArray::number(mode)))
                    return ParameterError;
                m_held[id] = Held { file.take(), mode, false };
                return Success;
            }
            if (wouldDeadlock(id, mode))
                return Deadlock;
            if (!waiting) {
                waiting = std::make_unique<OpenFile>(waitFile(m_sid), O_RDWR | O_CREAT);
                if (waiting->fd() >= 0 && ::flock(waiting->fd(), LOCK_EX | LOCK_NB) == 0)
                    writeAll(waiting->fd(), QByteArray::number(id) + ' ' + QByteArray::number(mode));
            }
        }
        if (steady_clock::now() >= deadline)
            return Timeout;
        stop();
        QThread::msleep(kPollMilliseconds);
    }
}

UserLocks::Result UserLocks::request(
    qint64 id, int mode, double seconds, bool releaseOnCommit, const std::function<void()>& stop)
{
    if (m_held.count(id))
        return Ownership;
    const Result result = acquire(id, mode, seconds, stop);
    if (result == Success)
        m_held[id].releaseOnCommit = releaseOnCommit;
    return result;
}

UserLocks::Result UserLocks::convert(qint64 id, int mode, double seconds, const std::function<void()>& stop)
{
    if (!m_held.count(id))
        return Ownership;
    return acquire(id, mode, seconds, stop);
}

UserLocks::Result UserLocks::release(qint64 id)
{
    const auto held = m_held.find(id);
    if (held == m_held.end())
        return Ownership;
    ::unlink(QFile::encodeName(heldFile(id, m_sid)).constData());
    ::close(held->second.fd);
    m_held.erase(held);
    return Success;
}

void UserLocks::transactionEnded()
{
    std::vector<qint64> ending;
    for (const auto& [id, held] : m_held) {
        if (held.releaseOnCommit)
            ending.push_back(id);
    }
    for (const qint64 id : ending)
        release(id);
}

} // namespace platform::db::embedded::plsql
