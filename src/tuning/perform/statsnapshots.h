#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The snapshot files of the performance statistics: one file per page and save in the data folder's "stat"
// folder, named by kind (seven letters), database and save time, one line per list row with its key, a TAB and
// its value, in the ANSI code page.
namespace statsnapshots {

using TSnapshotLine = QPair<QString, QString>;

// The folder of the snapshot files, with a trailing "/".
QString Folder();
// The start of the names of a kind's snapshots of a database.
QString Prefix(const QString& kind, const QString& database);
// The file names (without folder) of a kind's snapshots of a database, oldest first.
QStringList Files(const QString& kind, const QString& database);
// The newest `count` of the names, oldest first (none for a count below 1).
QStringList Newest(const QStringList& files, int count);
// "yy/mm/dd hh:nn" from the save time that follows the kind and the database in a snapshot's name.
QString FileNameToDate(const QString& fileName, const QString& database);
// Writes a snapshot under a new name for the time, the folder created first; gives the file name. Raises
// std::runtime_error when the file cannot be written.
QString Save(const QString& kind, const QString& database, const QList<TSnapshotLine>& lines, const QDateTime& time);
// The lines of a snapshot; none when it cannot be read.
QList<TSnapshotLine> Read(const QString& fileName);
// The value of each row from a snapshot's lines, matched by key: the n-th line of a key gives the value of the n-th
// row of that key. A row no line matches gets an empty value; a line that matches no row is ignored.
QStringList MatchByKey(const QStringList& rowKeys, const QList<TSnapshotLine>& lines);
// Each value of a row less the one right of it, from the first to the second-to-last (the last keeps its value); a
// text that is no integer counts as 0.
void ApplyDifferences(QStringList& values);

} // namespace statsnapshots
