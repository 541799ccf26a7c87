#pragma once

#include "tableeditors/storage/storageddl.h"

#include <QString>

class TfrmObject;
namespace platform::db {
class Query;
}

// The storage of the tables behind materialized views and their logs, as both editors read and write it.

// The select list of the segment columns of the table (alias B) in the order ReadSnapshotSegment reads them: PCT_FREE,
// PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS,
// PCT_INCREASE, LOGGING (a blank below 8.0) and CACHE.
QString SnapshotSegmentColumns(const TfrmObject& connection);
// Reads those columns of the query's row from field first on into the storage.
void ReadSnapshotSegment(platform::db::Query& query, int first, TStorageState& storage);
// The storage context of script output, with the clause groups of the script options.
TStorageContext ScriptOptionsStorageContext(TfrmObject& connection, int objType, const TStorageState& storage);
