#include "platform/db/embedded/session/instance/sharedpool.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QMutexLocker>

#include <functional>

namespace platform::db::embedded {

namespace {

const char* const kColumns = "SQL_TEXT, PARSING_SCHEMA, USER_ID, FIRST_LOAD, LAST_ACTIVE, EXECUTIONS, END_OF_FETCH, "
                             "RUNNING, ROWS_PROCESSED, ELAPSED, CPU, GETS, READS, SORTS, FETCHES";

void transaction(sqlite3* db, const std::function<void()>& work)
{
    execSql(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        execSql(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

SharedPool::SharedPool(const QString& instanceFilePath, bool instanceStarts)
{
    try {
        open(instanceFilePath);
        if (instanceStarts)
            execSql(m_db, QStringLiteral("DELETE FROM KL$SHARED_POOL"));
    } catch (const SqliteError&) {
        // Kept to this program where the instance's file cannot take the table.
        open(QString());
    }
}

void SharedPool::open(const QString& path)
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throwSqlite(m_db);
    sqlite3_extended_result_codes(m_db, 1);
    // Another program's batch is a few statements long.
    sqlite3_busy_timeout(m_db, 10000);
    execSql(m_db,
        QStringLiteral("PRAGMA synchronous = OFF; CREATE TABLE IF NOT EXISTS KL$SHARED_POOL(SQL_TEXT TEXT PRIMARY KEY, "
                       "PARSING_SCHEMA TEXT, USER_ID INTEGER, FIRST_LOAD INTEGER, LAST_ACTIVE INTEGER, EXECUTIONS "
                       "INTEGER, END_OF_FETCH INTEGER, RUNNING INTEGER, ROWS_PROCESSED INTEGER, ELAPSED INTEGER, CPU "
                       "INTEGER, GETS INTEGER, READS INTEGER, SORTS INTEGER, FETCHES INTEGER)"));
}

SharedPool::~SharedPool()
{
    sqlite3_close_v2(m_db);
}

void SharedPool::add(const std::vector<PooledStatement>& changes)
{
    if (changes.empty())
        return;
    QMutexLocker lock(&m_mutex);
    transaction(m_db, [&] {
        Statement upsert(m_db,
            QStringLiteral(
                "INSERT INTO KL$SHARED_POOL(%1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, MAX(0, ?8), ?9, ?10, ?11, "
                "?12, ?13, ?14, ?15) ON CONFLICT(SQL_TEXT) DO UPDATE SET LAST_ACTIVE = MAX(LAST_ACTIVE, "
                "excluded.LAST_ACTIVE), EXECUTIONS = EXECUTIONS + ?6, END_OF_FETCH = END_OF_FETCH + ?7, "
                "RUNNING = MAX(0, RUNNING + ?8), ROWS_PROCESSED = ROWS_PROCESSED + ?9, ELAPSED = ELAPSED + "
                "?10, CPU = CPU + ?11, GETS = GETS + ?12, READS = READS + ?13, SORTS = SORTS + ?14, "
                "FETCHES = FETCHES + ?15")
                .arg(QLatin1StringView(kColumns)));
        for (const PooledStatement& s : changes) {
            upsert.bindAll(s.text, s.schema, s.userId, s.firstLoad, s.lastActive, s.executions, s.endOfFetch, s.running,
                s.rows, s.elapsedMicroseconds, s.cpuMicroseconds, s.bufferGets, s.diskReads, s.sorts, s.fetches);
            upsert.exec();
            upsert.reset();
        }
        upsert = Statement();
        Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM KL$SHARED_POOL"));
        count.step();
        const qint64 kept = count.integer(0);
        count = Statement();
        if (kept <= kKeptStatements)
            return;
        Statement makeRoom(m_db,
            QStringLiteral("DELETE FROM KL$SHARED_POOL WHERE RUNNING = 0 AND LAST_ACTIVE < (SELECT LAST_ACTIVE FROM "
                           "KL$SHARED_POOL ORDER BY LAST_ACTIVE DESC LIMIT 1 OFFSET ?1)"));
        makeRoom.bindAll(kept / 2);
        makeRoom.exec();
    });
}

std::vector<PooledStatement> SharedPool::statements() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<PooledStatement> statements;
    Statement read(m_db, QStringLiteral("SELECT %1 FROM KL$SHARED_POOL").arg(QLatin1StringView(kColumns)));
    while (read.step()) {
        statements.push_back({ read.text(0), read.text(1), read.integer(2), read.integer(3), read.integer(4),
            read.integer(5), read.integer(6), read.integer(7), read.integer(8), read.integer(9), read.integer(10),
            read.integer(11), read.integer(12), read.integer(13), read.integer(14) });
    }
    return statements;
}

void SharedPool::flush()
{
    QMutexLocker lock(&m_mutex);
    execSql(m_db, QStringLiteral("DELETE FROM KL$SHARED_POOL WHERE RUNNING = 0"));
}

} // namespace platform::db::embedded
