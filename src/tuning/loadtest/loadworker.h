#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
}

class TklThread;

// What every worker of a run shares: the commands (row number and text), the logon, the count of workers that
// ended, the first failing command, and the stop. The workers read it from their threads; the window reads it on
// the GUI thread.
class TLoadRun : public QObject
{
    Q_OBJECT

public:
    struct TCommand
    {
        int Row = 0;
        QString Text;
    };

    TLoadRun(QStringList connectionLines, QList<TCommand> commands, bool ignoreErrors);
    ~TLoadRun() override;

    // Starts one more worker; its index is the number of workers started before.
    void StartWorker();
    int WorkerCount() const { return FStarted.load(); }
    int FinishedCount() const { return FFinished.load(); }
    bool Stopped() const { return FStopped.load(); }
    // The first failing command ("コマンドNO:" + row, a line break and the error), empty when none.
    QString FirstError() const;
    // Stops the run: the statements running now are cancelled and the workers run no further command.
    void Stop();
    // Waits for every worker to end.
    void Wait();

    // Used by the workers.
    const QStringList& ConnectionLines() const { return FConnectionLines; }
    const QList<TCommand>& Commands() const { return FCommands; }
    // Records the first error of the run; true when this was it.
    bool RecordError(int row, const QString& message);
    // How many workers run now (started and not finished).
    int Running() const { return WorkerCount() - FinishedCount(); }
    // The connection name of a worker: "SESSION" and the first number from its index on that no live worker holds.
    QString TakeSessionName(int index);
    void ReleaseSessionName(const QString& name);

signals:
    // A worker's command failed first in the run (carried to the GUI thread), or a worker could not connect.
    void ErrorRecorded(const QString& text);
    void ConnectFailed(const QString& text);
    void WorkerFinished();

private:
    friend class TklThread;
    void Finished();

    QStringList FConnectionLines;
    QList<TCommand> FCommands;
    bool FIgnoreErrors;
    std::vector<std::unique_ptr<TklThread>> FWorkers;
    std::atomic<int> FStarted { 0 };
    std::atomic<int> FFinished { 0 };
    std::atomic<bool> FStopped { false };
    mutable QMutex FMutex; // the first error, the session names and the workers' connections
    QString FFirstError;
    QStringList FSessionNames;
};

// One session of a load test: a connection of its own (committing each command), opened on its own thread (through
// the GUI thread when six or more workers already run), every command once in order, then the end reported.
class TklThread : public QThread
{
    Q_OBJECT

public:
    TklThread(TLoadRun& run, int index);
    ~TklThread() override;

    int Index() const { return FIndex; }
    // Cancels the statement running now.
    void CancelStatement();

protected:
    void run() override;

private:
    void RunCommands(platform::db::Connection& connection);

    TLoadRun& FRun;
    int FIndex;
    QMutex FConnectionMutex;
    platform::db::Connection* FConnection = nullptr;
};
