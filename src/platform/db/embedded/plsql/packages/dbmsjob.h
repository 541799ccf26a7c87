#pragma once

#include <QString>

namespace platform::db::embedded::plsql {

class Context;
struct Value;

// The date a job never runs at (a broken job's, one without a schedule).
extern const QString kNeverRunDate;

// A date as the job queue keeps it ('YYYY-MM-DD HH24:MI:SS'); NULL is now.
QString jobDate(const Value& v);

// An interval as the queue keeps it: its text, checked by evaluating it now; ORA-23420 for a time past.
QString checkedInterval(Context& ctx, const Value& v);

// Adds a job of the session's user to the queue, in the session's transaction, and gives its number.
qint64 addJob(Context& ctx, const QString& what, const QString& nextDate, const QString& interval);

// The anonymous block that runs a job's WHAT, with the binds :JOB, :NEXT_DATE (in and out, as
// 'YYYY-MM-DD HH24:MI:SS') and :BROKEN (out, 'Y' or 'N').
QString jobBlock(const QString& what);

} // namespace platform::db::embedded::plsql
