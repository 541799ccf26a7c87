#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/win/knownfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

constexpr int kMaxSessions = 100000;

int openFile(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

QByteArray readAll(int fd)
{
    QByteArray text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        text.append(buffer, n);
        offset += n;
    }
    return text;
}

// Whether another holder has the session of that file: a lock we can take means nobody holds it.
bool heldElsewhere(int fd)
{
    return ::flock(fd, LOCK_SH | LOCK_NB) != 0;
}

QString callsOf(const QString& sessionFile)
{
    return sessionFile + QStringLiteral(".calls");
}

} // namespace

SessionDirectory::SessionDirectory(const QString& databasePath)
    : m_folder(folderOf(databasePath))
{
    platform::win::makeFolder(m_folder, true);
    m_usable = QFileInfo(m_folder).isDir() && ::access(QFile::encodeName(m_folder).constData(), W_OK) == 0;
}

QString SessionDirectory::folderOf(const QString& databasePath)
{
    return databasePath + QStringLiteral("-sessions");
}

SessionDirectory::~SessionDirectory()
{
    for (const auto& [sid, fd] : m_held)
        ::close(fd);
}

QString SessionDirectory::fileOf(int sid) const
{
    return m_folder + QLatin1Char('/') + QString::number(sid);
}

int SessionDirectory::claim()
{
    if (!m_usable)
        return 0;
    for (int sid = 1; sid <= kMaxSessions; ++sid) {
        if (m_held.count(sid))
            continue;
        const int fd = openFile(fileOf(sid), O_RDWR | O_CREAT);
        if (fd < 0)
            return 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) == 0) {
            // Requests for the session that held the number before are stale: they must not reach the new one.
            QFile::remove(requestOf(sid, QStringLiteral("kill")));
            QFile::remove(requestOf(sid, QStringLiteral("trace")));
            QFile::remove(callsOf(fileOf(sid)));
            m_held[sid] = fd;
            return sid;
        }
        ::close(fd);
    }
    return 0;
}

void SessionDirectory::publish(int sid, const QByteArray& description)
{
    const auto it = m_held.find(sid);
    if (it == m_held.end())
        return;
    // A reader may catch the text half written; it then skips the session for that one look. The file is cut only
    // when the text got shorter.
    qsizetype& published = m_published[sid];
    if (::pwrite(it->second, description.constData(), size_t(description.size()), 0) != description.size()) {
        // what is left beyond the text is cut at the next write
        published = std::numeric_limits<qsizetype>::max();
        return;
    }
    if (description.size() < published)
        (void)::ftruncate(it->second, description.size());
    published = description.size();
}

void SessionDirectory::release(int sid)
{
    const auto it = m_held.find(sid);
    if (it == m_held.end())
        return;
    // The file stays: removing it could remove the one another process has just opened to take the number.
    QFile::remove(callsOf(fileOf(sid)));
    (void)::ftruncate(it->second, 0);
    ::close(it->second);
    m_held.erase(it);
    m_published.erase(sid);
}

void SessionDirectory::visitOthers(const std::function<bool(const QByteArray&)>& visit) const
{
    if (!m_usable)
        return;
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    for (const QString& name : names) {
        bool numeric = false;
        const int sid = name.toInt(&numeric);
        if (!numeric || m_held.count(sid))
            continue;
        const int fd = openFile(fileOf(sid), O_RDONLY);
        if (fd < 0)
            continue;
        const QByteArray text = heldElsewhere(fd) ? readAll(fd) : QByteArray();
        ::close(fd);
        if (!text.isEmpty() && !visit(text))
            return;
    }
}

std::vector<QByteArray> SessionDirectory::others() const
{
    std::vector<QByteArray> descriptions;
    visitOthers([&](const QByteArray& text) {
        descriptions.push_back(text);
        return true;
    });
    return descriptions;
}

bool SessionDirectory::hasOthers() const
{
    bool found = false;
    visitOthers([&](const QByteArray&) {
        found = true;
        return false;
    });
    return found;
}

void SessionDirectory::publishCalls(int sid, const QByteArray& calls)
{
    if (!m_held.count(sid))
        return;
    // Written beside it and put in its place whole: a reader finds the text before or after, never one half written.
    const QString path = callsOf(fileOf(sid));
    const QString written = path + QStringLiteral(".new");
    const int fd = openFile(written, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return;
    const bool whole = ::write(fd, calls.constData(), size_t(calls.size())) == calls.size();
    ::close(fd);
    if (!whole || ::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(written);
}

std::vector<QByteArray> SessionDirectory::othersCalls(const QString& databasePath, const QSet<int>& except)
{
    std::vector<QByteArray> texts;
    const QString folder = folderOf(databasePath);
    const QStringList names = QDir(folder).entryList({ QStringLiteral("*.calls") }, QDir::Files);
    for (const QString& name : names) {
        bool numeric = false;
        const int sid = name.section(u'.', 0, 0).toInt(&numeric);
        if (!numeric || except.contains(sid))
            continue;
        const QString session = folder + QLatin1Char('/') + QString::number(sid);
        const int fd = openFile(session, O_RDONLY);
        if (fd < 0)
            continue;
        if (heldElsewhere(fd)) {
            QFile calls(callsOf(session));
            if (calls.open(QIODevice::ReadOnly))
                texts.push_back(calls.readAll());
        }
        ::close(fd);
    }
    return texts;
}

QString SessionDirectory::requestOf(int sid, const QString& kind) const
{
    return fileOf(sid) + u'.' + kind;
}

std::vector<std::pair<int, QByteArray>> SessionDirectory::takeRequests(const QString& kind)
{
    std::vector<std::pair<int, QByteArray>> requests;
    for (const auto& [sid, fd] : m_held) {
        QFile request(requestOf(sid, kind));
        if (!request.exists() || !request.open(QIODevice::ReadOnly))
            continue;
        requests.emplace_back(sid, request.readAll().trimmed());
        request.close();
        request.remove();
    }
    return requests;
}

void SessionDirectory::requestKill(int sid, int serial)
{
    QFile request(requestOf(sid, QStringLiteral("kill")));
    if (request.open(QIODevice::WriteOnly | QIODevice::Truncate))
        request.write(QByteArray::number(serial));
}

std::vector<std::pair<int, int>> SessionDirectory::takeKillRequests()
{
    std::vector<std::pair<int, int>> requests;
    for (const auto& [sid, text] : takeRequests(QStringLiteral("kill"))) {
        bool numeric = false;
        const int serial = text.toInt(&numeric);
        if (numeric)
            requests.emplace_back(sid, serial);
    }
    return requests;
}

void SessionDirectory::requestTrace(const TraceRequest& request)
{
    QSaveFile file(requestOf(request.sid, QStringLiteral("trace")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(request.serial) + ' ' + QByteArray::number(request.level));
        file.commit();
    }
}

void SessionDirectory::withdrawTrace(int sid)
{
    QFile::remove(requestOf(sid, QStringLiteral("trace")));
}

std::vector<SessionDirectory::TraceRequest> SessionDirectory::takeTraceRequests()
{
    std::vector<TraceRequest> requests;
    for (const auto& [sid, text] : takeRequests(QStringLiteral("trace"))) {
        const QList<QByteArray> numbers = text.split(' ');
        bool serialRead = false;
        bool levelRead = false;
        const int serial = numbers.value(0).toInt(&serialRead);
        const int level = numbers.value(1).toInt(&levelRead);
        if (serialRead && levelRead)
            requests.push_back({ sid, serial, level });
    }
    return requests;
}

} // namespace platform::db::embedded
