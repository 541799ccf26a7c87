#include "platform/db/embedded/session/instance/instancestatistics.h"

namespace platform::db::embedded {

InstanceStatistics::InstanceStatistics(const QString& folder)
    : m_page(folder + QStringLiteral("/instance-statistics"))
{
}

std::atomic<std::int64_t>* InstanceStatistics::counters() const
{
    return m_page.data() ? static_cast<std::atomic<std::int64_t>*>(m_page.data()) : m_own.data();
}

void InstanceStatistics::clear()
{
    std::atomic<std::int64_t>* all = counters();
    for (size_t i = 0; i < kSlots; ++i)
        all[i].store(0, std::memory_order_relaxed);
}

void InstanceStatistics::add(int slot, qint64 amount)
{
    if (amount != 0)
        counters()[slot].fetch_add(amount, std::memory_order_relaxed);
}

qint64 InstanceStatistics::read(int slot) const
{
    return counters()[slot].load(std::memory_order_relaxed);
}

void InstanceStatistics::addStatistic(int statistic, qint64 amount)
{
    if (statistic >= 0 && statistic < kStatistics)
        add(statistic, amount);
}

qint64 InstanceStatistics::statistic(int statistic) const
{
    return statistic >= 0 && statistic < kStatistics ? read(statistic) : 0;
}

void InstanceStatistics::addWaits(int event, const Waits& waits)
{
    if (event < 0 || event >= kEvents)
        return;
    add(kStatistics + 2 * event, waits.count);
    add(kStatistics + 2 * event + 1, waits.microseconds);
}

InstanceStatistics::Waits InstanceStatistics::waits(int event) const
{
    if (event < 0 || event >= kEvents)
        return {};
    return { read(kStatistics + 2 * event), read(kStatistics + 2 * event + 1) };
}

} // namespace platform::db::embedded
