#include "platform/db/embedded/storage/spacelimit.h"

#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/storage/spacereserve.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

#include <sys/statvfs.h>

namespace platform::db::embedded {

namespace {

// Fewer pages left than this make each statement keep a savepoint.
constexpr qint64 kFewPagesLeft = 4096;
// SQLite's own limit is at least this: a connection with a lower one has a limit of another kind.
constexpr qint64 kUnlimited = 1073741823;
// The log's reserve: room for a spill or a COMMIT of the whole page cache and a quarter more, within these bounds.
constexpr qint64 kLeastReserve = 1024 * 1024;
constexpr qint64 kMostReserve = 64 * 1024 * 1024;

std::atomic<qint64> g_pretendedFreeBytes { -1 };

qint64 pragmaValue(sqlite3* db, const QString& pragma)
{
    Statement s(db, pragma);
    return s.step() ? s.integer(0) : 0;
}

qint64 valueOf(Statement& pragma)
{
    pragma.reset();
    const qint64 value = pragma.step() ? pragma.integer(0) : 0;
    pragma.reset();
    return value;
}

} // namespace

SpaceLimit::SpaceLimit(sqlite3* db, const QString& databasePath)
    : m_db(db)
    , m_databasePath(databasePath)
    , m_folder(QFileInfo(databasePath).absolutePath())
    , m_maxPageCount(db, QStringLiteral("PRAGMA max_page_count"))
    , m_pageCount(db, QStringLiteral("PRAGMA page_count"))
    , m_cacheSize(db, QStringLiteral("PRAGMA cache_size"))
{
    // A connection kept from an ended session may still have the limit that session's transaction last had.
    execSql(m_db, QStringLiteral("PRAGMA max_page_count = 4294967294"));
}

void SpaceLimit::pretendFreeBytes(std::optional<qint64> bytes)
{
    g_pretendedFreeBytes = bytes.value_or(-1);
}

std::optional<qint64> SpaceLimit::freeBytes() const
{
    if (const qint64 pretended = g_pretendedFreeBytes; pretended >= 0)
        return pretended;
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &disk) != 0)
        return std::nullopt;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

qint64 SpaceLimit::pageSize()
{
    if (m_pageSize == 0)
        m_pageSize = pragmaValue(m_db, QStringLiteral("PRAGMA page_size"));
    return m_pageSize;
}

qint64 SpaceLimit::cacheBytes()
{
    const qint64 cache = valueOf(m_cacheSize);
    return cache < 0 ? -cache * 1024 : cache * pageSize();
}

bool SpaceLimit::apply()
{
    const qint64 current = valueOf(m_maxPageCount);
    if (current != m_set && current < kUnlimited)
        return false;
    const std::optional<qint64> free = freeBytes();
    if (!free || pageSize() <= 0)
        return false;
    keepReserve(*free);
    m_freeWhenSet = *free;
    const qint64 pagesLeft = *free / (4 * m_pageSize);
    const qint64 limit = std::min(valueOf(m_pageCount) + pagesLeft, kUnlimited);
    if (limit != m_set)
        m_set = pragmaValue(m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(limit));
    return pagesLeft < kFewPagesLeft;
}

void SpaceLimit::keepReserve(qint64 freeBytes)
{
    // A reserve is drawn on only when the disk is full: looking at its file and the cache's size at every transaction
    // would cost a busy session more than the look finds. A draw of this program's own writes is seen at once, one of
    // another program's at the next look.
    constexpr qint64 kLookEveryMilliseconds = 250;
    const quint64 draws = SpaceReserve::drawsInThisProgram();
    if (g_pretendedFreeBytes < 0 && draws == m_drawsWhenKept && m_keptReserve.isValid()
        && !m_keptReserve.hasExpired(kLookEveryMilliseconds))
        return;
    m_keptReserve.start();
    m_drawsWhenKept = draws;
    const qint64 cache = cacheBytes();
    SpaceReserve::keep(m_databasePath, std::clamp(cache + cache / 4, kLeastReserve, kMostReserve), freeBytes);
}

bool SpaceLimit::applyWhenDiskLostRoom()
{
    constexpr qint64 kLookEveryMilliseconds = 20;
    if (g_pretendedFreeBytes < 0 && m_lookedAtDisk.isValid() && !m_lookedAtDisk.hasExpired(kLookEveryMilliseconds))
        return false;
    m_lookedAtDisk.start();
    const std::optional<qint64> free = freeBytes();
    if (!free || *free >= m_freeWhenSet - m_freeWhenSet / 8)
        return false;
    return apply();
}

bool SpaceLimit::roomForCommit()
{
    constexpr qint64 kPlentyOfRoom = 1024LL * 1024 * 1024;
    // Each page goes into the log as a frame: the page and a header.
    constexpr qint64 kFrameHeader = 24;
    const std::optional<qint64> free = freeBytes();
    if (!free || *free >= kPlentyOfRoom)
        return true;
    const qint64 cachePages = cacheBytes() / std::max<qint64>(1, pageSize());
    return *free >= (cachePages + 1) * (pageSize() + kFrameHeader);
}

} // namespace platform::db::embedded
