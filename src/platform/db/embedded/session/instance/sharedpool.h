#pragma once

#include <QMutex>
#include <QString>

#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// A statement of the shared pool with what every program's calls of it did: executions, the calls that fetched all
// their rows and those under way, rows, elapsed and CPU time in microseconds, buffer gets, disk reads, sorts and
// fetches. Times of loading and last use in milliseconds since the epoch.
struct PooledStatement
{
    QString text;
    QString schema; // the schema it was parsed in
    qint64 userId = 0;
    qint64 firstLoad = 0;
    qint64 lastActive = 0;
    qint64 executions = 0;
    qint64 endOfFetch = 0;
    qint64 running = 0;
    qint64 rows = 0;
    qint64 elapsedMicroseconds = 0;
    qint64 cpuMicroseconds = 0;
    qint64 bufferGets = 0;
    qint64 diskReads = 0;
    qint64 sorts = 0;
    qint64 fetches = 0;
};

// The statements every program on the database sent, as an instance's shared pool keeps them: in a table of the
// instance's file (KL$SHARED_POOL), so that a program's statements stay after it has ended, until the pool is full
// and they are the least recently used, or the instance ends. The program that starts the instance empties it.
// Programs add what their calls did in batches (sqlarea.h), never a write per call. The table is instance memory,
// not data: its writes are not waited for to reach the disk.
class SharedPool
{
public:
    static constexpr int kKeptStatements = 1000;

    // The pool of the instance whose file is at that path; with an empty path, a pool this program keeps to itself
    // (where the folder beside the database cannot be written).
    SharedPool(const QString& instanceFilePath, bool instanceStarts);
    ~SharedPool();
    SharedPool(const SharedPool&) = delete;
    SharedPool& operator=(const SharedPool&) = delete;

    // Adds the figures of each change (differences since the last) to its statement's, which is kept with them when
    // the pool has it not; the least recently used half of the statements not under way goes when the pool is full.
    // Throws SqliteError when the file cannot be written: nothing is added then.
    void add(const std::vector<PooledStatement>& changes);
    std::vector<PooledStatement> statements() const;
    // ALTER SYSTEM FLUSH SHARED_POOL: the statements no program runs now are forgotten.
    void flush();

private:
    void open(const QString& path);

    sqlite3* m_db = nullptr;
    mutable QMutex m_mutex;
};

} // namespace platform::db::embedded
