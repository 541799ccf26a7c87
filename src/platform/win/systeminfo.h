#pragma once

#include <QString>

namespace platform::win {

// The installed physical memory in megabytes, rounded; 0 when it cannot be read.
qint64 PhysicalMemoryMB();
// The built-in group the program's user counts in: "Administrator" for the superuser, else "Users".
QString UserGroupName();

} // namespace platform::win
