/*
 * Keeps a process-wide record, by database file, of the sessions open on it, and gives their
 * memory and cache counts as JSON through SQL functions. attachSession enters a session's share in
 * the record, sessionCalled refreshes what the share publishes, and the share's destructor takes
 * it out and hands its counts to the file. The registry's lock guards the record and each share's
 * lock its memory figures; where both are held, the registry's is taken first. A new buffer cache
 * size travels by a generation number that each session compares with its own at its next call.
 */
#include "platform/db/embedded/statistics/instancememory.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>

#include <sqlite3.h>

namespace platform::db::embedded::instancememory {

// The order of the fields matters: memoryJson fills the struct by position.
struct SessionMemory
{
    qint64 cacheUsed = 0;
    qint64 schemaUsed = 0;
    qint64 statementsUsed = 0;
    quint64 cacheGeneration = 0;
    QByteArray snapshot; // the memory figures as the session's current call first read them
    qint64 sharedMeasuredAt = -1; // when the schema and statement figures were last taken, in ms of sharedClock
};

struct CacheCounts
{
    qint64 gets = 0;
    qint64 misses = 0;
};

struct FileState
{
    // False until the first session has read db_cache_size or setBufferCacheSize has set a size;
    // guarded by the registry's lock.
    bool cacheSizeKnown = false;
    // Set under the registry's lock and read by the sessions' calls without it: the size first, then the generation.
    std::atomic<qint64> cacheBytes { 0 };
    std::atomic<quint64> cacheGeneration { 1 };
    // The pointers are not owned. A share's destructor takes its entry out under the registry's
    // lock, so a pointer found here is good only while that lock is held.
    QHash<sqlite3*, SessionShare*> sessions; // by the sessions' connections
    // The library cache counts of ended sessions; the live ones count in their shares.
    qint64 libraryGets = 0;
    qint64 libraryHits = 0;
    qint64 libraryReloads = 0;
    // Counted for the file directly, not in the shares, so an ending session has none to hand
    // over.
    qint64 libraryInvalidations = 0;
    qint64 libraryTranslateMicros = 0;
    QMap<QString, CacheCounts> dictionary; // by the dictionary cache's name of the catalog table read
};

namespace {

// SQLite's page cache when no size is set: 2000 KiB.
constexpr qint64 kDefaultCacheKib = 2000;

// Taking the schema and statement-cache figures walks every table, index and prepared statement of the
// connection, so a session's calls publish them at most this often; the buffer cache figure is cheap and
// published at every call.
constexpr qint64 kSharedMeasureIntervalMs = 1000;

// The clock starts at the first call, so 0 is a real reading; that is why a measurement not yet
// taken is marked with -1.
qint64 sharedClockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<FileState>> files;
    QHash<QString, QString> dictionaryNames; // catalog read -> its dictionary cache name
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The file's state; the caller holds the registry's lock.
const std::shared_ptr<FileState>& fileState(Registry& r, const QString& file)
{
    // The lookup adds an empty pointer for a file not seen before, which is filled here. The
    // returned reference points into the hash, so a caller that lets go of the lock has to copy
    // the pointer first.
    std::shared_ptr<FileState>& state = r.files[file];
    if (!state)
        state = std::make_shared<FileState>();
    return state;
}

} // namespace

// The counters are atomic so that the session can count without a lock, while the memory figures
// change together and need the mutex. The pointer to the file's state keeps that state alive as
// long as the share.
class SessionShare
{
public:
    SessionShare(sqlite3* connection, std::shared_ptr<FileState> state)
        : db(connection)
        , file(std::move(state))
    {
    }
    ~SessionShare()
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        // The entry is removed only if it is still this share's: a later share attached for the
        // same connection replaces it in the hash.
        if (file->sessions.value(db) == this)
            file->sessions.remove(db);
        // Removal and hand-over happen under one hold of the lock, so libraryCacheJson finds these
        // counts either in the live share or in the file's totals, not in both.
        file->libraryGets += libraryGets;
        file->libraryHits += libraryHits;
        file->libraryReloads += libraryReloads;
        file->libraryTranslateMicros += libraryTranslateMicros;
    }
    SessionShare(const SessionShare&) = delete;
    SessionShare& operator=(const SessionShare&) = delete;

