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
// so a session's call never waits for the file system. Once awake it writes each file's waiting lines in one call
// at every gathering period, as long as there are any; then it sleeps until a session hands lines over again (a
// session wakes it only when it sleeps, so a busy session pays for no wake-ups). At the process's exit it writes
// out what is left.
class TraceFlusher
{
public:
    // How long lines gather before the flusher writes them out.
    static constexpr std::chrono::microseconds kGathering { 200 };

    static TraceFlusher& instance();
    TraceFlusher(const TraceFlusher&) = delete;
    TraceFlusher& operator=(const TraceFlusher&) = delete;

    void add(std::shared_ptr<TraceFileBuffer> file);
    // The file is no longer written out by the flusher; the caller writes out what is left of it.
    void remove(const TraceFileBuffer* file);
    // Lines were appended to the file.
    void handedOver(TraceFileBuffer& file);
    // Writes out every file's waiting lines in the calling thread; whether there were any.
    bool writeOutAll();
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
    std::atomic<bool> m_stopped { false };
    std::thread m_thread;
};

} // namespace platform::db::embedded
