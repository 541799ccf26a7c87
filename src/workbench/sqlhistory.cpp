#include "workbench/sqlhistory.h"

#include "platform/db/recorder.h"
#include "shell/files.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/texts.h"

#include <QDir>

namespace sqlhistory {

namespace {

const QString kFileExtension = QStringLiteral(".SQL");

QString HistoryFileName(int n)
{
    return QStringLiteral("SQLLOG%1.SQL").arg(n);
}

QString FavouriteFileNameOf(int n)
{
    return QStringLiteral("SQLLOGF%1.SQL").arg(n);
}

} // namespace

bool AddHistoryEntry(
    QStringList& list, const QString& folder, int bufferSize, const QString& text, TSqlLogIndexFile& index)
{
    if (bufferSize <= 0)
        return false;
    QDir().mkpath(folder);
    // the number is taken with the index locked and merged, so that another running copy never takes it too
    return index.change(folder, list, [&](QStringList& lines) {
        if (lines.size() >= bufferSize)
            lines.removeLast();
        for (int n = 1; n <= bufferSize; ++n) {
            const QString name = HistoryFileName(n);
            if (lines.contains(name))
                continue;
            if (!WriteScriptFile(QDir(folder).filePath(name), platform::db::maskPasswords(text), true))
                return false;
            lines.prepend(name);
            return true;
        }
        return false;
    });
}

QString FavouriteFileName(const QString& line)
{
    const qsizetype at = line.indexOf(kFileExtension);
    return at < 0 ? line : line.left(at + kFileExtension.size());
}

QString FavouriteTitle(const QString& line)
{
    const qsizetype at = line.indexOf(kFileExtension);
    return at < 0 ? QString() : TrimBlanks(line.mid(at + kFileExtension.size() + 1));
}

QString FavouriteLine(const QString& fileName, const QString& title)
{
    return fileName.trimmed() + u' ' + title.trimmed();
}

bool AddFavourite(QStringList& favourites, const QString& folder, const QString& historyFile)
{
    const std::optional<QString> text = ReadEntry(folder, historyFile);
    if (!text)
        return false;
    const QString all = favourites.join(u'\n');
    int n = 1;
    while (all.contains(FavouriteFileNameOf(n)))
        ++n;
    QDir().mkpath(folder);
    if (!WriteScriptFile(QDir(folder).filePath(FavouriteFileNameOf(n)), *text, true))
        return false;
    favourites.prepend(FavouriteLine(FavouriteFileNameOf(n), kFavouriteTitle));
    return true;
}

std::optional<QString> ReadEntry(const QString& folder, const QString& fileName)
{
    return ReadScriptFile(QDir(folder).filePath(fileName));
}

void RecordRun(int& position, const QString& text, bool modified)
{
    if (modified && AddHistoryEntry(SQLLogHisList, GlobalOption.TempDir, GlobalOption.SQLBuf, text))
        position = 0;
}

std::optional<QString> StepOlder(int& position)
{
    if (position >= SQLLogHisList.size() - 1)
        return std::nullopt;
    ++position;
    return SQLLogHisList[position];
}

std::optional<QString> StepNewer(int& position)
{
    if (position < 0)
        return std::nullopt;
    --position;
    return position >= 0 ? SQLLogHisList[position] : QString();
}

std::optional<QString> ChosenEntry(int& position, const QString& choice)
{
    const int index = choice.mid(1).toInt();
    if (index < 0)
        return std::nullopt;
    position = index;
    return choice.startsWith(u'H') ? SQLLogHisList.value(index) : FavouriteFileName(SQLLogFavList.value(index));
}

} // namespace sqlhistory
