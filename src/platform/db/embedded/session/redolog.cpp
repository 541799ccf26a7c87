#include "platform/db/embedded/session/redolog.h"

#include "platform/db/embedded/session/sqlite.h"

#include <sqlite3.h>

namespace platform::db::embedded::redolog {

QString member(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, "main")));
}

qint64 switchLogfile(sqlite3* db)
{
    execSql(db,
        QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('LOG_SEQUENCE', COALESCE((SELECT "
                       "CAST(VALUE AS INTEGER) FROM KL$META WHERE NAME = 'LOG_SEQUENCE'), 1) + 1), ('LOG_SWITCHED', "
                       "datetime('now', 'localtime'))"));
    Statement sequence(db, QStringLiteral("SELECT CAST(VALUE AS INTEGER) FROM KL$META WHERE NAME = 'LOG_SEQUENCE'"));
    sequence.step();
    return sequence.integer(0);
}

} // namespace platform::db::embedded::redolog
