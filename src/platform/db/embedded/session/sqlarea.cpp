/*
 * Keeps, for the whole process and per database, which SQL texts were run, their running totals,
 * and what each session has open or sent last, and serves this to SQL as JSON. Calls are reported
 * through startCall, beginCall and endCall; the functions set up by registerFunctions read the
 * result. One mutex guards the registry: writers change an area in place, readers copy it under
 * the lock and build their JSON after releasing it. Texts pass through keptText before they are
 * stored or looked up, so endCall finds a statement under the key startCall gave it.
 */
#include "platform/db/embedded/session/sqlarea.h"

#include "platform/db/recorder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringMatcher>

#include <algorithm>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace platform::db::embedded::sqlarea {

namespace {

constexpr qsizetype kKeptStatements = 1000;
constexpr size_t kOpenCursorsPerSession = 50; // as many as a server's session cursor cache holds by default

// What is known of one text, summed over the sessions that ran it.
struct Statement
{
    QString schema;
    qint64 userId = 0;
    qint64 executions = 0;
    // Calls that ended as completed, whereas executions counts calls when they start.
    qint64 endOfFetch = 0;
    // Calls started and not yet ended. While it is above 0 neither makeRoom nor flush drops the
    // entry, so endCall can still add its work.
    qint64 running = 0;
    Work work;
    qint64 firstLoad = 0; // milliseconds since the epoch
    qint64 lastActive = 0;
};

struct OpenCursor
{
    QString sql;
    QSet<qint64> objects;
    qint64 lastActive = 0;
};

// The statement a session sent last and the one before it, and when its last call started.
struct SessionCalls
{
    QString current;
    QString previous;
    qint64 started = 0;
};

// Everything held for one database. The Qt containers share their data until one side changes it,
// which keeps the copy made in areaOf short.
struct Area
{
    // Keyed by the text as keptText returns it, not as it was sent.
    QHash<QString, Statement> statements;
    QHash<int, std::vector<OpenCursor>> cursors; // by SID, the most recent last
    QHash<int, SessionCalls> calls; // by SID
};

struct Registry
{
    QMutex mutex;
    QHash<QString, Area> areas;
};

// Built on first use, which the language makes thread-safe. The mutex inside must be held for any
// access to the areas.
Registry& registry()
{
    static Registry r;
    return r;
}

// Keeps the most recently used half when the area is full; statements still running stay.
void makeRoom(Area& area)
{
    if (area.statements.size() <= kKeptStatements)
        return;
    std::vector<qint64> times;
    times.reserve(size_t(area.statements.size()));
    for (const Statement& s : std::as_const(area.statements))
        times.push_back(s.lastActive);
    // nth_element puts just the median in its place, which is cheaper than a full sort. With 1001
    // entries the middle is index 500, so at most 500 older ones go. Entries exactly as old as the
    // cut stay: if all share one millisecond, nothing is removed.
    auto middle = times.begin() + times.size() / 2;
    std::nth_element(times.begin(), middle, times.end());
    const qint64 cut = *middle;
    area.statements.removeIf([cut](const auto& it) { return it.value().lastActive < cut && it.value().running == 0; });
}

// The area's statement of the call's text, parsed now when the area has it not.
Statement& statementOf(Area& area, const Call& call, qint64 now)
{
    // The reference returned points into the hash, so a caller must be done with it before
    // makeRoom removes entries.
    auto it = area.statements.find(call.sql);
    if (it == area.statements.end()) {
        it = area.statements.insert(call.sql, Statement {});
        // Set for a new entry only: a later call of the same text from another schema or user
        // leaves these as they are.
        it->schema = call.schema;
        it->userId = call.userId;
        it->firstLoad = now;
    }
    return *it;
}

// Oracle's command numbers of the statements a program sends.
int commandType(const QString& sql)
{
    static const QHash<QString, int> commands = { { "SELECT", 3 }, { "WITH", 3 }, { "INSERT", 2 }, { "UPDATE", 6 },
        { "DELETE", 7 }, { "MERGE", 189 }, { "BEGIN", 47 }, { "DECLARE", 47 }, { "CALL", 170 }, { "LOCK", 26 },
        { "COMMIT", 44 }, { "ROLLBACK", 45 }, { "SAVEPOINT", 46 }, { "CREATE", 1 }, { "ALTER", 15 }, { "DROP", 12 } };
    // Blanks and opening parentheses are skipped, so " (select 1" yields the word SELECT and the
    // number 3. A word that is not in the table yields 0.
    qsizetype start = 0;
    while (start < sql.size() && (sql[start].isSpace() || sql[start] == u'('))
        ++start;
    qsizetype end = start;
    while (end < sql.size() && sql[end].isLetter())
        ++end;
    return commands.value(sql.mid(start, end - start).toUpper(), 0);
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; the local array is
    // gone right after.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A copy of the area of the database a view reads, taken under the lock.
Area areaOf(sqlite3_context* ctx)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The user data is the database name given at registration. A database nothing was reported
    // for yields an empty area, and so an empty JSON array.
    return r.areas.value(*static_cast<const QString*>(sqlite3_user_data(ctx)));
}

void statementsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Area area = areaOf(ctx);
    QJsonArray array;
    for (auto it = area.statements.cbegin(); it != area.statements.cend(); ++it) {
        const Statement& s = it.value();
        quint32 hash = 0;
        const QString id = sqlId(it.key(), &hash);
        // The hash is widened to qint64 because a JSON value takes signed integers: 4294967295
        // would turn into -1 as an int.
        array.append(QJsonObject { { "text", it.key() }, { "sqlId", id }, { "hash", qint64(hash) },
            { "command", commandType(it.key()) }, { "schema", s.schema }, { "userId", s.userId },
            { "executions", s.executions }, { "endOfFetch", s.endOfFetch }, { "running", s.running },
            { "rows", s.work.rows }, { "elapsed", s.work.elapsedMicroseconds }, { "gets", s.work.bufferGets },
            { "reads", s.work.diskReads }, { "sorts", s.work.sorts }, { "fetches", s.work.fetches },
            { "firstLoad", localTime(s.firstLoad, QStringLiteral("yyyy-MM-dd/HH:mm:ss")) },
            { "lastActive", localTime(s.lastActive, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } });
    }
    resultJson(ctx, jsonText(array));
}

void openCursorsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Area area = areaOf(ctx);
    QJsonArray array;
    for (auto it = area.cursors.cbegin(); it != area.cursors.cend(); ++it) {
        for (const OpenCursor& c : it.value()) {
            quint32 hash = 0;
            const QString id = sqlId(c.sql, &hash);
            array.append(
                QJsonObject { { "sid", it.key() }, { "text", c.sql }, { "sqlId", id }, { "hash", qint64(hash) },
                    { "lastActive", localTime(c.lastActive, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } });
        }
    }
    resultJson(ctx, jsonText(array));
}

void sessionCallsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Area area = areaOf(ctx);
    QJsonArray array;
    for (auto it = area.calls.cbegin(); it != area.calls.cend(); ++it) {
        quint32 hash = 0;
        const QString id = sqlId(it->current, &hash);
        QJsonObject o { { "sid", it.key() }, { "sqlId", id }, { "hash", qint64(hash) },
            { "started", localTime(it->started, QStringLiteral("yyyy-MM-dd HH:mm:ss")) } };
        // A session that has made one call has no previous text; the two keys are then left out
        // rather than filled with the ID of an empty text.
        if (!it->previous.isEmpty()) {
            quint32 previousHash = 0;
            o.insert(QStringLiteral("prevSqlId"), sqlId(it->previous, &previousHash));
            o.insert(QStringLiteral("prevHash"), qint64(previousHash));
        }
        array.append(o);
    }
    resultJson(ctx, jsonText(array));
}

void accessJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    const Area area = areaOf(ctx);
    QJsonArray array;
    for (auto it = area.cursors.cbegin(); it != area.cursors.cend(); ++it) {
        // Several cursors of a session may use the same object; the union reports it once per
        // session.
        QSet<qint64> objects;
        for (const OpenCursor& c : it.value())
            objects.unite(c.objects);
        for (const qint64 id : std::as_const(objects))
            array.append(QJsonObject { { "sid", it.key() }, { "objectId", id } });
    }
    resultJson(ctx, jsonText(array));
}

} // namespace

// The quick search for the word, in any letter case, spares the other texts the masking. Whoever
// looks up a statement must pass its text through here first, or a masked one is not found.
QString keptText(const QString& sql)
{
    static const QStringMatcher identified(u"IDENTIFIED", Qt::CaseInsensitive);
    return identified.indexIn(sql) >= 0 ? maskPasswords(sql) : sql;
}

namespace {

Call keptCall(const Call& sent)
{
    Call call = sent;
    call.sql = keptText(sent.sql);
    return call;
}

} // namespace

// Counts an execution and puts the text among the session's open cursors. Each call needs a
// matching endCall, otherwise the statement counts as running for good and is never dropped.
void startCall(const QString& database, int sid, const Call& sent)
{
    const Call call = keptCall(sent);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Area& area = r.areas[database];
    Statement& s = statementOf(area, call, now);
    ++s.executions;
    ++s.running;
    s.lastActive = now;
    std::vector<OpenCursor>& cursors = area.cursors[sid];
    // The same text is taken out before the size is checked, so running it again moves it to the
    // end without pushing out another cursor. With 50 others open, a new text drops the first,
    // which is the one used longest ago.
    std::erase_if(cursors, [&](const OpenCursor& c) { return c.sql == call.sql; });
    if (cursors.size() >= kOpenCursorsPerSession)
        cursors.erase(cursors.begin());
    cursors.push_back({ call.sql, call.objects, now });
    // Comes last, since it may remove entries from the hash that s refers into.
    makeRoom(area);
}

