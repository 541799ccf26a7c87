#pragma once

#include <mutex>

namespace platform::db {

class Connection;

// Held while a statement of the connection runs or a result of it is fetched, so that a worker thread
// fetching rows and the program's other statements on that connection take turns.
std::recursive_mutex& statementLock(const Connection* connection);
// Forgets the lock of a connection that goes.
void dropStatementLock(const Connection* connection);

} // namespace platform::db
