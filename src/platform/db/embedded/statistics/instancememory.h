#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace platform::db::embedded::instancememory {

// The memory of the instance as the memory views show it, taken from SQLite's own figures of the sessions of this
// process on a database file:
// - the buffer cache is the page cache of a session's connection; db_cache_size sets its size (0 leaves SQLite's
//   default), and every session of the process takes a new size at its next call;
// - the shared pool holds the library cache (the prepared statements of the sessions' connections) and the
//   dictionary cache (the schemas the connections have read); shared_pool_size, when set above what they use, adds
//   the rest as free memory;
// - the fixed part is the rest of SQLite's heap, the redo buffers the index of the write-ahead log kept in memory.
// The library cache counts the session's query translations (found, made, made again after being dropped, dropped
// because the database changed), the dictionary cache the session's catalog reads (found prepared or prepared anew).

// A session's part of the instance: what its connection held at its last call and the session's library cache
// counts. The session alone changes it, under a lock of its own; the memory views read every session's.
class SessionShare;

// A session of this process uses its connection, until the share is let go; after each call it publishes what its
// connection holds and takes a new buffer cache size.
std::shared_ptr<SessionShare> attachSession(sqlite3* db);
void sessionCalled(SessionShare& share);

// The buffer cache size in force changed (bytes; 0 for SQLite's default): this connection takes it now, the other
// sessions at their next call.
void setBufferCacheSize(sqlite3* db, qint64 bytes);

enum class LibraryEvent { Hit, Miss, Reload };
void countLibrary(SessionShare& share, LibraryEvent event);
// A translation the library cache did not hold (a miss or a reload) took this long to make: the time a hit saves.
void countTranslationTime(SessionShare& share, qint64 microseconds);
void countInvalidations(sqlite3* db, qint64 count);
// A catalog read: found prepared in the session's cache, or prepared anew (a miss).
void countDictionary(sqlite3* db, const QString& sql, bool miss);

// KL_MEMORY_JSON(), KL_LIBRARYCACHE_JSON() and KL_ROWCACHE_JSON() for the memory views.
void registerFunctions(sqlite3* db);

} // namespace platform::db::embedded::instancememory
