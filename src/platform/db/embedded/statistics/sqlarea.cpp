#include "platform/db/embedded/statistics/sqlarea.h"

#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/recorder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::db::embedded::sqlarea {

namespace {

constexpr size_t kOpenCursorsPerSession = 50; // as many as a server's session cursor cache holds by default

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// A statement this program's calls use. Its schema, user and first load are set when it is kept; what its calls did
// since it last went to the shared pool is counted in atomics, changed under the area's lock taken for reading.
struct Statement
{
    QString schema;
    qint64 userId = 0;
    qint64 firstLoad = 0; // milliseconds since the epoch
    std::atomic<qint64> running { 0 }; // this program's calls of it under way
    std::atomic<qint64> lastActive { 0 };
    std::atomic<qint64> executions { 0 };
    std::atomic<qint64> endOfFetch { 0 };
    std::atomic<qint64> rows { 0 };
    std::atomic<qint64> elapsedMicroseconds { 0 };
    std::atomic<qint64> cpuMicroseconds { 0 };
    std::atomic<qint64> bufferGets { 0 };
    std::atomic<qint64> diskReads { 0 };
    std::atomic<qint64> sorts { 0 };
    std::atomic<qint64> fetches { 0 };
    // What the pool was last given of it, under the area's pool lock.
    qint64 runningPooled = 0;
    qint64 activePooled = 0;

    // The figures counted since the last time, taken: the change to add to the pool; none when nothing changed.
    std::optional<PooledStatement> take(const QString& text)
    {
        PooledStatement change { text, schema, userId, firstLoad, lastActive.load(std::memory_order_relaxed),
            executions.exchange(0, std::memory_order_relaxed), endOfFetch.exchange(0, std::memory_order_relaxed),
            running.load(std::memory_order_relaxed) - runningPooled, rows.exchange(0, std::memory_order_relaxed),
            elapsedMicroseconds.exchange(0, std::memory_order_relaxed),
            cpuMicroseconds.exchange(0, std::memory_order_relaxed), bufferGets.exchange(0, std::memory_order_relaxed),
            diskReads.exchange(0, std::memory_order_relaxed), sorts.exchange(0, std::memory_order_relaxed),
            fetches.exchange(0, std::memory_order_relaxed) };
        const bool changed = change.lastActive != activePooled || change.executions || change.endOfFetch
            || change.running || change.rows || change.elapsedMicroseconds || change.cpuMicroseconds
            || change.bufferGets || change.diskReads || change.sorts || change.fetches;
        if (!changed)
            return std::nullopt;
        runningPooled += change.running;
        activePooled = change.lastActive;
        return change;
    }

    // Whether the pool has all of it and no call of this program uses it: it may be let go.
    bool pooled() const
    {
        return running.load(std::memory_order_relaxed) == 0 && runningPooled == 0
            && lastActive.load(std::memory_order_relaxed) == activePooled
            && executions.load(std::memory_order_relaxed) == 0 && endOfFetch.load(std::memory_order_relaxed) == 0
            && rows.load(std::memory_order_relaxed) == 0 && elapsedMicroseconds.load(std::memory_order_relaxed) == 0
            && cpuMicroseconds.load(std::memory_order_relaxed) == 0 && bufferGets.load(std::memory_order_relaxed) == 0
            && diskReads.load(std::memory_order_relaxed) == 0 && sorts.load(std::memory_order_relaxed) == 0
            && fetches.load(std::memory_order_relaxed) == 0;
    }
};

struct OpenCursor
{
    QString sql;
    QSet<qint64> objects;
    qint64 lastActive = 0;
    size_t hash = 0; // of the text, compared first
};

// What one session has of the area: the statement it sent last and the one before it, when its last call started,
// and its open cursors, the most recent last. Changed by the session under its own lock.
struct SessionPart
{
    QMutex mutex;
    QString current;
    QString previous;
    qint64 started = 0;
    std::vector<OpenCursor> cursors;
};

// The statements this program's sessions use on one database file, and the sessions' parts. The statements' lock is
// taken for writing only to add or drop a statement, so that calls of several sessions run side by side; sessions
// come and go under a lock of their own, which no call takes. What the calls did goes to the instance's shared pool
// in batches: when the area is full, when a view reads the pool, when the program publishes its sessions' calls to
// the other programs, and when it leaves the database; the statements the pool then has whole are let go here.
class Area
{
public:
    QReadWriteLock lock;
    std::unordered_map<QString, Statement> statements;
    QMutex sessionsMutex;
    QHash<int, std::shared_ptr<SessionPart>> sessions; // by SID
    std::atomic<quint64> generation { 0 }; // moved on by each call begun, run or ended, for changedSessions()

