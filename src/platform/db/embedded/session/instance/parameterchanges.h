#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace platform::db::embedded {

// A count of the changes ALTER SYSTEM makes to the parameters in force, shared by every process that opens the
// database: a process that finds it moved on reads again the values its sessions act on (SQL_TRACE, OPEN_CURSORS),
// so that a setting reaches the sessions of every program, also of those started afterwards.
class ParameterChanges
{
public:
    // The count is kept in the folder of sessions beside the database; where it cannot be made, it is this
    // process's own.
    explicit ParameterChanges(const QString& folder);

    std::uint32_t count() const { return counter().load(std::memory_order_acquire); }
    void changed() { counter().fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint32_t>& counter() const;

    SharedPage m_page;
    mutable std::atomic<std::uint32_t> m_own { 0 };
};

} // namespace platform::db::embedded
