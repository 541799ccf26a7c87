#include "platform/db/embedded/catalog/mviewlogpurge.h"
#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/session.h"

#include <QScopeGuard>

// DBMS_MVIEW's side of the session: a complete refresh of a materialized view, on demand or at COMMIT, which purges
// the materialized view logs it uses of what it read.

namespace platform::db::embedded {

void EmbeddedSession::refreshMaterializedView(const QString& owner, const QString& name)
{
    Statement find(m_db,
        QStringLiteral("SELECT M.QUERY, M.REFRESH_METHOD, M.OBJECT_ID FROM KL$MVIEWS M JOIN KL$OBJECTS O ON "
                       "O.OBJECT_ID = M.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2"));
    find.bindAll(owner, name);
    if (!find.step()
        || (owner != m_state.who.user
            && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("ALTER ANY MATERIALIZED VIEW"), owner)))
        throw DatabaseError(ora::kMaterializedViewNotFound,
            QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name));
    if (find.text(1) == u"NEVER")
        throw DatabaseError(ora::kCannotRefreshNeverRefresh,
            QStringLiteral("cannot explicitly refresh a NEVER REFRESH materialized view (\"%1\")").arg(name));
    const QString query = find.text(0);
    const qint64 id = find.integer(2);
    find.reset();
    commit();
    try {
        refill(owner, name, query, id);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void EmbeddedSession::refill(const QString& owner, const QString& name, const QString& query, qint64 id)
{
    // The query runs as its owner, whoever refreshes: its names resolve in the owner's schema, as when the
    // materialized view was built, and what it reads and calls needs the owner's own privileges.
    {
        enterOwnerRights(owner);
        const auto ownerRightsLeft = qScopeGuard([this] { leaveOwnerRights(); });
        const QString container = quoteName(owner) + u'.' + quoteName(name);
        runSql(QStringLiteral("DELETE FROM ") + container, {}, {});
        runSql(QStringLiteral("INSERT INTO %1 %2").arg(container, query), {}, {});
    }
    MaterializedViewStaleness(m_db).markRefreshed(id);
    MaterializedViewLogPurge(m_db).afterRefresh(id);
}

void EmbeddedSession::refreshOnCommit()
{
    // One at a time: refilling one may make another one stale that reads it. The question is asked at every
    // commit, so its statement is prepared once, and it starts from the few materialized views (CROSS JOIN keeps
    // that order) rather than from every object of the database.
    for (;;) {
        Statement& stale = m_catalogStatements[QStringLiteral("stale views refreshed on commit")];
        if (!stale.handle())
            stale = Statement(m_db,
                QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, M.QUERY, M.OBJECT_ID FROM KL$MVIEWS M CROSS JOIN "
                               "KL$OBJECTS O ON O.OBJECT_ID = M.OBJECT_ID WHERE M.REFRESH_MODE = 'COMMIT' AND "
                               "M.STALE_SINCE IS NOT NULL LIMIT 1"));
        stale.reset();
        const bool found = stale.step();
        const QString owner = found ? stale.text(0) : QString();
        const QString name = found ? stale.text(1) : QString();
        const QString query = found ? stale.text(2) : QString();
        const qint64 id = found ? stale.integer(3) : 0;
        stale.reset();
        if (!found)
            return;
        refill(owner, name, query, id);
    }
}

} // namespace platform::db::embedded
