#pragma once

#include "platform/win/process.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace platform::win {

// One run of a program on a thread of its own, so that the caller's thread goes on handling its events: each line
// the program writes arrives on the caller's thread as it is written, then finished with the result and all the
// lines, in their order. Destroying the object ends a program still running and waits for its thread.
class BackgroundProcess : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundProcess(QObject* parent = nullptr);
    ~BackgroundProcess() override;

    // Starts the run; false while an earlier one is still running. The request's keepWaiting is not used.
    bool start(const ProcessRequest& request);
    bool isRunning() const;
    // Ends the program of a run that has not ended yet; its end is told as usual, the result marked stopped.
    void stop();

signals:
    void line(platform::win::OutputStream stream, const QString& text);
    void finished(const platform::win::ProcessResult& result, const QStringList& output);

private:
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic_bool> m_stop;
    // From a start until its end has been told.
    bool m_running = false;
};

} // namespace platform::win
