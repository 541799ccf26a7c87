#pragma once

#include <QString>

// Program-wide values set while the program starts; they live until the program ends.

// The Oracle client's home folder: the "OracleHome" option, until client discovery fills it in.
extern QString OracleClientHome;
// What client discovery found besides the home: the registry key of the chosen Oracle home (empty when the home
// came from elsewhere), the client library, whether that home holds a local database, the tnsnames.ora file, and
// the client library's version with two decimal digits per part (19.3.0.0.0 gives 1903000000; wider than 32 bits
// from version 22 on).
extern QString OracleHomeKey;
extern QString OciDllPath;
extern bool HasLocalDatabase;
extern QString TnsNamesPath;
extern qint64 OciVersion;
// The save-dialog filter for workbooks, after the spreadsheet application's file format.
extern QString ExcelFileFilter;
// The command line's "/V=" number (0: read the version from the database) and "/D" switch.
extern qint32 CmdLineDBVersion;
extern bool CmdLineDebug;

// The program's version text ("1.0.0").
QString ProgramVersion();

// Forgets all of them, at the end of the program.
void ClearAppValues();