    // Runs `use` on the statement of the call's text under the lock taken for reading; the statement is kept first
    // when the area has it not. A full area sends its figures to the pool.
    template <typename Use> void withStatement(const Call& call, qint64 now, Use use)
    {
        {
            QReadLocker read(&lock);
            const auto it = statements.find(call.sql);
            if (it != statements.end()) {
                use(it->second);
                return;
            }
        }
        bool full = false;
        {
            QWriteLocker write(&lock);
            auto [it, added] = statements.try_emplace(call.sql);
            if (added) {
                it->second.schema = call.schema;
                it->second.userId = call.userId;
                it->second.firstLoad = now;
            }
            use(it->second);
            full = added && statements.size() > SharedPool::kKeptStatements;
        }
        if (full)
            sendToPool();
    }

    // The shared pool this program's figures go to; one of its own until the database gives the instance's.
    void usePool(std::shared_ptr<SharedPool> shared)
    {
        QMutexLocker poolLock(&poolMutex);
        pool = std::move(shared);
    }

    // What the calls did goes to the pool, which is let go unless another has taken its place.
    void leavePool(const SharedPool* left)
    {
        sendToPool();
        QMutexLocker poolLock(&poolMutex);
        if (pool.get() == left)
            pool.reset();
    }

    // Adds what the calls did since the last time to the pool, and lets go of the statements it then has whole.
    // What the pool cannot take now is kept for the next time.
    void sendToPool()
    {
        QMutexLocker poolLock(&poolMutex);
        std::vector<PooledStatement> changes = std::exchange(unsent, {});
        {
            QReadLocker read(&lock);
            for (auto& [text, s] : statements) {
                if (std::optional<PooledStatement> change = s.take(text))
                    changes.push_back(std::move(*change));
            }
        }
        try {
            ownPool().add(changes);
        } catch (const SqliteError&) {
            unsent = std::move(changes);
            keepRecentUnsent();
        }
        QWriteLocker write(&lock);
        std::erase_if(statements, [](const auto& entry) { return entry.second.pooled(); });
    }

    // The pool with what this program's calls did so far.
    std::vector<PooledStatement> pooledStatements()
    {
        sendToPool();
        QMutexLocker poolLock(&poolMutex);
        return ownPool().statements();
    }

    // ALTER SYSTEM FLUSH SHARED_POOL.
    void flushPool()
    {
        sendToPool();
        QMutexLocker poolLock(&poolMutex);
        ownPool().flush();
    }

private:
    SharedPool& ownPool()
    {
        if (!pool)
            pool = std::make_shared<SharedPool>(QString(), false);
        return *pool;
    }

    // The changes kept for the next time are bounded as the pool is: the most recently used go first to it.
    void keepRecentUnsent()
    {
        if (unsent.size() <= size_t(SharedPool::kKeptStatements))
            return;
        const auto recentFirst
            = [](const PooledStatement& a, const PooledStatement& b) { return a.lastActive > b.lastActive; };
        std::nth_element(unsent.begin(), unsent.begin() + SharedPool::kKeptStatements, unsent.end(), recentFirst);
        unsent.resize(size_t(SharedPool::kKeptStatements));
    }

    QMutex poolMutex; // one batch at a time; guards the two below and each statement's pooled figures
    std::shared_ptr<SharedPool> pool;
    std::vector<PooledStatement> unsent;
};

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<Area>> areas;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<Area> areaFor(const QString& database)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::shared_ptr<Area>& area = r.areas[database];
    if (!area)
        area = std::make_shared<Area>();
    return area;
}

