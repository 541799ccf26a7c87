#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

namespace platform::db::embedded {

// The instance's own figures, which every program on the database adds its sessions' work to: the system statistics
// by statistic# (V$SYSSTAT, V$SYS_TIME_MODEL) and the waits by event# (V$SYSTEM_EVENT). A page shared through a file
// in the folder of sessions holds them; the program that starts the instance sets them to 0, as a server's instance
// starts counting afresh. Where the page cannot be had, the figures are this program's own.
class InstanceStatistics
{
public:
    static constexpr int kStatistics = 128;
    static constexpr int kEvents = 64;

    explicit InstanceStatistics(const QString& folder);

    // The instance starts: every figure is 0 again.
    void clear();
    void addStatistic(int statistic, qint64 amount);
    qint64 statistic(int statistic) const;
    struct Waits
    {
        qint64 count = 0;
        qint64 microseconds = 0;
    };
    void addWaits(int event, const Waits& waits);
    Waits waits(int event) const;

private:
    // The statistics, then for each event its count and time.
    static constexpr size_t kSlots = size_t(kStatistics + 2 * kEvents);
    static_assert(kSlots * sizeof(std::int64_t) <= SharedPage::kSize);

    std::atomic<std::int64_t>* counters() const;
    void add(int slot, qint64 amount);
    qint64 read(int slot) const;

    SharedPage m_page;
    mutable std::array<std::atomic<std::int64_t>, kSlots> m_own {};
};

} // namespace platform::db::embedded
