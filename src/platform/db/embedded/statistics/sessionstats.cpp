#include "platform/db/embedded/statistics/sessionstats.h"

#include "platform/db/embedded/session/forwardingcursor.h"
#include "platform/db/embedded/statistics/optimizerstatistics.h"
#include "platform/db/embedded/statistics/waitevents.h"

#include "platform/db/embedded/session/cursor.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/win/threadcpuclock.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cstdlib>
#include <sqlite3.h>

namespace platform::db::embedded {

const char* const SessionStatisticNamesJson
    = "[\"recursive calls\",\"db block gets\",\"consistent gets\",\"physical reads\",\"redo size\","
      "\"bytes sent via SQL*Net to client\",\"bytes received via SQL*Net from client\","
      "\"SQL*Net roundtrips to/from client\",\"sorts (memory)\",\"sorts (disk)\",\"session logical reads\","
      "\"physical reads direct\",\"physical reads direct (lob)\",\"redo buffer allocation retries\","
      "\"CPU used by this session\",\"DB time\"]";

namespace {

// The class of each statistic, in the order of the names: 1 user, 2 redo, 8 cache, 64 SQL.
constexpr std::array<int, SessionStatisticCount> kStatisticClasses
    = { 1, 8, 8, 8, 2, 1, 1, 1, 64, 64, 1, 8, 8, 2, 1, 1, 1, 1 };

} // namespace

namespace {

// The live sessions of this process, by database file and SID, and what ended sessions counted that the instance's
// figures have not yet taken. The lock guards the maps and what the instance took of each session: each session
// counts into its own figures, which are read when a view asks.
struct Registry
{
    QMutex mutex;
    QHash<QString, QHash<int, SessionStatistics*>> live;
    QHash<QString, StatisticFigures> ended;
};

Registry& registry()
{
    static Registry r;
    return r;
}

qint64 takeSorts(sqlite3* db)
{
    qint64 sorts = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        sorts += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 1);
    return sorts;
}

// The UTF-8 length of a text, counted without converting it.
qint64 utf8Length(const QString& text)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800 || c.isSurrogate())
            bytes += 2; // a surrogate pair takes four bytes
        else
            bytes += 3;
    }
    return bytes;
}

// The bytes a value takes on the wire in Oracle's own formats: a length byte for a null, 7 bytes for a DATE,
// 11 for a TIMESTAMP, one byte per two digits plus the exponent for a NUMBER, the bytes of a text or RAW.
qint64 valueBytes(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 1;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->size();
    case QMetaType::QString:
        return utf8Length(*static_cast<const QString*>(value.constData()));
    case QMetaType::QDate:
        return 7;
    case QMetaType::QDateTime:
        return 11;
    case QMetaType::LongLong:
    case QMetaType::Int: {
        quint64 magnitude = quint64(std::abs(value.toLongLong()));
        qint64 digits = 1;
        while (magnitude >= 10) {
            magnitude /= 10;
            ++digits;
        }
        return 1 + (digits + 1) / 2;
    }
    case QMetaType::Double:
        return 9;
    default:
        return value.isNull() ? 1 : utf8Length(value.toString());
    }
}

// Rows are counted here and handed to the session's figures in batches, so a fetch takes no lock per row.
constexpr int kRowsPerFlush = 512;

class CountingCursor : public ForwardingCursor
{
public:
    CountingCursor(std::unique_ptr<Cursor> inner, std::weak_ptr<SessionStatistics> statistics,
        const sqlarea::Call& call, const sqlarea::Work& executed)
        : ForwardingCursor(std::move(inner))
        , m_statistics(std::move(statistics))
        , m_sql(call.sql)
        , m_objects(call.objects)
        , m_work(executed)
        , m_embedded(dynamic_cast<const EmbeddedCursor*>(&this->inner()))
    {
    }

