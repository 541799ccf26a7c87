#include "platform/db/embedded/catalog/statisticsscope.h"

namespace platform::db::embedded {

std::optional<StatisticsScope> StatisticsScope::ofGranularity(const QString& granularity, const QString& partition)
{
    const QString level = granularity.trimmed().toUpper();
    StatisticsScope scope;
    scope.partition = partition;
    if (level.isEmpty() || level == u"AUTO" || level == u"ALL")
        return scope;
    if (level == u"GLOBAL") {
        scope.partition.clear();
        scope.partitions = scope.subpartitions = false;
    } else if (level == u"PARTITION") {
        scope.table = scope.subpartitions = false;
    } else if (level == u"SUBPARTITION") {
        scope.table = scope.partitions = false;
    } else if (level == u"DEFAULT" || level == u"GLOBAL AND PARTITION" || level == u"APPROX_GLOBAL AND PARTITION") {
        scope.subpartitions = false;
    } else {
        return std::nullopt;
    }
    return scope;
}

} // namespace platform::db::embedded
