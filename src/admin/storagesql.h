#pragma once

#include <QString>

// The statements of the storage window's four pages, as the database version allows them. dbVer is the
// connection's version number (80100 for 8.1), dbVerEx its long form (12010002 for 12.1.0.2).
QString TablespaceListSQL(int dbVer, int dbVerEx);
QString RollbackSegmentListSQL();
QString DataFileListSQL(int dbVer);
QString DirectoryListSQL();
