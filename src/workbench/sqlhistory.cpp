#include "workbench/sqlhistory.h"

#include "platform/db/recorder.h"
#include "shell/files.h"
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

} // namespace sqlhistory
