#pragma once

#include <QString>

struct sqlite3;

namespace platform::db::embedded {

// Removes from a materialized view log the rows no materialized view needs any more. The fast-refreshed
// materialized views reading a master table directly use its log. A refresh of one of them reads the rows no
// refresh had read yet and gives them its refresh time as SNAPTIME$$; a row goes once every user of the log has
// been refreshed at or after that time. A log no materialized view uses keeps its rows. A log purged on a schedule
// (PURGE START WITH ... NEXT) keeps them past refreshes too: a job of the queue purges it.
class MaterializedViewLogPurge
{
public:
    explicit MaterializedViewLogPurge(sqlite3* db)
        : m_db(db)
    {
    }

    // After a refresh of a materialized view: the rows of the logs it uses take its refresh time, and those every
    // user has read go. Two refreshes of users of one log are given different times, so that each tells which rows
    // it read.
    void afterRefresh(qint64 mviewId) const;
    // TRUNCATE ... PURGE MATERIALIZED VIEW LOG: every row of the master's log.
    void purgeAll(qint64 masterId) const;

    // The master table ?1.?2 and the storage of its log: one row, none for a table without a log.
    static QString masterLogQuery();
    // Deletes from the log table `logStorage` the rows read by every user of the log of master ?1 but the ?2 least
    // recently refreshed; all of them when no other user is left.
    static QString purgeStatement(const QString& logStorage);
    // Keeps the time and the row count ?2 of a purge of the log of master ?1 for the _MVIEW_LOGS views.
    static QString recordStatement();

private:
    QString logStorage(qint64 masterId) const;

    sqlite3* m_db;
};

} // namespace platform::db::embedded
