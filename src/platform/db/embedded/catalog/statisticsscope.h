#pragma once

#include "platform/db/embedded/statistics/histogramrequest.h"

#include <QString>

#include <optional>

namespace platform::db::embedded {

// Which optimizer statistics a gathering makes: the table's own (with its columns' and its GLOBAL index
// partitions'), its partitions' (with their LOCAL index partitions'), its subpartitions'; with a partition or
// subpartition named, only that one's. The table's columns get the histograms asked for, height-balanced ones when
// a sample size was given.
struct StatisticsScope
{
    bool table = true;
    bool partitions = true;
    bool subpartitions = true;
    QString partition;
    HistogramRequest histograms;
    bool sampled = false;

    // DBMS_STATS's GRANULARITY ('AUTO' when empty) for PARTNAME `partition`; none for an unknown granularity.
    static std::optional<StatisticsScope> ofGranularity(const QString& granularity, const QString& partition);
};

} // namespace platform::db::embedded
