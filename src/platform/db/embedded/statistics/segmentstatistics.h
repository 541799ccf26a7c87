#pragma once

#include "platform/db/embedded/statistics/sqlarea.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <array>

struct sqlite3;

namespace platform::db::embedded::segmentstatistics {

// The figures of V$SEGMENT_STATISTICS, numbered as the view lists them. A statement's pages read from the cache
// and the file, and its pages written, count for every table it names (its logical reads, physical reads, block
// changes and physical writes); SQLite keeps no page counts per table, so a statement that joins two tables counts
// its pages for both. Direct reads and writes, buffer busy waits, ITL waits and row lock waits (SQLite waits for the
// whole file, not for a table) have no counterpart and stay 0.
enum Statistic {
    LogicalReads,
    BufferBusyWaits,
    DbBlockChanges,
    PhysicalReads,
    PhysicalWrites,
    PhysicalReadsDirect,
    PhysicalWritesDirect,
    ItlWaits,
    RowLockWaits,
    StatisticCount
};

using Figures = std::array<qint64, StatisticCount>;

// The figures one session counts, by object: each session counts into its own, under a lock no other session
// takes, and the view sums them with what ended sessions counted.
class SessionSegments
{
public:
    explicit SessionSegments(const QString& database);
    ~SessionSegments();
    SessionSegments(const SessionSegments&) = delete;
    SessionSegments& operator=(const SessionSegments&) = delete;

    // A program's call ended: its work counts for the objects it used.
    void countCall(const QSet<qint64>& objects, const sqlarea::Work& work);
    // The session's figure of an object so far.
    qint64 figure(qint64 objectId, Statistic statistic) const;

private:
    QString m_database;
    mutable QMutex m_mutex;
    QHash<qint64, Figures> m_figures;
};

// KL_SEGSTAT_NAMES_JSON(): the statistic names as a JSON array; KL_SEGSTAT(object id, statistic#): a figure.
void registerFunctions(sqlite3* db, const QString& database);

} // namespace platform::db::embedded::segmentstatistics
