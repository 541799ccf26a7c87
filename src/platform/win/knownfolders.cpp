#include "platform/win/knownfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    QStringList created;
    for (QDir missing(QDir::cleanPath(QDir(path).absolutePath())); !missing.exists() && !missing.isRoot();) {
        created.append(missing.absolutePath());
        if (!missing.cdUp())
            break;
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
