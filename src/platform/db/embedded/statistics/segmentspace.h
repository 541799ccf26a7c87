#pragma once

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace platform::db::embedded {

// The extent the system gives a segment next once it holds `allocated` bytes.
qint64 systemExtentAfter(qint64 allocated);

// The space each table and index of a connection's database file takes, read from the file's pages (SQLite's
// dbstat table), for the segment views. Walking the pages costs time in proportion to the file, so what was read
// is kept while nothing has changed the file: no other connection has committed, this one has changed no row,
// and (as a statement rolled back to a savepoint changes pages without counting a change) no call has run inside
// an open transaction since.
class SegmentSpace
{
public:
    // Registers KL_SEGMENT_BYTES(storage name) and the extent functions (KL_EXTENT_COUNT, KL_EXTENT_TOTAL and
    // KL_EXTENT_SIZE, see segmentspace.cpp) and KL_PARTITION_SHARE on the session's connection.
    void attach(sqlite3* db);
    // A new call of the session begins.
    void startCall();
    // The bytes of the pages of a table or index (its SQLite name); nothing when the file holds no such b-tree.
    std::optional<qint64> bytesOf(const QString& storageName);
    // The share (0 to 1) of the rows of a partitioned table, or of the table under a partitioned index, that its
    // partition (or the subpartition in it) holds.
    double shareOf(qint64 objectId, const QString& partition, const QString& subpartition);
    // Forgets what was read: a statement or transaction undone takes back pages without counting a change.
    void forget();

private:
    struct Version
    {
        unsigned int data = 0;
        qint64 changes = -1;
        bool operator==(const Version&) const = default;
    };
    // The rows of a partitioned object's table: in all, and in each partition and subpartition ("P" and "P/S").
    struct PartitionRows
    {
        qint64 total = 0;
        QHash<QString, qint64> rows;
    };
    Version currentVersion() const;
    // Forgets what was read when the file has changed since.
    void refresh();
    PartitionRows readPartitionRows(qint64 objectId);
    void readAll();
    std::optional<qint64> readOne(const QString& storageName);

    sqlite3* m_db = nullptr;
    Version m_version;
    QHash<QString, qint64> m_bytes; // by SQLite name; -1 for a name the file does not hold
    QHash<qint64, PartitionRows> m_partitionRows; // by object
    bool m_complete = false;
    int m_singleReads = 0;
};

} // namespace platform::db::embedded
