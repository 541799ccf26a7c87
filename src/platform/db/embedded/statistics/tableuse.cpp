#include "platform/db/embedded/statistics/tableuse.h"

#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/session/sqlite.h"

namespace platform::db::embedded {

TableUse TableUse::of(sqlite3* db, qint64 tableId)
{
    TableUse use;
    Statement unindexed(db,
        QStringLiteral("SELECT 1 FROM KL$CLU_COLUMNS CC JOIN KL$CLUSTERS C ON C.OBJECT_ID = CC.CLUSTER_ID WHERE "
                       "CC.OBJECT_ID = ?1 AND C.CLUSTER_TYPE = 'INDEX' AND NOT EXISTS (SELECT 1 FROM KL$INDEXES I "
                       "WHERE I.TABLE_ID = C.OBJECT_ID)"));
    unindexed.bindAll(tableId);
    use.waitsForClusterIndex = unindexed.step();
    use.feedsMaterializedViews = MaterializedViewStaleness(db).feedsMaterializedViews(tableId);
    use.spaces = SpaceBound::ofTable(db, tableId);
    return use;
}

} // namespace platform::db::embedded
