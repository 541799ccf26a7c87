#include "support/testenvironment.h"

#include "platform/registry/hive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

namespace {
TestFolders g_folders;
}

TestFolders& mutableTestFolders()
{
    return g_folders;
}

const TestFolders& testFolders()
{
    return g_folders;
}

void resetRegistry()
{
    QDir(QFileInfo(g_folders.currentUserHive).absolutePath()).removeRecursively();
    QFile::remove(g_folders.localMachineHive);
    platform::registry::setHiveFiles(g_folders.currentUserHive, g_folders.localMachineHive);
}

void setLocalMachineHive(const QString& regText)
{
    QDir().mkpath(QFileInfo(g_folders.localMachineHive).absolutePath());
    QFile file(g_folders.localMachineHive);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(regText.toUtf8());
    file.close();
    platform::registry::dropHives();
}

} // namespace testsupport
