#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/statistics/instancememory.h"
#include "platform/db/embedded/statistics/segmentstatistics.h"
#include "platform/db/embedded/statistics/sqlarea.h"
#include "platform/db/embedded/storage/tempspace.h"

#include <QJsonArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// The statistics V$SESSTAT and V$MYSTAT show, numbered as V$STATNAME lists them. Each is SQLite's nearest
// counter: page cache hits and misses for consistent gets and physical reads, pages written for db block gets
// (and their bytes for redo size), the sorts of the session's statements, the SQL a PL/SQL block runs for
// recursive calls, and the calls and bytes that pass between the program and the session for the SQL*Net
// figures; the CPU time of the session's thread and the time of its calls, from each call to its last row, for CPU
// used and DB time; a sort whose runs SQLite wrote to a temporary file counts as "sorts (disk)". The sessions of other
// processes show the figures their process last published beside its session files. Session logical reads are the pages
// read from the cache and written. Every read goes through the page cache, so the direct reads stay 0, and the
// write-ahead log is written without a log buffer that could be full, so "redo buffer allocation retries" stays 0 too.
enum SessionStatistic {
    RecursiveCalls,
    DbBlockGets,
    ConsistentGets,
    PhysicalReads,
    RedoSize,
    BytesSent,
    BytesReceived,
    RoundTrips,
    SortsMemory,
    SortsDisk,
    SessionLogicalReads,
    PhysicalReadsDirect,
    PhysicalReadsDirectLob,
    RedoBufferAllocationRetries,
    CpuUsedBySession, // centiseconds, as the two below
    DbTimeCentiseconds,
    // The time model's figures in microseconds (V$SYS_TIME_MODEL), which V$STATNAME does not list: the CPU time and
    // the time of the calls the session has ended.
    DbCpuMicroseconds,
    DbTimeMicroseconds,
    SessionStatisticCount
};

// A figure of each statistic, by statistic#.
using StatisticFigures = std::array<qint64, SessionStatisticCount>;

// The names of the statistics in V$STATNAME, as a JSON array for the view.
extern const char* const SessionStatisticNamesJson;

// The counters of one session, kept while the session exists. Only the session adds to its figures; the views read
// them from other sessions' threads, so each figure is an atomic of its own and no lock is shared between sessions.
class alignas(64) SessionStatistics : public std::enable_shared_from_this<SessionStatistics>
{
public:
    SessionStatistics(const QString& database, int sid, sqlite3* db,
        std::shared_ptr<instancememory::SessionShare> memoryShare, std::shared_ptr<TempSpaceUse> tempSpace);
    ~SessionStatistics();
    SessionStatistics(const SessionStatistics&) = delete;
    SessionStatistics& operator=(const SessionStatistics&) = delete;

    void add(SessionStatistic statistic, qint64 amount);
    qint64 figure(SessionStatistic statistic) const;
    // Takes what the connection counted since the last sample into the figures; gives the pages and sorts.
    sqlarea::Work sample();
    // The pages the session has read from the cache and from the file and written, from its start: for the figures
    // of SQL trace, taken as differences.
    struct PageCounts
    {
        qint64 hits = 0;
        qint64 misses = 0;
        qint64 writes = 0;
    };
    PageCounts pages() const;
    // The session sends a statement (sqlarea.h).
    void beginCall(const sqlarea::Call& call);
    // The objects the call under way uses, known before it has run (while it waits for a lock).
    void callUses(const QSet<qint64>& objects);
    // A call from the program that started at `started`: one round trip and the bytes of its text, and one more
    // execution of its statement (sqlarea.h); the cursor it gets back counts the rows and bytes it hands out and
    // samples the connection when its rows are used up.
    std::unique_ptr<Cursor> countCall(const sqlarea::Call& call, std::chrono::steady_clock::time_point started,
        qint64 startedCpuMicroseconds, std::unique_ptr<Cursor> cursor);
    // A statement PL/SQL runs (a recursive call), started at `started` with the session's pages at `pagesBefore`:
    // one more execution of its statement, whose figures (those of its execution, then of its fetches) are its own;
    // the calling block's call counts them as well.
    std::unique_ptr<Cursor> countRecursiveCall(const sqlarea::Call& call, std::chrono::steady_clock::time_point started,
        qint64 startedCpuMicroseconds, const PageCounts& pagesBefore, std::unique_ptr<Cursor> cursor);
    void endRecursiveCall(const QString& sql, const sqlarea::Work& work, bool completed);
    // The call's work counts for its statement and for the objects it used.
    void endCall(const QString& sql, const QSet<qint64>& objects, const sqlarea::Work& work, bool completed);
    // A transaction committed: the pages its commit wrote count for the tables it changed.
    void countCommit(const std::vector<qint64>& tables);
    // What the session counted since the last take, for the instance's figures; under the lock of the sessions of
    // the process.
    StatisticFigures takeUncounted();

private:
    QString m_database;
    int m_sid;
    sqlite3* m_db;
    std::shared_ptr<instancememory::SessionShare> m_memoryShare;
    std::shared_ptr<TempSpaceUse> m_tempSpace; // null for a session without one
    qint64 m_pageSize = 4096;
    PageCounts m_sampled; // what sample() has taken from the connection's counters so far
    std::array<std::atomic<qint64>, SessionStatisticCount> m_figures {};
    StatisticFigures m_counted {}; // what takeUncounted() took so far
    segmentstatistics::SessionSegments m_segments;
    sqlarea::SessionCalls m_calls;
};

// The figures of a live session of this process on the database, as a JSON array by statistic#, for the other
// processes to read; empty when the process has no such session.
QJsonArray publishedFigures(const QString& database, int sid);
// The sum of the figures of the live sessions of this process on the database: it moves on with every change of one.
qint64 liveFiguresTotal(const QString& database);

// What the sessions of this process on the database counted since the last call, ended sessions included: for the
// instance's figures, which every program's sessions add to (Database::instanceStatistics).
StatisticFigures takeUncountedStatistics(const QString& database);

// KL_SESSTAT(sid, statistic#): a figure of a session of this process on the database file, NULL for others.
// KL_OTHER_SESSTATS_JSON(): the figures the sessions of other processes published, as a JSON array of objects of
// "sid" and "figures".
// KL_SYSSTAT(statistic#): the instance's figure: the sessions of every program on the database, ended ones included.
void registerStatisticsFunction(sqlite3* db, const QString& database);

} // namespace platform::db::embedded
