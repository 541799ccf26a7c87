#include "platform/db/embedded/statistics/sqlarea.h"

#include "platform/db/embedded/session/sessiondirectory.h"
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

constexpr size_t kKeptStatements = 1000;
constexpr size_t kOpenCursorsPerSession = 50; // as many as a server's session cursor cache holds by default

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// A kept statement. Its text, schema, user and first load are set when it is kept; the figures every session's calls
// add to are atomics, changed under the area's lock taken for reading.
struct Statement
{
    QString schema;
    qint64 userId = 0;
    qint64 firstLoad = 0; // milliseconds since the epoch
    std::atomic<qint64> executions { 0 };
    std::atomic<qint64> endOfFetch { 0 };
    std::atomic<qint64> running { 0 };
    std::atomic<qint64> lastActive { 0 };
    std::atomic<qint64> rows { 0 };
    std::atomic<qint64> elapsedMicroseconds { 0 };
    std::atomic<qint64> cpuMicroseconds { 0 };
    std::atomic<qint64> bufferGets { 0 };
    std::atomic<qint64> diskReads { 0 };
    std::atomic<qint64> sorts { 0 };
    std::atomic<qint64> fetches { 0 };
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

// The statements of one database file and its sessions' parts. The statements' lock is taken for writing only to add
// or drop a statement, so that calls of several sessions run side by side; sessions come and go under a lock of their
// own, which no call takes.
class Area
{
public:
    QReadWriteLock lock;
    std::unordered_map<QString, Statement> statements;
    QMutex sessionsMutex;
    QHash<int, std::shared_ptr<SessionPart>> sessions; // by SID
    std::atomic<quint64> generation { 0 }; // moved on by each call begun, run or ended, for changedSessions()

    // Runs `use` on the statement of the call's text under the lock taken for reading; the statement is kept first
    // when the area has it not.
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
        QWriteLocker write(&lock);
        auto [it, added] = statements.try_emplace(call.sql);
        if (added) {
            it->second.schema = call.schema;
            it->second.userId = call.userId;
            it->second.firstLoad = now;
        }
        use(it->second);
        if (added)
            makeRoom();
    }

