/*
 * Builds a private X session out of child processes and takes it down again. The constructor
 * starts Xvfb, then the session bus, then openbox, because the window manager is given the display
 * and the bus address found in the first two steps. A step that fails leaves its reason in
 * m_error, and the steps after it are not run. Waiting is done by polling against deadlines,
 * except for the bus, whose address is read from a pipe.
 */
#include "desktopsession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace startbench {

namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings' own buffers, so the strings must outlive it and stay
// unchanged meanwhile. The closing null pointer marks the end for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// A variable that is not set is left out, not passed on empty; an empty list of names gives an
// empty environment.
std::vector<std::string> inheritedEnvironment(std::initializer_list<const char*> names)
{
    std::vector<std::string> env;
    for (const char* name : names) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// A true answer also reaps the child, so its pid must not be signalled or waited for afterwards. A
// second call for the same child gives false.
bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create the atom if nobody has used the name yet. The call waits for
    // the reply and gives XCB_ATOM_NONE when none comes.
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

pid_t spawnQuiet(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    // posix_spawn takes arrays of non-const char pointers, hence the copies.
    std::vector<std::string> args = argv, vars = env;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The first argument is used as a path, with no search through PATH, so argv must not be empty
    // and should name the full path.
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(), pointers(vars).data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void endProcess(pid_t pid)
{
    // 0 stands for a process that never started; kill would take it as the caller's whole process
    // group.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (exited(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be ignored, so a blocking wait is enough to reap the child here.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

DesktopSession::DesktopSession()
{
    // Without a display the bus is not tried. The result of waitForWindowManager is not needed, as
    // it sets m_error itself.
    if (startServer() && startBus()) {
        std::vector<std::string> env = inheritedEnvironment({ "PATH" });
        env.push_back("DISPLAY=" + m_display);
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_busAddress);
        env.push_back("HOME=" + std::filesystem::temp_directory_path().string());
        m_windowManager = spawnQuiet({ "/usr/bin/openbox" }, env);
        if (!m_windowManager)
            m_error = "openbox did not start";
        else
            waitForWindowManager();
    }
}

DesktopSession::~DesktopSession()
{
    // The connection is closed while its server still runs, then the processes end in reverse
    // order of their start. After a partial start the unused members are still null or 0 and are
    // skipped.
    if (m_connection)
        xcb_disconnect(m_connection);
    endProcess(m_windowManager);
    endProcess(m_bus);
    endProcess(m_server);
}

std::vector<std::string> DesktopSession::environment(const std::string& home) const
{
    std::vector<std::string> env = inheritedEnvironment({ "PATH", "LANG" });
    // All the folders lie under the given home, so programs with different homes do not share
    // settings or caches through them.
    for (const std::string& entry :
        { "DISPLAY=" + m_display, "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress, std::string("QT_QPA_PLATFORM=xcb"),
            "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + home })
        env.push_back(entry);
    return env;
}

bool DesktopSession::startServer()
{
    // the first display number nobody holds, far above the ones people use by hand
    int number = 140;
    // With lock files for 140 and 141 present, the display becomes :142. The search stops at 400,
    // which is then tried without a look at its lock.
    while (number < 400 && std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    m_display = ":" + std::to_string(number);
    m_server = spawnQuiet(
        { "/usr/bin/Xvfb", m_display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp" }, inheritedEnvironment({}));
    if (!m_server) {
        m_error = "Xvfb did not start";
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (exited(m_server)) {
            // exited has already reaped the server, so the destructor must not signal this pid.
            m_server = 0;
            break;
        }
        // xcb_connect returns an object even on failure, which has to be released before the next
        // try. Failures are expected until the server listens.
        m_connection = xcb_connect(m_display.c_str(), nullptr);
        if (!xcb_connection_has_error(m_connection))
            return true;
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "Xvfb did not accept connections on " + m_display;
    return false;
}

bool DesktopSession::startBus()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        m_error = "no pipe for the session bus";
        return false;
    }
    // --nofork keeps the spawned pid the daemon's own, so that endProcess reaches it.
    std::vector<std::string> args = { "/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=3" };
    std::vector<std::string> env = inheritedEnvironment({ "PATH" });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_bus, args[0].c_str(), &actions, nullptr, pointers(args).data(), pointers(env).data()) != 0)
        m_bus = 0;
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end open, the read below would never see the end of the pipe if
    // the daemon died without writing.
    close(pipeEnds[1]);
    char buffer[512];
    std::string line;
    ssize_t got = 0;
    // The address may come in several parts; reading stops at the line break, at the end of the
    // pipe or on an error.
    while (line.find('\n') == std::string::npos && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        line.append(buffer, size_t(got));
    close(pipeEnds[0]);
    m_busAddress = line.substr(0, line.find('\n'));
    if (!m_bus || m_busAddress.empty()) {
        m_error = "the session bus did not start";
        return false;
    }
    return true;
}

bool DesktopSession::waitForWindowManager()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // A window manager following the EWMH convention sets this property on the root window, which
    // makes it the sign that openbox is in charge.
    const xcb_atom_t check = atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // A property that is not set still gets a reply, with length 0.
        const bool managed = reply && xcb_get_property_value_length(reply) > 0;
        free(reply);
        if (managed)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_error = "openbox did not take over the screen";
    return false;
}

} // namespace startbench
