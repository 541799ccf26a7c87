#include "connections/commands/scriptfiles.h"

#include "connections/script/scriptpaths.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

namespace scriptfilesmsg {
const QString OutsideFolder = QStringLiteral("保存先がフォルダの外になります: %1");
} // namespace scriptfilesmsg

// Joins safe parts under a folder and checks that the result stays there.
QString UnderFolder(const QString& folder, const QStringList& parts)
{
    const QString root = QDir::cleanPath(folder);
    QString path = root;
    for (const QString& part : parts)
        path += u'/' + SafePathPart(part);
    if (!PathIsUnder(path, root))
        throw std::runtime_error(scriptfilesmsg::OutsideFolder.arg(path).toStdString());
    return path;
}

} // namespace

QString TScriptFileLayout::OneFile() const
{
    const QFileInfo info(Path);
    return info.suffix().isEmpty() ? Path + QStringLiteral(".sql") : Path;
}

QString TScriptFileLayout::ObjectFile(const QString& owner, const QString& kindName, const QString& fileName) const
{
    if (OneScript)
        return OneFile();
    if (!Dir)
        return UnderFolder(Path, { fileName });
    return UnderFolder(
        Path, UsersFirst ? QStringList { owner, kindName, fileName } : QStringList { kindName, owner, fileName });
}

QString TScriptFileLayout::GrantFile(const QString& owner, const QString& kindName, const QString& fileName) const
{
    const QString grants = QStringLiteral("GRANT");
    const QString shared = QStringLiteral("_GRANT.SQL");
    if (GrantMode == 1)
        return UnderFolder(
            Path, UsersFirst ? QStringList { owner, grants, fileName } : QStringList { grants, owner, fileName });
    if (!Dir)
        return UnderFolder(Path, { shared });
    return UnderFolder(Path, { UsersFirst ? owner : kindName, shared });
}

QString DefaultScriptFileName(const QString& name, int kind, bool kindFolders)
{
    const bool body = kind == 54 || kind == 56;
    return name + (body && !kindFolders ? QStringLiteral("B.SQL") : QStringLiteral(".SQL"));
}

bool ScriptFileCreates(const QString& path, bool sameName)
{
    return sameName || !QFileInfo::exists(path);
}
