#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// Clusters with their storage settings; the freelists and the parallel instances are fixed.
#define KL_CLUSTERS_COLUMNS                                                                                            \
    "OWNER VARCHAR2(128), CLUSTER_NAME VARCHAR2(128), TABLESPACE_NAME VARCHAR2(30), PCT_FREE NUMBER, "                 \
    "PCT_USED NUMBER, KEY_SIZE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, INITIAL_EXTENT NUMBER, "                    \
    "NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "              \
    "FREELIST_GROUPS NUMBER, AVG_BLOCKS_PER_KEY NUMBER, CLUSTER_TYPE VARCHAR2(5), FUNCTION VARCHAR2(15), "             \
    "HASHKEYS NUMBER, DEGREE VARCHAR2(10), INSTANCES VARCHAR2(10), CACHE VARCHAR2(5), BUFFER_POOL VARCHAR2(7), "       \
    "FLASH_CACHE VARCHAR2(7), CELL_FLASH_CACHE VARCHAR2(7), SINGLE_TABLE VARCHAR2(5), DEPENDENCIES VARCHAR2(8)"
#define KL_CLUSTER_FROM " FROM KL$OBJECTS O JOIN KL$CLUSTERS C ON C.OBJECT_ID = O.OBJECT_ID"
#define KL_CLUSTERS_SELECT                                                                                             \
    "SELECT O.OWNER, O.OBJECT_NAME, C.TABLESPACE_NAME, C.PCT_FREE, C.PCT_USED, C.KEY_SIZE, C.INI_TRANS, "              \
    "C.MAX_TRANS, C.INITIAL_EXTENT, C.NEXT_EXTENT, C.MIN_EXTENTS, C.MAX_EXTENTS, NULL, 1, 1, NULL, C.CLUSTER_TYPE, "   \
    "C.FUNCTION, C.HASHKEYS, C.DEGREE, '         1', C.CACHE, 'DEFAULT', 'DEFAULT', 'DEFAULT', "                       \
    "printf('%5s', C.SINGLE_TABLE), 'DISABLED'" KL_CLUSTER_FROM " WHERE 1 = 1"
#define KL_CLUSTER_HASH_COLUMNS "OWNER VARCHAR2(128), CLUSTER_NAME VARCHAR2(128), HASH_EXPRESSION LONG"
#define KL_CLUSTER_HASH_SELECT                                                                                         \
    "SELECT O.OWNER, O.OBJECT_NAME, C.HASH_EXPRESSION" KL_CLUSTER_FROM " WHERE C.HASH_EXPRESSION IS NOT NULL"
// Which column of each clustered table stands for which key column of its cluster.
#define KL_CLU_COLUMNS_ITEMS "O.OBJECT_NAME, K.COLUMN_NAME, T.OBJECT_NAME, CC.COLUMN_NAME"
#define KL_CLU_COLUMNS_FROM                                                                                            \
    " FROM KL$CLU_COLUMNS CC JOIN KL$OBJECTS O ON O.OBJECT_ID = CC.CLUSTER_ID JOIN KL$COLUMNS K ON K.OBJECT_ID = "     \
    "CC.CLUSTER_ID AND K.COLUMN_ID = CC.POSITION JOIN KL$OBJECTS T ON T.OBJECT_ID = CC.OBJECT_ID"
#define KL_CLU_COLUMNS_COLUMNS                                                                                         \
    "CLUSTER_NAME VARCHAR2(128), CLU_COLUMN_NAME VARCHAR2(4000), TABLE_NAME VARCHAR2(128), TAB_COLUMN_NAME "           \
    "VARCHAR2(4000)"

} // namespace

const std::vector<DictionaryView>& clusterViews()
{
    static const std::vector<DictionaryView> views = {
        KL_FAMILY("CLUSTERS", KL_CLUSTERS_COLUMNS, KL_CLUSTERS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("CLUSTER_HASH_EXPRESSIONS", KL_CLUSTER_HASH_COLUMNS, KL_CLUSTER_HASH_SELECT, KL_VISIBLE("O")),
        { "DBA_CLU_COLUMNS", "OWNER VARCHAR2(128), " KL_CLU_COLUMNS_COLUMNS,
            "SELECT O.OWNER, " KL_CLU_COLUMNS_ITEMS KL_CLU_COLUMNS_FROM, false },
        { "USER_CLU_COLUMNS", KL_CLU_COLUMNS_COLUMNS,
            "SELECT " KL_CLU_COLUMNS_ITEMS KL_CLU_COLUMNS_FROM " WHERE O.OWNER = KL_USER()", true },
    };
    return views;
}

} // namespace platform::db::embedded
