#include "platform/db/embedded/statistics/segmentspace.h"

#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <algorithm>
#include <numeric>

namespace platform::db::embedded {

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1024 * kKilobyte;
// Names looked up one by one after a change before the whole file is read at once: one lookup walks only its own
// b-tree, but costs a scan of the schema besides.
constexpr int kSingleReads = 32;

} // namespace

qint64 systemExtentAfter(qint64 allocated)
{
    if (allocated < kMegabyte)
        return 64 * kKilobyte;
    if (allocated < 64 * kMegabyte)
        return kMegabyte;
    if (allocated < 1024 * kMegabyte)
        return 8 * kMegabyte;
    return 64 * kMegabyte;
}

namespace {

// The extents a locally managed tablespace gives a segment that must hold `bytes`: in a tablespace of uniform
// extents, as many of `uniform` bytes as it takes (at least one); otherwise a first extent of `first` bytes and then
// the system's sizes: 64 KB until the segment holds 1 MB, 1 MB until 64 MB, 8 MB until 1 GB, 64 MB beyond.
class ExtentPlan
{
public:
    ExtentPlan(qint64 bytes, qint64 first, qint64 uniform)
        : m_uniform(uniform)
    {
        // A segment counts at most 16 TB, which keeps the list of system sizes short.
        bytes = std::clamp<qint64>(bytes, 0, qint64(1) << 44);
        if (uniform > 0) {
            m_count = std::max<qint64>(1, bytes / uniform + (bytes % uniform ? 1 : 0));
            return;
        }
        qint64 allocated = std::clamp<qint64>(first, 1, qint64(1) << 44);
        m_sizes.push_back(allocated);
        while (allocated < bytes) {
            m_sizes.push_back(systemExtentAfter(allocated));
            allocated += m_sizes.back();
        }
        m_count = qint64(m_sizes.size());
    }
    qint64 count() const { return m_count; }
    qint64 total() const
    {
        return m_uniform > 0 ? m_count * m_uniform : std::accumulate(m_sizes.begin(), m_sizes.end(), qint64(0));
    }
    std::optional<qint64> size(qint64 n) const
    {
        if (n < 0 || n >= m_count)
            return std::nullopt;
        return m_uniform > 0 ? m_uniform : m_sizes[size_t(n)];
    }

private:
    qint64 m_uniform;
    qint64 m_count = 0;
    std::vector<qint64> m_sizes;
};

// The extents of the last three arguments of a call: (bytes, first, uniform).
ExtentPlan extentsOf(sqlite3_value** argv)
{
    return ExtentPlan(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
        sqlfn::isNull(argv[2]) ? 0 : sqlite3_value_int64(argv[2]));
}

void createFunction(sqlite3* db, const char* name, int arguments, void* data,
    void (*body)(sqlite3_context*, int, sqlite3_value**), bool deterministic)
{
    sqlite3_create_function_v2(db, name, arguments, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0), data,
        body, nullptr, nullptr, nullptr);
}

// A NULL in any argument but the last, the uniform size (NULL in a tablespace of system sizes).
bool missingFigure(int argc, sqlite3_value** argv)
{
    for (int i = 0; i + 1 < argc; ++i) {
        if (sqlfn::isNull(argv[i]))
            return true;
    }
    return false;
}

void resultError(sqlite3_context* ctx, const SqliteError& e)
{
    const QByteArray message = e.message.toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

enum class ExtentFigure { Count, Total, Size };

void extentFigure(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (missingFigure(argc, argv))
        return sqlite3_result_null(ctx);
    const ExtentFigure figure = *static_cast<const ExtentFigure*>(sqlite3_user_data(ctx));
    const ExtentPlan plan = extentsOf(argv + (figure == ExtentFigure::Size ? 1 : 0));
    if (figure == ExtentFigure::Count)
        return sqlite3_result_int64(ctx, plan.count());
    if (figure == ExtentFigure::Total)
        return sqlite3_result_int64(ctx, plan.total());
    const std::optional<qint64> size = plan.size(sqlite3_value_int64(argv[0]));
    if (!size)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, *size);
}

} // namespace