    sqlite3* const db;
    const std::shared_ptr<FileState> file;
    QMutex mutex; // guards memory
    SessionMemory memory;
    std::atomic<qint64> libraryGets { 0 };
    std::atomic<qint64> libraryHits { 0 };
    std::atomic<qint64> libraryReloads { 0 };
    std::atomic<qint64> libraryTranslateMicros { 0 };
};

namespace {

// A connection whose main database has no file name gives an empty text, so all such connections
// come under one entry of the registry.
QString fileOf(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Fills the three usage figures only. The generation, snapshot and time keep their defaults, so a
// caller that assigns the result over a share's memory must carry over what it still needs.
SessionMemory measure(sqlite3* db)
{
    SessionMemory m;
    m.cacheUsed = connectionStatus(db, SQLITE_DBSTATUS_CACHE_USED);
    m.schemaUsed = connectionStatus(db, SQLITE_DBSTATUS_SCHEMA_USED);
    m.statementsUsed = connectionStatus(db, SQLITE_DBSTATUS_STMT_USED);
    return m;
}

void applyCacheSize(sqlite3* db, qint64 bytes)
{
    // SQLite takes a negative cache_size as KiB and a positive one as pages. 16777216 bytes become
    // -16384; a size under 1024 bytes is raised to 1 KiB, since 0 would not state that size.
    const qint64 kib = bytes > 0 ? std::max<qint64>(1, bytes / 1024) : kDefaultCacheKib;
    sqlite3_exec(
        db, QByteArray("PRAGMA cache_size = -" + QByteArray::number(kib)).constData(), nullptr, nullptr, nullptr);
}

// A single integer of a statement on the connection, or `fallback` when it cannot be read (a new file without its
// catalog yet).
qint64 integerOf(sqlite3* db, const char* sql, qint64 fallback)
{
    // A statement that does not compile, gives no row or gives NULL leaves the fallback.
    // Finalizing a null statement does nothing, so a failed prepare needs no branch of its own.
    sqlite3_stmt* s = nullptr;
    qint64 value = fallback;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW
        && sqlite3_column_type(s, 0) != SQLITE_NULL)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return value;
}

// Gives 0 when the parameter has no row or the table cannot be read. The name goes into the SQL
// text as it is, so it must not contain a quote; the callers here pass literals.
qint64 parameterBytes(sqlite3* db, const char* name)
{
    return integerOf(db,
        QByteArray("SELECT CAST(VALUE AS INTEGER) FROM KL$PARAMETERS WHERE NAME = '" + QByteArray(name) + "'")
            .constData(),
        0);
}

// The bytes the page cache of the connection may hold, as its setting gives them.
qint64 cacheCapacity(sqlite3* db)
{
    const qint64 setting = integerOf(db, "PRAGMA cache_size", -kDefaultCacheKib);
    // A setting of -2000 gives 2048000 bytes, and so does one of 500 pages of 4096 bytes.
    return setting < 0 ? -setting * 1024 : setting * integerOf(db, "PRAGMA page_size", 4096);
}

// The dictionary cache's name of a catalog read: "dc_" and the first catalog table it reads.
QString dictionaryName(const QString& sql)
{
    // A text reading KL$IND_COLUMNS and then KL$INDEXES counts under dc_ind_columns: only the
    // first match is used, and the match is case-sensitive.
    static const QRegularExpression table(QStringLiteral(R"(\bKL\$(\w+))"));
    const QRegularExpressionMatch m = table.match(sql);
    return m.hasMatch() ? QStringLiteral("dc_") + m.captured(1).toLower() : QStringLiteral("dc_other");
}

void resultJson(sqlite3_context* ctx, const QJsonDocument& document)
{
    const QByteArray utf8 = document.toJson(QJsonDocument::Compact);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the buffer ends with
    // this function.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The figures of the instance; a session's call reads them once, so that every view of one statement agrees.
void memoryJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString file = fileOf(db);
    Registry& r = registry();
    {
        // An earlier read in the same session call has left its text in the share; returning it
        // keeps the views of one statement in agreement. sessionCalled drops it.
        QMutexLocker lock(&r.mutex);
        if (SessionShare* own = fileState(r, file)->sessions.value(db)) {
            QMutexLocker shareLock(&own->mutex);
            if (!own->memory.snapshot.isEmpty()) {
                sqlite3_result_text(
                    ctx, own->memory.snapshot.constData(), int(own->memory.snapshot.size()), SQLITE_TRANSIENT);
                return;
            }
        }
    }
    // Measured without the registry's lock, so other sessions are not held up meanwhile.
    const SessionMemory own = measure(db);
    qint64 cacheUsed = 0;
    qint64 library = 0;
    qint64 dictionary = 0;
    {
        QMutexLocker lock(&r.mutex);
        // The calling connection counts with what it holds now, the others with what they published last.
        const FileState& state = *fileState(r, file);
        // A connection that was never attached has no share to be counted in the loop below, so
        // its own figures are the starting sums.
        if (!state.sessions.contains(db)) {
            cacheUsed = own.cacheUsed;
            library = own.statementsUsed;
            dictionary = own.schemaUsed;
        }
        for (SessionShare* share : state.sessions) {
            QMutexLocker shareLock(&share->mutex);
            SessionMemory& m = share->memory;
            // The fields are filled by position and the generation is kept, so a pending resize is
            // still noticed. The measuring time falls back to -1, which makes the next
            // sessionCalled measure everything again.
            if (share->db == db)
                m = SessionMemory { own.cacheUsed, own.schemaUsed, own.statementsUsed, m.cacheGeneration,
                    QByteArray() };
            cacheUsed += m.cacheUsed;
            library += m.statementsUsed;
            dictionary += m.schemaUsed;
        }
    }
    const qint64 sharedPoolSize = parameterBytes(db, "shared_pool_size");
    const qint64 sharedUsed = library + dictionary;
    // Taking the larger of the two keeps the free memory below from going negative: with a
    // shared_pool_size of 0 and 3 MB in use, the variable size is 3 MB and 0 is free.
    const qint64 variable = std::max(sharedPoolSize, sharedUsed);
    // This counts the SQLite heap of the whole process, so memory of connections to other files
    // ends up in the fixed part. The other sessions' figures date from their last call and may add
    // up to more than the heap holds now, hence the floor of 0 below.
    const qint64 heap = sqlite3_memory_used();
    const QString wal = QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, "main")));
    const qint64 fixed = std::max<qint64>(0, heap - cacheUsed - sharedUsed);
    // QFileInfo gives a size of 0 for a file that does not exist, so a database without a
    // write-ahead log shows no redo buffers.
    const qint64 redo = QFileInfo(file + QStringLiteral("-shm")).size();
    const qint64 buffers = cacheCapacity(db);
    const qint64 pgaTarget = parameterBytes(db, "pga_aggregate_target");
    const auto row = [](std::initializer_list<QJsonValue> values) { return QJsonArray(values); };
    const QJsonObject memory {
        { "sga",
            QJsonArray { row({ "Fixed Size", fixed }), row({ "Variable Size", variable }),
                row({ "Database Buffers", buffers }), row({ "Redo Buffers", redo }) } },
        { "sgastat",
            QJsonArray { row({ "shared pool", "library cache", library }),
                row({ "shared pool", "dictionary cache", dictionary }),
                row({ "shared pool", "free memory", variable - sharedUsed }),
                row({ QJsonValue(), "buffer_cache", buffers }), row({ QJsonValue(), "fixed_sga", fixed }),
                row({ QJsonValue(), "log_buffer", redo }) } },
        { "sgainfo",
            QJsonArray { row({ "Fixed SGA Size", fixed, "No" }), row({ "Redo Buffers", redo, "No" }),
                row({ "Buffer Cache Size", buffers, "Yes" }), row({ "Shared Pool Size", variable, "Yes" }),
                row({ "Maximum SGA Size", fixed + redo + buffers + variable, "No" }) } },
        // The PGA: the pages the sessions' private caches hold.
        { "pgastat",
            QJsonArray { row({ "aggregate PGA target parameter", pgaTarget, "bytes" }),
                row({ "total PGA inuse", cacheUsed, "bytes" }), row({ "total PGA allocated", cacheUsed, "bytes" }) } },
        // The parts the advisories estimate from: the shared pool and what its caches use, the PGA and its target.
        { "sharedPool", variable },
        { "library", library },
        { "dictionary", dictionary },
        { "pga", cacheUsed },
        { "pgaTarget", pgaTarget },
        { "buffers", buffers },
        { "walFile", wal },
        { "walBytes", QFileInfo(wal).size() },
    };
    const QByteArray snapshot = QJsonDocument(memory).toJson(QJsonDocument::Compact);
    {
        // The lock was let go while the parameters were read, so the share is looked up again
        // rather than kept from before.
        QMutexLocker lock(&r.mutex);
        if (SessionShare* share = fileState(r, file)->sessions.value(db)) {
            QMutexLocker shareLock(&share->mutex);
            share->memory.snapshot = snapshot;
        }
    }
    sqlite3_result_text(ctx, snapshot.constData(), int(snapshot.size()), SQLITE_TRANSIENT);
}