// Oracle's command numbers of the statements a program sends, by their first words (up to three where they tell
// the kind of object).
int commandType(const QString& sql)
{
    static const QHash<QString, int> commands = { { "SELECT", 3 }, { "WITH", 3 }, { "INSERT", 2 }, { "UPDATE", 6 },
        { "DELETE", 7 }, { "MERGE", 189 }, { "BEGIN", 47 }, { "DECLARE", 47 }, { "CALL", 170 }, { "LOCK", 26 },
        { "COMMIT", 44 }, { "ROLLBACK", 45 }, { "SAVEPOINT", 46 }, { "GRANT", 17 }, { "REVOKE", 18 }, { "RENAME", 28 },
        { "COMMENT", 29 }, { "AUDIT", 30 }, { "NOAUDIT", 31 }, { "EXPLAIN", 50 }, { "TRUNCATE", 85 },
        { "CREATE TABLE", 1 }, { "CREATE CLUSTER", 4 }, { "CREATE INDEX", 9 }, { "CREATE UNIQUE", 9 },
        { "CREATE BITMAP", 9 }, { "CREATE SEQUENCE", 13 }, { "CREATE SYNONYM", 19 }, { "CREATE PUBLIC", 19 },
        { "CREATE VIEW", 21 }, { "CREATE FORCE", 21 }, { "CREATE PROCEDURE", 24 }, { "CREATE DATABASE", 34 },
        { "CREATE DATABASE LINK", 32 }, { "CREATE PUBLIC DATABASE", 32 }, { "CREATE TABLESPACE", 39 },
        { "CREATE USER", 51 }, { "CREATE ROLE", 52 }, { "CREATE TRIGGER", 59 }, { "CREATE PROFILE", 65 },
        { "CREATE FUNCTION", 91 }, { "CREATE PACKAGE", 94 }, { "CREATE TYPE", 77 }, { "CREATE MATERIALIZED", 74 },
        { "CREATE GLOBAL", 1 }, { "CREATE DIRECTORY", 157 }, { "ALTER CLUSTER", 5 }, { "ALTER INDEX", 11 },
        { "ALTER SEQUENCE", 14 }, { "ALTER TABLE", 15 }, { "ALTER PROCEDURE", 25 }, { "ALTER DATABASE", 35 },
        { "ALTER TABLESPACE", 40 }, { "ALTER SESSION", 42 }, { "ALTER USER", 43 }, { "ALTER SYSTEM", 49 },
        { "ALTER TRIGGER", 60 }, { "ALTER PROFILE", 67 }, { "ALTER MATERIALIZED", 75 }, { "ALTER ROLE", 79 },
        { "ALTER VIEW", 88 }, { "ALTER FUNCTION", 92 }, { "ALTER PACKAGE", 95 }, { "DROP CLUSTER", 8 },
        { "DROP INDEX", 10 }, { "DROP TABLE", 12 }, { "DROP SEQUENCE", 16 }, { "DROP SYNONYM", 20 },
        { "DROP PUBLIC", 20 }, { "DROP VIEW", 22 }, { "DROP DATABASE LINK", 33 }, { "DROP PUBLIC DATABASE", 33 },
        { "DROP TABLESPACE", 41 }, { "DROP USER", 53 }, { "DROP ROLE", 54 }, { "DROP TRIGGER", 61 },
        { "DROP PROFILE", 66 }, { "DROP PROCEDURE", 68 }, { "DROP MATERIALIZED", 76 }, { "DROP FUNCTION", 93 },
        { "DROP PACKAGE", 96 }, { "DROP TYPE", 78 }, { "SET ROLE", 55 }, { "SET TRANSACTION", 48 },
        { "ANALYZE TABLE", 62 }, { "ANALYZE INDEX", 63 }, { "ANALYZE CLUSTER", 64 }, { "CREATE PACKAGE BODY", 97 },
        { "ALTER PACKAGE BODY", 98 }, { "DROP PACKAGE BODY", 99 } };
    static const QRegularExpression words(
        QStringLiteral("^[\\s(]*(\\w+)(?:\\s+OR\\s+REPLACE)?(?:\\s+(\\w+))?(?:\\s+(\\w+))?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = words.match(sql);
    const QString one = m.captured(1).toUpper();
    const QString two = one + u' ' + m.captured(2).toUpper();
    const QString three = two + u' ' + m.captured(3).toUpper();
    return commands.value(three, commands.value(two, commands.value(one, 0)));
}

QString localTime(qint64 msecs, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(format);
}

QString jsonText(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void resultJson(sqlite3_context* ctx, const QString& json)
{
    const QByteArray utf8 = json.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// What each session has of the area, by SID, copied under the locks.
struct SessionRow
{
    int sid = 0;
    QString current;
    QString previous;
    qint64 started = 0;
    std::vector<OpenCursor> cursors;
};

std::vector<SessionRow> sessionRows(Area& area)
{
    std::vector<SessionRow> rows;
    QMutexLocker lock(&area.sessionsMutex);
    for (auto it = area.sessions.cbegin(); it != area.sessions.cend(); ++it) {
        SessionPart& part = **it;
        QMutexLocker partLock(&part.mutex);
        rows.push_back({ it.key(), part.current, part.previous, part.started, part.cursors });
    }
    return rows;
}

QJsonObject sessionJson(const SessionRow& s)
{
    QJsonArray cursors;
    for (const OpenCursor& c : s.cursors) {
        QJsonArray objects;
        for (const qint64 id : c.objects)
            objects.append(id);
        cursors.append(QJsonObject { { "text", c.sql }, { "objects", objects }, { "lastActive", c.lastActive } });
    }
    return QJsonObject { { "sid", s.sid }, { "current", s.current }, { "previous", s.previous },
        { "started", s.started }, { "cursors", cursors } };
}

SessionRow sessionOf(const QJsonObject& o)
{
    SessionRow s { o["sid"].toInt(), o["current"].toString(), o["previous"].toString(), o["started"].toInteger(), {} };
    for (const QJsonValue c : o["cursors"].toArray()) {
        OpenCursor cursor { c["text"].toString(), {}, c["lastActive"].toInteger() };
        for (const QJsonValue id : c["objects"].toArray())
            cursor.objects.insert(id.toInteger());
        s.cursors.push_back(std::move(cursor));
    }
    return s;
}

const QString& databaseOf(sqlite3_context* ctx)
{
    return *static_cast<const QString*>(sqlite3_user_data(ctx));
}

// The sessions of this program's area and those the other programs' sessions on the database published.
std::vector<SessionRow> allSessionRows(sqlite3_context* ctx)
{
    const QString& database = databaseOf(ctx);
    std::vector<SessionRow> rows = sessionRows(*areaFor(database));
    QSet<int> own;
    for (const SessionRow& s : rows)
        own.insert(s.sid);
    for (const QByteArray& text : SessionDirectory::othersCalls(database, own)) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        if (!o.isEmpty()) // else caught half written
            rows.push_back(sessionOf(o));
    }
    return rows;
}

void statementsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const PooledStatement& s : areaFor(databaseOf(ctx))->pooledStatements()) {
        quint32 hash = 0;
        const QString id = sqlId(s.text, &hash);
        array.append(QJsonObject { { "text", s.text }, { "sqlId", id }, { "hash", qint64(hash) },
            { "command", commandType(s.text) }, { "schema", s.schema }, { "userId", s.userId },
            { "executions", s.executions }, { "endOfFetch", s.endOfFetch }, { "running", s.running },
            { "rows", s.rows }, { "elapsed", s.elapsedMicroseconds }, { "cpu", s.cpuMicroseconds },
            { "gets", s.bufferGets }, { "reads", s.diskReads }, { "sorts", s.sorts }, { "fetches", s.fetches },
            { "firstLoad", localTime(s.firstLoad, QStringLiteral("yyyy-MM-dd/HH:mm:ss")) },
            { "lastActive", localTime(s.lastActive, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } });
    }
    resultJson(ctx, jsonText(array));
}

void openCursorsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const SessionRow& session : allSessionRows(ctx)) {
        for (const OpenCursor& c : session.cursors) {
            quint32 hash = 0;
            const QString id = sqlId(c.sql, &hash);
            array.append(
                QJsonObject { { "sid", session.sid }, { "text", c.sql }, { "sqlId", id }, { "hash", qint64(hash) },
                    { "lastActive", localTime(c.lastActive, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } });
        }
    }
    resultJson(ctx, jsonText(array));
}

void sessionCallsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const SessionRow& session : allSessionRows(ctx)) {
        if (session.started == 0)
            continue; // no call yet
        quint32 hash = 0;
        const QString id = sqlId(session.current, &hash);
        QJsonObject o { { "sid", session.sid }, { "sqlId", id }, { "hash", qint64(hash) },
            { "command", commandType(session.current) },
            { "started", localTime(session.started, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } };
        if (!session.previous.isEmpty()) {
            quint32 previousHash = 0;
            o.insert(QStringLiteral("prevSqlId"), sqlId(session.previous, &previousHash));
            o.insert(QStringLiteral("prevHash"), qint64(previousHash));
        }
        array.append(o);
    }
    resultJson(ctx, jsonText(array));
}

void accessJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const SessionRow& session : allSessionRows(ctx)) {
        QSet<qint64> objects;
        for (const OpenCursor& c : session.cursors)
            objects.unite(c.objects);
        for (const qint64 id : std::as_const(objects))
            array.append(QJsonObject { { "sid", session.sid }, { "objectId", id } });
    }
    resultJson(ctx, jsonText(array));
}

} // namespace

QString keptText(const QString& sql)
{
    static const QStringMatcher identified(u"IDENTIFIED", Qt::CaseInsensitive);
    return identified.indexIn(sql) >= 0 ? maskPasswords(sql) : sql;
}

namespace {

// The session's cursor for the call's statement, its most recent; the least recent goes when the cache is full. A call
// that has run finds the cursor its sending opened last.
void openCursor(SessionPart& part, const Call& call, qint64 now)
{
    std::vector<OpenCursor>& cursors = part.cursors;
    if (!cursors.empty() && cursors.back().sql == call.sql) {
        cursors.back().objects = call.objects;
        cursors.back().lastActive = now;
        return;
    }
    const size_t hash = qHash(call.sql);
    std::erase_if(cursors, [&](const OpenCursor& c) { return c.hash == hash && c.sql == call.sql; });
    if (cursors.size() >= kOpenCursorsPerSession)
        cursors.erase(cursors.begin());
    cursors.push_back({ call.sql, call.objects, now, hash });
}

Call keptCall(const Call& sent)
{
    Call call = sent;
    call.sql = keptText(sent.sql);
    return call;
}

} // namespace

