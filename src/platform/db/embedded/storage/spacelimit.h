#pragma once

#include "platform/db/embedded/session/sqlite.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>

struct sqlite3;

namespace platform::db::embedded {

// The most pages a connection's database may grow to while its disk keeps room for the log. A statement that would
// grow the database past it fails alone at the page limit (ORA-01653, ORA-01654), where SQLite's write to a full
// disk would undo the whole transaction; once the user frees space, the transaction commits.
//
// Each new page needs room in the log and, at the checkpoint, in the file; as much again is kept for the log's copies
// of the pages a transaction changes. So the database may grow by a quarter of the free space.
class SpaceLimit
{
public:
    SpaceLimit(sqlite3* db, const QString& databasePath);

    // Sets the page limit from the disk's free space now, unless a limit of another kind (a container's MAXSIZE)
    // holds, and gives the database its log's reserve back where the disk has room for it. True when the room left
    // is small: each statement then keeps a savepoint, so that the one that finds no room undoes only itself.
    bool apply();
    // Between transactions the limit follows the disk; within one, a statement sets it again when the disk has lost
    // an eighth of the room it had when it was set (another program's file grew), with what apply() returns. False
    // while the disk keeps its room: one look at the file system's figures, taken at most every few milliseconds (the
    // rows of an array each run as a statement of their own).
    bool applyWhenDiskLostRoom();
    // Whether the disk has room for the log to take what a transaction left in the page cache (at most the whole
    // cache): a commit that finds no room there undoes the whole transaction.
    bool roomForCommit();

    // The free space the disk is taken to have in place of what the file system says (none: the file system's), so
    // that a full disk can be met without filling one.
    static void pretendFreeBytes(std::optional<qint64> bytes);

private:
    std::optional<qint64> freeBytes() const;
    qint64 pageSize();
    // The bytes the page cache may hold: as much as a COMMIT or a spill of the cache writes to the log at once.
    qint64 cacheBytes();
    // Gives the database its log's reserve back where the disk's `freeBytes` have room for it.
    void keepReserve(qint64 freeBytes);

    sqlite3* m_db;
    QString m_databasePath;
    QString m_folder;
    // asked at every transaction
    Statement m_maxPageCount;
    Statement m_pageCount;
    Statement m_cacheSize;
    qint64 m_pageSize = 0; // 0 until read
    qint64 m_set = 0; // the limit this object set last, 0 before the first
    qint64 m_freeWhenSet = 0; // the disk's free bytes when it was set
    QElapsedTimer m_lookedAtDisk; // since applyWhenDiskLostRoom() last read the file system's figures
    QElapsedTimer m_keptReserve; // since keepReserve() last looked at the reserve
    quint64 m_drawsWhenKept = 0; // the program's draws on reserves then
};

} // namespace platform::db::embedded
