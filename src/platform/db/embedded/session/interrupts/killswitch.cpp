#include "platform/db/embedded/session/interrupts/killswitch.h"

#include <sqlite3.h>

namespace platform::db::embedded {

void SessionKillSwitch::kill()
{
    m_killed = true;
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return;
    if (m_running)
        sqlite3_interrupt(m_db);
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionKillSwitch::detach()
{
    std::lock_guard lock(m_mutex);
    m_db = nullptr;
}

} // namespace platform::db::embedded
