#include "platform/win/backgroundprocess.h"

#include <QThread>

namespace platform::win {

BackgroundProcess::BackgroundProcess(QObject* parent)
    : QObject(parent)
{
}

BackgroundProcess::~BackgroundProcess()
{
    if (!m_thread)
        return;
    m_stop->store(true);
    m_thread->wait();
}

bool BackgroundProcess::isRunning() const
{
    return m_running;
}

void BackgroundProcess::stop()
{
    if (m_running)
        m_stop->store(true);
}

bool BackgroundProcess::start(const ProcessRequest& request)
{
    if (isRunning())
        return false;
    if (m_thread)
        m_thread->wait();
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_running = true;
    ProcessRequest run = request;
    run.keepWaiting = [stop = m_stop] { return !stop->load(); };
    m_thread.reset(QThread::create([this, run] {
        QStringList output;
        const ProcessResult result = runProcess(run, [this, &output](OutputStream stream, const QString& text) {
            output.append(text);
            QMetaObject::invokeMethod(
                this, [this, stream, text] { emit line(stream, text); }, Qt::QueuedConnection);
        });
        // Queued to this object's thread; dropped when the object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, result, output] {
                m_running = false;
                emit finished(result, output);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

} // namespace platform::win
