#pragma once

#include "platform/db/embedded/diag/tracefilebuffer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::db::embedded {

// The process's trace flusher: one thread that writes out the lines traced sessions hand over to their trace files,
// so a session's call never waits for the file system. It sleeps while nothing waits; a session wakes it only when
// it sleeps, and once awake it lets the lines of a short while gather and writes each file's in one call. At the
// process's exit it writes out what is left.
class TraceFlusher
{
public:
    // How long lines gather after the flusher wakes, before it writes them out.
    static constexpr std::chrono::microseconds kGathering { 200 };

    static TraceFlusher& instance();
    TraceFlusher(const TraceFlusher&) = delete;
    TraceFlusher& operator=(const TraceFlusher&) = delete;

    void add(std::shared_ptr<TraceFileBuffer> file);
    // The file is no longer written out by the flusher; the caller writes out what is left of it.
    void remove(const TraceFileBuffer* file);
    // Lines were appended to the file.
    void handedOver(TraceFileBuffer& file);
    // Writes out every file's waiting lines in the calling thread.
    void writeOutAll();
    // Ends the flusher's thread and writes out what waits; files handed lines later write them at once.
    void stop();

private:
    TraceFlusher() = default;
    void run();
    bool anyPending(); // under m_mutex

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<TraceFileBuffer>> m_files;
    std::atomic<bool> m_sleeping { false };
    bool m_woken = false;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace platform::db::embedded
