#pragma once

#include <QString>

// The answer of the open and mode dialog.
struct TPdbOpenOption
{
    QString sOpenMode;
    bool bRestricted = false;
};

// The answer of the unplug dialog.
struct TUnPlugOption
{
    QString sOutPutXML;
    bool bDropPdb = true;
};

// The open and mode dialog of the container window: the open modes ("UPGRADE" only for a closed PDB) with the
// preset mode chosen (the first when it is not offered) and the restriction box. False when it is not confirmed.
bool ShowPdbOpenDialog(const QString& caption, bool closed, TPdbOpenOption& option);
// The unplug dialog: the manifest's file, preset with "UNPLUG_" + name + ".xml", and whether the PDB is dropped
// afterwards (checked). False when it is not confirmed.
bool ShowPdbUnplugDialog(const QString& name, TUnPlugOption& option);
