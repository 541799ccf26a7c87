#pragma once

#include <QStringList>

class PumpJob;

// Runs an import job that has logged on: reads the dump and creates its objects and rows (with SQLFILE, writes
// their DDL to that file; with imp's SHOW=Y, lists it). A dump that is not whole ends the job at the line where it
// breaks, and the table whose rows it was reading keeps none of them. Returns the exit code.
int RunPumpImport(PumpJob& job, const QStringList& arguments);

// A trigger's DDL with the table of its ON clause in the target schema when its owner moves from source to
// target (the rest of its text as written).
QString RemappedTriggerTable(const QString& ddl, const QString& source, const QString& target);
