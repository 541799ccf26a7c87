#pragma once

#include <sys/types.h>
#include <xcb/xproto.h>

#include <string>
#include <vector>

namespace startbench {

// Starts a program with the given arguments and environment, its output thrown away; 0 when it cannot start.
pid_t spawnQuiet(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Ends a process this benchmark started and reaps it: SIGTERM, then SIGKILL after a grace period.
void endProcess(pid_t pid);
// The X atom of a name.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// A desktop session of its own for the start-up measurements: an X server (Xvfb), a session bus and a window
// manager (openbox), as a user's desktop has them.
class DesktopSession
{
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Empty when the session is running, otherwise what failed.
    const std::string& error() const { return m_error; }
    // The variables that put a program into this session, with a home folder of its own.
    std::vector<std::string> environment(const std::string& home) const;
    xcb_connection_t* connection() const { return m_connection; }

private:
    bool startServer();
    bool startBus();
    bool waitForWindowManager();

    std::string m_error;
    std::string m_display;
    std::string m_busAddress;
    pid_t m_server = 0;
    pid_t m_bus = 0;
    pid_t m_windowManager = 0;
    xcb_connection_t* m_connection = nullptr;
};

} // namespace startbench
