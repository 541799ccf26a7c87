#include "connections/commands/scriptfiles.h"

#include "connections/script/scriptpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <set>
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

bool TScriptFileLayout::OneFileIsFolder() const
{
    const QString path = Path.trimmed();
    return path.isEmpty() || path.endsWith(u'/') || path.endsWith(QDir::separator()) || QFileInfo(path).isDir();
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

QString TScriptFileLayout::MasterFile() const
{
    return UnderFolder(Path, { QStringLiteral("_MASTER.SQL") });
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

namespace {

int KindRank(const QString& type)
{
    static const QStringList order { "SEQUENCE", "TYPE", "TABLE", "CONSTRAINT", "INDEX", "SYNONYM", "FUNCTION",
        "PROCEDURE", "PACKAGE", "VIEW", "MATERIALIZED VIEW", "TYPE BODY", "PACKAGE BODY", "TRIGGER" };
    const qsizetype rank = order.indexOf(type);
    return rank < 0 ? int(order.size()) : int(rank);
}

QString Key(const QString& owner, const QString& name, const QString& type)
{
    return owner + u'\x1F' + name + u'\x1F' + type;
}

} // namespace

QList<int> ScriptCreationOrder(const QList<TScriptedObject>& objects, const QList<TScriptDependency>& dependencies)
{
    QHash<QString, int> index;
    for (int i = 0; i < objects.size(); ++i)
        index.insert(Key(objects[i].Owner, objects[i].Name, objects[i].Type), i);
    QList<QList<int>> dependents(objects.size());
    QList<int> waiting(objects.size(), 0);
    for (const TScriptDependency& d : dependencies) {
        const int from = index.value(Key(d.Owner, d.Name, d.Type), -1);
        const int to = index.value(Key(d.ReferencedOwner, d.ReferencedName, d.ReferencedType), -1);
        if (from < 0 || to < 0 || from == to || dependents[to].contains(from))
            continue;
        dependents[to].append(from);
        ++waiting[from];
    }
    // The objects whose dependencies are written, by kind and then in the order written.
    std::set<std::pair<int, int>> ready;
    for (int i = 0; i < objects.size(); ++i) {
        if (waiting[i] == 0)
            ready.insert({ KindRank(objects[i].Type), i });
    }
    QList<bool> placed(objects.size(), false);
    QList<int> order;
    for (int left = int(objects.size()); left > 0; --left) {
        if (ready.empty()) {
            // A cycle: its first object by kind goes first.
            int first = -1;
            for (int i = 0; i < objects.size(); ++i) {
                if (!placed[i] && (first < 0 || KindRank(objects[i].Type) < KindRank(objects[first].Type)))
                    first = i;
            }
            waiting[first] = 0;
            ready.insert({ KindRank(objects[first].Type), first });
        }
        const int next = ready.begin()->second;
        ready.erase(ready.begin());
        placed[next] = true;
        order.append(next);
        for (int dependent : dependents[next]) {
            if (!placed[dependent] && waiting[dependent] > 0 && --waiting[dependent] == 0)
                ready.insert({ KindRank(objects[dependent].Type), dependent });
        }
    }
    return order;
}

QStringList MasterScriptLines(const QStringList& files, const QString& folder)
{
    const QDir root(folder);
    QStringList lines;
    for (const QString& file : files) {
        const QString relative = root.relativeFilePath(file);
        lines.append(QStringLiteral("@@") + (relative.contains(u' ') ? u'"' + relative + u'"' : relative));
    }
    return lines;
}