SessionCalls::SessionCalls(const QString& database, int sid)
    : m_area(areaFor(database))
    , m_part(std::make_shared<SessionPart>())
    , m_sid(sid)
{
    QMutexLocker lock(&m_area->sessionsMutex);
    m_area->sessions.insert(m_sid, m_part);
}

SessionCalls::~SessionCalls()
{
    QMutexLocker lock(&m_area->sessionsMutex);
    // A later session of the same SID may have taken the place already.
    if (m_area->sessions.value(m_sid) == m_part)
        m_area->sessions.remove(m_sid);
}

std::optional<std::vector<std::pair<int, QByteArray>>> changedSessions(
    const QString& database, quint64& seen, const std::function<QJsonArray(int sid)>& figuresOf)
{
    const std::shared_ptr<Area> area = areaFor(database);
    const quint64 generation = area->generation.load(std::memory_order_relaxed);
    if (generation == seen)
        return std::nullopt;
    seen = generation;
    // The statements the sessions name are in the pool before another program reads their names.
    const std::vector<SessionRow> sessions = sessionRows(*area);
    area->sendToPool();
    std::vector<std::pair<int, QByteArray>> texts;
    for (const SessionRow& session : sessions) {
        QJsonObject published = sessionJson(session);
        published.insert(QStringLiteral("figures"), figuresOf(session.sid));
        texts.emplace_back(session.sid, QJsonDocument(published).toJson(QJsonDocument::Compact));
    }
    return texts;
}

void SessionCalls::beginCall(const Call& sent)
{
    const Call call = keptCall(sent);
    const qint64 now = nowMs();
    m_area->withStatement(call, now, [now](Statement& s) { s.lastActive.store(now, std::memory_order_relaxed); });
    QMutexLocker lock(&m_part->mutex);
    m_part->previous = std::exchange(m_part->current, call.sql);
    m_part->started = now;
    openCursor(*m_part, call, now);
    m_area->generation.fetch_add(1, std::memory_order_relaxed);
}

void SessionCalls::callUses(const QSet<qint64>& objects)
{
    QMutexLocker lock(&m_part->mutex);
    if (!m_part->cursors.empty() && m_part->cursors.back().sql == m_part->current) {
        m_part->cursors.back().objects = objects;
        m_area->generation.fetch_add(1, std::memory_order_relaxed);
    }
}

void SessionCalls::startCall(const Call& sent)
{
    const Call call = keptCall(sent);
    const qint64 now = execute(call);
    QMutexLocker lock(&m_part->mutex);
    openCursor(*m_part, call, now);
    m_area->generation.fetch_add(1, std::memory_order_relaxed);
}

