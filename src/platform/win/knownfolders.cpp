#include "platform/win/knownfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::win {

QString executableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool makeFolder(const QString& path, bool privateToUser)
{
    // The folders that are missing, from the deepest up to the first that exists; walked by name, since a QDir
    // refuses to step up into a folder that does not exist yet.
    QStringList created;
    for (QString missing = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(missing);) {
        created.append(missing);
        const QString parent = QFileInfo(missing).path();
        if (parent == missing)
            break;
        missing = parent;
    }
    if (!QDir().mkpath(path))
        return false;
    if (!privateToUser)
        return true;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : std::as_const(created))
        QFile::setPermissions(folder, ownerOnly);
    return QFile::setPermissions(path, ownerOnly);
}

bool keepFilePrivate(const QString& path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return !(permissions & others) || QFile::setPermissions(path, permissions & ~others);
}

} // namespace platform::win
