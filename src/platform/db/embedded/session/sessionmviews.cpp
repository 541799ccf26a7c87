#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/session.h"

// DBMS_MVIEW's side of the session: a complete refresh of a materialized view.

namespace platform::db::embedded {

void EmbeddedSession::refreshMaterializedView(const QString& owner, const QString& name)
{
    Statement find(m_db,
        QStringLiteral("SELECT M.QUERY, M.REFRESH_METHOD, M.OBJECT_ID FROM KL$MVIEWS M JOIN KL$OBJECTS O ON "
                       "O.OBJECT_ID = M.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2"));
    find.bindAll(owner, name);
    if (!find.step()
        || (owner != m_state.who.user && !m_state.who.hasPrivilege(QStringLiteral("ALTER ANY MATERIALIZED VIEW"))))
        throw DatabaseError(ora::kMaterializedViewNotFound,
            QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name));
    if (find.text(1) == u"NEVER")
        throw DatabaseError(ora::kCannotRefreshNeverRefresh,
            QStringLiteral("cannot explicitly refresh a NEVER REFRESH materialized view (\"%1\")").arg(name));
    const QString query = find.text(0);
    const qint64 id = find.integer(2);
    find.reset();
    // The query's names resolve in the owner's schema, as when the materialized view was built.
    commit();
    const QString schema = switchSchema(owner);
    const QString container = quoteName(owner) + u'.' + quoteName(name);
    try {
        runSql(QStringLiteral("DELETE FROM ") + container, {}, {});
        runSql(QStringLiteral("INSERT INTO %1 %2").arg(container, query), {}, {});
        MaterializedViewStaleness(m_db).markRefreshed(id);
        commit();
    } catch (...) {
        rollback();
        switchSchema(schema);
        throw;
    }
    switchSchema(schema);
}

} // namespace platform::db::embedded
