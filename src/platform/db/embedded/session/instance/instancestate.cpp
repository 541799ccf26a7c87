#include "platform/db/embedded/session/instance/instancestate.h"

#include "platform/db/embedded/oraerror.h"

namespace platform::db::embedded {

InstanceState::InstanceState(const QString& folder)
    : m_page(folder + QStringLiteral("/instance-state"))
{
}

InstanceState::Shared& InstanceState::shared() const
{
    static_assert(sizeof(Shared) <= SharedPage::kSize);
    return m_page.data() ? *static_cast<Shared*>(m_page.data()) : m_own;
}

bool InstanceState::beginClosing()
{
    auto open = std::uint32_t(Mode::Open);
    return shared().mode.compare_exchange_strong(open, std::uint32_t(Mode::Closing), std::memory_order_acq_rel);
}

void InstanceState::cancelClosing()
{
    auto closing = std::uint32_t(Mode::Closing);
    shared().mode.compare_exchange_strong(closing, std::uint32_t(Mode::Open), std::memory_order_acq_rel);
}

std::uint32_t InstanceState::close(int error)
{
    Shared& state = shared();
    state.closedError.store(error, std::memory_order_release);
    const std::uint32_t next = state.incarnation.fetch_add(1, std::memory_order_acq_rel) + 1;
    state.mode.store(std::uint32_t(Mode::Down), std::memory_order_release);
    return next;
}

bool InstanceState::open()
{
    auto down = std::uint32_t(Mode::Down);
    return shared().mode.compare_exchange_strong(down, std::uint32_t(Mode::Open), std::memory_order_acq_rel);
}

void raiseInstanceNotOpen(InstanceState::Mode mode, bool logon)
{
    if (mode == InstanceState::Mode::Closing)
        raise(logon ? ora::kShutdownInProgress : ora::kImmediateShutdownInProgress);
    throw DatabaseError(ora::kOracleNotAvailable,
        QStringLiteral("ORACLE not available\nORA-27101: shared memory realm does not exist"));
}

} // namespace platform::db::embedded
