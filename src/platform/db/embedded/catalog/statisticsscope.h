#pragma once

#include <QString>

#include <optional>

namespace platform::db::embedded {

// Which optimizer statistics a gathering makes: the table's own (with its columns' and its GLOBAL index
// partitions'), its partitions' (with their LOCAL index partitions'), its subpartitions'; with a partition or
// subpartition named, only that one's.
struct StatisticsScope
{
    bool table = true;
    bool partitions = true;
    bool subpartitions = true;
    QString partition;

    // DBMS_STATS's GRANULARITY ('AUTO' when empty) for PARTNAME `partition`; none for an unknown granularity.
    static std::optional<StatisticsScope> ofGranularity(const QString& granularity, const QString& partition);
};

} // namespace platform::db::embedded
