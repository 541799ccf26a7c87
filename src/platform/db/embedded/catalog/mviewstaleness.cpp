#include "platform/db/embedded/catalog/mviewstaleness.h"

#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <QDateTime>

namespace platform::db::embedded {

namespace {

// The materialized views reading table ?1: its dependants, followed through views.
#define KL_READING_MVIEWS                                                                                              \
    "WITH RECURSIVE D(ID) AS (SELECT OBJECT_ID FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1 UNION SELECT "            \
    "K.OBJECT_ID FROM KL$DEPENDENCIES K JOIN D ON K.REFERENCED_ID = D.ID JOIN KL$OBJECTS V ON V.OBJECT_ID = D.ID "     \
    "AND V.OBJECT_TYPE = 'VIEW') "

} // namespace

bool MaterializedViewStaleness::feedsMaterializedViews(qint64 tableId) const
{
    Statement s(
        m_db, QStringLiteral(KL_READING_MVIEWS "SELECT 1 FROM KL$MVIEWS WHERE OBJECT_ID IN (SELECT ID FROM D)"));
    s.bindAll(tableId);
    return s.step();
}

void MaterializedViewStaleness::markChanged(qint64 tableId) const
{
    Statement stale(m_db,
        QStringLiteral(KL_READING_MVIEWS "UPDATE KL$MVIEWS SET STALE_SINCE = ?2 WHERE OBJECT_ID IN (SELECT ID FROM D) "
                                         "AND STALE_SINCE IS NULL AND LAST_REFRESH_DATE IS NOT NULL"));
    stale.bindAll(tableId, storedNow());
    stale.exec();
    Statement invalid(m_db,
        QStringLiteral(KL_READING_MVIEWS "UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_ID IN (SELECT ID FROM "
                                         "D) AND OBJECT_TYPE = 'MATERIALIZED VIEW' AND STATUS = 'VALID'"));
    invalid.bindAll(tableId);
    invalid.exec();
}

void MaterializedViewStaleness::markCompiled(qint64 mviewId) const
{
    Statement s(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'VALID' WHERE OBJECT_ID = ?1"));
    s.bindAll(mviewId);
    s.exec();
}

void MaterializedViewStaleness::markRefreshed(qint64 mviewId) const
{
    markCompiled(mviewId);
    Statement s(
        m_db, QStringLiteral("UPDATE KL$MVIEWS SET LAST_REFRESH_DATE = ?2, STALE_SINCE = NULL WHERE OBJECT_ID = ?1"));
    s.bindAll(mviewId, storedNow());
    s.exec();
}

void MaterializedViewStaleness::markConsideredFresh(qint64 mviewId) const
{
    markCompiled(mviewId);
    Statement s(m_db, QStringLiteral("UPDATE KL$MVIEWS SET STALE_SINCE = NULL WHERE OBJECT_ID = ?1"));
    s.bindAll(mviewId);
    s.exec();
}

} // namespace platform::db::embedded
