#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace platform::db::embedded {

// A prepared SQLite statement that finalizes itself.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return m_stmt; }
    Statement& bind(int index, const QVariant& value);
    // Binds UTF-8 text that stays in place until the statement is reset; an empty text is NULL.
    Statement& bindText(int index, QByteArrayView utf8);
    // Binds the values to ?1, ?2, ... in order.
    template <typename... Args> Statement& bindAll(const Args&... values)
    {
        int i = 0;
        (bind(++i, QVariant::fromValue(values)), ...);
        return *this;
    }
    // Steps once; true while a row is available. Throws SqliteError.
    bool step();
    void reset();
    void exec() { step(); }

    QVariant value(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    int columnCount() const { return sqlite3_column_count(m_stmt); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// The idle prepared statements of a connection, kept by their text for the next query of that text: preparing a
// query over the dictionary views costs far more than running it for one object. A statement taken is the caller's
// until it is handed back (by the cursor reading its rows); a text asked for while its statements are all in use gets
// a new one. The shelf holds a bounded number, the one handed back longest ago going first. SQLite prepares a kept
// statement again by itself when the schema has changed since.
class StatementShelf
{
public:
    explicit StatementShelf(sqlite3* db)
        : m_db(db)
    {
    }

    // A kept statement of the text, or a new one.
    Statement take(const QString& sql);
    // Keeps the statement, reset and with its values unbound, for a later take of its text.
    void giveBack(const QString& sql, Statement statement);

private:
    sqlite3* m_db;
    QMutex m_mutex; // a cursor may be closed on another thread than the one that opened it
    std::vector<std::pair<QString, Statement>> m_idle; // the one handed back last at the end
};

// An error reported by SQLite, carried to the session which turns it into an Oracle error.
struct SqliteError
{
    int code;
    QString message;
};

// Holds a serialized connection's own lock for a scope: the SQLite calls made meanwhile take it again without
// waiting or an atomic operation. Nothing to hold on a connection opened without the lock.
class ConnectionLock
{
public:
    explicit ConnectionLock(sqlite3* db)
        : m_mutex(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(m_mutex);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

[[noreturn]] void throwSqlite(sqlite3* db);
void execSql(sqlite3* db, const QString& sql);

// While it lives, the connection's commits do not wait for the disk; the next commit that does, or the checkpoint,
// takes them there. For writes that are made again should they be lost.
class UnsyncedCommits
{
public:
    explicit UnsyncedCommits(sqlite3* db);
    ~UnsyncedCommits();
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

private:
    sqlite3* m_db;
};
// A figure the connection counts (SQLITE_DBSTATUS_*); with `reset` the counter starts again from 0 after the read.
qint64 connectionStatus(sqlite3* db, int op, bool reset = false);
QString quoteName(const QString& name); // "name" with inner quotes doubled
QString quotedPath(const QString& dotted); // "SCOTT.EMP.ENAME" as Oracle quotes a column in its messages
QString quoteText(const QString& text); // 'text' with inner quotes doubled

} // namespace platform::db::embedded
