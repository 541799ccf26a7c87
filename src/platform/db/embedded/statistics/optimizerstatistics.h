#pragma once

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/statisticsscope.h"
#include "platform/db/embedded/statistics/histogram.h"

#include <QByteArray>

#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// The optimizer statistics of a table and its columns, as DBMS_STATS keeps them in the dictionary: row count,
// blocks, average row length and the time of analysis; per column the distinct values, nulls, the lowest and
// highest value in the server's internal form, density and average length, and the histogram asked for (the
// lowest and highest values alone without one). A partitioned table's partitions and
// subpartitions, and the partitions of its partitioned indexes, have their rows counted and measured too.
class OptimizerStatistics
{
public:
    explicit OptimizerStatistics(sqlite3* db)
        : m_db(db)
    {
    }

    void gather(const ObjectRef& table, const StatisticsScope& scope = {});
    // Clears the statistics of the scope: with a partition named, that partition's (and those of its LOCAL index
    // partitions and, with the subpartitions, of its subpartitions), or that subpartition's.
    void remove(const ObjectRef& table, const StatisticsScope& scope = {});

    // A value as the server stores it internally (LOW_VALUE, HIGH_VALUE): NUMBER in its base-100 form, DATE in
    // seven bytes, texts in their bytes.
    static QByteArray internalForm(const QVariant& value, const QString& dataType);

private:
    struct StatisticsColumn
    {
        QString name;
        QString dataType;
    };
    std::vector<StatisticsColumn> columnsOf(const ObjectRef& table) const;
    void gatherTable(const ObjectRef& table, const std::vector<StatisticsColumn>& columns, const QString& now,
        const StatisticsScope& scope);
    // The histogram of a column with its non-null rows and distinct values, as the scope asks for it.
    Histogram histogramOf(const ObjectRef& table, const StatisticsColumn& column, const QVariant& low,
        const QVariant& high, qint64 present, qint64 distinct, const StatisticsScope& scope);
    void storeHistogram(const ObjectRef& table, const StatisticsColumn& column, const Histogram& histogram);
    void gatherPartitions(const ObjectRef& table, const std::vector<StatisticsColumn>& columns, const QString& now,
        const StatisticsScope& scope);
    void gatherIndexPartitions(const ObjectRef& table, const QString& now, const StatisticsScope& scope);

    sqlite3* m_db;
};

// KL_TABLE_ROWS(storage name): the rows a table holds now, NULL for a name that is no table; the dictionary weighs
// them against the gathered count.
void registerTableRowsFunction(sqlite3* db);

} // namespace platform::db::embedded
