#include "platform/db/embedded/storage/tempspace.h"

#include "platform/db/embedded/session/instance/tempsegments.h"
#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

thread_local sqlite3* t_running = nullptr;
thread_local bool t_sortCounted = false;

qint64 extentsOf(qint64 bytes, qint64 extent)
{
    return (bytes + extent - 1) / extent;
}

qint64 fileSize(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The sessions' accounts by their connections, the tablespaces' pools by database and name, and the segments every
// program shares by database.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<sqlite3*, std::weak_ptr<TempSpaceUse>> connections;
    QHash<QString, std::shared_ptr<TempSpaceUse::Pool>> pools; // by database and tablespace
    QHash<QString, std::shared_ptr<SharedTempSegments>> segments;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The caller holds the registry's mutex.
std::shared_ptr<SharedTempSegments> segmentsOf(Registry& r, const QString& database)
{
    std::shared_ptr<SharedTempSegments>& kept = r.segments[database];
    if (!kept)
        kept = std::make_shared<SharedTempSegments>(SessionDirectory::folderOf(database));
    return kept;
}

} // namespace

// A temporary tablespace of a database as the program's sessions use it: the extents are counted for every program in
// the shared segments, the room its files give as this program last saw it.
struct TempSpaceUse::Pool
{
    std::shared_ptr<SharedTempSegments> segments;
    int number = -1; // in the shared segments
    std::mutex mutex;
    qint64 room = -1; // the extents the files were last seen to hold, -1 before the first look

    // Takes `extents` more; grows the files that may grow when they cannot hold them. False when they cannot.
    bool allocate(qint64 extents, const TempTablespace& tablespace)
    {
        std::lock_guard lock(mutex);
        return segments->allocate(number, extents, [&](qint64 total) {
            if (tablespace.files.empty() || total <= room)
                return true;
            room = grow(total, tablespace);
            return total <= room;
        });
    }
    void release(qint64 extents) { segments->release(number, extents); }
    // The extents the files hold after growing those with AUTOEXTEND by their NEXT, up to their MAXSIZE, until they
    // hold `need` extents or can grow no more.
    static qint64 grow(qint64 need, const TempTablespace& tablespace)
    {
        const qint64 extent = tablespace.extentBytes;
        std::vector<qint64> sizes;
        qint64 room = 0;
        for (const TempTablespace::File& file : tablespace.files) {
            sizes.push_back(fileSize(file.path));
            room += sizes.back() / extent;
        }
        for (size_t i = 0; i < sizes.size() && room < need; ++i) {
            const TempTablespace::File& file = tablespace.files[i];
            if (!file.autoextend || sizes[i] >= file.maxBytes)
                continue;
            const qint64 step = std::max(file.increment, tablespace.blockSize);
            const qint64 wanted = sizes[i] - sizes[i] % extent + (need - room) * extent;
            const qint64 grown = std::min(file.maxBytes, sizes[i] + extentsOf(wanted - sizes[i], step) * step);
            if (::truncate(QFile::encodeName(file.path).constData(), off_t(grown)) != 0)
                continue;
            room += grown / extent - sizes[i] / extent;
        }
        return room;
    }
};

TempTablespace TempTablespace::ofUser(sqlite3* db, const QString& user)
{
    TempTablespace tablespace;
    Statement space(db,
        QStringLiteral("SELECT T.NAME, IFNULL(T.NEXT_EXTENT, T.INITIAL_EXTENT), T.BLOCK_SIZE FROM KL$USERS U JOIN "
                       "KL$TABLESPACES T ON T.NAME = U.TEMPORARY_TABLESPACE WHERE U.NAME = ?1"));
    space.bindAll(user);
    if (!space.step())
        return tablespace;
    tablespace.name = space.text(0);
    tablespace.extentBytes = std::max<qint64>(space.integer(1), 65536);
    tablespace.blockSize = std::max<qint64>(space.integer(2), 2048);
    Statement files(db,
        QStringLiteral("SELECT KL_FILE_PATH(FILE_NAME), AUTOEXTENSIBLE = 'YES', IFNULL(MAXBYTES, 0), "
                       "IFNULL(INCREMENT_BY, 0) * ?2 FROM KL$DATAFILES WHERE TABLESPACE_NAME = ?1 AND FILE_NAME IS NOT "
                       "NULL ORDER BY FILE_ID"));
    files.bindAll(tablespace.name, tablespace.blockSize);
    while (files.step())
        tablespace.files.push_back({ files.text(0), files.integer(1) != 0, files.integer(2), files.integer(3) });
    return tablespace;
}

