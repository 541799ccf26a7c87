#include "platform/db/embedded/session/instance/instancemembers.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

int openLockFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

void lock(int fd, int operation)
{
    while (fd >= 0 && ::flock(fd, operation) != 0 && errno == EINTR) { }
}

} // namespace

InstanceMembers::InstanceMembers(const QString& folder)
    : m_members(openLockFile(folder + QStringLiteral("/instance-members")))
    , m_turn(openLockFile(folder + QStringLiteral("/instance-turn")))
{
    if (m_members < 0 || m_turn < 0)
        return;
    lock(m_turn, LOCK_EX);
    m_first = ::flock(m_members, LOCK_EX | LOCK_NB) == 0;
    lock(m_members, LOCK_SH);
    // The first holds the turn until its start-up is done; the others need it no longer.
    if (!m_first)
        joined();
}

InstanceMembers::~InstanceMembers()
{
    for (int fd : { m_members, m_turn }) {
        if (fd >= 0)
            ::close(fd);
    }
}

void InstanceMembers::joined()
{
    lock(m_turn, LOCK_UN);
}

bool InstanceMembers::leave()
{
    if (m_members < 0 || m_turn < 0)
        return true;
    lock(m_turn, LOCK_EX);
    // Taking the lock alone fails while another member holds its shared one.
    return ::flock(m_members, LOCK_EX | LOCK_NB) == 0;
}

void InstanceMembers::left()
{
    lock(m_members, LOCK_UN);
    lock(m_turn, LOCK_UN);
}

} // namespace platform::db::embedded
