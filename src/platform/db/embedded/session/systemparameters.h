#pragma once

#include <QString>

struct sqlite3;

namespace platform::db::embedded {

struct Token;

// The initialization parameters of the instance: V$PARAMETER shows those in force (KL$PARAMETERS), V$SPPARAMETER
// those kept for the next start (KL$SPPARAMETERS), which the database takes when it opens.
namespace systemparameters {

// Where ALTER SYSTEM SET puts a value.
enum class Scope { Memory, Spfile, Both };

// ON or OFF of a parameter such as recyclebin; ORA-00096 for any other value.
bool onOrOff(const Token& value, const QString& parameter);

// ALTER SYSTEM SET name = value: ORA-02065 for a name the instance does not know, ORA-02095 for a change in memory
// of a parameter fixed at start, ORA-02096 for one that takes DEFERRED without it, ORA-00096 for a value outside the
// parameter's choices. `value` is the text as Oracle shows it.
void set(sqlite3* db, const QString& name, const QString& value, Scope scope, bool deferred, const QString& comment);

// The values kept for the next start become the values in force (the instance starts).
void applySpfile(sqlite3* db);
// The memory of this program's part of the instance takes the sizes in force (also when it joins a running one).
void applyMemorySizes(sqlite3* db);

} // namespace systemparameters

} // namespace platform::db::embedded
