#include "platform/win/threadcpuclock.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using platform::win::ThreadCpuClock;

namespace {

qint64 kernelThreadCpuMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void runFor(qint64 cpuMicroseconds)
{
    const qint64 until = kernelThreadCpuMicroseconds() + cpuMicroseconds;
    while (kernelThreadCpuMicroseconds() < until) { }
}

qsizetype openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

} // namespace

TEST(ThreadCpuClockTest, CountsTheThreadsRunningTimeAndNotItsSleeps)
{
    // Sleeps shorter than the longest stretch the clock goes without the kernel's reading: only the switch of the
    // thread tells that it did not run. A clock that missed it would count most of the 90 ms slept.
    constexpr int kRounds = 30;
    const qint64 kernelStart = kernelThreadCpuMicroseconds();
    const qint64 start = ThreadCpuClock::nowMicroseconds();
    qint64 acrossSleeps = 0;
    qint64 kernelAcrossSleeps = 0;
    for (int i = 0; i < kRounds; ++i) {
        runFor(1000);
        const qint64 before = ThreadCpuClock::nowMicroseconds();
        const qint64 kernelBefore = kernelThreadCpuMicroseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const qint64 kernelAfter = kernelThreadCpuMicroseconds();
        const qint64 after = ThreadCpuClock::nowMicroseconds();
        EXPECT_GE(after, before);
        acrossSleeps += after - before;
        kernelAcrossSleeps += kernelAfter - kernelBefore;
    }
    const qint64 used = ThreadCpuClock::nowMicroseconds() - start;
    const qint64 kernelUsed = kernelThreadCpuMicroseconds() - kernelStart;
    EXPECT_LT(acrossSleeps, kernelAcrossSleeps + 10000);
    EXPECT_GE(kernelUsed, kRounds * 1000);
    EXPECT_NEAR(double(used), double(kernelUsed), 15000.0) << "the work between the sleeps";
}

TEST(ThreadCpuClockTest, EachThreadHasItsOwnClockClosedWithTheThread)
{
    const qsizetype filesBefore = openFiles();
    qint64 otherUsed = -1;
    std::thread other([&] {
        const qint64 start = ThreadCpuClock::nowMicroseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        otherUsed = ThreadCpuClock::nowMicroseconds() - start;
    });
    const qint64 start = ThreadCpuClock::nowMicroseconds();
    runFor(20000);
    const qint64 used = ThreadCpuClock::nowMicroseconds() - start;
    other.join();
    EXPECT_GE(used, 15000) << "this thread's work";
    EXPECT_LT(otherUsed, 10000) << "the other thread slept while this one worked";
    EXPECT_EQ(openFiles(), filesBefore) << "the other thread's event is closed at its end";
}
