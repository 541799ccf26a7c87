#include "shell/settings/klmrulist.h"

#include "platform/win/inifile.h"
#include "platform/win/knownfolders.h"
#include "shell/files.h"
#include "shell/settings/kloption.h"

namespace {

constexpr int kMaxEntries = 20;
const QString kSection = "WHERE";

QString entryKey(int index)
{
    return QString::number(index).rightJustified(2, u'0');
}

// The file of one list in the "TempDir" folder, which is created when missing; only the file name loses the
// characters file names may not hold.
QString mruFile(const QString& name, const QString& subName)
{
    QString folder = GlobalOption.TempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    platform::win::makeFolder(folder);
    return folder + SanitizeFileName(name + u'.' + subName + ".ini");
}

} // namespace

void LoadMruList(const QString& name, const QString& subName, QStringList& list)
{
    list.clear();
    if (subName.isEmpty())
        return;
    const auto file = platform::win::IniFile::load(mruFile(name, subName), ScriptEncoding());
    for (int i = 0; i < kMaxEntries; ++i) {
        const QString entry = file.value(kSection, entryKey(i));
        if (!entry.isEmpty())
            list.append(entry);
    }
}

void SaveMruList(const QString& name, const QString& subName, const QStringList& list)
{
    const QString path = mruFile(name, subName);
    auto file = platform::win::IniFile::load(path, ScriptEncoding());
    for (int i = 0; i < kMaxEntries; ++i) {
        if (i < list.size())
            file.setValue(kSection, entryKey(i), list[i]);
        else
            file.removeKey(kSection, entryKey(i));
    }
    file.save(path, ScriptEncoding());
}
