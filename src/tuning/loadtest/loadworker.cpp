/*
 * Runs a load test as a set of sessions that each execute the same command list. StartWorker()
 * adds a TklThread, whose run() takes a session name, opens its own connection, passes through
 * RunCommands() and reports its end to the shared TLoadRun. Names and the first error are guarded
 * by FMutex, while the counters and the stop flag are atomics read without it. Stop() only asks
 * the workers to end, so it has to come before Wait() when a run is cut short, as in the
 * destructor.
 */
#include "tuning/loadtest/loadworker.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/statementkind.h"
#include "tuning/loadtest/loadcommands.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

// While at most this many workers run, a worker opens its connection on its own thread; beyond, through the GUI
// thread.
constexpr int kOwnThreadOpenLimit = 5;

} // namespace

TLoadRun::TLoadRun(QStringList connectionLines, QList<TCommand> commands, bool ignoreErrors)
    : FConnectionLines(std::move(connectionLines))
    , FCommands(std::move(commands))
    , FIgnoreErrors(ignoreErrors)
{
}

TLoadRun::~TLoadRun()
{
    Stop();
    Wait();
}

void TLoadRun::StartWorker()
{
    // WorkerCount() is read before the increment, so the first worker gets index 0. FStarted rises
    // before start(), so a worker already counts itself in Running().
    FWorkers.push_back(std::make_unique<TklThread>(*this, WorkerCount()));
    ++FStarted;
    FWorkers.back()->start();
}

QString TLoadRun::FirstError() const
{
    QMutexLocker lock(&FMutex);
    return FFirstError;
}

bool TLoadRun::RecordError(int row, const QString& message)
{
    {
        // The scope gives FMutex back before FirstError() locks it again below. QMutex is not
        // recursive, so holding it across that call would deadlock.
        QMutexLocker lock(&FMutex);
        if (!FFirstError.isEmpty())
            return false;
        FFirstError = QStringLiteral("コマンドNO:") + QString::number(row) + QStringLiteral("\r\n") + message;
    }
    if (!FIgnoreErrors)
        emit ErrorRecorded(FirstError());
    return true;
}

void TLoadRun::Stop()
{
    FStopped = true;
    for (const auto& worker : FWorkers)
        worker->CancelStatement();
}

void TLoadRun::Wait()
{
    // A worker may be waiting for the GUI thread to open its connection: those calls are served meanwhile.
    for (const auto& worker : FWorkers) {
        // Each wait lasts 20 ms, then the calls queued for the application object are delivered.
        // Without this, a worker blocked in its BlockingQueuedConnection call and the thread
        // waiting here would hold each other up forever.
        while (!worker->wait(QDeadlineTimer(20)) && QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

QString TLoadRun::TakeSessionName(int index)
{
    QMutexLocker lock(&FMutex);
    for (int number = index;; ++number) {
        // With index 2 while SESSION2 is still held, the loop goes on to SESSION3.
        const QString name = QStringLiteral("SESSION") + QString::number(number);
        if (!FSessionNames.contains(name)) {
            FSessionNames.append(name);
            return name;
        }
    }
}

void TLoadRun::ReleaseSessionName(const QString& name)
{
    QMutexLocker lock(&FMutex);
    FSessionNames.removeOne(name);
}

void TLoadRun::Finished()
{
    ++FFinished;
    emit WorkerFinished();
}

TklThread::TklThread(TLoadRun& run, int index)
    : FRun(run)
    , FIndex(index)
{
}

TklThread::~TklThread()
{
    wait();
}

void TklThread::CancelStatement()
{
    QMutexLocker lock(&FConnectionMutex);
    if (FConnection)
        FConnection->cancel();
}

void TklThread::run()
{
    const QString name = FRun.TakeSessionName(FIndex);
    try {
        platform::db::Connection connection(FRun.ConnectionLines());
        // Running() includes this worker: the fifth one alive still opens here, the sixth goes
        // through the GUI thread.
        if (FRun.Running() <= kOwnThreadOpenLimit || !QCoreApplication::instance()) {
            connection.open();
        } else {
            // Many sessions logging on at once: the GUI thread opens them one after another, each after its worker
            // has done what it can of the open on its own thread, so that the window stays responsive.
            connection.prepareOpen();
            QString failure;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    // The exception must not escape into the GUI thread's event loop, so its text
                    // is carried back and thrown again on the worker.
                    try {
                        connection.open();
                    } catch (const std::exception& error) {
                        failure = QString::fromUtf8(error.what());
                    }
                },
                Qt::BlockingQueuedConnection);
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
        }
        connection.setAutoCommit(true);
        {
            QMutexLocker lock(&FConnectionMutex);
            FConnection = &connection;
        }
        RunCommands(connection);
        {
            // Cleared under the lock while the connection still exists, so CancelStatement() does
            // not reach a destroyed object.
            QMutexLocker lock(&FConnectionMutex);
            FConnection = nullptr;
        }
    } catch (const std::exception& error) {
        emit FRun.ConnectFailed(name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    FRun.ReleaseSessionName(name);
    FRun.Finished();
}

void TklThread::RunCommands(platform::db::Connection& connection)
{
    platform::db::Query query(&connection);
    query.setParamCreation(false);
    for (const TLoadRun::TCommand& command : FRun.Commands()) {
        if (FRun.Stopped())
            return;
        try {
            query.close();
            query.setSql(loadcommands::RunnableText(command.Text));
            if (query.kind() == platform::db::StatementKind::Query) {
                query.open();
                // The rows are fetched and dropped; the stop is checked between rows too, not only
                // between commands.
                while (!query.eof() && !FRun.Stopped())
                    query.next();
                query.close();
            } else {
                query.execSql();
            }
        } catch (const std::exception& error) {
            // A failing command does not end the session: the loop goes on with the next one
            // unless the run was stopped.
            FRun.RecordError(command.Row, QString::fromUtf8(error.what()));
        }
    }
    query.close();
}
