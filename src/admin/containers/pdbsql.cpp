/*
 * Keeps the creation window's queries as constants and builds the one statement here that carries
 * a value.
 */
#include "admin/containers/pdbsql.h"

#include "shell/sqlquoting.h"

namespace pdbsql {

const QString CreateFileDest
    = QStringLiteral("SELECT NAME, VALUE FROM V$PARAMETER WHERE UPPER(NAME) = 'DB_CREATE_FILE_DEST'");
const QString SourcePdbs
    = QStringLiteral("SELECT NAME FROM V$PDBS WHERE OPEN_MODE = 'READ ONLY' AND NAME <> 'PDB$SEED' ORDER BY 1");
const QString DbLinks = QStringLiteral("SELECT DISTINCT DB_LINK FROM CDB_DB_LINKS ORDER BY 1");
// The bind name stands in both halves of the union, and ORDER BY 1 sorts the combined list, not
// just the temporary files.
const QString SourceFiles = QStringLiteral(
    " SELECT CDF.FILE_NAME FROM CDB_DATA_FILES CDF LEFT JOIN V$PDBS PDB1 ON CDF.CON_ID = PDB1.CON_ID WHERE "
    "NVL(PDB1.NAME, '') = :PDB_NAME UNION ALL SELECT CTF.FILE_NAME FROM CDB_TEMP_FILES CTF LEFT JOIN V$PDBS PDB2 ON "
    "CTF.CON_ID = PDB2.CON_ID WHERE NVL(PDB2.NAME, '') = :PDB_NAME ORDER BY 1");

QString SetCreateFileDest(const QString& folder)
{
    // ALTER SESSION takes no bind variables, so the folder goes into the text as a quoted literal.
    return QStringLiteral("ALTER SESSION SET DB_CREATE_FILE_DEST = ") + QuoteLiteral(folder);
}

} // namespace pdbsql
