#include "platform/db/oci/librarylocation.h"

#include "platform/db/oci/ocimessages.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::oci {

namespace {

// Why one file or folder on the way to the library is unsafe, or an empty text.
QString unsafeEntryReason(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return messages::libraryNotFound(path);
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return messages::foreignOwner(path);
    const bool rootStickyFolder = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) && info.st_uid == 0;
    const bool groupMayWrite = (info.st_mode & S_IWGRP) && info.st_gid != 0;
    if (!rootStickyFolder && ((info.st_mode & S_IWOTH) || groupMayWrite))
        return messages::writableByOthers(path);
    return {};
}

} // namespace

QString unsafeLocationReason(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return messages::relativeLibraryPath(path);
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return messages::libraryNotFound(path);
    const QString folder = QFileInfo(file).absolutePath();
    if (folder == QDir::current().canonicalPath())
        return messages::libraryInCurrentFolder(path);
    if (const QString reason = unsafeEntryReason(file); !reason.isEmpty())
        return reason;
    for (QDir dir(folder);; dir.cdUp()) {
        if (const QString reason = unsafeEntryReason(dir.absolutePath()); !reason.isEmpty())
            return reason;
        if (dir.isRoot())
            break;
    }
    return {};
}

} // namespace platform::db::oci
