#pragma once

#include <QString>

#include <vector>

namespace platform::db::embedded {

// One dictionary view: its name, its columns with their Oracle types, its SELECT over the catalog tables, and
// who may read it (PUBLIC or SELECT_CATALOG_ROLE). A USER_ view gives no columns and names its ALL_ view as
// its body: it is that view without its first column, the owner, for the session user's objects. A CDB_ view
// gives no columns and names its DBA_ view, installed before it: that view with CON_ID added.
struct DictionaryView
{
    const char* name;
    const char* columns;
    const char* body;
    bool isPublic;
};

// Objects the session may see in the ALL_ views: its own, PUBLIC ones, those granted to it or to its roles,
// and every object with SELECT ANY TABLE.
#define KL_VISIBLE(o)                                                                                                  \
    "(" o ".OWNER = KL_USER() OR " o ".OWNER = 'PUBLIC' OR KL_HAS_PRIV('SELECT ANY TABLE') OR EXISTS (SELECT 1 FROM "  \
    "KL$TABPRIVS P WHERE P.OBJECT_ID = " o ".OBJECT_ID AND KL_IS_GRANTEE(P.GRANTEE)) OR EXISTS (SELECT 1 FROM "        \
    "KL$COLPRIVS P WHERE P.OBJECT_ID = " o ".OBJECT_ID AND KL_IS_GRANTEE(P.GRANTEE)))"

// The address of session SID, as V$SESSION.SADDR gives it.
#define KL_SESSION_ADDRESS "printf('%016X', SID * 4096)"

// Objects in the recycle bin are left out of the views of indexes and partitions.
#define KL_NOT_IN_RECYCLEBIN(o) "NOT EXISTS (SELECT 1 FROM KL$RECYCLEBIN RB WHERE RB.OBJECT_ID = " o ".OBJECT_ID)"

// The ALL_, DBA_ and USER_ views of one family; `visible` is the ALL_ view's condition.
#define KL_FAMILY(name, columns, select, visible)                                                                      \
    { "ALL_" name, columns, select " AND " visible, true }, { "DBA_" name, columns, select, false },                   \
    {                                                                                                                  \
        "USER_" name, nullptr, "ALL_" name, true                                                                       \
    }
#define KL_EMPTY_FAMILY(name, columns)                                                                                 \
    { "ALL_" name, columns, "", true }, { "DBA_" name, columns, "", false },                                           \
    {                                                                                                                  \
        "USER_" name, nullptr, "ALL_" name, true                                                                       \
    }

// The data and temporary files of the pluggable databases (in the root; none in a PDB), one row per file with its
// container, its tablespace's number, contents, status, block size and bigfile flag, and whether the PDB is open.
#define KL_PDB_FILES                                                                                                   \
    "(SELECT json_extract(value, '$.conId') AS CON_ID, json_extract(value, '$.fileId') AS FILE_ID, "                   \
    "json_extract(value, '$.fileName') AS FILE_NAME, json_extract(value, '$.tablespace') AS TABLESPACE_NAME, "         \
    "json_extract(value, '$.ts') AS TS, json_extract(value, '$.contents') AS CONTENTS, json_extract(value, "           \
    "'$.tsStatus') AS TS_STATUS, json_extract(value, '$.bytes') AS BYTES, json_extract(value, '$.blocks') AS BLOCKS, " \
    "json_extract(value, '$.blockSize') AS BLOCK_SIZE, json_extract(value, '$.bigfile') AS BIGFILE, "                  \
    "json_extract(value, '$.status') AS STATUS, json_extract(value, '$.autoextensible') AS AUTOEXTENSIBLE, "           \
    "json_extract(value, '$.maxBytes') AS MAXBYTES, json_extract(value, '$.incrementBy') AS INCREMENT_BY, "            \
    "json_extract(value, '$.created') AS CREATED, json_extract(value, '$.open') AS OPEN FROM "                         \
    "json_each(KL_CONTAINER_FILES_JSON()))"
// The same columns for the files of the current container followed by those of the pluggable databases.
#define KL_ALL_FILES                                                                                                   \
    "(SELECT KL_CON_ID() AS CON_ID, F.FILE_ID, F.FILE_NAME, F.TABLESPACE_NAME, T.rowid - 1 AS TS, T.CONTENTS, "        \
    "CASE F.ONLINE_STATUS WHEN 'OFFLINE' THEN 'OFFLINE' ELSE T.STATUS END AS TS_STATUS, F.BYTES, F.BLOCKS, "           \
    "T.BLOCK_SIZE, T.BIGFILE, F.STATUS, F.AUTOEXTENSIBLE, F.MAXBYTES, "                                                \
    "F.INCREMENT_BY, IFNULL(F.CREATED, (SELECT VALUE FROM KL$META WHERE NAME = 'CREATED')) AS CREATED, 1 AS OPEN "     \
    "FROM KL$FILES F JOIN KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME UNION ALL SELECT * FROM " KL_PDB_FILES ")"

// The views of partitioned tables and indexes, of indexed expressions and of the In-Memory column level
// (storageviews.cpp).
const std::vector<DictionaryView>& storageViews();

// The views of object types and collection types (typeviews.cpp).
const std::vector<DictionaryView>& typeViews();

// DATABASE_PROPERTIES and the views of dimensions (databaseviews.cpp).
const std::vector<DictionaryView>& databaseViews();

// The views of privileges granted on columns (columnprivilegeviews.cpp).
const std::vector<DictionaryView>& columnPrivilegeViews();

// The views of clusters (clusterviews.cpp).
const std::vector<DictionaryView>& clusterViews();

// The views of indextypes and their operators (indextypeviews.cpp).
const std::vector<DictionaryView>& indextypeViews();

// The views of materialized view logs (mviewlogviews.cpp).
const std::vector<DictionaryView>& mviewLogViews();

// The views of the instance's memory, its advisories and its redo log (memoryviews.cpp).
const std::vector<DictionaryView>& memoryViews();

// The views of optimizer statistics: histograms, column and table statistics (statisticsviews.cpp).
const std::vector<DictionaryView>& statisticsViews();

// The performance views of segments, waits and system statistics (tuningviews.cpp).
const std::vector<DictionaryView>& tuningViews();

// The views of the containers: V$CONTAINERS, V$PDBS and DBA_PDBS (containerviews.cpp).
const std::vector<DictionaryView>& containerViews();
// What a CDB_ view adds to its DBA_ view's rows: the rows of the open pluggable databases, as a UNION ALL, or
// nothing for a view whose rows the engine reads from the current container only.
QString otherContainerRows(const QString& dbaView);

} // namespace platform::db::embedded
