#pragma once

#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform::db::embedded {

// The wake-up of the sessions waiting for the database's write lock, shared by every process that opens the file:
// a count of write transactions ended, in a small file mapped by each process, on which the waiters sleep (a futex)
// until a session that ends its transaction moves the count on. A waiter reads the count before it tries the lock;
// a transaction ended between its try and its sleep has moved the count, and the sleep returns at once.
//
// A sleeper takes a while to run once woken, often longer than a short transaction. So a session that takes the
// lock while others wait hands out a watch: the one waiter that takes it stays awake for about as long as a wake-up
// takes, watches the count and tries the lock the moment the transaction ends; an end that a waiter watches for wakes
// no sleeper. A transaction that lasts longer (a commit that syncs the disk) finds the watcher asleep again, so that
// waiters cost no processor time while they wait.
class WriterWake
{
public:
    // The file is kept in the folder of sessions beside the database; where it cannot be made, waits sleep their
    // whole time and nobody is woken.
    explicit WriterWake(const QString& folder);

    std::uint32_t ended() const;
    // Sleeps until the count moves on from `seen`, for `limit` at most.
    void waitPast(std::uint32_t seen, std::chrono::milliseconds limit) const;
    // A session took the write lock: one sleeping waiter, if any, wakes to watch for the end of its transaction.
    void lockTaken();
    // A write transaction ended: the watching waiter, or else one sleeper, takes the lock; the next end wakes the
    // next. Waking them all had every one of them try the lock and all but one sleep again, at every commit.
    void transactionEnded() { moveOn(1); }
    // A woken waiter gives up without the lock: the next one wakes in its place.
    void passTurn() { moveOn(1); }
    // Every waiter wakes to look again at why it waits (a session killed).
    void wakeAll();

private:
    void moveOn(int wakes);
    bool takeWatch() const;
    // True when the count moved on from `seen` while watched.
    bool watchedPast(std::uint32_t seen) const;
    void sleepPast(std::uint32_t seen, std::chrono::nanoseconds limit) const;

    struct Shared
    {
        std::atomic<std::uint32_t> ended;
        std::atomic<std::uint32_t> waiters; // asleep
        std::atomic<std::uint32_t> watch; // 1 while a watch is handed out and no waiter has taken it
        std::atomic<std::uint32_t> watchers; // awake, watching the count
    };
    SharedPage m_page;
    Shared* m_shared;
};

} // namespace platform::db::embedded
