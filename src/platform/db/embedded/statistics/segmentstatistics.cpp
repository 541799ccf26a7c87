#include "platform/db/embedded/statistics/segmentstatistics.h"

#include <QList>
#include <QMutexLocker>

#include <sqlite3.h>

namespace platform::db::embedded::segmentstatistics {

namespace {

const char* const kNamesJson = "[\"logical reads\",\"buffer busy waits\",\"db block changes\",\"physical reads\","
                               "\"physical writes\",\"physical reads direct\",\"physical writes direct\","
                               "\"ITL waits\",\"row lock waits\"]";

// The figures of ended sessions by database file and object, and the sessions counting now; the figures last as long
// as the process.
struct Area
{
    QHash<qint64, Figures> ended;
    QList<const SessionSegments*> live;
};

struct Registry
{
    QMutex mutex;
    QHash<QString, Area> areas;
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
        const auto area = r.areas.constFind(*database);
        if (area != r.areas.cend()) {
            value = area->ended.value(objectId)[statistic];
            for (const SessionSegments* session : area->live)
                value += session->figure(objectId, Statistic(statistic));
        }
    }
    sqlite3_result_int64(ctx, value);
}

} // namespace

SessionSegments::SessionSegments(const QString& database)
    : m_database(database)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.areas[m_database].live.append(this);
}

SessionSegments::~SessionSegments()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Area& area = r.areas[m_database];
    area.live.removeOne(this);
    QMutexLocker own(&m_mutex);
    for (auto it = m_figures.cbegin(); it != m_figures.cend(); ++it) {
        Figures& ended = area.ended[it.key()];
        for (int i = 0; i < StatisticCount; ++i)
            ended[i] += (*it)[i];
    }
}

void SessionSegments::countCall(const QSet<qint64>& objects, const sqlarea::Work& work)
{
    if (objects.isEmpty() || (work.bufferGets == 0 && work.diskReads == 0 && work.blockChanges == 0))
        return;
    QMutexLocker lock(&m_mutex);
    for (const qint64 id : objects) {
        Figures& f = m_figures[id];
        f[LogicalReads] += work.bufferGets;
        f[PhysicalReads] += work.diskReads;
        f[DbBlockChanges] += work.blockChanges;
        f[PhysicalWrites] += work.blockChanges;
    }
}

qint64 SessionSegments::figure(qint64 objectId, Statistic statistic) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_figures.constFind(objectId);
    return it == m_figures.cend() ? 0 : (*it)[statistic];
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
