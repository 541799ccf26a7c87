#pragma once

// The database versions (DBVer) from which the database information window reads a figure, and its size unit.
inline constexpr int kJavaPoolVersion = 80000; // V$SGASTAT has pools
inline constexpr int kCacheSizeVersion = 90000; // DB_CACHE_SIZE and the PGA target
inline constexpr int kMemoryTargetVersion = 110000; // MEMORY_TARGET
inline constexpr double kMegabyte = 1048576.0;
