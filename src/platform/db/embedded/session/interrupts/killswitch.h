#pragma once

#include <atomic>
#include <functional>
#include <mutex>

struct sqlite3;

namespace platform::db::embedded {

// How another session ends this one (ALTER SYSTEM KILL SESSION): the session is marked killed, the statement it
// runs stops (a wait for a lock included) and its transaction is rolled back at once, so that the sessions waiting
// for it go on. From then on no commit of the connection succeeds, so that a statement the session had under way
// cannot start a transaction of its own and commit it; the code it runs (a PL/SQL block) is told to stop, and the
// session learns of the kill at its next statement or call.
class SessionKillSwitch
{
public:
    explicit SessionKillSwitch(sqlite3* db);

    // From any thread; the session's connection is opened serialized, so its rollback may run here.
    void kill();
    bool killed() const { return m_killed.load(); }
    // What else stops when the session is killed (its PL/SQL); called from the killing thread.
    void whenKilled(std::function<void()> stop);
    // The session lets go of its connection: a later kill leaves it alone.
    void detach();
    // Around each call of the session: only a running statement is interrupted, since an interrupt would also
    // stop the rollback while the idle session keeps cursors open.
    void setRunning(bool running) { m_running = running; }

private:
    static int vetoCommit(void* self);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::function<void()> m_stop;
    std::atomic<bool> m_killed { false };
    std::atomic<bool> m_running { false };
};

} // namespace platform::db::embedded