// Adds the live sessions' counters to the totals left by ended ones. Sessions go on counting
// without this lock, so a call in progress may show in one figure and not yet in another.
void libraryCacheJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const FileState& state = *fileState(r, fileOf(sqlite3_context_db_handle(ctx)));
    qint64 gets = state.libraryGets;
    qint64 hits = state.libraryHits;
    qint64 reloads = state.libraryReloads;
    qint64 translateMicros = state.libraryTranslateMicros;
    for (const SessionShare* share : state.sessions) {
        gets += share->libraryGets;
        hits += share->libraryHits;
        reloads += share->libraryReloads;
        translateMicros += share->libraryTranslateMicros;
    }
    const QJsonObject counts { { "gets", gets }, { "hits", hits }, { "reloads", reloads },
        { "invalidations", state.libraryInvalidations }, { "translateMicros", translateMicros } };
    resultJson(ctx, QJsonDocument(counts));
}

void rowCacheJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const FileState& state = *fileState(r, fileOf(sqlite3_context_db_handle(ctx)));
    QJsonArray rows;
    // QMap keeps its keys sorted, so the rows come out in order of the cache names.
    for (auto it = state.dictionary.cbegin(); it != state.dictionary.cend(); ++it)
        rows.append(QJsonObject { { "parameter", it.key() }, { "gets", it->gets }, { "misses", it->misses } });
    resultJson(ctx, QJsonDocument(rows));
}

} // namespace

