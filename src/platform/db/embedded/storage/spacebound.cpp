#include "platform/db/embedded/storage/spacebound.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/nospace.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/statistics/segmentspace.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace platform::db::embedded {

namespace {

// The blocks at the head of each data file that no segment takes.
constexpr qint64 kHeaderBlocks = 8;

qint64 pragmaValue(sqlite3* db, const char* pragma)
{
    Statement s(db, QString::fromLatin1(pragma));
    return s.step() ? s.integer(0) : 0;
}

} // namespace

std::vector<SpaceBound> SpaceBound::ofTable(sqlite3* db, qint64 tableId)
{
    // The table's segment and its indexes', each in its tablespace (its owner's default one when it names none).
    Statement s(db,
        QStringLiteral(
            "WITH SEG(OWNER, TABLESPACE_NAME, HOLDS_TABLE) AS (SELECT O.OWNER, COALESCE(T.TABLESPACE_NAME, "
            "U.DEFAULT_TABLESPACE, 'USERS'), 1 FROM KL$OBJECTS O JOIN KL$TABLES T ON T.OBJECT_ID = O.OBJECT_ID LEFT "
            "JOIN KL$USERS U ON U.NAME = O.OWNER WHERE O.OBJECT_ID = ?1 UNION ALL SELECT O.OWNER, "
            "COALESCE(I.TABLESPACE_NAME, U.DEFAULT_TABLESPACE, 'USERS'), 0 FROM KL$INDEXES I JOIN KL$OBJECTS O ON "
            "O.OBJECT_ID = I.OBJECT_ID LEFT JOIN KL$USERS U ON U.NAME = O.OWNER WHERE I.TABLE_ID = ?1) SELECT "
            "SEG.OWNER, (SELECT OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1), TS.NAME, CASE WHEN "
            "F.ONLINE_STATUS = 'OFFLINE' THEN 'OFFLINE' ELSE TS.STATUS END, NOT EXISTS (SELECT 1 FROM KL$DATAFILES F "
            "WHERE F.TABLESPACE_NAME = TS.NAME AND F.FILE_NAME IS NULL), (SELECT Q.MAX_BYTES FROM KL$QUOTAS Q WHERE "
            "Q.USERNAME = SEG.OWNER AND Q.TABLESPACE_NAME = TS.NAME AND Q.MAX_BYTES >= 0 AND SEG.OWNER <> 'SYS' AND "
            "NOT EXISTS (SELECT 1 FROM KL$SYSPRIVS P WHERE P.GRANTEE = SEG.OWNER AND P.PRIVILEGE = 'UNLIMITED "
            "TABLESPACE')), F.FILE_ID, IFNULL(KL_FILE_PATH(F.FILE_NAME), (SELECT file FROM pragma_database_list WHERE "
            "name = 'main')), CASE WHEN TS.ALLOCATION_TYPE = 'UNIFORM' THEN TS.NEXT_EXTENT END, MAX(SEG.HOLDS_TABLE) "
            "AS HOLDS_TABLE FROM SEG JOIN KL$TABLESPACES TS ON TS.NAME = SEG.TABLESPACE_NAME JOIN KL$DATAFILES F ON "
            "F.FILE_ID = (SELECT FILE_ID FROM KL$DATAFILES WHERE TABLESPACE_NAME = TS.NAME ORDER BY ONLINE_STATUS = "
            "'OFFLINE' DESC, FILE_ID LIMIT 1) WHERE TS.CONTENTS = 'PERMANENT' GROUP BY SEG.OWNER, TS.NAME ORDER BY "
            "HOLDS_TABLE DESC"));
    s.bindAll(tableId);
    std::vector<SpaceBound> bounds;
    while (s.step()) {
        SpaceBound bound;
        bound.tableId = tableId;
        bound.owner = s.text(0);
        bound.table = s.text(1);
        bound.tablespace = s.text(2);
        bound.status = s.text(3);
        bound.ownFiles = s.integer(4) != 0;
        if (!s.isNull(5))
            bound.quota = s.integer(5);
        bound.firstFileId = s.integer(6);
        bound.firstFilePath = s.text(7);
        bound.uniformExtent = s.integer(8);
        bound.holdsTable = s.integer(9) != 0;
        if (bound.ownFiles || bound.quota || bound.status != u"ONLINE")
            bounds.push_back(std::move(bound));
    }
    return bounds;
}