    // Drops the statements not running now for which `drop` holds; the caller holds the lock for writing.
    template <typename Drop> void dropIdle(Drop drop)
    {
        std::erase_if(statements, [&](const auto& entry) {
            return entry.second.running.load(std::memory_order_relaxed) == 0 && drop(entry.second);
        });
    }

private:
    // Keeps the most recently used half when the area is full; statements still running stay.
    void makeRoom()
    {
        if (statements.size() <= kKeptStatements)
            return;
        std::vector<qint64> times;
        times.reserve(statements.size());
        for (const auto& entry : statements)
            times.push_back(entry.second.lastActive.load(std::memory_order_relaxed));
        auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        const qint64 cut = *middle;
        dropIdle([cut](const Statement& s) { return s.lastActive.load(std::memory_order_relaxed) < cut; });
    }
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

// The figures of a statement as a view reads them.
struct StatementRow
{
    QString text;
    QString schema;
    qint64 userId = 0;
    qint64 executions = 0;
    qint64 endOfFetch = 0;
    qint64 running = 0;
    qint64 firstLoad = 0;
    qint64 lastActive = 0;
    Work work;
};

std::vector<StatementRow> statementRows(Area& area)
{
    std::vector<StatementRow> rows;
    QReadLocker lock(&area.lock);
    rows.reserve(area.statements.size());
    for (const auto& [text, s] : area.statements) {
        StatementRow row { text, s.schema, s.userId, s.executions, s.endOfFetch, s.running, s.firstLoad, s.lastActive,
            {} };
        row.work.rows = s.rows;
        row.work.elapsedMicroseconds = s.elapsedMicroseconds;
        row.work.cpuMicroseconds = s.cpuMicroseconds;
        row.work.bufferGets = s.bufferGets;
        row.work.diskReads = s.diskReads;
        row.work.sorts = s.sorts;
        row.work.fetches = s.fetches;
        rows.push_back(std::move(row));
    }
    return rows;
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

QJsonObject statementJson(const StatementRow& s)
{
    return QJsonObject { { "text", s.text }, { "schema", s.schema }, { "userId", s.userId },
        { "executions", s.executions }, { "endOfFetch", s.endOfFetch }, { "running", s.running },
        { "firstLoad", s.firstLoad }, { "lastActive", s.lastActive }, { "rows", s.work.rows },
        { "elapsed", s.work.elapsedMicroseconds }, { "cpu", s.work.cpuMicroseconds }, { "gets", s.work.bufferGets },
        { "reads", s.work.diskReads }, { "sorts", s.work.sorts }, { "fetches", s.work.fetches } };
}

StatementRow statementOf(const QJsonObject& o)
{
    StatementRow s { o["text"].toString(), o["schema"].toString(), o["userId"].toInteger(), o["executions"].toInteger(),
        o["endOfFetch"].toInteger(), o["running"].toInteger(), o["firstLoad"].toInteger(), o["lastActive"].toInteger(),
        {} };
    s.work.rows = o["rows"].toInteger();
    s.work.elapsedMicroseconds = o["elapsed"].toInteger();
    s.work.cpuMicroseconds = o["cpu"].toInteger();
    s.work.bufferGets = o["gets"].toInteger();
    s.work.diskReads = o["reads"].toInteger();
    s.work.sorts = o["sorts"].toInteger();
    s.work.fetches = o["fetches"].toInteger();
    return s;
}

QJsonObject sessionJson(const SessionRow& s, const QJsonArray& statements)
{
    QJsonArray cursors;
    for (const OpenCursor& c : s.cursors) {
        QJsonArray objects;
        for (const qint64 id : c.objects)
            objects.append(id);
        cursors.append(QJsonObject { { "text", c.sql }, { "objects", objects }, { "lastActive", c.lastActive } });
    }
    return QJsonObject { { "sid", s.sid }, { "current", s.current }, { "previous", s.previous },
        { "started", s.started }, { "cursors", cursors }, { "statements", statements } };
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

// What a view reads: the sessions and statements of this process's area, and those the other processes' sessions on
// the database published (a statement this process keeps too is shown with this process's figures).
struct AreaRows
{
    std::vector<StatementRow> statements;
    std::vector<SessionRow> sessions;
};

AreaRows areaRows(sqlite3_context* ctx, bool withStatements)
{
    const QString& database = *static_cast<const QString*>(sqlite3_user_data(ctx));
    const std::shared_ptr<Area> area = areaFor(database);
    AreaRows rows { withStatements ? statementRows(*area) : std::vector<StatementRow>(), sessionRows(*area) };
    QSet<int> own;
    for (const SessionRow& s : rows.sessions)
        own.insert(s.sid);
    QSet<QString> texts;
    for (const StatementRow& s : rows.statements)
        texts.insert(s.text);
    for (const QByteArray& text : SessionDirectory::othersCalls(database, own)) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        if (o.isEmpty())
            continue; // caught half written
        rows.sessions.push_back(sessionOf(o));
        for (const QJsonValue s : o["statements"].toArray()) {
            if (withStatements && !texts.contains(s["text"].toString())) {
                rows.statements.push_back(statementOf(s.toObject()));
                texts.insert(rows.statements.back().text);
            }
        }
    }
    return rows;
}

void statementsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const StatementRow& s : areaRows(ctx, true).statements) {
        quint32 hash = 0;
        const QString id = sqlId(s.text, &hash);
        array.append(QJsonObject { { "text", s.text }, { "sqlId", id }, { "hash", qint64(hash) },
            { "command", commandType(s.text) }, { "schema", s.schema }, { "userId", s.userId },
            { "executions", s.executions }, { "endOfFetch", s.endOfFetch }, { "running", s.running },
            { "rows", s.work.rows }, { "elapsed", s.work.elapsedMicroseconds }, { "cpu", s.work.cpuMicroseconds },
            { "gets", s.work.bufferGets }, { "reads", s.work.diskReads }, { "sorts", s.work.sorts },
            { "fetches", s.work.fetches },
            { "firstLoad", localTime(s.firstLoad, QStringLiteral("yyyy-MM-dd/HH:mm:ss")) },
            { "lastActive", localTime(s.lastActive, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } });
    }
    resultJson(ctx, jsonText(array));
}

void openCursorsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    QJsonArray array;
    for (const SessionRow& session : areaRows(ctx, false).sessions) {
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
    for (const SessionRow& session : areaRows(ctx, false).sessions) {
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
    for (const SessionRow& session : areaRows(ctx, false).sessions) {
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
    std::vector<StatementRow> statements = statementRows(*area);
    QHash<QString, const StatementRow*> byText;
    for (const StatementRow& s : statements)
        byText.insert(s.text, &s);
    std::vector<std::pair<int, QByteArray>> texts;
    for (const SessionRow& session : sessionRows(*area)) {
        QJsonArray used;
        QSet<QString> added;
        const auto use = [&](const QString& text) {
            const StatementRow* s = byText.value(text);
            if (s && !added.contains(text)) {
                added.insert(text);
                used.append(statementJson(*s));
            }
        };
        use(session.current);
        use(session.previous);
        for (const OpenCursor& c : session.cursors)
            use(c.sql);
        QJsonObject published = sessionJson(session, used);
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
    // Never below 0: the statement may have been forgotten and kept again while the call ran.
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
    const std::shared_ptr<Area> area = areaFor(database);
    QWriteLocker lock(&area->lock);
    area->dropIdle([](const Statement&) { return true; });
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
