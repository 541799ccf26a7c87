#pragma once

#include <QString>

namespace platform::db::embedded {

// Room kept for the log on the database's disk: a file beside the database that is given back to the disk the moment
// a write of the log finds the disk full, so that the write goes through. SQLite undoes the whole transaction when a
// write of its log fails for want of room (the page cache's spill in the middle of a statement, a COMMIT); with the
// reserve such a write succeeds, the session undoes the statement alone, and the transaction commits once space is
// freed. The reserve covers one burst of writes; the page limit and the commit's look at the disk keep later ones
// from the full disk.
class SpaceReserve
{
public:
    // The SQLite file system a connection opens its database under for its log to draw on the reserve: the program's
    // default one, with the reserve in front of it.
    static const char* fileSystemName();
    // Gives the database a reserve of `bytes` when it has less and the disk's `freeBytes` leave the user at least as
    // much again: room the user has just freed is his first.
    static void keep(const QString& databasePath, qint64 bytes, qint64 freeBytes);
    // The reserve's file beside the database.
    static QString pathOf(const QString& databasePath);
    // How often a write on this thread drew on a reserve: a statement during which it changed met a full disk.
    static quint64 drawsOnThisThread();
    // How often a write of any thread of this program drew on a reserve.
    static quint64 drawsInThisProgram();
};

} // namespace platform::db::embedded
