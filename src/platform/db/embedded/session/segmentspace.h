#pragma once

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace platform::db::embedded {

// The space each table and index of a connection's database file takes, read from the file's pages (SQLite's
// dbstat table), for the segment views. Walking the pages costs time in proportion to the file, so what was read
// is kept while nothing has changed the file: no other connection has committed, this one has changed no row,
// and (as a statement rolled back to a savepoint changes pages without counting a change) no call has run inside
// an open transaction since.
class SegmentSpace
{
public:
    // Registers KL_SEGMENT_BYTES(storage name) and the extent functions (KL_EXTENT_COUNT, KL_EXTENT_TOTAL and
    // KL_EXTENT_SIZE, see segmentspace.cpp) on the session's connection.
    void attach(sqlite3* db);
    // A new call of the session begins.
    void startCall();
    // The bytes of the pages of a table or index (its SQLite name); nothing when the file holds no such b-tree.
    std::optional<qint64> bytesOf(const QString& storageName);

private:
    struct Version
    {
        unsigned int data = 0;
        qint64 changes = -1;
        bool operator==(const Version&) const = default;
    };
    Version currentVersion() const;
    void forget();
    void readAll();
    std::optional<qint64> readOne(const QString& storageName);

    sqlite3* m_db = nullptr;
    Version m_version;
    QHash<QString, qint64> m_bytes; // by SQLite name; -1 for a name the file does not hold
    bool m_complete = false;
    int m_singleReads = 0;
};

} // namespace platform::db::embedded