TempSpaceUse::TempSpaceUse(QString database)
    : m_database(std::move(database))
{
}

TempSpaceUse::~TempSpaceUse()
{
    detach();
}

void TempSpaceUse::attach(sqlite3* db)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    m_db = db;
    r.connections[db] = weak_from_this();
}

void TempSpaceUse::detach()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto it = r.connections.find(m_db); it != r.connections.end() && it->second.lock().get() == this)
        r.connections.erase(it);
    m_db = nullptr;
}

void TempSpaceUse::identify(int sid, int serial, const QString& user)
{
    std::shared_ptr<SharedTempSegments> segments;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        segments = segmentsOf(r, m_database);
    }
    segments->claim(sid, serial);
    std::lock_guard lock(m_mutex);
    m_sid = sid;
    m_serial = serial;
    m_user = user;
}

void TempSpaceUse::setTablespace(const TempTablespace& tablespace)
{
    std::shared_ptr<Pool> pool;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        std::shared_ptr<Pool>& kept = r.pools[m_database + QLatin1Char('\n') + tablespace.name];
        if (!kept) {
            kept = std::make_shared<Pool>();
            kept->segments = segmentsOf(r, m_database);
            kept->number = kept->segments->tablespace(tablespace.name, tablespace.extentBytes / tablespace.blockSize);
        }
        pool = kept;
    }
    {
        std::lock_guard poolLock(pool->mutex);
        pool->room = -1;
    }
    std::lock_guard lock(m_mutex);
    if (pool != m_pool && m_pool) {
        // What the session holds moves with it; its statements have ended when its user changes.
        qint64 extents = 0;
        for (const qint64 held : m_held)
            extents += extentsOf(held, m_tablespace.extentBytes);
        m_pool->release(extents);
        std::fill(std::begin(m_held), std::end(m_held), 0);
    }
    m_pool = pool;
    m_tablespace = tablespace;
    publishHolding();
}

void TempSpaceUse::publishHolding() const
{
    SharedTempSegments::Holding holding { m_sid, m_serial, m_user, m_pool->number, {} };
    for (int kind = 0; kind < KindCount; ++kind)
        holding.extents[kind] = extentsOf(m_held[kind], m_tablespace.extentBytes);
    m_pool->segments->publish(holding);
}

bool TempSpaceUse::take(Kind kind, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    if (!m_pool)
        return true;
    const qint64 extent = m_tablespace.extentBytes;
    const qint64 more = extentsOf(m_held[kind] + bytes, extent) - extentsOf(m_held[kind], extent);
    if (more > 0 && !m_pool->allocate(more, m_tablespace)) {
        m_refusal.emplace(extent / m_tablespace.blockSize, m_tablespace.name);
        return false;
    }
    m_held[kind] += bytes;
    if (kind == Sort)
        m_pool->segments->noteSort(m_pool->number, m_held[kind]);
    if (more > 0)
        publishHolding();
    return true;
}

void TempSpaceUse::give(Kind kind, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    if (!m_pool)
        return;
    const qint64 extent = m_tablespace.extentBytes;
    const qint64 left = std::max<qint64>(0, m_held[kind] - bytes);
    const qint64 fewer = extentsOf(m_held[kind], extent) - extentsOf(left, extent);
    m_pool->release(fewer);
    m_held[kind] = left;
    if (fewer > 0)
        publishHolding();
}

