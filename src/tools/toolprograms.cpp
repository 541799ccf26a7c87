#include "tools/toolprograms.h"

#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/win/knownfolders.h"

#include <QDir>
#include <QFileInfo>

QString EmbeddedToolsFolder()
{
    return platform::win::executableFolder() + QStringLiteral("/tools");
}

QString FindToolProgram(
    const QString& database, const QString& clientHome, const QStringList& clientNames, const QString& toolsFolder)
{
    if (clientNames.isEmpty())
        return {};
    if (platform::db::embedded::ServiceDirectory::isEmbedded(database.trimmed())) {
        const QString own = QDir(toolsFolder).filePath(clientNames.first().toLower());
        return QFileInfo(own).isFile() ? own : QString();
    }
    if (clientHome.isEmpty())
        return {};
    const QDir bin(QDir(clientHome).filePath(QStringLiteral("bin")));
    for (const QString& name : clientNames) {
        for (const QString& candidate : { name, name + QStringLiteral(".exe") }) {
            if (QFileInfo(bin.filePath(candidate)).isFile())
                return bin.filePath(candidate);
        }
    }
    return {};
}