    ~CountingCursor() override
    {
        if (!m_ended)
            end(false);
    }
    bool fetch(std::vector<QVariant>& row) override
    {
        return counted([&] { return inner().fetch(row); },
            [&] {
                for (const QVariant& value : row)
                    m_pendingBytes += valueBytes(value);
            });
    }
    bool advance() override
    {
        return counted([&] { return inner().advance(); },
            [&] {
                for (int i = 0, n = int(columns().size()); i < n; ++i)
                    m_pendingBytes += m_embedded ? m_embedded->wireBytes(i) : valueBytes(inner().value(i));
            });
    }

private:
    std::weak_ptr<SessionStatistics> m_statistics; // the session may end before its last cursor
    QString m_sql;
    QSet<qint64> m_objects;
    sqlarea::Work m_work; // the execution's, and then the fetches' so far
    const EmbeddedCursor* m_embedded; // the inner cursor when it counts its values' bytes without converting them
    std::chrono::steady_clock::time_point m_firstFetch;
    bool m_ended = false;
    qint64 m_pendingBytes = 0;
    int m_pendingRows = 0;

    // Counts the record read (its bytes added by countBytes), or ends the call when there was none.
    template <typename Read, typename CountBytes> bool counted(Read read, CountBytes countBytes)
    {
        if (m_work.rows == 0 && m_pendingRows == 0)
            m_firstFetch = std::chrono::steady_clock::now();
        const qint64 cpu = platform::win::ThreadCpuClock::nowMicroseconds();
        const bool more = read();
        m_work.cpuMicroseconds += platform::win::ThreadCpuClock::nowMicroseconds() - cpu;
        if (more) {
            countBytes();
            if (++m_pendingRows == kRowsPerFlush)
                flush();
        } else if (!m_ended) {
            end(true);
        }
        return more;
    }

    // A batch of rows handed out: their bytes, and one fetch call.
    void flush()
    {
        if (m_pendingRows > 0) {
            if (const std::shared_ptr<SessionStatistics> statistics = m_statistics.lock())
                statistics->add(BytesSent, m_pendingBytes);
            m_work.rows += m_pendingRows;
            ++m_work.fetches;
        }
        m_pendingBytes = 0;
        m_pendingRows = 0;
    }

    void end(bool completed)
    {
        const bool fetched = m_work.rows > 0 || m_pendingRows > 0;
        m_ended = true;
        flush();
        const std::shared_ptr<SessionStatistics> statistics = m_statistics.lock();
        if (!statistics)
            return;
        // The connection is sampled only from a fetch, which runs under the connection's statement lock; a cursor
        // closed early may be let go on another thread.
        if (completed) {
            statistics->add(RoundTrips, 1);
            const sqlarea::Work read = statistics->sample();
            m_work.bufferGets += read.bufferGets;
            m_work.diskReads += read.diskReads;
            m_work.blockChanges += read.blockChanges;
            m_work.sorts += read.sorts;
        }
        if (fetched) {
            m_work.elapsedMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - m_firstFetch)
                                              .count();
        }
        statistics->endCall(m_sql, m_objects, m_work, completed);
    }
};

// The pages a session read from the cache and from the file and wrote between two of its counts.
void addPages(
    sqlarea::Work& work, const SessionStatistics::PageCounts& before, const SessionStatistics::PageCounts& after)
{
    work.bufferGets += (after.hits - before.hits) + (after.misses - before.misses) + (after.writes - before.writes);
    work.diskReads += after.misses - before.misses;
    work.blockChanges += after.writes - before.writes;
}

