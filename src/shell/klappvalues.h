#pragma once

#include <QString>

// Program-wide values set while the program starts; they live until the program ends.

// The Oracle client's home folder: the "OracleHome" option, until client discovery fills it in.
extern QString OracleClientHome;
// The save-dialog filter for workbooks, after the spreadsheet application's file format.
extern QString ExcelFileFilter;
// The command line's "/V=" number (0: read the version from the database) and "/D" switch.
extern qint32 CmdLineDBVersion;
extern bool CmdLineDebug;

// Forgets all of them, at the end of the program.
void ClearAppValues();
