/*
 * Finds a program's first paint through the X DAMAGE extension. measureStart sets up a PaintWatch
 * before it spawns the program, so that no window creation is missed, and reads the peak memory
 * before it ends the process. PaintWatch puts a damage object on each new candidate window and,
 * when one reports, compares the window's _NET_WM_PID with the spawned pid. It works on the
 * session's one connection and discards the events queued there, so measurements must run one
 * after another.
 */
#include "firstpaint.h"

#include <poll.h>
#include <sys/wait.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

namespace startbench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(30);
// time the program has after its first paint to do what it starts once it is shown, before its memory is read
constexpr auto kSettleTime = std::chrono::milliseconds(1000);

// Gives 0 when the property is missing or is not a single 32-bit value; that matches no spawned
// pid.
pid_t windowPid(xcb_connection_t* connection, xcb_atom_t pidAtom, xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
    free(reply);
    return pid;
}

// VmHWM is the kernel's peak resident size in kB: a line with 51200 kB gives 50. The process must
// still exist; without the line the result is 0.
double peakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// Damage objects on the top-level windows created since the start; the first one a window of the program
// reports is its first paint.
class PaintWatch
{
public:
    explicit PaintWatch(xcb_connection_t* connection)
        : m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_pidAtom(atom(connection, "_NET_WM_PID"))
    {
        // On the root window this mask reports the creation of its direct children, the top-level
        // windows.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // The extension expects the version exchange before its other requests; the answer itself
        // is not used.
        free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
        // The server assigns extension event numbers at run time, so the code is worked out from
        // its base. The -1 can equal no event type, as those are masked to 0 to 127.
        m_damageEvent = damage && damage->present ? damage->first_event + XCB_DAMAGE_NOTIFY : -1;
        xcb_flush(connection);
        // Drops events left from an earlier measurement, so they are not taken for this one's.
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection))
            free(stale);
    }

    ~PaintWatch()
    {
        for (const auto& [window, damage] : m_damages)
            xcb_damage_destroy(m_connection, damage);
        xcb_flush(m_connection);
        while (xcb_generic_event_t* stale = xcb_poll_for_event(m_connection))
            free(stale);
    }

    bool available() const { return m_damageEvent >= 0; }

    // Waits for the program's first paint into a framed window; false when it ended (ended set) or took too long.
    bool waitForFirstPaint(pid_t pid, Clock::time_point deadline, bool& ended)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (Clock::now() < deadline) {
            // The queue is emptied before poll, which sees only unread bytes on the socket and not
            // events xcb has already fetched.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool painted = handle(event, pid);
                free(event);
                if (painted)
                    return true;
            }
            int status = 0;
            // This reaps a child that has ended, so the caller must not end it again.
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (ended || xcb_connection_has_error(m_connection))
                return false;
            pollfd watch { fd, POLLIN, 0 };
            // The 20 ms limit brings the loop back to check for the program's end and the
            // deadline, and to pick up events queued while waiting for a reply.
            poll(&watch, 1, 20);
        }
        return false;
    }

private:
    bool handle(const xcb_generic_event_t* event, pid_t pid)
    {
        // The top bit only marks events sent by another client. Errors arrive here with type 0 and
        // match neither branch.
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (created->parent == m_root && !created->override_redirect) {
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                // At this level a report comes when the damage turns from empty to non-empty.
                // Nothing here clears it, so each object reports once.
                xcb_damage_create(m_connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection);
                m_damages[created->window] = damage;
            }
        } else if (type == m_damageEvent) {
            const auto* notice = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            // The pid is asked for now and not at creation, because a program can set the property
            // only after the window exists.
            if (windowPid(m_connection, m_pidAtom, notice->drawable) == pid)
                return true;
            // a frame of the window manager, or a window of someone else
            auto found = m_damages.find(notice->drawable);
            if (found != m_damages.end()) {
                xcb_damage_destroy(m_connection, found->second);
                xcb_flush(m_connection);
                // Forgotten here, so the destructor does not destroy the object a second time.
                m_damages.erase(found);
            }
        }
        return false;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_pidAtom;
    int m_damageEvent = -1;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
};

} // namespace

StartFigures measureStart(
    DesktopSession& session, const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    StartFigures figures;
    PaintWatch watch(session.connection());
    if (!watch.available()) {
        figures.error = "the X server has no DAMAGE extension";
        return figures;
    }
    // Taken before the spawn, so creating the process counts towards the time and the 30 second
    // limit.
    const auto started = Clock::now();
    const pid_t pid = spawnQuiet(argv, env);
    if (!pid) {
        figures.error = argv[0] + " did not start";
        return figures;
    }
    bool ended = false;
    if (watch.waitForFirstPaint(pid, started + kStartLimit, ended)) {
        figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::this_thread::sleep_for(kSettleTime);
        figures.peakMegabytes = peakMegabytes(pid);
    } else {
        figures.error = argv[0] + (ended ? " ended before it showed a window" : " showed no window");
    }
    // An ended program was already reaped in waitForFirstPaint, and its pid may by now belong to
    // another process. One that timed out is still running and is ended here.
    if (!ended)
        endProcess(pid);
    return figures;
}

} // namespace startbench
