#pragma once

#include <QtGlobal>

struct sqlite3;

namespace platform::db::embedded {

// Whether a materialized view still shows what its master tables hold. A change to a master table (any DML or a
// TRUNCATE) marks the materialized views reading it, directly or through views, as changed since their last
// refresh: they need compiling (STALENESS NEEDS_COMPILE, status INVALID) and, once compiled, are STALE until
// refreshed. The mark is written in the changing transaction, so a rollback takes it back.
class MaterializedViewStaleness
{
public:
    explicit MaterializedViewStaleness(sqlite3* db)
        : m_db(db)
    {
    }

    // Whether some materialized view reads the table.
    bool feedsMaterializedViews(qint64 tableId) const;
    void markChanged(qint64 tableId) const;
    // ALTER MATERIALIZED VIEW ... COMPILE: valid again, still stale.
    void markCompiled(qint64 mviewId) const;
    // A complete refresh: valid and fresh.
    void markRefreshed(qint64 mviewId) const;
    // ALTER MATERIALIZED VIEW ... CONSIDER FRESH: valid and fresh without a refresh.
    void markConsideredFresh(qint64 mviewId) const;

private:
    sqlite3* m_db;
};

} // namespace platform::db::embedded
