#include "admin/storagesql.h"
#include "shell/serverfeatures.h"

#include <QStringList>

namespace {

constexpr int kVersion81 = 80100;
constexpr int kVersion90 = 90000;

// A statement built piece by piece: each piece after a blank, the select-list items after the first after a comma.
class TPieces
{
public:
    void add(const QString& piece) { FText += u' ' + piece; }
    void item(const QString& piece) { FText += u',' + piece; }
    const QString& text() const { return FText; }

private:
    QString FText;
};

QString absent(const char* column)
{
    return QStringLiteral("       NULL                          ") + QLatin1String(column);
}

// The select list of one half of the tablespace statement; the locally managed temporary half reads its size from
// the temporary files and its free space as what they do not use.
void tablespaceColumns(TPieces& s, int dbVer, int dbVerEx, bool temporaryHalf)
{
    s.add(QStringLiteral("SELECT D.TABLESPACE_NAME"));
    s.item(QStringLiteral("       NVL(U.BYTES, 0)"));
    s.item(
        temporaryHalf || dbVer >= kRelease8 ? QStringLiteral("       NVL(U.MAXBYTES, 0)") : QStringLiteral("       0"));
    s.item(temporaryHalf ? QStringLiteral("       NVL(U.BYTES, 0) - NVL(F.BYTES, 0)")
                         : QStringLiteral("       NVL(F.BYTES, 0)"));
    s.item(QStringLiteral("       D.STATUS"));
    s.item(QStringLiteral("       D.CONTENTS"));
    s.item(dbVer >= kVersion90 ? QStringLiteral("       D.BLOCK_SIZE") : absent("BLOCK_SIZE"));
    for (const char* column :
        { "INITIAL_EXTENT", "NEXT_EXTENT", "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "MIN_EXTLEN", "LOGGING" })
        s.item(QStringLiteral("       D.") + QLatin1String(column));
    for (const char* column : { "EXTENT_MANAGEMENT", "ALLOCATION_TYPE", "PLUGGED_IN" })
        s.item(temporaryHalf || dbVer >= kVersion81 ? QStringLiteral("       D.") + QLatin1String(column)
                                                    : absent(column));
    s.item(
        dbVer >= kVersion90 ? QStringLiteral("       D.SEGMENT_SPACE_MANAGEMENT") : absent("SEGMENT_SPACE_MANAGEMENT"));
    s.item(dbVerEx >= kInMemoryVersion ? QStringLiteral("       D.DEF_INMEMORY") : absent("DEF_INMEMORY"));
}

// "LEFT JOIN ( SELECT TABLESPACE_NAME, <items> FROM <view> GROUP BY TABLESPACE_NAME ) <alias> ON ...".
void joinSums(TPieces& s, const QStringList& items, const QString& view, const QString& alias)
{
    s.add(QStringLiteral("LEFT JOIN"));
    s.add(QStringLiteral("("));
    s.add(QStringLiteral("   SELECT  TABLESPACE_NAME"));
    for (const QString& item : items)
        s.item(item);
    s.add(QStringLiteral("   FROM    ") + view);
    s.add(QStringLiteral("   GROUP"));
    s.add(QStringLiteral("   BY      TABLESPACE_NAME"));
    s.add(QStringLiteral(")  ") + alias);
    s.add(QStringLiteral(" ON  D.TABLESPACE_NAME   = ") + alias + QStringLiteral(".TABLESPACE_NAME"));
}

const QString kSumBytes = QStringLiteral("           SUM(BYTES)          BYTES");
const QString kSumMaxBytes = QStringLiteral("           SUM(MAXBYTES)       MAXBYTES");
const QString kTablespaces = QStringLiteral("FROM   DBA_TABLESPACES     D");

const QString kDataFiles81 = QStringLiteral(
    "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, SUM(S.BYTES), T.STATUS FROM DBA_DATA_FILES D, "
    "DBA_FREE_SPACE S, DBA_TABLESPACES T WHERE D.FILE_ID = S.FILE_ID (+) AND D.TABLESPACE_NAME = T.TABLESPACE_NAME "
    "GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES");
const QString kTempFiles = QStringLiteral(
    " UNION ALL SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, D.MAXBYTES, D.BYTES - NVL(SUM(S.BYTES_CACHED), 0), "
    "T.STATUS FROM DBA_TEMP_FILES D, V$TEMP_EXTENT_POOL S, DBA_TABLESPACES T WHERE D.FILE_ID = S.FILE_ID (+) AND "
    "D.TABLESPACE_NAME = T.TABLESPACE_NAME GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES ");
const QString kDataFiles7 = QStringLiteral(
    "SELECT\tD.FILE_NAME, D.TABLESPACE_NAME, D.BYTES, 0, SUM(S.BYTES), V.STATUS FROM DBA_DATA_FILES D, "
    "DBA_FREE_SPACE S, V$DATAFILE V WHERE D.FILE_ID = S.FILE_ID (+) AND D.FILE_NAME = V.NAME GROUP BY D.FILE_NAME, "
    "D.TABLESPACE_NAME, V.STATUS, D.BYTES");

} // namespace

QString TablespaceListSQL(int dbVer, int dbVerEx)
{
    TPieces s;
    tablespaceColumns(s, dbVer, dbVerEx, false);
    s.add(kTablespaces);
    joinSums(s, dbVer >= kRelease8 ? QStringList { kSumBytes, kSumMaxBytes } : QStringList { kSumBytes },
        QStringLiteral("DBA_DATA_FILES"), QStringLiteral("U"));
    joinSums(s, { kSumBytes }, QStringLiteral("DBA_FREE_SPACE"), QStringLiteral("F"));
    if (dbVer < kVersion81)
        return s.text();
    s.add(QStringLiteral("WHERE  ("));
    s.add(QStringLiteral("             D.EXTENT_MANAGEMENT <>  'LOCAL'"));
    s.add(QStringLiteral("         OR  D.CONTENTS          <>  'TEMPORARY'"));
    s.add(QStringLiteral("       )"));
    s.add(QStringLiteral("UNION ALL"));
    tablespaceColumns(s, dbVer, dbVerEx, true);
    s.add(kTablespaces);
    joinSums(s, { kSumBytes, kSumMaxBytes }, QStringLiteral("DBA_TEMP_FILES"), QStringLiteral("U"));
    joinSums(s, { QStringLiteral("           SUM(BYTES_USED)     BYTES") }, QStringLiteral("V$TEMP_EXTENT_POOL"),
        QStringLiteral("F"));
    s.add(QStringLiteral("WHERE  D.EXTENT_MANAGEMENT =   'LOCAL'"));
    s.add(QStringLiteral("AND    D.CONTENTS          =   'TEMPORARY'"));
    return s.text();
}

QString RollbackSegmentListSQL()
{
    return QStringLiteral(
        "SELECT A.SEGMENT_NAME, A.OWNER, A.TABLESPACE_NAME, B.BYTES, NVL(C.HWMSIZE, 0), C.GETS, C.WAITS, A.STATUS, "
        "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE FROM DBA_ROLLBACK_SEGS A, "
        "DBA_SEGMENTS B, V$ROLLSTAT C WHERE A.SEGMENT_NAME = B.SEGMENT_NAME AND B.SEGMENT_TYPE = 'ROLLBACK' AND "
        "A.SEGMENT_ID = C.USN(+)");
}

QString DataFileListSQL(int dbVer)
{
    if (dbVer >= kVersion81)
        return kDataFiles81 + kTempFiles;
    if (dbVer >= kRelease8)
        return kDataFiles81;
    return kDataFiles7;
}

QString DirectoryListSQL()
{
    return QStringLiteral("SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES");
}
