#include "platform/win/osversion.h"

#include <QSysInfo>

namespace platform::win {

OsVersion osVersion()
{
    constexpr int kWin32Nt = 2;
    return OsVersion { 10, 0, 0, kWin32Nt, QSysInfo::prettyProductName() };
}

} // namespace platform::win