void SpaceBound::checkReadable() const
{
    if (status == u"OFFLINE")
        raise(ora::kFileCannotBeRead, { QString::number(firstFileId), firstFilePath });
}

void SpaceBound::checkWritable() const
{
    checkReadable();
    if (status == u"READ ONLY")
        raise(ora::kFileCannotBeModified, { QString::number(firstFileId), firstFilePath });
}

void SpaceAccount::transactionBegins()
{
    m_measures.clear();
    m_rooms.clear();
}

qint64 SpaceAccount::usedPages()
{
    if (m_pageSize == 0)
        m_pageSize = pragmaValue(m_db, "PRAGMA page_size");
    return pragmaValue(m_db, "PRAGMA page_count") - pragmaValue(m_db, "PRAGMA freelist_count");
}

qint64 SpaceAccount::bytesWithin(
    const QString& key, qint64 pages, qint64 limit, const QString& owner, const SpaceBound& bound)
{
    // A segment's bytes grow by whole extents: the estimate holds while one more extent still fits.
    const auto known = m_measures.constFind(key);
    if (known != m_measures.constEnd()) {
        const qint64 estimate = known->bytes + std::max<qint64>(0, pages - known->pages) * m_pageSize;
        if (estimate + std::max(systemExtentAfter(estimate), bound.uniformExtent) <= limit)
            return known->bytes;
    }
    Statement exact(m_db,
        QStringLiteral("SELECT IFNULL(SUM(BYTES), 0) FROM \"SYS.DBA_SEGMENTS\" WHERE TABLESPACE_NAME = ?1 AND "
                       "(?2 IS NULL OR OWNER = ?2)"));
    exact.bindAll(bound.tablespace, owner.isEmpty() ? QVariant() : QVariant(owner));
    exact.step();
    const qint64 bytes = exact.integer(0);
    m_measures.insert(key, { bytes, pages });
    return bytes;
}

SpaceAccount::Room SpaceAccount::roomOf(const QString& tablespace)
{
    const auto known = m_rooms.constFind(tablespace);
    if (known != m_rooms.constEnd())
        return *known;
    Statement files(m_db,
        QStringLiteral(
            "SELECT IFNULL(SUM(B.BYTES - ?2 * B.BLOCK_SIZE), 0), IFNULL(SUM(CASE WHEN B.AUTOEXTENSIBLE = "
            "'YES' THEN MAX(B.BYTES, B.MAXBYTES) ELSE B.BYTES END - ?2 * B.BLOCK_SIZE), 0) FROM (SELECT "
            "IFNULL(KL_FILE_BYTES(F.FILE_NAME), 0) AS BYTES, F.AUTOEXTENSIBLE, F.MAXBYTES, T.BLOCK_SIZE FROM "
            "KL$DATAFILES F JOIN KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME WHERE F.TABLESPACE_NAME = ?1) "
            "B"));
    files.bindAll(tablespace, kHeaderBlocks);
    files.step();
    const Room room { files.integer(0), files.integer(1) };
    m_rooms.insert(tablespace, room);
    return room;
}

qint64 SpaceAccount::grow(const QString& tablespace, qint64 bytes)
{
    Statement files(m_db,
        QStringLiteral("SELECT KL_FILE_PATH(F.FILE_NAME), IFNULL(KL_FILE_BYTES(F.FILE_NAME), 0) AS BYTES, F.MAXBYTES, "
                       "MAX(1, F.INCREMENT_BY) * T.BLOCK_SIZE FROM KL$DATAFILES F JOIN KL$TABLESPACES T ON T.NAME = "
                       "F.TABLESPACE_NAME WHERE F.TABLESPACE_NAME = ?1 AND F.FILE_NAME IS NOT NULL AND "
                       "F.AUTOEXTENSIBLE = 'YES' AND BYTES < F.MAXBYTES ORDER BY F.FILE_ID"));
    files.bindAll(tablespace);
    Room& room = m_rooms[tablespace];
    while (room.now < bytes && files.step()) {
        const qint64 size = files.integer(1);
        const qint64 step = files.integer(3);
        const qint64 steps = (bytes - room.now + step - 1) / step;
        const qint64 grown = std::min(files.integer(2), size + steps * step);
        // A file the disk has no room to grow leaves the tablespace as full as it is.
        if (!QFile::resize(files.text(0), grown))
            break;
        room.now += grown - size;
    }
    return room.now;
}

