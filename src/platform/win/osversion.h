#pragma once

#include <QString>

namespace platform::win {

// The operating-system version record the program reports. The program imitates a current desktop system
// (major version 10); the service-pack text names the real system it runs on.
struct OsVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int platform = 0;
    QString servicePack;
};

OsVersion osVersion();

} // namespace platform::win
