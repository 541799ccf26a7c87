#pragma once

#include <QHash>
#include <QString>

struct sqlite3;

namespace platform::db::embedded {

// The initialization parameters of the instance: V$PARAMETER shows those in force (KL$PARAMETERS), V$SPPARAMETER
// those kept for the next start (KL$SPPARAMETERS), which the database takes when it opens.
namespace systemparameters {

// Where ALTER SYSTEM SET puts a value.
enum class Scope { Memory, Spfile, Both };

// ALTER SYSTEM SET name = value: ORA-02065 for a name the instance does not know, ORA-02095 for a change in memory
// of a parameter fixed at start, ORA-02096 for one that takes DEFERRED without it (or the other way round), ORA-02097
// with the cause under it for a value the parameter does not take. `value` is the text as written; `db` holds the
// instance's tables (InstanceFile). Gives the value as kept.
QString set(sqlite3* db, const QString& name, const QString& value, Scope scope, bool deferred, const QString& comment);

// ALTER SESSION SET name = value: the value as the session keeps it. ORA-02248 for a name that is no parameter,
// ORA-02095 for one fixed at start, ORA-02096 for one only ALTER SYSTEM changes, the cause of a value it does not
// take (ORA-00096, ORA-00068, ORA-02017, ORA-02097).
QString sessionValue(const QString& name, const QString& value);

// The values in force of the parameters ALTER SYSTEM changes DEFERRED, by their names, for a session logging on.
QHash<QString, QString> deferredValues(sqlite3* db);

// The values kept for the next start become the values in force (the instance starts), in the instance's tables.
void applySpfile(sqlite3* db);

} // namespace systemparameters

} // namespace platform::db::embedded
