#include "platform/db/embedded/session/jobrunner.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QDateTime>
#include <QScopeGuard>

#include <chrono>
#include <map>

namespace platform::db::embedded {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

struct Attached
{
    int sessions = 0;
    std::unique_ptr<JobRunner> runner;
};

std::mutex g_runnersMutex;

std::map<const Database*, Attached>& attachedRunners()
{
    static std::map<const Database*, Attached> runners;
    return runners;
}

} // namespace

void JobRunner::sessionStarted(const std::shared_ptr<Database>& database)
{
    const std::lock_guard lock(g_runnersMutex);
    Attached& attached = attachedRunners()[database.get()];
    if (attached.sessions++ == 0)
        attached.runner = std::make_unique<JobRunner>(database);
}

void JobRunner::sessionEnded(const Database* database)
{
    std::unique_ptr<JobRunner> stopped;
    {
        const std::lock_guard lock(g_runnersMutex);
        const auto it = attachedRunners().find(database);
        if (it == attachedRunners().end() || --it->second.sessions > 0)
            return;
        stopped = std::move(it->second.runner);
        attachedRunners().erase(it);
    }
    // Stops outside the lock: the job session being closed must not wait for it.
}

JobRunner::JobRunner(std::weak_ptr<Database> database)
    : m_database(std::move(database))
    , m_thread([this] { loop(); })
{
}

JobRunner::~JobRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_running)
            m_running->cancel();
    }
    m_wake.notify_all();
    m_thread.join();
}

void JobRunner::loop()
{
    const auto closeQueue = qScopeGuard([this] { sqlite3_close_v2(m_queue); });
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kPollInterval, [this] { return m_stop; });
        if (m_stop)
            break;
        lock.unlock();
        runDueJobs();
        lock.lock();
    }
}

void JobRunner::runDueJobs()
{
    const std::shared_ptr<Database> database = m_database.lock();
    if (!database || database->instanceMode() != InstanceState::Mode::Open)
        return;
    struct Due
    {
        qint64 job;
        QString user;
        QString schema;
    };
    std::vector<Due> due;
    // The queue is read on a connection of the runner's own, kept open between polls.
    if (!m_queue
        && sqlite3_open_v2(database->path().toUtf8().constData(), &m_queue, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK) {
        sqlite3_close_v2(m_queue);
        m_queue = nullptr;
        return;
    }
    try {
        Statement s(m_queue,
            QStringLiteral("SELECT JOB, PRIV_USER, SCHEMA_USER FROM KL$JOBS WHERE BROKEN = 'N' AND THIS_DATE IS NULL "
                           "AND NEXT_DATE <= ?1 ORDER BY NEXT_DATE, JOB"));
        s.bindAll(storedNow());
        while (s.step())
            due.push_back({ s.integer(0), s.text(1), s.text(2) });
    } catch (const SqliteError&) {
        return;
    }
    for (const Due& d : due) {
        try {
            auto session = EmbeddedSession::forJob(database, d.user, d.schema);
            {
                const std::lock_guard lock(m_mutex);
                if (m_stop)
                    return;
                m_running = session.get();
            }
            try {
                session->runQueuedJob(d.job);
            } catch (...) {
                // A failed job is counted in the queue; the runner goes on with the next.
            }
            const std::lock_guard lock(m_mutex);
            m_running = nullptr;
        } catch (...) {
            // The job's user cannot log on any more: the job waits.
        }
    }
}

} // namespace platform::db::embedded
