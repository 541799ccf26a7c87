#pragma once

#include <QString>

struct sqlite3;

namespace platform::db::embedded {

struct SessionIdentity;

// The START WITH and NEXT expressions of a REFRESH clause, as written; empty when not given.
struct RefreshScheduleClause
{
    QString startWith;
    QString next;
    bool given() const { return !startWith.isEmpty() || !next.isEmpty(); }
};

// The automatic refresh of materialized views: the job of the refresh group a view is in runs
// dbms_refresh.refresh for the group at NEXT_DATE and again whenever its INTERVAL says. A view given a schedule
// outside any group gets a group of its own name, made to go when it has no members left.
class RefreshSchedules
{
public:
    RefreshSchedules(sqlite3* db, const SessionIdentity& who, const QString& nlsDateFormat)
        : m_db(db)
        , m_who(who)
        , m_nlsDateFormat(nlsDateFormat)
    {
    }

    // Puts the clause on the view's group: START WITH is the next refresh, or else NEXT as it evaluates now;
    // NEXT becomes the interval (NEXT NULL: none after the next refresh). ORA-23420 for a NEXT that is past.
    void schedule(qint64 mviewId, const QString& owner, const QString& name, const RefreshScheduleClause& clause);
    // The view leaves its refresh group; a group made to go with its members goes, with its job, when empty.
    void leaveGroup(qint64 mviewId);

private:
    qint64 makeGroup(const QString& owner, const QString& name, qint64 mviewId);

    sqlite3* m_db;
    const SessionIdentity& m_who;
    QString m_nlsDateFormat;
};

} // namespace platform::db::embedded
