#pragma once

#include <QString>

// The statements of the container database window.
namespace containersql {

// The PDBs of the tree, in container order.
extern const QString TreeLoad;
// The container view (all PDBs) and the PDB view (the PDB bound as :DB_NAME); databases after 12.1.0.1 also give
// the block size, the recovery status and the snapshot parent.
QString ContainerView(int dbVerEx);
QString PdbView(int dbVerEx);
// The data and temporary files of every PDB (root) or of the one bound as :DB_NAME. A header meets only the file
// it heads.
QString DataFiles(bool root);
// The open mode and restriction of the PDB bound as :DB_NAME.
extern const QString OpenMode;

// The commands on a PDB; name is the PDB's name as the server gives it.
QString Open(const QString& name, const QString& mode, bool restricted);
QString ChangeMode(const QString& name, const QString& mode, bool restricted, bool force);
QString Close(const QString& name, bool immediate);
QString Unplug(const QString& name, const QString& file);
QString Drop(const QString& name, bool includingDatafiles);

} // namespace containersql
