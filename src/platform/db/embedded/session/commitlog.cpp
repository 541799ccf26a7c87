#include "platform/db/embedded/session/commitlog.h"

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

constexpr int kCheckpointFrames = 1000; // SQLite's own
constexpr int kNoWaitCheckpointFrames = 16384; // 64 MiB of 4 KiB pages

} // namespace

CommitLog::CommitLog(sqlite3* db)
    : m_db(db)
    , m_normal(db, QStringLiteral("PRAGMA synchronous = NORMAL"))
    , m_full(db, QStringLiteral("PRAGMA synchronous = FULL"))
{
    sqlite3_step(m_full.handle());
    sqlite3_reset(m_full.handle());
    sqlite3_wal_hook(db, &CommitLog::walWritten, this);
}

CommitLog::~CommitLog()
{
    sqlite3_wal_autocheckpoint(m_db, kCheckpointFrames);
}

int CommitLog::walWritten(void* log, sqlite3* db, const char* schema, int frames)
{
    if (frames >= (static_cast<CommitLog*>(log)->m_commitWaits ? kCheckpointFrames : kNoWaitCheckpointFrames))
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void CommitLog::setSynchronous(Statement& pragma, bool deferred)
{
    // Left as it is when it fails: a transaction then syncs its commit as SQLite does by itself, and the next end
    // of a transaction tries again.
    if (m_deferred == deferred)
        return;
    const int rc = sqlite3_step(pragma.handle());
    sqlite3_reset(pragma.handle());
    if (rc == SQLITE_DONE)
        m_deferred = deferred;
}

void CommitLog::transactionBegins()
{
    setSynchronous(m_normal, true);
}

void CommitLog::transactionEnded()
{
    m_commitWaits = true;
    setSynchronous(m_full, false);
}

bool CommitLog::committed(bool wait)
{
    m_unsynced = true;
    return wait && flush();
}

bool CommitLog::flush()
{
    if (!m_unsynced)
        return false;
    syncWal();
    m_unsynced = false;
    return true;
}

void CommitLog::syncWal()
{
    sqlite3_file* wal = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal || !wal->pMethods)
        return;
    const int rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
        throw SqliteError { rc, QString::fromUtf8(sqlite3_errstr(rc)) };
}

} // namespace platform::db::embedded
