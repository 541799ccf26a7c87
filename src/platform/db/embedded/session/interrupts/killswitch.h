#pragma once

#include <atomic>
#include <mutex>

struct sqlite3;

namespace platform::db::embedded {

// How another session ends this one (ALTER SYSTEM KILL SESSION): the session is marked killed, the statement it
// runs stops (a wait for a lock included) and its transaction is rolled back at once, so that the sessions waiting
// for it go on. The session itself learns of it at its next call.
class SessionKillSwitch
{
public:
    explicit SessionKillSwitch(sqlite3* db)
        : m_db(db)
    {
    }

    // From any thread; the session's connection is opened serialized, so its rollback may run here.
    void kill();
    bool killed() const { return m_killed.load(); }
    // The session lets go of its connection: a later kill leaves it alone.
    void detach();
    // Around each call of the session: only a running statement is interrupted, since an interrupt would also
    // stop the rollback while the idle session keeps cursors open.
    void setRunning(bool running) { m_running = running; }

private:
    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::atomic<bool> m_killed { false };
    std::atomic<bool> m_running { false };
};

} // namespace platform::db::embedded
