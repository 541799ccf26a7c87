#include "platform/win/threadcpuclock.h"

#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace platform::win {

namespace threadcpuclockdetail {

// Longest stretch the thread's CPU time is taken from the steady clock before the kernel's clock is read again.
constexpr qint64 kLongestStretchNs = 10'000'000;

qint64 nanoseconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A software event of the calling thread whose mapped page's sequence number the kernel moves each time it
// switches the thread in; closed with the thread.
class ThreadSwitchWatch
{
public:
    ThreadSwitchWatch()
    {
        perf_event_attr attr {};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_SOFTWARE;
        attr.config = PERF_COUNT_SW_TASK_CLOCK;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
        if (m_fd < 0)
            return;
        m_pageSize = size_t(sysconf(_SC_PAGESIZE));
        void* page = mmap(nullptr, m_pageSize, PROT_READ, MAP_SHARED, m_fd, 0);
        if (page == MAP_FAILED) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        m_page = static_cast<const perf_event_mmap_page*>(page);
    }
    ~ThreadSwitchWatch()
    {
        if (m_page)
            munmap(const_cast<perf_event_mmap_page*>(m_page), m_pageSize);
        if (m_fd >= 0)
            close(m_fd);
    }
    ThreadSwitchWatch(const ThreadSwitchWatch&) = delete;
    ThreadSwitchWatch& operator=(const ThreadSwitchWatch&) = delete;

    bool watching() const { return m_page != nullptr; }
    quint32 sequence() const { return __atomic_load_n(&m_page->lock, __ATOMIC_ACQUIRE); }

private:
    int m_fd = -1;
    size_t m_pageSize = 0;
    const perf_event_mmap_page* m_page = nullptr;
};

// The calling thread's watch and the last reading of the kernel's clock it counts on from.
struct ThreadClockState
{
    ThreadSwitchWatch watch;
    bool based = false;
    quint32 sequenceBase = 0;
    qint64 cpuBase = 0;
    qint64 steadyBase = 0;
    qint64 last = 0; // the last time handed out, so that a new base never turns the clock back
};

ThreadClockState& threadClockState()
{
    thread_local ThreadClockState state;
    return state;
}

} // namespace threadcpuclockdetail

qint64 ThreadCpuClock::nowMicroseconds()
{
    namespace detail = threadcpuclockdetail;
    detail::ThreadClockState& s = detail::threadClockState();
    if (!s.watch.watching())
        return detail::nanoseconds(CLOCK_THREAD_CPUTIME_ID) / 1000;
    const quint32 sequence = s.watch.sequence();
    const qint64 steady = detail::nanoseconds(CLOCK_MONOTONIC);
    qint64 cpu = 0;
    if (s.based && sequence == s.sequenceBase && s.watch.sequence() == sequence
        && steady - s.steadyBase < detail::kLongestStretchNs) {
        cpu = s.cpuBase + (steady - s.steadyBase);
    } else {
        // The sequence was read first: a switch while the base is taken shows at the next reading.
        s.sequenceBase = sequence;
        s.cpuBase = cpu = detail::nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        s.steadyBase = detail::nanoseconds(CLOCK_MONOTONIC);
        s.based = true;
    }
    s.last = std::max(s.last, cpu);
    return s.last / 1000;
}

} // namespace platform::win