void SessionCalls::startRecursiveCall(const Call& sent)
{
    execute(keptCall(sent));
    m_area->generation.fetch_add(1, std::memory_order_relaxed);
}

qint64 SessionCalls::execute(const Call& call)
{
    const qint64 now = nowMs();
    m_area->withStatement(call, now, [now](Statement& s) {
        s.executions.fetch_add(1, std::memory_order_relaxed);
        s.running.fetch_add(1, std::memory_order_relaxed);
        s.lastActive.store(now, std::memory_order_relaxed);
    });
    return now;
}

void SessionCalls::endCall(const QString& sentSql, const Work& work, bool completed)
{
    const QString sql = keptText(sentSql);
    QReadLocker lock(&m_area->lock);
    const auto it = m_area->statements.find(sql);
    if (it == m_area->statements.end())
        return;
    Statement& s = it->second;
    // Never below 0: a call ended twice must not leave the statement counted as under way.
    qint64 running = s.running.load(std::memory_order_relaxed);
    while (running > 0 && !s.running.compare_exchange_weak(running, running - 1, std::memory_order_relaxed)) { }
    if (completed)
        s.endOfFetch.fetch_add(1, std::memory_order_relaxed);
    s.rows.fetch_add(work.rows, std::memory_order_relaxed);
    s.elapsedMicroseconds.fetch_add(work.elapsedMicroseconds, std::memory_order_relaxed);
    s.cpuMicroseconds.fetch_add(work.cpuMicroseconds, std::memory_order_relaxed);
    s.bufferGets.fetch_add(work.bufferGets, std::memory_order_relaxed);
    s.diskReads.fetch_add(work.diskReads, std::memory_order_relaxed);
    s.sorts.fetch_add(work.sorts, std::memory_order_relaxed);
    s.fetches.fetch_add(work.fetches, std::memory_order_relaxed);
    m_area->generation.fetch_add(1, std::memory_order_relaxed);
}

void flush(const QString& database)
{
    areaFor(database)->flushPool();
}

void usePool(const QString& database, std::shared_ptr<SharedPool> pool)
{
    areaFor(database)->usePool(std::move(pool));
}

void leavePool(const QString& database, const SharedPool* pool)
{
    areaFor(database)->leavePool(pool);
}

quint64 sqlIdNumber(QByteArrayView utf8)
{
    // The last eight bytes of the MD5 digest of the text and a closing NUL, read as two little-endian words: the
    // first the high half, the second (the hash value) the low half.
    thread_local QCryptographicHash md5(QCryptographicHash::Md5);
    md5.reset();
    md5.addData(utf8);
    md5.addData(QByteArrayView("", 1));
    const QByteArrayView digest = md5.resultView();
    auto word = [&](int at) {
        quint32 w = 0;
        for (int i = 3; i >= 0; --i)
            w = (w << 8) | quint8(digest[at + i]);
        return w;
    };
    return (quint64(word(8)) << 32) | word(12);
}

std::array<char, 13> sqlIdDigits(quint64 number)
{
    static const char alphabet[] = "0123456789abcdfghjkmnpqrstuvwxyz";
    std::array<char, 13> id {};
    for (int i = 12; i >= 0; --i, number >>= 5)
        id[size_t(i)] = alphabet[number & 31];
    return id;
}

QString sqlId(const QString& text, quint32* hashValue)
{
    const quint64 number = sqlIdNumber(text.toUtf8());
    if (hashValue)
        *hashValue = quint32(number);
    const std::array<char, 13> id = sqlIdDigits(number);
    return QString::fromLatin1(id.data(), qsizetype(id.size()));
}

void registerFunctions(sqlite3* db, const QString& database)
{
    const auto deleteName = [](void* p) { delete static_cast<QString*>(p); };
    sqlite3_create_function_v2(
        db, "KL_SQLAREA_JSON", 0, SQLITE_UTF8, new QString(database), statementsJson, nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(db, "KL_OPEN_CURSORS_JSON", 0, SQLITE_UTF8, new QString(database), openCursorsJson,
        nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(db, "KL_SESSION_CALLS_JSON", 0, SQLITE_UTF8, new QString(database), sessionCallsJson,
        nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(
        db, "KL_ACCESS_JSON", 0, SQLITE_UTF8, new QString(database), accessJson, nullptr, nullptr, deleteName);
}

} // namespace platform::db::embedded::sqlarea