std::optional<std::pair<qint64, QString>> TempSpaceUse::takeRefusal()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_refusal, std::nullopt);
}

TempSpaceUse::Running::Running(sqlite3* db)
    : m_previous(t_running)
    , m_sortCounted(t_sortCounted)
{
    t_running = db;
    t_sortCounted = false;
}

TempSpaceUse::Running::~Running()
{
    t_running = m_previous;
    t_sortCounted = m_sortCounted;
}

std::shared_ptr<TempSpaceUse> TempSpaceUse::forOpenedFile(int flags, Kind* kind)
{
    // SQLite's sorter writes its runs to temporary journals; hashes, DISTINCT and the other transient tables spill
    // their pages to transient databases.
    if (!t_running || !(flags & (SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB)))
        return nullptr;
    std::shared_ptr<TempSpaceUse> use;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.connections.find(t_running);
        if (it != r.connections.end())
            use = it->second.lock();
    }
    if (!use)
        return nullptr;
    *kind = (flags & SQLITE_OPEN_TEMP_JOURNAL) ? Sort : Hash;
    if (*kind == Sort && !t_sortCounted) {
        use->countDiskSort();
        t_sortCounted = true;
    }
    return use;
}

namespace {

const QString& databaseOf(sqlite3_context* ctx)
{
    return *static_cast<const QString*>(sqlite3_user_data(ctx));
}

std::shared_ptr<SharedTempSegments> segmentsFor(sqlite3_context* ctx)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return segmentsOf(r, databaseOf(ctx));
}

void resultJson(sqlite3_context* ctx, const QJsonArray& rows)
{
    const QByteArray json = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    sqlite3_result_text(ctx, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

} // namespace

void TempSpaceUse::registerFunctions(sqlite3* db, const QString& database)
{
    const auto deleteName = [](void* p) { delete static_cast<QString*>(p); };
    sqlite3_create_function_v2(
        db, "KL_TEMP_SEGMENTS_JSON", 0, SQLITE_UTF8, new QString(database),
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            static const char* const kKinds[] = { "SORT", "HASH" };
            QJsonArray rows;
            for (const SharedTempSegments::Segment& segment : segmentsFor(ctx)->segments())
                rows.append(QJsonObject { { "sid", segment.sid }, { "serial", segment.serial },
                    { "user", segment.user }, { "tablespace", segment.tablespace }, { "kind", kKinds[segment.kind] },
                    { "extents", segment.extents }, { "blocks", segment.blocks } });
            resultJson(ctx, rows);
        },
        nullptr, nullptr, deleteName);
    sqlite3_create_function_v2(
        db, "KL_SORT_SEGMENTS_JSON", 0, SQLITE_UTF8, new QString(database),
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            QJsonArray rows;
            for (const SharedTempSegments::SortSegment& segment : segmentsFor(ctx)->sortSegments())
                rows.append(QJsonObject { { "tablespace", segment.tablespace }, { "used", segment.used },
                    { "high", segment.high }, { "largest", segment.largest }, { "users", segment.users } });
            resultJson(ctx, rows);
        },
        nullptr, nullptr, deleteName);
}

void TempSpaceUse::instanceStarts(const QString& database)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    segmentsOf(r, database)->clear();
}

TempSpaceFile::TempSpaceFile(std::shared_ptr<TempSpaceUse> use, TempSpaceUse::Kind kind)
    : m_use(std::move(use))
    , m_kind(kind)
{
}

TempSpaceFile::~TempSpaceFile()
{
    m_use->give(m_kind, m_extent);
}

bool TempSpaceFile::write(qint64 end)
{
    if (end <= m_extent)
        return true;
    if (!m_use->take(m_kind, end - m_extent))
        return false;
    m_extent = end;
    return true;
}

void TempSpaceFile::truncate(qint64 size)
{
    if (size >= m_extent)
        return;
    m_use->give(m_kind, m_extent - size);
    m_extent = size;
}

} // namespace platform::db::embedded
