#include "platform/db/statementlock.h"

#include <map>
#include <memory>

namespace platform::db {

namespace {

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<const Connection*, std::unique_ptr<std::recursive_mutex>>& registry()
{
    static std::map<const Connection*, std::unique_ptr<std::recursive_mutex>> locks;
    return locks;
}

} // namespace

std::recursive_mutex& statementLock(const Connection* connection)
{
    std::lock_guard guard(registryMutex());
    auto& lock = registry()[connection];
    if (!lock)
        lock = std::make_unique<std::recursive_mutex>();
    return *lock;
}

void dropStatementLock(const Connection* connection)
{
    std::lock_guard guard(registryMutex());
    registry().erase(connection);
}

} // namespace platform::db
