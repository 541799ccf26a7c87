#include "platform/db/embedded/session/instance/logonturn.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform::db::embedded {

LogonTurn::LogonTurn(const QString& folder, qint64 userId)
    : m_fd(::open(
        QFile::encodeName(folder + QStringLiteral("/logon-turns")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
    if (m_fd < 0)
        return;
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(userId);
    range.l_len = 1;
    while (::fcntl(m_fd, F_OFD_SETLKW, &range) != 0 && errno == EINTR) { }
}

LogonTurn::~LogonTurn()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform::db::embedded
