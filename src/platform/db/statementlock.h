#pragma once

#include <mutex>

namespace platform::db {

class Connection;
class DatabaseError;

using StatementMutex = std::recursive_timed_mutex;

// Takes the lock held while a statement of the connection runs or a result of it is fetched, so that a worker
// thread fetching rows and the program's other statements on that connection take turns; nothing to take
// without a connection. Other threads
// wait for it as long as it takes. The GUI thread must never freeze behind a statement that runs on another
// thread: it waits a moment for its turn and then fails with the data layer's busy error.
std::unique_lock<StatementMutex> lockStatements(const Connection* connection);

// Whether the error is that busy error.
bool IsConnectionBusy(const DatabaseError& error);
// Whether the connection could take a statement of this thread at once: no other thread runs or fetches one.
bool StatementsIdle(const Connection& connection);

} // namespace platform::db
