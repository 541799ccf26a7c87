#include "platform/db/embedded/catalog/mviewlogpurge.h"

#include "platform/db/embedded/session/sqlite.h"

#include <vector>

namespace platform::db::embedded {

namespace {

// The refresh times of the users of the log of master ?1; a user not refreshed yet has read nothing.
#define KL_LOG_USERS_REFRESHED                                                                                         \
    "SELECT IFNULL(M.LAST_REFRESH_DATE, '0000-01-01 00:00:00') AS REFRESHED FROM KL$MVIEWS M JOIN KL$DEPENDENCIES "    \
    "D ON D.OBJECT_ID = M.OBJECT_ID WHERE D.REFERENCED_ID = ?1 AND M.REFRESH_METHOD = 'FAST'"

// The time log rows wait with for their first refresh.
constexpr const char* kUnread = "4000-01-01 00:00:00";

} // namespace

QString MaterializedViewLogPurge::masterLogQuery()
{
    return QStringLiteral(
        "SELECT M.OBJECT_ID, L.STORAGE_NAME FROM KL$OBJECTS M JOIN KL$MVIEW_LOGS G ON G.OBJECT_ID = M.OBJECT_ID JOIN "
        "KL$OBJECTS L ON L.OBJECT_ID = G.LOG_TABLE_ID WHERE M.OWNER = ?1 AND M.OBJECT_NAME = ?2 AND M.OBJECT_TYPE = "
        "'TABLE'");
}

QString MaterializedViewLogPurge::purgeStatement(const QString& logStorage)
{
    return QStringLiteral("DELETE FROM %1 WHERE SNAPTIME$$ <= IFNULL((" KL_LOG_USERS_REFRESHED
                          " ORDER BY REFRESHED LIMIT 1 OFFSET ?2), '9999-12-31 23:59:59')")
        .arg(quoteName(logStorage));
}

QString MaterializedViewLogPurge::recordStatement()
{
    return QStringLiteral("UPDATE KL$MVIEW_LOGS SET LAST_PURGE_DATE = datetime('now', 'localtime'), LAST_PURGE_STATUS "
                          "= 0, NUM_ROWS_PURGED = ?2 WHERE OBJECT_ID = ?1");
}

QString MaterializedViewLogPurge::logStorage(qint64 masterId) const
{
    Statement s(m_db,
        QStringLiteral("SELECT L.STORAGE_NAME FROM KL$MVIEW_LOGS G JOIN KL$OBJECTS L ON L.OBJECT_ID = G.LOG_TABLE_ID "
                       "WHERE G.OBJECT_ID = ?1"));
    s.bindAll(masterId);
    return s.step() ? s.text(0) : QString();
}

void MaterializedViewLogPurge::purgeAll(qint64 masterId) const
{
    const QString storage = logStorage(masterId);
    if (!storage.isEmpty())
        execSql(m_db, QStringLiteral("DELETE FROM ") + quoteName(storage));
}

void MaterializedViewLogPurge::afterRefresh(qint64 mviewId) const
{
    Statement masters(m_db,
        QStringLiteral("SELECT D.REFERENCED_ID, L.STORAGE_NAME, G.PURGE_DEFERRED FROM KL$MVIEWS M JOIN KL$DEPENDENCIES "
                       "D ON D.OBJECT_ID "
                       "= M.OBJECT_ID JOIN KL$MVIEW_LOGS G ON G.OBJECT_ID = D.REFERENCED_ID JOIN KL$OBJECTS L ON "
                       "L.OBJECT_ID = G.LOG_TABLE_ID WHERE M.OBJECT_ID = ?1 AND M.REFRESH_METHOD = 'FAST'"));
    masters.bindAll(mviewId);
    struct Log
    {
        qint64 master;
        QString storage;
        bool deferred;
    };
    std::vector<Log> logs;
    while (masters.step())
        logs.push_back({ masters.integer(0), masters.text(1), masters.text(2) == u"YES" });
    masters = Statement();
    if (logs.empty())
        return;
    // The refresh time comes after those of the other users of its logs and after every time a log has given its
    // rows, so that the rows it reads now are told apart from those they have read.
    for (const auto& [master, storage, deferred] : logs) {
        Statement later(m_db,
            QStringLiteral("WITH X(LATEST) AS (SELECT MAX(IFNULL((SELECT MAX(SNAPTIME$$) FROM %1 WHERE SNAPTIME$$ < "
                           "?3), ''), IFNULL((SELECT MAX(M.LAST_REFRESH_DATE) FROM KL$MVIEWS M JOIN KL$DEPENDENCIES D "
                           "ON D.OBJECT_ID = M.OBJECT_ID WHERE D.REFERENCED_ID = ?2 AND M.REFRESH_METHOD = 'FAST' AND "
                           "M.OBJECT_ID <> ?1), ''))) UPDATE KL$MVIEWS SET LAST_REFRESH_DATE = (SELECT "
                           "datetime(LATEST, '+1 second') FROM X) WHERE OBJECT_ID = ?1 AND LAST_REFRESH_DATE <= "
                           "(SELECT LATEST FROM X)")
                .arg(quoteName(storage)));
        later.bindAll(mviewId, master, QString::fromLatin1(kUnread));
        later.exec();
    }
    for (const auto& [master, storage, deferred] : logs) {
        Statement read(m_db,
            QStringLiteral("UPDATE %1 SET SNAPTIME$$ = (SELECT LAST_REFRESH_DATE FROM KL$MVIEWS WHERE OBJECT_ID = ?1) "
                           "WHERE SNAPTIME$$ = ?2")
                .arg(quoteName(storage)));
        read.bindAll(mviewId, QString::fromLatin1(kUnread));
        read.exec();
        if (deferred)
            continue;
        Statement purge(m_db, purgeStatement(storage));
        purge.bindAll(master, 0);
        purge.exec();
        Statement record(m_db, recordStatement());
        record.bindAll(master, sqlite3_changes64(m_db));
        record.exec();
    }
}

} // namespace platform::db::embedded