// The rows of a statement PL/SQL runs, with the pages, time and CPU time of its fetches; the PL/SQL between them is
// the calling block's.
class RecursiveCursor : public ForwardingCursor
{
public:
    RecursiveCursor(std::unique_ptr<Cursor> inner, std::weak_ptr<SessionStatistics> statistics, QString sql,
        const sqlarea::Work& executed)
        : ForwardingCursor(std::move(inner))
        , m_statistics(std::move(statistics))
        , m_sql(std::move(sql))
        , m_work(executed)
    {
    }
    ~RecursiveCursor() override
    {
        if (!m_ended)
            end(false);
    }
    bool fetch(std::vector<QVariant>& row) override
    {
        return counted([&] { return inner().fetch(row); });
    }
    bool advance() override
    {
        return counted([&] { return inner().advance(); });
    }

private:
    template <typename Read> bool counted(Read read)
    {
        const std::shared_ptr<SessionStatistics> statistics = m_statistics.lock();
        if (!statistics)
            return read();
        const auto started = std::chrono::steady_clock::now();
        const qint64 cpu = platform::win::ThreadCpuClock::nowMicroseconds();
        const SessionStatistics::PageCounts before = statistics->pages();
        const bool more = read();
        addPages(m_work, before, statistics->pages());
        m_work.cpuMicroseconds += platform::win::ThreadCpuClock::nowMicroseconds() - cpu;
        m_work.elapsedMicroseconds
            += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                   .count();
        if (more)
            ++m_work.rows;
        else if (!m_ended)
            end(true);
        return more;
    }

    void end(bool completed)
    {
        m_ended = true;
        if (const std::shared_ptr<SessionStatistics> statistics = m_statistics.lock())
            statistics->endRecursiveCall(m_sql, m_work, completed);
    }

    std::weak_ptr<SessionStatistics> m_statistics;
    QString m_sql;
    sqlarea::Work m_work;
    bool m_ended = false;
};

void sessionStatistic(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* database = static_cast<const QString*>(sqlite3_user_data(ctx));
    const int sid = sqlite3_value_int(argv[0]);
    const int statistic = sqlite3_value_int(argv[1]);
    if (statistic >= 0 && statistic < SessionStatisticCount) {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const auto sessions = r.live.constFind(*database);
        if (sessions != r.live.cend()) {
            const auto session = sessions->constFind(sid);
            if (session != sessions->cend()) {
                sqlite3_result_int64(ctx, (*session)->figure(SessionStatistic(statistic)));
                return;
            }
        }
    }
    // A session of another program: the views take what its program published.
    sqlite3_result_null(ctx);
}

void otherSessionsStatistics(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* database = static_cast<const QString*>(sqlite3_user_data(ctx));
    QSet<int> own;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const QHash<int, SessionStatistics*> live = r.live.value(*database);
        for (auto it = live.cbegin(); it != live.cend(); ++it)
            own.insert(it.key());
    }
    QJsonArray sessions;
    for (const QByteArray& text : SessionDirectory::othersCalls(*database, own)) {
        const QJsonObject published = QJsonDocument::fromJson(text).object();
        if (published.contains(QStringLiteral("figures"))) // not caught half written
            sessions.append(QJsonObject { { "sid", published["sid"] }, { "figures", published["figures"] } });
    }
    const QByteArray json = QJsonDocument(sessions).toJson(QJsonDocument::Compact);
    sqlite3_result_text(ctx, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

void systemStatistic(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* path = static_cast<const QString*>(sqlite3_user_data(ctx));
    const std::shared_ptr<Database> database = Database::ifOpen(*path);
    sqlite3_result_int64(ctx, database ? database->instanceStatistics().statistic(sqlite3_value_int(argv[0])) : 0);
}

} // namespace

SessionStatistics::SessionStatistics(const QString& database, int sid, sqlite3* db,
    std::shared_ptr<instancememory::SessionShare> memoryShare, std::shared_ptr<TempSpaceUse> tempSpace)
    : m_database(database)
    , m_sid(sid)
    , m_db(db)
    , m_memoryShare(std::move(memoryShare))
    , m_tempSpace(std::move(tempSpace))
    , m_segments(database)
    , m_calls(database, sid)
{
    // A connection taken over from an earlier session brings that session's counts: they are dropped.
    connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_HIT, true);
    connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_MISS, true);
    connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_WRITE, true);
    takeSorts(m_db);
    Statement pageSize(m_db, QStringLiteral("PRAGMA page_size"));
    if (pageSize.step())
        m_pageSize = pageSize.integer(0);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.live[m_database][m_sid] = this;
}

