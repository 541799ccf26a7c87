#pragma once

#include <QString>

// The load test window's statements.
namespace loadtestsql {

// The time the sessions have waited for locks, in microseconds.
QString TotalLockWait();
QString GatherSystemStats(bool start);
QString SystemStats();

} // namespace loadtestsql
