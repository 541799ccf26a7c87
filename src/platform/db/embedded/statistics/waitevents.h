#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

struct sqlite3;

namespace platform::db::embedded::waitevents {

// The waits the engine really has, for V$SYSTEM_EVENT and V$SESSION_EVENT: a session waiting for another's
// transaction ("enq: TX - row lock contention") and a commit waiting for its journal to reach the file ("log file
// sync"). The sessions of this process are counted here; what they waited goes on to the instance's figures, which
// every program's sessions add to (Database::instanceStatistics), ended sessions included.
extern const char* const kRowLockContention;
extern const char* const kLogFileSync;

void countWait(const QString& database, int sid, const char* event, qint64 microseconds);
void forgetSession(const QString& database, int sid);

// The waits of an event (its event# in V$EVENT_NAME) that the sessions of this process on the database waited since
// the last call.
struct Waits
{
    int event = 0;
    qint64 count = 0;
    qint64 microseconds = 0;
};
std::vector<Waits> takeUncountedWaits(const QString& database);

// KL_EVENT_NAMES_JSON(): the events V$EVENT_NAME lists; KL_WAITS_JSON(): one entry per session of this process and
// event that waited, and one per event the instance waited for (sid 0), with its waits, time and (for a session)
// longest wait in microseconds.
void registerFunctions(sqlite3* db, const QString& database);

} // namespace platform::db::embedded::waitevents
