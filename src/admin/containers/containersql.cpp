#include "admin/containers/containersql.h"

#include "shell/sqlquoting.h"

namespace containersql {

namespace {

constexpr int kPdbDetailsVersion = 12010001;

QString Columns(int dbVerEx)
{
    QString sql = QStringLiteral(
        "SELECT CON_ID , DBID , CON_UID , GUID , NAME , OPEN_MODE , RESTRICTED , OPEN_TIME , CREATE_SCN , TOTAL_SIZE");
    if (dbVerEx > kPdbDetailsVersion)
        sql += QStringLiteral(" , BLOCK_SIZE , RECOVERY_STATUS , SNAPSHOT_PARENT_CON_ID");
    return sql;
}

QString PdbCondition(const QString& alias, bool root)
{
    return QStringLiteral(" NVL( %1.NAME , '' ) ").arg(alias)
        + (root ? QStringLiteral("IS NOT NULL") : QStringLiteral("= :DB_NAME"));
}

QString AlterPdb(const QString& name)
{
    return QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(name);
}

} // namespace

const QString TreeLoad = QStringLiteral("SELECT NAME, OPEN_MODE FROM V$PDBS ORDER BY CON_ID");
const QString OpenMode = QStringLiteral("SELECT OPEN_MODE , RESTRICTED FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME");

QString ContainerView(int dbVerEx)
{
    return Columns(dbVerEx) + QStringLiteral(" FROM V$PDBS");
}

QString PdbView(int dbVerEx)
{
    return Columns(dbVerEx) + QStringLiteral(" FROM V$PDBS WHERE 0 = 0 AND NAME = :DB_NAME");
}

QString DataFiles(bool root)
{
    return QStringLiteral(
               " SELECT VDH.FILE# AS \"F_FILE_NO\" , VDH.NAME AS \"F_FILE_NAME\" , PDB1.CON_ID , PDB1.NAME AS "
               "\"F_PDB_NAME\" , VDH.TABLESPACE_NAME AS \"F_TBS_NAME\" , VDF.STATUS , VDF.ENABLED , VDF.BYTES  AS "
               "\"F_FILE_SIZE\" , VDH.CREATION_TIME FROM V$DATAFILE_HEADER VDH INNER JOIN V$DATAFILE VDF ON "
               "VDH.CON_ID  = VDF.CON_ID AND VDH.TS#  = VDF.TS# AND VDH.FILE#  = VDF.FILE# LEFT JOIN V$PDBS PDB1 ON "
               "VDH.CON_ID  = PDB1.CON_ID WHERE")
        + PdbCondition(QStringLiteral("PDB1"), root)
        + QStringLiteral(
            " UNION ALL SELECT VTF.FILE# AS \"F_FILE_NO\" , VTF.NAME AS \"F_FILE_NAME\" , PDB2.CON_ID , PDB2.NAME  AS "
            "\"F_PDB_NAME\" , VTS.NAME AS \"F_TBS_NAME\" , VTF.STATUS , VTF.ENABLED , VTF.BYTES AS \"F_FILE_SIZE\" "
            ", VTF.CREATION_TIME FROM V$TEMPFILE VTF LEFT JOIN V$PDBS PDB2 ON VTF.CON_ID  = PDB2.CON_ID INNER JOIN "
            "V$TABLESPACE VTS ON VTF.CON_ID  = VTS.CON_ID AND VTF.TS#  = VTS.TS# WHERE")
        + PdbCondition(QStringLiteral("PDB2"), root) + QStringLiteral(" ORDER BY CON_ID, \"F_FILE_NO\"");
}

QString Open(const QString& name, const QString& mode, bool restricted)
{
    return AlterPdb(name) + QStringLiteral(" OPEN ") + mode + u' '
        + (restricted ? QStringLiteral("RESTRICTED") : QString());
}

QString ChangeMode(const QString& name, const QString& mode, bool restricted, bool force)
{
    return Open(name, mode, restricted) + (force ? QStringLiteral(" FORCE") : QString());
}

QString Close(const QString& name, bool immediate)
{
    return AlterPdb(name) + QStringLiteral(" CLOSE") + (immediate ? QStringLiteral(" IMMEDIATE") : QString());
}

QString Unplug(const QString& name, const QString& file)
{
    return AlterPdb(name) + QStringLiteral(" UNPLUG INTO ") + QuoteLiteral(file);
}

QString Drop(const QString& name, bool includingDatafiles)
{
    return QStringLiteral("DROP PLUGGABLE DATABASE ") + QuoteIdentifier(name)
        + (includingDatafiles ? QStringLiteral(" INCLUDING DATAFILES") : QStringLiteral(" KEEP DATAFILES"));
}

} // namespace containersql
