#include "workbench/fsqlworker.h"

#include "platform/db/connection.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int kCancelRepeatMs = 50;
}

TSqlWorker::TSqlWorker(QObject* parent)
    : QObject(parent)
    , m_cancelAgain(new QTimer(this))
    , m_thread([this] { loop(); })
{
    m_cancelAgain->setInterval(kCancelRepeatMs);
    connect(m_cancelAgain, &QTimer::timeout, this, [this] {
        if (m_running && m_cancelled)
            m_cancelled->cancel();
    });
}

TSqlWorker::~TSqlWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TSqlWorker::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_work; });
        if (m_quit)
            return;
        std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        lock.unlock();
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        QMetaObject::invokeMethod(
            this, [this] { emit finishedWork(); }, Qt::QueuedConnection);
    }
}

void TSqlWorker::Run(const std::function<void()>& work)
{
    if (m_running) {
        work();
        return;
    }
    m_running = true;
    emit RunningChanged(true);
    QEventLoop wait;
    const auto connection = connect(this, &TSqlWorker::finishedWork, &wait, &QEventLoop::quit);
    {
        std::lock_guard lock(m_mutex);
        m_error = nullptr;
        m_work = work;
    }
    m_wake.notify_all();
    wait.exec(QEventLoop::AllEvents);
    disconnect(connection);
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        error = std::exchange(m_error, nullptr);
    }
    m_running = false;
    m_cancelAgain->stop();
    emit RunningChanged(false);
    if (error)
        std::rethrow_exception(error);
}

void TSqlWorker::Stop(platform::db::Connection* connection)
{
    if (!m_running)
        return;
    m_stopped = true;
    m_cancelled = connection;
    if (!connection)
        return;
    connection->cancel();
    m_cancelAgain->start();
}
