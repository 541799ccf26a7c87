#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace platform::db::embedded::waitevents {

// The waits the engine really has, for V$SYSTEM_EVENT and V$SESSION_EVENT: a session waiting for another's
// transaction ("enq: TX - row lock contention") and a commit waiting for its journal to reach the file ("log file
// sync"). Only the sessions of this process are counted; what ended sessions waited stays in the system figures.
extern const char* const kRowLockContention;
extern const char* const kLogFileSync;

void countWait(const QString& database, int sid, const char* event, qint64 microseconds);
void forgetSession(const QString& database, int sid);

// KL_EVENT_NAMES_JSON(): the events V$EVENT_NAME lists; KL_WAITS_JSON(): one entry per session and event that
// waited (sid 0: the system's totals) with its waits, time and longest wait in microseconds.
void registerFunctions(sqlite3* db, const QString& database);

} // namespace platform::db::embedded::waitevents