// Records what the session sends, without counting an execution or a running call; a text not seen
// before gets an entry with 0 executions.
void beginCall(const QString& database, int sid, const Call& sent)
{
    const Call call = keptCall(sent);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Area& area = r.areas[database];
    statementOf(area, call, now).lastActive = now;
    SessionCalls& calls = area.calls[sid];
    // exchange stores the new text and returns the old one: after A and then B, current is B and
    // previous is A. Sending B again makes both B.
    calls.previous = std::exchange(calls.current, call.sql);
    calls.started = now;
    makeRoom(area);
}

// Adds the work of one call to the statement's totals. It looks up with find, so an unknown
// database or text is ignored instead of getting an entry.
void endCall(const QString& database, const QString& sentSql, const Work& work, bool completed)
{
    const QString sql = keptText(sentSql);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto area = r.areas.find(database);
    if (area == r.areas.end())
        return;
    const auto it = area->statements.find(sql);
    if (it == area->statements.end())
        return;
    // Held at 0 or above, so an end without a start cannot make the count negative.
    it->running = std::max<qint64>(0, it->running - 1);
    if (completed)
        ++it->endOfFetch;
    it->work.rows += work.rows;
    it->work.elapsedMicroseconds += work.elapsedMicroseconds;
    it->work.bufferGets += work.bufferGets;
    it->work.diskReads += work.diskReads;
    it->work.sorts += work.sorts;
    it->work.fetches += work.fetches;
}

// Drops what belongs to the session alone; the statements it ran stay, as they are shared by all
// sessions of the database.
void forgetSession(const QString& database, int sid)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const auto area = r.areas.find(database);
    if (area != r.areas.end()) {
        area->cursors.remove(sid);
        area->calls.remove(sid);
    }
}

// Empties the statements except those still running. Open cursors and session calls are untouched,
// so they may name texts that have no statement entry any more.
void flush(const QString& database)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.areas[database].statements.removeIf([](const auto& it) { return it.value().running == 0; });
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
        // Goes from the highest byte down: the bytes 01 02 03 04 give 0x04030201.
        for (int i = 3; i >= 0; --i)
            w = (w << 8) | quint8(digest[at + i]);
        return w;
    };
    return (quint64(word(8)) << 32) | word(12);
}

// Writes the number in base 32, five bits a digit, filling from the right. Thirteen digits hold 65
// bits, so all 64 fit and small numbers get leading zeros: 33 becomes 0000000000011. The alphabet
// has 32 characters, without e, i, l and o.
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
    // The low 32 bits are the hash value, so ID and hash come from one digest.
    if (hashValue)
        *hashValue = quint32(number);
    const std::array<char, 13> id = sqlIdDigits(number);
    return QString::fromLatin1(id.data(), qsizetype(id.size()));
}

void registerFunctions(sqlite3* db, const QString& database)
{
    // Each registration gets its own copy of the name, because SQLite runs the destructor once for
    // each; a shared string would be deleted four times.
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
