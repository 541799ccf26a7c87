#pragma once

#include <QString>

// The lock monitor's statements.
namespace locksql {

// The locks of the instance with their sessions and objects, for the toggles pressed (at least one).
QString LockList(bool user, bool background);

} // namespace locksql
