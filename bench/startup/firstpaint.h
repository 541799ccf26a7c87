#pragma once

#include <string>
#include <vector>

#include "desktopsession.h"

namespace startbench {

struct StartFigures
{
    std::string error; // empty when the program painted its main window
    double seconds = 0; // from the start of the process to the first drawing into its main window
    double peakMegabytes = 0; // the process's peak resident memory a settling time after that
};

// Starts a program in the session and times it to its main window's first paint: the X server's damage
// reports on every top-level window the process creates tell when the program first draws into one that
// the window manager frames (pop-ups and tool tips are left out), so the whole start up to the first
// painted main window is measured the same way for any program. The program is ended afterwards.
StartFigures measureStart(
    DesktopSession& session, const std::vector<std::string>& argv, const std::vector<std::string>& env);

} // namespace startbench
