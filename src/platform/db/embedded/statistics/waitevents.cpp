#include "platform/db/embedded/statistics/waitevents.h"

#include "platform/db/embedded/session/database.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <sqlite3.h>

namespace platform::db::embedded::waitevents {

const char* const kRowLockContention = "enq: TX - row lock contention";
const char* const kLogFileSync = "log file sync";

namespace {

// Event number, name, wait class number and wait class of every event V$EVENT_NAME lists.
const char* const kEventNamesJson
    = "[[0,\"enq: PW - flush prewarm buffers\",0,\"Other\"],[1,\"enq: RO - contention\",2,\"Application\"],"
      "[2,\"enq: RO - fast object reuse\",2,\"Application\"],[3,\"enq: KO - fast object checkpoint\",2,"
      "\"Application\"],[4,\"enq: TM - contention\",1,\"Application\"],[5,\"enq: TX - row lock contention\",1,"
      "\"Application\"],[6,\"log file sync\",5,\"Commit\"],[7,\"SQL*Net message to client\",7,\"Network\"],"
      "[8,\"SQL*Net message from client\",6,\"Idle\"],[9,\"db file sequential read\",8,\"User I/O\"]]";

struct Figures
{
    qint64 waits = 0;
    qint64 micros = 0;
    qint64 longest = 0;

    void add(qint64 microseconds)
    {
        ++waits;
        micros += microseconds;
        longest = std::max(longest, microseconds);
    }
};

// The events by event#, as V$EVENT_NAME numbers them.
const QStringList& eventNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const QJsonValue event : QJsonDocument::fromJson(kEventNamesJson).array())
            list.append(event[1].toString());
        return list;
    }();
    return names;
}

// By database file: the sessions' waits by SID and event, and what they waited that the instance has not yet taken,
// by event.
struct Registry
{
    QMutex mutex;
    QHash<QString, QHash<int, QHash<QString, Figures>>> figures;
    QHash<QString, QHash<QString, Figures>> uncounted;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void waitsJson(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QString& path = *static_cast<const QString*>(sqlite3_user_data(ctx));
    QJsonArray array;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const auto sessions = r.figures.value(path);
        for (auto s = sessions.cbegin(); s != sessions.cend(); ++s) {
            for (auto e = s->cbegin(); e != s->cend(); ++e) {
                array.append(QJsonObject { { "sid", s.key() }, { "event", e.key() }, { "waits", e->waits },
                    { "micros", e->micros }, { "longest", e->longest } });
            }
        }
    }
    if (const std::shared_ptr<Database> database = Database::ifOpen(path)) {
        const InstanceStatistics& instance = database->instanceStatistics();
        const QStringList& names = eventNames();
        for (int event = 0; event < names.size(); ++event) {
            const InstanceStatistics::Waits waits = instance.waits(event);
            if (waits.count > 0) {
                array.append(QJsonObject { { "sid", 0 }, { "event", names[event] }, { "waits", waits.count },
                    { "micros", waits.microseconds } });
            }
        }
    }
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    sqlite3_result_text(ctx, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

} // namespace

void countWait(const QString& database, int sid, const char* event, qint64 microseconds)
{
    const QString name = QString::fromLatin1(event);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.figures[database][sid][name].add(microseconds);
    r.uncounted[database][name].add(microseconds);
}

void forgetSession(const QString& database, int sid)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.figures[database].remove(sid);
}

std::vector<Waits> takeUncountedWaits(const QString& database)
{
    QHash<QString, Figures> taken;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        taken = r.uncounted.take(database);
    }
    std::vector<Waits> waits;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        waits.push_back({ int(eventNames().indexOf(it.key())), it->waits, it->micros });
    return waits;
}

void registerFunctions(sqlite3* db, const QString& database)
{
    sqlite3_create_function_v2(
        db, "KL_EVENT_NAMES_JSON", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            sqlite3_result_text(ctx, kEventNamesJson, -1, SQLITE_STATIC);
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "KL_WAITS_JSON", 0, SQLITE_UTF8, new QString(database), waitsJson, nullptr, nullptr,
        [](void* p) { delete static_cast<QString*>(p); });
}

} // namespace platform::db::embedded::waitevents
