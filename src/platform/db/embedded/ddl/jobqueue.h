#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

namespace platform::db::embedded {

struct SessionIdentity;

// DBMS_JOB's queue as DDL fills it: the jobs that refresh materialized views and purge their logs.
namespace jobqueue {

// The date an expression gives when evaluated now, as the queue keeps dates ('YYYY-MM-DD HH24:MI:SS'); empty for
// NULL.
QString evaluatedDate(sqlite3* db, const SessionIdentity& who, const QString& expression);

// The number of a new job: one past every number given before, also those of jobs since removed (SQL).
extern const QString kNextJobNumber;
// Keeps a number as given (SQL, ?1 the number).
extern const QString kKeepJobNumber;

// Adds a job that runs as the owner, in the statement's transaction, and gives its number; a NULL next date never
// comes, a NULL interval ends the job after its next run.
qint64 addJob(sqlite3* db, const QString& owner, const QString& what, const QVariant& nextDate,
    const QVariant& interval, const QString& nlsDateFormat);

} // namespace jobqueue

} // namespace platform::db::embedded
