#include "platform/db/embedded/storage/damagedblocks.h"

#include "platform/db/embedded/session/sqlite.h"

namespace platform::db::embedded {

namespace {

// The object a table or index of the storage is: the catalog's name for it, SYS's for the catalog's own tables and
// where the catalog cannot be read.
void nameObject(sqlite3* db, const QString& storage, DamagedBlock& damaged)
{
    damaged.objectType = QStringLiteral("TABLE");
    damaged.objectName = storage.contains(u'.') ? storage : QStringLiteral("SYS.") + storage;
    try {
        Statement s(db,
            QStringLiteral("SELECT M.type, O.OWNER || '.' || O.OBJECT_NAME FROM sqlite_master M LEFT JOIN KL$OBJECTS O "
                           "ON O.STORAGE_NAME = M.name AND O.OBJECT_TYPE IN ('TABLE', 'INDEX') WHERE M.name = ?1"));
        s.bindAll(storage);
        if (!s.step())
            return;
        if (s.text(0) == u"index")
            damaged.objectType = QStringLiteral("INDEX");
        if (!s.isNull(1))
            damaged.objectName = s.text(1);
    } catch (const SqliteError&) {
        // The catalog's own pages are among the damaged.
    }
}

} // namespace

std::optional<DamagedBlock> findDamagedBlock(sqlite3* db)
{
    // The pages of every table and index, each read and its layout checked: a page that does not hold what a page of
    // its tree must is named as damaged rather than failing the walk.
    Statement s(db,
        QStringLiteral("SELECT name, pageno FROM dbstat WHERE pagetype NOT IN ('internal', 'leaf', 'overflow') "
                       "ORDER BY pageno LIMIT 1"));
    if (!s.step())
        return std::nullopt;
    DamagedBlock damaged;
    damaged.block = s.integer(1);
    const QString storage = s.text(0);
    s = Statement();
    nameObject(db, storage, damaged);
    return damaged;
}

} // namespace platform::db::embedded
