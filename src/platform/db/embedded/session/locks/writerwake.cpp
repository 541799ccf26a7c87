#include "platform/db/embedded/session/locks/writerwake.h"

#include <algorithm>
#include <climits>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

long futex(std::atomic<std::uint32_t>* word, int operation, std::uint32_t value, const timespec* timeout)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), operation, value, timeout, nullptr, 0);
}

} // namespace

WriterWake::WriterWake(const QString& folder)
    : m_page(folder + QStringLiteral("/writer-wake"))
    , m_shared(static_cast<Shared*>(m_page.data()))
{
}

std::uint32_t WriterWake::ended() const
{
    return m_shared ? m_shared->ended.load() : 0;
}

void WriterWake::waitPast(std::uint32_t seen, std::chrono::milliseconds limit) const
{
    if (!m_shared) {
        std::this_thread::sleep_for(limit);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    while (m_shared->ended.load() == seen) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            return;
        if (!(takeWatch() && watchedPast(seen)))
            sleepPast(seen, left);
    }
}

void WriterWake::sleepPast(std::uint32_t seen, std::chrono::nanoseconds limit) const
{
    const auto nanos = limit.count();
    const timespec timeout { time_t(nanos / 1000000000), long(nanos % 1000000000) };
    m_shared->waiters.fetch_add(1);
    // The word holding another value than `seen` returns at once.
    futex(&m_shared->ended, FUTEX_WAIT, seen, &timeout);
    m_shared->waiters.fetch_sub(1);
}

bool WriterWake::takeWatch() const
{
    std::uint32_t handedOut = 1;
    return m_shared->watch.compare_exchange_strong(handedOut, 0);
}

bool WriterWake::watchedPast(std::uint32_t seen) const
{
    // About as long as a woken sleeper takes to run: a transaction that ends sooner is seen at once, and a watcher of
    // a longer one sleeps again, woken by the end like any other waiter.
    constexpr std::chrono::microseconds kLongestWatch { 100 };
    m_shared->watchers.fetch_add(1);
    const auto until = std::chrono::steady_clock::now() + kLongestWatch;
    while (m_shared->ended.load() == seen && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    m_shared->watchers.fetch_sub(1);
    return m_shared->ended.load() != seen;
}

void WriterWake::lockTaken()
{
    if (!m_shared || m_shared->waiters.load() == 0)
        return;
    m_shared->watch.store(1);
    if (m_shared->watchers.load() == 0)
        futex(&m_shared->ended, FUTEX_WAKE, 1, nullptr);
}

void WriterWake::wakeAll()
{
    moveOn(INT_MAX);
}

void WriterWake::moveOn(int wakes)
{
    if (!m_shared)
        return;
    m_shared->ended.fetch_add(1);
    // A watcher sees the count move and tries the lock; sleepers wake only when no one watches, or all of them.
    if (m_shared->waiters.load() > 0 && (wakes == INT_MAX || m_shared->watchers.load() == 0))
        futex(&m_shared->ended, FUTEX_WAKE, std::uint32_t(wakes), nullptr);
}

} // namespace platform::db::embedded