SessionStatistics::~SessionStatistics()
{
    waitevents::forgetSession(m_database, m_sid);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QHash<int, SessionStatistics*>& live = r.live[m_database];
    // A later session of the same SID may have taken the place already.
    if (live.value(m_sid) == this)
        live.remove(m_sid);
    const StatisticFigures uncounted = takeUncounted();
    StatisticFigures& ended = r.ended[m_database];
    for (size_t i = 0; i < ended.size(); ++i)
        ended[i] += uncounted[i];
}

StatisticFigures SessionStatistics::takeUncounted()
{
    StatisticFigures taken {};
    for (size_t i = 0; i < taken.size(); ++i) {
        const qint64 now = figure(SessionStatistic(i));
        taken[i] = now - m_counted[i];
        m_counted[i] = now;
    }
    return taken;
}

void SessionStatistics::add(SessionStatistic statistic, qint64 amount)
{
    m_figures[statistic].fetch_add(amount, std::memory_order_relaxed);
}

qint64 SessionStatistics::figure(SessionStatistic statistic) const
{
    return m_figures[statistic].load(std::memory_order_relaxed);
}

sqlarea::Work SessionStatistics::sample()
{
    const qint64 hits = connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_HIT, true);
    const qint64 misses = connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_MISS, true);
    const qint64 writes = connectionStatus(m_db, SQLITE_DBSTATUS_CACHE_WRITE, true);
    const qint64 sorts = takeSorts(m_db);
    // A sort that went to disk may have been counted by a statement sampled before.
    const qint64 diskSorts = m_tempSpace ? m_tempSpace->takeDiskSorts() : 0;
    instancememory::sessionCalled(*m_memoryShare);
    m_sampled.hits += hits;
    m_sampled.misses += misses;
    m_sampled.writes += writes;
    add(ConsistentGets, hits + misses);
    add(PhysicalReads, misses);
    add(DbBlockGets, writes);
    add(SessionLogicalReads, hits + misses + writes);
    add(RedoSize, writes * m_pageSize);
    add(SortsMemory, std::max<qint64>(0, sorts - diskSorts));
    add(SortsDisk, diskSorts);
    sqlarea::Work work;
    work.bufferGets = hits + misses + writes;
    work.diskReads = misses;
    work.blockChanges = writes;
    work.sorts = sorts;
    return work;
}

void SessionStatistics::countCommit(const std::vector<qint64>& tables)
{
    if (!tables.empty())
        m_segments.countCall(QSet<qint64>(tables.begin(), tables.end()), sample());
}

SessionStatistics::PageCounts SessionStatistics::pages() const
{
    const auto peek = [this](int op) { return connectionStatus(m_db, op); };
    return { m_sampled.hits + peek(SQLITE_DBSTATUS_CACHE_HIT), m_sampled.misses + peek(SQLITE_DBSTATUS_CACHE_MISS),
        m_sampled.writes + peek(SQLITE_DBSTATUS_CACHE_WRITE) };
}

void SessionStatistics::beginCall(const sqlarea::Call& call)
{
    m_calls.beginCall(call);
}

void SessionStatistics::callUses(const QSet<qint64>& objects)
{
    m_calls.callUses(objects);
}

std::unique_ptr<Cursor> SessionStatistics::countCall(const sqlarea::Call& call,
    std::chrono::steady_clock::time_point started, qint64 startedCpuMicroseconds, std::unique_ptr<Cursor> cursor)
{
    add(RoundTrips, 1);
    add(BytesReceived, call.sql.toUtf8().size());
    m_calls.startCall(call);
    sqlarea::Work work = sample();
    work.elapsedMicroseconds
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    work.cpuMicroseconds
        = std::max<qint64>(0, platform::win::ThreadCpuClock::nowMicroseconds() - startedCpuMicroseconds);
    if (cursor->columns().empty()) {
        work.rows = cursor->rowsAffected();
        endCall(call.sql, call.objects, work, true);
        return cursor;
    }
    return std::make_unique<CountingCursor>(std::move(cursor), weak_from_this(), call, work);
}

