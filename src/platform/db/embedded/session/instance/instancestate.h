#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace platform::db::embedded {

// Whether the instance is open, being shut down or down, as every program on the database sees it: a page shared
// through a file in the folder of sessions, which keeps the state while no program has the database open, so that an
// instance shut down stays down until STARTUP. Each shutdown ends an incarnation of the instance: the sessions logged
// on before it are gone, and meet the error it ended them with.
class InstanceState
{
public:
    enum class Mode : std::uint32_t { Open, Closing, Down };

    // Where the file cannot be made, the state is this process's own.
    explicit InstanceState(const QString& folder);

    Mode mode() const { return Mode(shared().mode.load(std::memory_order_acquire)); }
    std::uint32_t incarnation() const { return shared().incarnation.load(std::memory_order_acquire); }
    // The error the last shutdown ended its sessions with (ORA-01089, or ORA-03113 after an abort).
    int closedError() const { return shared().closedError.load(std::memory_order_acquire); }

    // A shutdown starts: new logons are refused. False when the instance is not open.
    bool beginClosing();
    // A shutdown that waited for the sessions gave up: the instance is open again.
    void cancelClosing();
    // The instance is down: the incarnation ends, its sessions meeting `error`. Returns the new incarnation.
    std::uint32_t close(int error);
    // STARTUP: false when the instance was not down.
    bool open();

private:
    struct Shared
    {
        std::atomic<std::uint32_t> mode;
        std::atomic<std::uint32_t> incarnation;
        std::atomic<std::int32_t> closedError;
    };
    Shared& shared() const;

    SharedPage m_page;
    mutable Shared m_own {};
};

// ORA-01034 (with ORA-27101) while the instance is down; while it is being shut down ORA-01090 for a logon, ORA-01089
// for anything else.
[[noreturn]] void raiseInstanceNotOpen(InstanceState::Mode mode, bool logon);

} // namespace platform::db::embedded