FullSegment SpaceAccount::grownSegment(const SpaceBound& bound, const std::function<void()>& undoStatement)
{
    // The table's b-tree holds its rows and, in pages of their own, the long values of its LOB columns; each index
    // has a b-tree of its own.
    Statement s(m_db,
        QStringLiteral(
            "SELECT 0, O.OBJECT_NAME, O.STORAGE_NAME, (SELECT printf('SYS_LOB%010dC%05d$$', C.OBJECT_ID, C.COLUMN_ID) "
            "FROM KL$COLUMNS C WHERE C.OBJECT_ID = O.OBJECT_ID AND C.DATA_TYPE IN ('CLOB','NCLOB','BLOB') ORDER BY "
            "C.COLUMN_ID LIMIT 1) FROM KL$OBJECTS O WHERE O.OBJECT_ID = ?1 AND ?3 UNION ALL SELECT 1, O.OBJECT_NAME, "
            "O.STORAGE_NAME, NULL FROM KL$INDEXES I JOIN KL$OBJECTS O ON O.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = "
            "?1 AND I.TABLESPACE_NAME = ?2 AND O.OWNER = ?4"));
    s.bindAll(bound.tableId, bound.tablespace, bound.holdsTable ? 1 : 0, bound.owner);
    struct Candidate
    {
        FullSegment segment;
        QString storage;
        bool overflow = false;
        qint64 grown = 0;
    };
    std::vector<Candidate> candidates;
    while (s.step()) {
        const bool index = s.integer(0) != 0;
        candidates.push_back({ { bound.owner, s.text(1), index, bound.tablespace }, s.text(2), false });
        if (!s.isNull(3))
            candidates.push_back({ { bound.owner, s.text(3), false, bound.tablespace, true }, s.text(2), true });
    }
    const auto measure = [&](qint64 sign) {
        Statement pages(m_db,
            QStringLiteral("SELECT IFNULL(SUM(CASE WHEN pagetype = 'overflow' THEN pgsize END), 0), "
                           "IFNULL(SUM(CASE WHEN pagetype <> 'overflow' THEN pgsize END), 0) FROM dbstat('main') "
                           "WHERE name = ?1"));
        for (Candidate& c : candidates) {
            pages.reset();
            pages.bindAll(c.storage);
            if (pages.step())
                c.grown += sign * pages.integer(c.overflow ? 0 : 1);
        }
    };
    measure(1);
    undoStatement();
    measure(-1);
    const auto most = std::max_element(
        candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.grown < b.grown; });
    if (most == candidates.end())
        return { bound.owner, bound.table, false, bound.tablespace };
    return most->segment;
}

void SpaceAccount::check(const SpaceBound& bound, const std::function<void()>& undoStatement)
{
    const qint64 pages = usedPages();
    if (bound.ownFiles) {
        const Room room = roomOf(bound.tablespace);
        const qint64 used = bytesWithin(bound.tablespace, pages, room.now, QString(), bound);
        if (used > room.now && (used > room.most || grow(bound.tablespace, used) < used))
            raiseNoSpace(grownSegment(bound, undoStatement));
    }
    if (bound.quota) {
        const qint64 used = bytesWithin(bound.owner + u'/' + bound.tablespace, pages, *bound.quota, bound.owner, bound);
        if (used > *bound.quota)
            raise(ora::kQuotaExceeded, { bound.tablespace });
    }
}

} // namespace platform::db::embedded
