#include "platform/db/embedded/session/interrupts/killswitch.h"

#include <sqlite3.h>

namespace platform::db::embedded {

SessionKillSwitch::SessionKillSwitch(sqlite3* db)
    : m_db(db)
{
    sqlite3_commit_hook(db, &SessionKillSwitch::vetoCommit, this);
}

int SessionKillSwitch::vetoCommit(void* self)
{
    return static_cast<SessionKillSwitch*>(self)->m_killed.load() ? 1 : 0;
}

void SessionKillSwitch::kill()
{
    m_killed = true;
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return;
    if (m_stop)
        m_stop();
    if (m_running)
        sqlite3_interrupt(m_db);
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionKillSwitch::whenKilled(std::function<void()> stop)
{
    std::lock_guard lock(m_mutex);
    m_stop = std::move(stop);
}

void SessionKillSwitch::detach()
{
    std::lock_guard lock(m_mutex);
    if (m_db)
        sqlite3_commit_hook(m_db, nullptr, nullptr);
    m_db = nullptr;
    m_stop = nullptr;
}

} // namespace platform::db::embedded
