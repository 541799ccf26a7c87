#pragma once

#include <QStringList>

class PumpJob;

// Runs an export job that has logged on: writes the dump of the schemas, tables or tablespaces its parameters
// name. Returns the exit code.
int RunPumpExport(PumpJob& job, const QStringList& arguments);
