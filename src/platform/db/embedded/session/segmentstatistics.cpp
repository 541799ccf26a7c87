#include "platform/db/embedded/session/segmentstatistics.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <sqlite3.h>

namespace platform::db::embedded::segmentstatistics {

namespace {

const char* const kNamesJson = "[\"logical reads\",\"buffer busy waits\",\"db block changes\",\"physical reads\","
                               "\"physical writes\",\"physical reads direct\",\"physical writes direct\","
                               "\"ITL waits\",\"row lock waits\"]";

using Figures = std::array<qint64, StatisticCount>;

// The figures of each object, by database file; they last as long as the process.
struct Registry
{
    QMutex mutex;
    QHash<QString, QHash<qint64, Figures>> figures;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void segmentStatistic(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* database = static_cast<const QString*>(sqlite3_user_data(ctx));
    const qint64 objectId = sqlite3_value_int64(argv[0]);
    const int statistic = sqlite3_value_int(argv[1]);
    qint64 value = 0;
    if (statistic >= 0 && statistic < StatisticCount) {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const auto objects = r.figures.constFind(*database);
        if (objects != r.figures.cend())
            value = objects->value(objectId)[statistic];
    }
    sqlite3_result_int64(ctx, value);
}

} // namespace

void countCall(const QString& database, const QSet<qint64>& objects, const sqlarea::Work& work)
{
    if (objects.isEmpty() || (work.bufferGets == 0 && work.diskReads == 0 && work.blockChanges == 0))
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    QHash<qint64, Figures>& figures = r.figures[database];
    for (const qint64 id : objects) {
        Figures& f = figures[id];
        f[LogicalReads] += work.bufferGets;
        f[PhysicalReads] += work.diskReads;
        f[DbBlockChanges] += work.blockChanges;
        f[PhysicalWrites] += work.blockChanges;
    }
}

void registerFunctions(sqlite3* db, const QString& database)
{
    sqlite3_create_function_v2(
        db, "KL_SEGSTAT_NAMES_JSON", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_text(ctx, kNamesJson, -1, SQLITE_STATIC); },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_SEGSTAT", 2, SQLITE_UTF8, new QString(database), segmentStatistic, nullptr,
        nullptr, [](void* p) { delete static_cast<QString*>(p); });
}

} // namespace platform::db::embedded::segmentstatistics