void SegmentSpace::attach(sqlite3* db)
{
    m_db = db;
    forget();
    createFunction(
        db, "KL_SEGMENT_BYTES", 1, this,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlfn::isNull(argv[0])) {
                sqlite3_result_null(ctx);
                return;
            }
            try {
                const auto bytes = static_cast<SegmentSpace*>(sqlite3_user_data(ctx))->bytesOf(sqlfn::text(argv[0]));
                if (bytes)
                    sqlite3_result_int64(ctx, *bytes);
                else
                    sqlite3_result_null(ctx);
            } catch (const SqliteError& e) {
                resultError(ctx, e);
            }
        },
        false);
    createFunction(
        db, "KL_PARTITION_SHARE", 3, this,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            try {
                sqlite3_result_double(ctx,
                    static_cast<SegmentSpace*>(sqlite3_user_data(ctx))
                        ->shareOf(sqlite3_value_int64(argv[0]), sqlfn::text(argv[1]), sqlfn::text(argv[2])));
            } catch (const SqliteError& e) {
                resultError(ctx, e);
            }
        },
        false);
    // KL_EXTENT_COUNT(bytes, first, uniform) and KL_EXTENT_TOTAL(bytes, first, uniform): how many extents a segment
    // holding `bytes` has and what they add up to; KL_EXTENT_SIZE(n, bytes, first, uniform): its extent n (from 0).
    static const ExtentFigure figures[] = { ExtentFigure::Count, ExtentFigure::Total, ExtentFigure::Size };
    createFunction(db, "KL_EXTENT_COUNT", 3, const_cast<ExtentFigure*>(&figures[0]), extentFigure, true);
    createFunction(db, "KL_EXTENT_TOTAL", 3, const_cast<ExtentFigure*>(&figures[1]), extentFigure, true);
    createFunction(db, "KL_EXTENT_SIZE", 4, const_cast<ExtentFigure*>(&figures[2]), extentFigure, true);
}

void SegmentSpace::startCall()
{
    if (m_db && sqlite3_txn_state(m_db, "main") == SQLITE_TXN_WRITE)
        forget();
}

void SegmentSpace::refresh()
{
    const Version version = currentVersion();
    if (version != m_version) {
        forget();
        m_version = version;
    }
}

std::optional<qint64> SegmentSpace::bytesOf(const QString& storageName)
{
    refresh();
    const auto known = m_bytes.constFind(storageName);
    if (known != m_bytes.constEnd())
        return *known < 0 ? std::nullopt : std::optional<qint64>(*known);
    if (m_complete)
        return std::nullopt;
    if (++m_singleReads > kSingleReads) {
        readAll();
        return bytesOf(storageName);
    }
    const std::optional<qint64> bytes = readOne(storageName);
    m_bytes.insert(storageName, bytes.value_or(-1));
    return bytes;
}

SegmentSpace::Version SegmentSpace::currentVersion() const
{
    // The file's data version moves with each commit, this connection's or another's; the change count with each
    // row this connection changes, committed or not (catalog rows included, so every DDL counts).
    Version version;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version.data);
    version.changes = sqlite3_total_changes64(m_db);
    return version;
}

double SegmentSpace::shareOf(qint64 objectId, const QString& partition, const QString& subpartition)
{
    refresh();
    auto counted = m_partitionRows.constFind(objectId);
    if (counted == m_partitionRows.constEnd())
        counted = m_partitionRows.insert(objectId, readPartitionRows(objectId));
    if (counted->total == 0)
        return 0;
    const QString place = subpartition.isEmpty() ? partition : partition + u'/' + subpartition;
    return double(counted->rows.value(place)) / double(counted->total);
}

SegmentSpace::PartitionRows SegmentSpace::readPartitionRows(qint64 objectId)
{
    PartitionRows counted;
    const auto scheme = PartitionScheme::load(m_db, objectId);
    Statement table(m_db,
        QStringLiteral("SELECT STORAGE_NAME FROM KL$OBJECTS WHERE OBJECT_ID = IFNULL((SELECT TABLE_ID FROM KL$INDEXES "
                       "WHERE OBJECT_ID = ?1), ?1)"));
    table.bindAll(objectId);
    if (!scheme || scheme->partitions.empty() || !table.step())
        return counted;
    Statement count(m_db,
        QStringLiteral("SELECT %1, %2, COUNT(*) FROM %3 GROUP BY 1, 2")
            .arg(scheme->positionOf(quoteName),
                scheme->composite() ? scheme->subPositionOf(quoteName) : QStringLiteral("NULL"),
                quoteName(table.text(0))));
    while (count.step()) {
        const qint64 rows = count.integer(2);
        counted.total += rows;
        if (count.isNull(0))
            continue;
        const PartitionScheme::Partition& partition = scheme->partitions[size_t(count.integer(0) - 1)];
        counted.rows[partition.name] += rows;
        if (!count.isNull(1))
            counted.rows[partition.name + u'/' + partition.subpartitions[size_t(count.integer(1) - 1)].name] += rows;
    }
    return counted;
}

void SegmentSpace::forget()
{
    m_bytes.clear();
    m_partitionRows.clear();
    m_complete = false;
    m_singleReads = 0;
    m_version = Version();
}

void SegmentSpace::readAll()
{
    Statement all(m_db, QStringLiteral("SELECT name, pgsize FROM dbstat('main', 1)"));
    m_bytes.clear();
    while (all.step())
        m_bytes.insert(all.text(0), all.integer(1));
    m_complete = true;
}

std::optional<qint64> SegmentSpace::readOne(const QString& storageName)
{
    Statement one(m_db, QStringLiteral("SELECT pgsize FROM dbstat('main', 1) WHERE name = ?1"));
    one.bindAll(storageName);
    if (!one.step())
        return std::nullopt;
    return one.integer(0);
}

} // namespace platform::db::embedded
