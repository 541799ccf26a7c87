#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace platform::db::embedded {

class Database;
class EmbeddedSession;

// Runs the due jobs of DBMS_JOB's queue while a session of the process has the database open: each job in a
// session of its own user on a thread of its own, so that no user's session waits for it.
class JobRunner
{
public:
    // Counts a logged-on session of the database; the first starts the runner.
    static void sessionStarted(const std::shared_ptr<Database>& database);
    // The last session to end stops the runner, cancelling a job it runs and waiting for it.
    static void sessionEnded(const Database* database);

    explicit JobRunner(std::weak_ptr<Database> database);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

private:
    void loop();
    void runDueJobs();

    std::weak_ptr<Database> m_database;
    sqlite3* m_queue = nullptr; // the runner thread's read-only connection to the job queue
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    EmbeddedSession* m_running = nullptr; // the session of the job running now, guarded by m_mutex
    std::thread m_thread;
};

} // namespace platform::db::embedded
