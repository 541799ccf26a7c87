#pragma once

#include <QObject>

class QTimer;

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::db {
class Connection;
}

// Runs a window's database work on a worker thread of its own while the GUI thread goes on handling events,
// so that a long statement never freezes the program; the stop command cancels the statement on its
// connection. The caller waits for each piece of work as for a plain call.
class TSqlWorker : public QObject
{
    Q_OBJECT

public:
    explicit TSqlWorker(QObject* parent = nullptr);
    ~TSqlWorker() override;

    // Runs work on the worker thread and returns when it has ended, rethrowing what it threw. Events are
    // handled meanwhile; a call made while work runs runs the new work inline.
    void Run(const std::function<void()>& work);
    bool Running() const { return m_running; }

    // Asks the running statement to stop: the connection's cancel makes it fail with ORA-01013. The cancel is
    // repeated until the work ends, so that a statement the work starts after the first cancel stops too.
    // Stopped() stays true until Reset().
    void Stop(platform::db::Connection* connection);
    bool Stopped() const { return m_stopped; }
    void Reset() { m_stopped = false; }

signals:
    void RunningChanged(bool running);
    void finishedWork();

private:
    void loop();

    QTimer* m_cancelAgain = nullptr;
    platform::db::Connection* m_cancelled = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_work;
    std::exception_ptr m_error;
    bool m_quit = false;
    bool m_running = false;
    std::atomic<bool> m_stopped = false;
    // Last: the thread starts once everything it uses is built.
    std::thread m_thread;
};