std::unique_ptr<Cursor> SessionStatistics::countRecursiveCall(const sqlarea::Call& call,
    std::chrono::steady_clock::time_point started, qint64 startedCpuMicroseconds, const PageCounts& pagesBefore,
    std::unique_ptr<Cursor> cursor)
{
    add(RecursiveCalls, 1);
    m_calls.startRecursiveCall(call);
    sqlarea::Work work;
    work.elapsedMicroseconds
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    work.cpuMicroseconds
        = std::max<qint64>(0, platform::win::ThreadCpuClock::nowMicroseconds() - startedCpuMicroseconds);
    addPages(work, pagesBefore, pages());
    if (cursor->columns().empty()) {
        work.rows = cursor->rowsAffected();
        endRecursiveCall(call.sql, work, true);
        return cursor;
    }
    return std::make_unique<RecursiveCursor>(std::move(cursor), weak_from_this(), call.sql, work);
}

void SessionStatistics::endRecursiveCall(const QString& sql, const sqlarea::Work& work, bool completed)
{
    m_calls.endCall(sql, work, completed);
}

void SessionStatistics::endCall(
    const QString& sql, const QSet<qint64>& objects, const sqlarea::Work& work, bool completed)
{
    m_calls.endCall(sql, work, completed);
    m_segments.countCall(objects, work);
    add(DbCpuMicroseconds, work.cpuMicroseconds);
    add(DbTimeMicroseconds, work.elapsedMicroseconds);
    m_figures[CpuUsedBySession].store(figure(DbCpuMicroseconds) / 10'000, std::memory_order_relaxed);
    m_figures[DbTimeCentiseconds].store(figure(DbTimeMicroseconds) / 10'000, std::memory_order_relaxed);
}

QJsonArray publishedFigures(const QString& database, int sid)
{
    QJsonArray figures;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (const SessionStatistics* session = r.live.value(database).value(sid)) {
        for (int i = 0; i < SessionStatisticCount; ++i)
            figures.append(session->figure(SessionStatistic(i)));
    }
    return figures;
}

StatisticFigures takeUncountedStatistics(const QString& database)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    StatisticFigures taken = std::exchange(r.ended[database], {});
    for (SessionStatistics* session : r.live.value(database)) {
        const StatisticFigures uncounted = session->takeUncounted();
        for (size_t i = 0; i < taken.size(); ++i)
            taken[i] += uncounted[i];
    }
    return taken;
}

qint64 liveFiguresTotal(const QString& database)
{
    qint64 total = 0;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const SessionStatistics* session : r.live.value(database)) {
        for (int i = 0; i < SessionStatisticCount; ++i)
            total += session->figure(SessionStatistic(i));
    }
    return total;
}

void registerStatisticsFunction(sqlite3* db, const QString& database)
{
    sqlite3_create_function_v2(
        db, "KL_STATNAMES_JSON", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            sqlite3_result_text(ctx, SessionStatisticNamesJson, -1, SQLITE_STATIC);
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "KL_STATCLASS", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            const qint64 statistic = sqlite3_value_int64(argv[0]);
            if (statistic >= 0 && statistic < qint64(kStatisticClasses.size()))
                sqlite3_result_int(ctx, kStatisticClasses[size_t(statistic)]);
        },
        nullptr, nullptr, nullptr);
    const auto deleteName = [](void* p) { delete static_cast<QString*>(p); };
    sqlite3_create_function_v2(
        db, "KL_SESSTAT", 2, SQLITE_UTF8, new QString(database), sessionStatistic, nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(db, "KL_OTHER_SESSTATS_JSON", 0, SQLITE_UTF8, new QString(database),
        otherSessionsStatistics, nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(
        db, "KL_SYSSTAT", 1, SQLITE_UTF8, new QString(database), systemStatistic, nullptr, nullptr, deleteName);
    sqlarea::registerFunctions(db, database);
    segmentstatistics::registerFunctions(db, database);
    waitevents::registerFunctions(db, database);
    registerTableRowsFunction(db);
}

} // namespace platform::db::embedded
