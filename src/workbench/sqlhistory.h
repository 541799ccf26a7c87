#pragma once

#include "shell/mainwindow/sqllogindex.h"

#include <QString>
#include <QStringList>

#include <optional>

// The SQL history and the favourites: numbered text files in the log folder (the option TempDir) named by
// the program-wide lists SQLLogHisList (history files, newest first) and SQLLogFavList (favourite file name,
// a blank and its title, newest first).
namespace sqlhistory {

inline const QString kFavouriteTitle = QStringLiteral("お気に入りSQL");

// Adds a run's text as the newest history entry: with bufferSize entries or more the oldest line leaves the
// list; the first free name "SQLLOG<n>.SQL" (n from 1 to bufferSize) becomes the first line, the text is
// written to it and the list to the history index. The list first takes in the lines other running copies
// of the program added or removed, with the index locked until it is written, so two copies never take one
// number. False when nothing was stored (bufferSize 0, no free number, or a file that could not be written;
// the list then stays as it was before the new line). The stored text has every password after IDENTIFIED
// BY masked.
bool AddHistoryEntry(QStringList& list, const QString& folder, int bufferSize, const QString& text,
    TSqlLogIndexFile& index = SQLLogHisIndex());

// The file name of a favourites line (up to and including the first ".SQL") and its title (what follows
// the separator after it, trimmed).
QString FavouriteFileName(const QString& line);
QString FavouriteTitle(const QString& line);
// A favourites line built from a file name and a title.
QString FavouriteLine(const QString& fileName, const QString& title);

// Copies a history file to the first "SQLLOGF<n>.SQL" that no favourites line mentions and puts its line,
// with the standard title, first. False (nothing added) when a file cannot be read or written.
bool AddFavourite(QStringList& favourites, const QString& folder, const QString& historyFile);

// The text of a history or favourite file in the log folder; none when it cannot be read.
std::optional<QString> ReadEntry(const QString& folder, const QString& fileName);

// A window's place in the program's history: -1 while its editor shows no history entry, 0 the newest entry.
// RecordRun stores an editor's text as the newest entry when the editor changed since it was loaded or last run
// (with the folder and size the options give); the place is then the newest entry. The steps move the place and
// give the history file to load, an empty name past the newest entry (the editor is emptied), or none when there
// is nowhere to go. ChosenEntry takes the answer of the history list ("H" or "F" and an index).
void RecordRun(int& position, const QString& text, bool modified);
std::optional<QString> StepOlder(int& position);
std::optional<QString> StepNewer(int& position);
std::optional<QString> ChosenEntry(int& position, const QString& choice);

} // namespace sqlhistory
