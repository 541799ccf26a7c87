#pragma once

#include <QString>

// The statements of the pluggable database creation window.
namespace pdbsql {

// The session's DB_CREATE_FILE_DEST.
extern const QString CreateFileDest;
// The PDBs a clone may start from: those open read only.
extern const QString SourcePdbs;
extern const QString DbLinks;
// The data and temporary files of the PDB bound as :PDB_NAME.
extern const QString SourceFiles;
// Sets the session's DB_CREATE_FILE_DEST to a folder (empty: none).
QString SetCreateFileDest(const QString& folder);

} // namespace pdbsql
