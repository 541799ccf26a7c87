#include "platform/db/statementlock.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <map>
#include <memory>

namespace platform::db {

namespace {

// Long enough for a fetch of a block of rows on another thread, short enough not to be felt.
constexpr std::chrono::milliseconds kGuiPatience { 250 };

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<const Connection*, std::unique_ptr<StatementMutex>>& registry()
{
    static std::map<const Connection*, std::unique_ptr<StatementMutex>> locks;
    return locks;
}

StatementMutex& statementLock(const Connection* connection)
{
    std::lock_guard guard(registryMutex());
    auto& lock = registry()[connection];
    if (!lock)
        lock = std::make_unique<StatementMutex>();
    return *lock;
}

} // namespace

std::unique_lock<StatementMutex> lockStatements(const Connection* connection)
{
    if (!connection)
        return {};
    StatementMutex& mutex = statementLock(connection);
    if (!onGuiThread())
        return std::unique_lock(mutex);
    std::unique_lock lock(mutex, kGuiPatience);
    if (!lock.owns_lock())
        throw DatabaseError(messages::connectionBusy());
    return lock;
}

void dropStatementLock(const Connection* connection)
{
    std::lock_guard guard(registryMutex());
    registry().erase(connection);
}

} // namespace platform::db
