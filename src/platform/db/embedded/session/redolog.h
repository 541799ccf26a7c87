#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

struct sqlite3;

namespace platform::db::embedded::redolog {

// The write-ahead log of the database file is redo log group 1's first member (thread 1); ALTER DATABASE adds groups
// and members beside it (redologfiles.cpp). A log switch copies the redo of the sequence that ends into the members
// of its group, writes the log back into the file and starts the next sequence in the next group, in the order of their
// numbers: the instance keeps the sequence in KL$REDO_LOG (one row for thread 1, none before the first switch) and the
// group each sequence went to, when it began and when the next began in KL$LOG_HISTORY, from which V$LOG tells each
// group's sequence and state and V$LOG_HISTORY the sequences that have ended.

// The write-ahead log's file.
QString member(sqlite3* db);
// Whether the write-ahead log of the database file is gone while it held committed changes not yet written back
// into the file: a program that ended without closing the database leaves the log's index beside it, which tells how
// far the log reached and how far it was written back. Asked before the file is opened.
bool lostWithCommits(const QString& databasePath);
// ALTER SYSTEM SWITCH LOGFILE through the groups given (their numbers in order); `db` holds KL$REDO_LOG and
// KL$LOG_HISTORY in a transaction. The sequence the log advanced to and its group.
struct Switched
{
    qint64 sequence = 0;
    int group = 1;
    int endedGroup = 1; // the group of the sequence before
};
Switched switchLogfile(sqlite3* db, const std::vector<int>& groups);
// ALTER SYSTEM CHECKPOINT: the changes of every sequence before the current one are in the data file, so that
// recovery no longer needs their groups.
void checkpoint(sqlite3* db);
// Writes the redo the write-ahead log `wal` holds into a member of the group whose sequence ends: the log's header
// and its committed frames since it last started over, as far as the member's file (made at its group's size of
// `groupBytes`, also when it is missing) holds them.
void copyRedo(const QString& wal, const QString& member, qint64 groupBytes);

} // namespace platform::db::embedded::redolog
