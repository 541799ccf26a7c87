#pragma once

#include "platform/db/embedded/session/sqlite.h"

struct sqlite3;

namespace platform::db::embedded {

// How a session's commits reach the disk. A commit that waits (COMMIT, COMMIT WRITE WAIT) returns once its log,
// the WAL, is synced; one that does not (COMMIT WRITE NOWAIT) returns once its WAL frames are written, which makes
// its work visible to every other session, and leaves the sync to the next commit that waits or to the next
// checkpoint. SQLite fixes the sync of a commit when its transaction begins (the synchronous setting may not change
// inside one), so the session's transactions run with synchronous = NORMAL and a waiting commit syncs the WAL
// itself; between transactions the connection is back at FULL, and a statement that commits on its own is durable.
//
// A commit past a number of WAL frames checkpoints the WAL into the database file, which syncs both: SQLite's own
// 1000 frames after a commit that waits, far more after one that does not, so that a run of such commits syncs
// seldom.
class CommitLog
{
public:
    explicit CommitLog(sqlite3* db);
    ~CommitLog();
    CommitLog(const CommitLog&) = delete;
    CommitLog& operator=(const CommitLog&) = delete;

    void transactionBegins();
    // The transaction is over (committed or rolled back): the connection syncs every commit of its own again.
    void transactionEnded();
    // False while the setting of a transaction is still on, when putting it back failed.
    bool syncsEachCommit() const { return !m_deferred; }
    // Just before the COMMIT of a transaction.
    void commitStarts(bool wait) { m_commitWaits = wait; }
    // After the COMMIT of a transaction: a commit that waits syncs the WAL, with it every commit before; one that
    // does not leaves the sync to later. True when the WAL was synced; throws SqliteError when the sync fails.
    bool committed(bool wait);
    // A commit that waits with no transaction to commit: syncs what the commits before it left unsynced; false when
    // there was nothing to sync.
    bool flush();

private:
    static int walWritten(void* log, sqlite3* db, const char* schema, int frames);
    void setSynchronous(Statement& pragma, bool deferred);
    void syncWal();

    sqlite3* m_db;
    Statement m_normal;
    Statement m_full;
    bool m_deferred = false;
    bool m_unsynced = false;
    bool m_commitWaits = true;
};

} // namespace platform::db::embedded
