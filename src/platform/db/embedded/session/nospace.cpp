#include "platform/db/embedded/session/nospace.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"

#include <cerrno>
#include <cstring>

namespace platform::db::embedded {

namespace {

// The blocks of the extent the segment asked for: the smallest extent of 8 KB blocks.
const QString kExtentBlocks = QStringLiteral("8");

FullSegment dictionarySegment()
{
    return { QStringLiteral("SYS"), QStringLiteral("KL$OBJECTS"), false, QStringLiteral("SYSTEM") };
}

int noSpaceCode(const FullSegment& segment)
{
    return segment.lob  ? ora::kUnableToExtendLobSegment
        : segment.index ? ora::kUnableToExtendIndex
                        : ora::kUnableToExtendTable;
}

} // namespace

FullSegment FullSegment::ofObject(sqlite3* db, qint64 objectId)
{
    try {
        Statement s(db,
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, O.OBJECT_TYPE = 'INDEX', COALESCE(T.TABLESPACE_NAME, "
                           "I.TABLESPACE_NAME, U.DEFAULT_TABLESPACE, 'USERS') FROM KL$OBJECTS O LEFT JOIN KL$TABLES T "
                           "ON T.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID LEFT JOIN "
                           "KL$USERS U ON U.NAME = O.OWNER WHERE O.OBJECT_ID = ?1"));
        s.bindAll(objectId);
        if (s.step())
            return { s.text(0), s.text(1), s.integer(2) != 0, s.text(3) };
    } catch (const SqliteError&) {
        // A catalog that cannot be read names the dictionary.
    }
    return dictionarySegment();
}

FullSegment FullSegment::ofLob(sqlite3* db, const QString& storage, const QString& column)
{
    try {
        Statement s(db,
            QStringLiteral("SELECT O.OWNER, printf('SYS_LOB%010dC%05d$$', O.OBJECT_ID, C.COLUMN_ID), "
                           "COALESCE(T.TABLESPACE_NAME, U.DEFAULT_TABLESPACE, 'USERS') FROM KL$OBJECTS O JOIN "
                           "KL$COLUMNS C ON C.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$TABLES T ON T.OBJECT_ID = "
                           "O.OBJECT_ID LEFT JOIN KL$USERS U ON U.NAME = O.OWNER WHERE O.STORAGE_NAME = ?1 AND "
                           "O.OBJECT_TYPE = 'TABLE' AND C.COLUMN_NAME = ?2"));
        s.bindAll(storage, column);
        if (s.step())
            return { s.text(0), s.text(1), false, s.text(2), true };
    } catch (const SqliteError&) {
    }
    return dictionarySegment();
}

FullSegment FullSegment::named(sqlite3* db, const QString& owner, const QString& name, const QString& type)
{
    const bool index = type == u"INDEX";
    if (owner.isEmpty() || name.isEmpty() || !(index || type == u"TABLE" || type == u"MATERIALIZED VIEW"))
        return dictionarySegment();
    try {
        Statement s(db,
            QStringLiteral("SELECT COALESCE((SELECT COALESCE(T.TABLESPACE_NAME, I.TABLESPACE_NAME) FROM KL$OBJECTS O "
                           "LEFT JOIN KL$TABLES T ON T.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$INDEXES I ON I.OBJECT_ID = "
                           "O.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = ?3), "
                           "(SELECT DEFAULT_TABLESPACE FROM KL$USERS WHERE NAME = ?1), 'USERS')"));
        s.bindAll(owner, name, index ? QStringLiteral("INDEX") : QStringLiteral("TABLE"));
        if (s.step())
            return { owner, name, index, s.text(0) };
    } catch (const SqliteError&) {
    }
    return { owner, name, index, QStringLiteral("USERS") };
}

QString noSpaceText(const FullSegment& segment)
{
    const int code = noSpaceCode(segment);
    return QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0'))
        + oraText(code, { segment.owner, segment.name, kExtentBlocks, segment.tablespace });
}

bool diskWasFull(sqlite3* db)
{
    const int system = sqlite3_system_errno(db);
    return (sqlite3_errcode(db) & 0xFF) == SQLITE_FULL || system == ENOSPC || system == EDQUOT;
}

void raiseDiskFull(const QString& path)
{
    throw DatabaseError(ora::kFileIoError,
        oraText(ora::kFileIoError)
            + QStringLiteral("\nLinux-x86_64 Error: %1: %2\nAdditional information: %3")
                  .arg(ENOSPC)
                  .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)), path));
}

void raiseNoSpace(const FullSegment& segment)
{
    const int code = noSpaceCode(segment);
    raise(code, { segment.owner, segment.name, kExtentBlocks, segment.tablespace });
}

} // namespace platform::db::embedded
