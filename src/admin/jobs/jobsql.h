#pragma once

#include <QString>

// The statements of the job queue list and the job editor. Job numbers and texts go as bind variables (:JOB,
// :WHAT, :NEXT_DATE, :INTERVAL); a next start goes as text in DateFormat.
namespace jobsql {

extern const QString List;
extern const QString Job;
extern const QString Remove;
extern const QString Run;
extern const QString Commit;
// The next start's text as the editor shows it and sends it: Oracle's format model and Qt's.
extern const QString DateFormat;
extern const QString DisplayDateFormat;

QString Broken(bool broken);
// A new job; :JOB receives its number. Without a next start or an interval NULL goes in their place.
QString Submit(bool hasNextDate, bool hasInterval, bool noParse);
QString NextDate();
QString Interval();
QString What();

} // namespace jobsql
