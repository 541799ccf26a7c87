#pragma once

#include "platform/db/embedded/storage/spacebound.h"

#include <QtGlobal>

struct sqlite3;

namespace platform::db::embedded {

// What a statement changing a table has to heed beside the change itself.
struct TableUse
{
    // A table of an index cluster takes no rows before the cluster has its index.
    bool waitsForClusterIndex = false;
    // Materialized views read the table, so a change makes them stale.
    bool feedsMaterializedViews = false;
    // What bounds the space its rows and index entries take, in each tablespace where anything does.
    std::vector<SpaceBound> spaces;

    static TableUse of(sqlite3* db, qint64 tableId);
};

} // namespace platform::db::embedded
