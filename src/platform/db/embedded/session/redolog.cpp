#include "platform/db/embedded/session/redolog.h"

#include "platform/db/embedded/session/sqlite.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform::db::embedded::redolog {

QString member(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, "main")));
}

Switched switchLogfile(sqlite3* db, const std::vector<int>& groups)
{
    Statement current(db,
        QStringLiteral("SELECT R.SEQUENCE, IFNULL(H.GROUP_NO, 1) FROM (SELECT IFNULL((SELECT SEQUENCE FROM "
                       "KL$REDO_LOG WHERE THREAD = 1), 1) AS SEQUENCE) R LEFT JOIN KL$LOG_HISTORY H ON H.SEQUENCE = "
                       "R.SEQUENCE"));
    current.step();
    const qint64 sequence = current.integer(0);
    const int group = int(current.integer(1));
    current = Statement();
    // The next group by number, the first after the last; a group dropped since it was current has none after it.
    const auto next = std::upper_bound(groups.begin(), groups.end(), group);
    const int nextGroup = next != groups.end() ? *next : groups.empty() ? 1 : groups.front();
    Statement ended(db,
        QStringLiteral("INSERT INTO KL$LOG_HISTORY(SEQUENCE, GROUP_NO, FIRST_TIME, NEXT_TIME) VALUES (?1, ?2, (SELECT "
                       "SWITCHED FROM KL$REDO_LOG WHERE THREAD = 1), datetime('now', 'localtime')) ON "
                       "CONFLICT(SEQUENCE) DO UPDATE SET NEXT_TIME = excluded.NEXT_TIME"));
    ended.bindAll(sequence, group);
    ended.exec();
    Statement begun(db,
        QStringLiteral("INSERT OR REPLACE INTO KL$LOG_HISTORY(SEQUENCE, GROUP_NO, FIRST_TIME) VALUES (?1, ?2, "
                       "datetime('now', 'localtime'))"));
    begun.bindAll(sequence + 1, nextGroup);
    begun.exec();
    Statement advanced(db,
        QStringLiteral("INSERT INTO KL$REDO_LOG(THREAD, SEQUENCE, SWITCHED) VALUES (1, ?1, datetime('now', "
                       "'localtime')) ON CONFLICT(THREAD) DO UPDATE SET SEQUENCE = excluded.SEQUENCE, SWITCHED = "
                       "excluded.SWITCHED"));
    advanced.bindAll(sequence + 1);
    advanced.exec();
    return { sequence + 1, nextGroup };
}

} // namespace platform::db::embedded::redolog
