#pragma once

namespace platform::db::embedded::tracelevel {

// The levels of event 10046 a session's SQL trace runs at: 1 the calls, 4 also the binds, 8 also the waits, 12
// both. 0 is off.
constexpr int Off = 0;
constexpr int Calls = 1;
constexpr int Binds = 4;
constexpr int Waits = 8;
constexpr int Highest = Calls | Binds | Waits;
inline bool withBinds(int level)
{
    return (level & Binds) != 0;
}
inline bool withWaits(int level)
{
    return (level & Waits) != 0;
}

} // namespace platform::db::embedded::tracelevel