std::shared_ptr<SessionShare> attachSession(sqlite3* db)
{
    const QString file = fileOf(db);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // A copy of the pointer, not a reference: the lock is let go below, and another file added
    // meanwhile may move the hash's entries.
    const std::shared_ptr<FileState> state = fileState(r, file);
    if (!state->cacheSizeKnown) {
        lock.unlock();
        const qint64 bytes = parameterBytes(db, "db_cache_size");
        lock.relock();
        state->cacheBytes = bytes;
        state->cacheSizeKnown = true;
    }
    auto share = std::make_shared<SessionShare>(db, state);
    // The share starts with the current generation because the size is applied right here; its
    // first sessionCalled then resizes only if the size has changed in between.
    share->memory.cacheGeneration = state->cacheGeneration;
    state->sessions.insert(db, share.get());
    const qint64 bytes = state->cacheBytes;
    lock.unlock();
    applyCacheSize(db, bytes);
    return share;
}

void sessionCalled(SessionShare& share)
{
    const qint64 now = sharedClockMs();
    // The acquire pairs with the release in setBufferCacheSize: a session that sees the new
    // generation also sees the size stored before it, so the relaxed read of the size further down
    // is enough.
    const quint64 generation = share.file->cacheGeneration.load(std::memory_order_acquire);
    bool resize = false;
    {
        QMutexLocker lock(&share.mutex);
        SessionMemory& m = share.memory;
        // With the last full measurement at 5000 ms, a call at 5400 refreshes only the cache
        // figure and a call at 6000 measures everything. Both ways drop the snapshot, so the next
        // view read in this session is computed anew.
        if (m.sharedMeasuredAt < 0 || now - m.sharedMeasuredAt >= kSharedMeasureIntervalMs) {
            const quint64 taken = m.cacheGeneration;
            m = measure(share.db);
            m.cacheGeneration = taken;
            m.sharedMeasuredAt = now;
        } else {
            m.cacheUsed = connectionStatus(share.db, SQLITE_DBSTATUS_CACHE_USED);
            m.snapshot.clear();
        }
        resize = m.cacheGeneration != generation;
        m.cacheGeneration = generation;
    }
    if (resize)
        applyCacheSize(share.db, share.file->cacheBytes.load(std::memory_order_relaxed));
}

