#pragma once

// Puts the program's own report definitions, with their template workbooks, into the definitions' folder when
// that folder does not exist yet (a user's first start); a folder the user has (even empty) is left alone.
void InstallDefaultReportDefinitions();
