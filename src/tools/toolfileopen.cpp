#include "tools/toolfileopen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toolfileopenmsg {
const QString NotAFile = QStringLiteral("Linux-x86_64 Error: %1: not a regular file");
} // namespace toolfileopenmsg

QString ToolFileErrorText(int error)
{
    return QStringLiteral("Linux-x86_64 Error: %1: %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

ToolFileOpening OpenToolFile(const QString& path, int flags, ToolFilePlace place)
{
    const bool confined = place == ToolFilePlace::Directory;
    const bool regularOnly = confined || (flags & O_ACCMODE) == O_RDONLY;
    const int descriptor = ::open(QFile::encodeName(path).constData(),
        flags | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0) | (confined ? O_NOFOLLOW : 0), 0600);
    if (descriptor < 0)
        return { -1, errno, ToolFileErrorText(errno) };
    struct stat status = {};
    if (regularOnly && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor);
        return { -1, EINVAL, toolfileopenmsg::NotAFile.arg(EINVAL) };
    }
    if (regularOnly)
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return { descriptor, 0, {} };
}