void setBufferCacheSize(sqlite3* db, qint64 bytes)
{
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        FileState& state = *fileState(r, fileOf(db));
        // The size has to be stored before the generation is raised, or a session could take the
        // new generation together with the old size and not look again.
        state.cacheBytes = bytes;
        // Keeps a session attached later from replacing this size with the stored parameter.
        state.cacheSizeKnown = true;
        state.cacheGeneration.fetch_add(1, std::memory_order_release);
    }
    applyCacheSize(db, bytes);
}

void countLibrary(SessionShare& share, LibraryEvent event)
{
    // Every event is a get, and a miss has no counter of its own: the misses are the gets less the
    // hits and reloads.
    share.libraryGets.fetch_add(1, std::memory_order_relaxed);
    if (event == LibraryEvent::Hit)
        share.libraryHits.fetch_add(1, std::memory_order_relaxed);
    else if (event == LibraryEvent::Reload)
        share.libraryReloads.fetch_add(1, std::memory_order_relaxed);
}

void countTranslationTime(SessionShare& share, qint64 microseconds)
{
    share.libraryTranslateMicros.fetch_add(microseconds, std::memory_order_relaxed);
}

// Belongs to the file rather than to one session, so it needs the registry's lock; a count of 0 or
// less returns before taking it.
void countInvalidations(sqlite3* db, qint64 count)
{
    if (count <= 0)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    fileState(r, fileOf(db))->libraryInvalidations += count;
}

void countDictionary(sqlite3* db, const QString& sql, bool miss)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The name is worked out once for each different SQL text and then kept, which spares the
    // regular expression on repeated reads. Nothing here removes an entry again.
    auto name = r.dictionaryNames.constFind(sql);
    if (name == r.dictionaryNames.cend())
        name = r.dictionaryNames.insert(sql, dictionaryName(sql));
    CacheCounts& counts = fileState(r, fileOf(db))->dictionary[*name];
    ++counts.gets;
    if (miss)
        ++counts.misses;
}

void registerFunctions(sqlite3* db)
{
    // The functions are registered without SQLITE_DETERMINISTIC, because their results change from
    // call to call. SQLite keeps functions by connection, so each connection that reads the views
    // needs this call.
    sqlite3_create_function_v2(db, "KL_MEMORY_JSON", 0, SQLITE_UTF8, nullptr, memoryJson, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "KL_LIBRARYCACHE_JSON", 0, SQLITE_UTF8, nullptr, libraryCacheJson, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "KL_ROWCACHE_JSON", 0, SQLITE_UTF8, nullptr, rowCacheJson, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded::instancememory
