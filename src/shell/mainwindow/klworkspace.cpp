#include "shell/mainwindow/klworkspace.h"

#include "shell/settings/kloption.h"
#include "shell/settings/klsettingsection.h"

#include "platform/registry/hive.h"

QList<TklWorkSpace> WorkSpaceList;

namespace {

const auto kWorkSpaceKey = QStringLiteral("WORKSPACE");
constexpr qint32 kDefaultObjectType = 45;

QString workSpaceKey()
{
    return QString::fromLatin1(SettingsRootKey) + u'\\' + kWorkSpaceKey;
}

QString entryKey(const QString& name)
{
    return workSpaceKey() + u'\\' + name;
}

} // namespace

qsizetype IndexOfWorkSpace(const TklWorkSpace& entry)
{
    for (qsizetype i = 0; i < WorkSpaceList.size(); ++i) {
        const TklWorkSpace& listed = WorkSpaceList[i];
        if (listed.ObjectType == entry.ObjectType && listed.ObjectName == entry.ObjectName
            && listed.Schema == entry.Schema && listed.Connect == entry.Connect)
            return i;
    }
    return -1;
}

bool AppendWorkSpaceObjects(const QList<TklWorkSpace>& objects)
{
    bool appended = false;
    for (TklWorkSpace entry : objects) {
        if (IndexOfWorkSpace(entry) >= 0)
            continue;
        entry.Title = entry.ObjectName + QStringLiteral(" (") + entry.Schema + u')';
        WorkSpaceList.append(entry);
        appended = true;
    }
    return appended;
}

void LoadWorkSpace()
{
    TklRegistry& registry = GlobalRegistry();
    QStringList names;
    if (registry.openKey(workSpaceKey(), false)) {
        names = registry.getKeyNames();
        registry.closeKey();
    }

    WorkSpaceList.resize(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!registry.openKey(entryKey(names[i]), false))
            continue; // the entry keeps what it held
        TklWorkSpace& entry = WorkSpaceList[i];
        entry.ObjectType = registry.GetInteger("ObjectType", kDefaultObjectType);
        entry.Title = registry.GetString("Title", {});
        entry.Schema = registry.GetString("Schema", {});
        entry.ObjectName = registry.GetString("ObjectName", {});
        entry.Connect = registry.GetString("Connect", {});
        registry.closeKey();
    }
}

void SaveWorkSpace()
{
    platform::registry::WriteBatch batch; // the list replaces the old one in a single write of the file
    TklRegistry& registry = GlobalRegistry();
    OpenSettingsKey(registry, {});
    registry.deleteKey(kWorkSpaceKey);
    registry.closeKey();
    for (qsizetype i = 0; i < WorkSpaceList.size(); ++i) {
        const TklWorkSpace& entry = WorkSpaceList[i];
        OpenSettingsKey(registry, kWorkSpaceKey + u'\\' + QString::number(i));
        registry.writeInteger("ObjectType", entry.ObjectType);
        registry.writeString("Title", entry.Title);
        registry.writeString("Schema", entry.Schema);
        registry.writeString("ObjectName", entry.ObjectName);
        registry.writeString("Connect", entry.Connect);
        registry.closeKey();
    }
    batch.commit();
}
