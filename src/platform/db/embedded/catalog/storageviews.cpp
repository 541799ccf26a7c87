#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

#define KL_SEGMENT_COLUMNS                                                                                             \
    "TABLESPACE_NAME VARCHAR2(30), PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, "             \
    "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENT NUMBER, MAX_EXTENT NUMBER, MAX_SIZE NUMBER, "               \
    "PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, LOGGING VARCHAR2(7), COMPRESSION VARCHAR2(8), "    \
    "BUFFER_POOL VARCHAR2(7)"
#define KL_INMEMORY_COLUMNS                                                                                            \
    "INMEMORY VARCHAR2(8), INMEMORY_PRIORITY VARCHAR2(8), INMEMORY_DISTRIBUTE VARCHAR2(15), "                          \
    "INMEMORY_COMPRESSION VARCHAR2(17), INMEMORY_DUPLICATE VARCHAR2(13)"
// The In-Memory attributes of a partition, its table's while it has none of its own.
#define KL_INMEMORY_VALUE(own, parent, column)                                                                         \
    "CASE WHEN " own ".INMEMORY IS NULL THEN " parent "." column " ELSE " own "." column " END"
#define KL_INMEMORY_SELECT(own, parent)                                                                                \
    KL_INMEMORY_VALUE(own, parent, "INMEMORY")                                                                         \
    ", " KL_INMEMORY_VALUE(own, parent, "INMEMORY_PRIORITY") ", " KL_INMEMORY_VALUE(                                   \
        own, parent, "INMEMORY_DISTRIBUTE") ", " KL_INMEMORY_VALUE(own, parent,                                        \
        "INMEMORY_COMPRESSION") ", " KL_INMEMORY_VALUE(own, parent, "INMEMORY_DUPLICATE")
// The segment attributes of partition PT after its tablespace; a subpartition has those of its partition.
#define KL_SEGMENT_REST                                                                                                \
    "PT.PCT_FREE, NULL, PT.INI_TRANS, PT.MAX_TRANS, PT.INITIAL_EXTENT, PT.NEXT_EXTENT, PT.MIN_EXTENTS, "               \
    "PT.MAX_EXTENTS, 2147483645, NULL, 1, 1, PT.LOGGING, PT.COMPRESSION, 'DEFAULT'"
#define KL_SEGMENT_SELECT "PT.TABLESPACE_NAME, " KL_SEGMENT_REST
#define KL_DEFAULTS_SELECT                                                                                             \
    "PO.DEF_TABLESPACE_NAME, 10, NULL, 1, 255, 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', 'DEFAULT', "     \
    "NULL, NULL, 'NONE'"
#define KL_DEFAULTS_COLUMNS                                                                                            \
    "DEF_TABLESPACE_NAME VARCHAR2(30), DEF_PCT_FREE NUMBER, DEF_PCT_USED NUMBER, DEF_INI_TRANS NUMBER, "               \
    "DEF_MAX_TRANS NUMBER, DEF_INITIAL_EXTENT VARCHAR2(40), DEF_NEXT_EXTENT VARCHAR2(40), "                            \
    "DEF_MIN_EXTENTS VARCHAR2(40), DEF_MAX_EXTENTS VARCHAR2(40), DEF_MAX_SIZE VARCHAR2(40), "                          \
    "DEF_PCT_INCREASE VARCHAR2(40), DEF_FREELISTS NUMBER, DEF_FREELIST_GROUPS NUMBER, DEF_LOGGING VARCHAR2(7)"
// The statistics a table partition or subpartition PT was last analyzed with.
#define KL_ROW_STATS_COLUMNS                                                                                           \
    "NUM_ROWS NUMBER, BLOCKS NUMBER, EMPTY_BLOCKS NUMBER, AVG_SPACE NUMBER, CHAIN_CNT NUMBER, AVG_ROW_LEN NUMBER, "    \
    "SAMPLE_SIZE NUMBER"
#define KL_ROW_STATS_SELECT(pt)                                                                                        \
    pt ".NUM_ROWS, " pt ".BLOCKS, CASE WHEN " pt ".NUM_ROWS IS NOT NULL THEN 0 END, CASE WHEN " pt                     \
       ".NUM_ROWS IS NOT NULL THEN 0 END, CASE WHEN " pt ".NUM_ROWS IS NOT NULL THEN 0 END, " pt ".AVG_ROW_LEN, " pt   \
       ".NUM_ROWS"
#define KL_PART_COUNTS(object)                                                                                         \
    "(SELECT COUNT(*) FROM KL$PARTITIONS C WHERE C.OBJECT_ID = " object "), PO.DEF_SUBPARTITION_COUNT, (SELECT "       \
    "COUNT(*) FROM KL$PART_KEYS K WHERE K.OBJECT_ID = " object "), (SELECT COUNT(*) FROM KL$SUBPART_KEYS K WHERE "     \
    "K.OBJECT_ID = " object ")"
#define KL_SUBPARTITIONING "IFNULL(PO.SUBPARTITIONING_TYPE, 'NONE')"
#define KL_COMPOSITE "CASE WHEN " KL_SUBPARTITIONING " = 'NONE' THEN 'NO' ELSE 'YES' END"

#define KL_PART_TABLES_COLUMNS                                                                                         \
    "OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), PARTITIONING_TYPE VARCHAR2(9), SUBPARTITIONING_TYPE VARCHAR2(9), " \
    "PARTITION_COUNT NUMBER, DEF_SUBPARTITION_COUNT NUMBER, PARTITIONING_KEY_COUNT NUMBER, "                           \
    "SUBPARTITIONING_KEY_COUNT NUMBER, STATUS VARCHAR2(8), " KL_DEFAULTS_COLUMNS ", DEF_COMPRESSION VARCHAR2(8), "     \
    "DEF_COMPRESS_FOR VARCHAR2(30), DEF_BUFFER_POOL VARCHAR2(7), REF_PTN_CONSTRAINT_NAME VARCHAR2(128), "              \
    "INTERVAL VARCHAR2(1000), IS_NESTED VARCHAR2(3), DEF_SEGMENT_CREATION VARCHAR2(4)"
#define KL_PART_TABLES_SELECT                                                                                          \
    "SELECT O.OWNER, O.OBJECT_NAME, PO.PARTITIONING_TYPE, " KL_SUBPARTITIONING ", " KL_PART_COUNTS(                    \
        "O.OBJECT_ID") ", 'VALID', " KL_DEFAULTS_SELECT                                                                \
                       ", 'NONE', NULL, 'DEFAULT', (SELECT C.CONSTRAINT_NAME FROM KL$CONSTRAINTS C WHERE C.CON_ID = "  \
                       "PO.REF_PTN_CONSTRAINT), PO.INTERVAL, 'NO', 'NONE' FROM "                                       \
                       "KL$PART_OBJECTS PO JOIN KL$OBJECTS "                                                           \
                       "O ON O.OBJECT_ID = PO.OBJECT_ID WHERE O.OBJECT_TYPE = 'TABLE'"

#define KL_TAB_PARTITIONS_COLUMNS                                                                                      \
    "TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), COMPOSITE VARCHAR2(3), PARTITION_NAME VARCHAR2(128), "       \
    "SUBPARTITION_COUNT NUMBER, HIGH_VALUE LONG, HIGH_VALUE_LENGTH NUMBER, PARTITION_POSITION "                        \
    "NUMBER, " KL_SEGMENT_COLUMNS ", " KL_ROW_STATS_COLUMNS ", " KL_INMEMORY_COLUMNS                                   \
    ", LAST_ANALYZED DATE, INTERVAL VARCHAR2(3), "                                                                     \
    "SEGMENT_CREATED VARCHAR2(4)"
#define KL_TAB_PARTITIONS_SELECT                                                                                       \
    "SELECT O.OWNER, O.OBJECT_NAME, " KL_COMPOSITE ", PT.PARTITION_NAME, (SELECT COUNT(*) FROM KL$SUBPARTITIONS SP "   \
    "WHERE SP.OBJECT_ID = PT.OBJECT_ID AND SP.PARTITION_NAME = PT.PARTITION_NAME), PT.HIGH_VALUE, "                    \
    "IFNULL(LENGTH(PT.HIGH_VALUE), 0), PT.POSITION, " KL_SEGMENT_SELECT                                                \
    ", " KL_ROW_STATS_SELECT("PT") ", " KL_INMEMORY_SELECT(                                                            \
        "PT", "TB") ", PT.LAST_ANALYZED, IFNULL(PT.INTERVAL, 'NO'), 'YES' FROM KL$PARTITIONS PT JOIN KL$OBJECTS O ON " \
                    "O.OBJECT_ID = "                                                                                   \
                    "PT.OBJECT_ID JOIN KL$TABLES TB ON TB.OBJECT_ID = O.OBJECT_ID JOIN KL$PART_OBJECTS PO ON "         \
                    "PO.OBJECT_ID = O.OBJECT_ID WHERE O.OBJECT_TYPE = 'TABLE' AND " KL_NOT_IN_RECYCLEBIN("O")

#define KL_PART_INDEXES_COLUMNS                                                                                        \
    "OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), PARTITIONING_TYPE VARCHAR2(9), "         \
    "SUBPARTITIONING_TYPE VARCHAR2(9), PARTITION_COUNT NUMBER, DEF_SUBPARTITION_COUNT NUMBER, "                        \
    "PARTITIONING_KEY_COUNT NUMBER, SUBPARTITIONING_KEY_COUNT NUMBER, LOCALITY VARCHAR2(6), ALIGNMENT "                \
    "VARCHAR2(12), " KL_DEFAULTS_COLUMNS                                                                               \
    ", DEF_BUFFER_POOL VARCHAR2(7), DEF_PARAMETERS VARCHAR2(1000), INTERVAL VARCHAR2(1000)"
// An index is prefixed when its leading columns are its partitioning key.
#define KL_PART_INDEXES_SELECT                                                                                         \
    "SELECT O.OWNER, O.OBJECT_NAME, T.OBJECT_NAME, PO.PARTITIONING_TYPE, " KL_SUBPARTITIONING ", " KL_PART_COUNTS(     \
        "O.OBJECT_ID") ", PO.LOCALITY, CASE WHEN NOT EXISTS (SELECT 1 FROM KL$PART_KEYS K LEFT JOIN KL$IND_COLUMNS "   \
                       "IC ON IC.INDEX_ID = "                                                                          \
                       "K.OBJECT_ID AND IC.POSITION = K.COLUMN_POSITION WHERE K.OBJECT_ID = O.OBJECT_ID AND "          \
                       "(IC.COLUMN_NAME IS NULL OR "                                                                   \
                       "IC.COLUMN_NAME <> K.COLUMN_NAME)) THEN 'PREFIXED' ELSE 'NON_PREFIXED' "                        \
                       "END, " KL_DEFAULTS_SELECT ", 'DEFAULT', "                                                      \
                       "NULL, NULL FROM KL$PART_OBJECTS PO JOIN KL$OBJECTS O ON O.OBJECT_ID = PO.OBJECT_ID JOIN "      \
                       "KL$INDEXES I ON "                                                                              \
                       "I.OBJECT_ID = O.OBJECT_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE 1 = 1"

#define KL_IND_PARTITIONS_COLUMNS                                                                                      \
    "INDEX_OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), COMPOSITE VARCHAR2(3), PARTITION_NAME VARCHAR2(128), "       \
    "SUBPARTITION_COUNT NUMBER, HIGH_VALUE LONG, HIGH_VALUE_LENGTH NUMBER, PARTITION_POSITION NUMBER, "                \
    "STATUS VARCHAR2(8), " KL_SEGMENT_COLUMNS ", NUM_ROWS NUMBER, SAMPLE_SIZE NUMBER, LAST_ANALYZED DATE, "            \
    "INTERVAL VARCHAR2(3), "                                                                                           \
    "SEGMENT_CREATED VARCHAR2(3)"
#define KL_IND_PARTITIONS_SELECT                                                                                       \
    "SELECT O.OWNER, O.OBJECT_NAME, " KL_COMPOSITE ", PT.PARTITION_NAME, (SELECT COUNT(*) FROM KL$SUBPARTITIONS SP "   \
    "WHERE SP.OBJECT_ID = I.TABLE_ID AND SP.PARTITION_NAME = PT.BASE_PARTITION), PT.HIGH_VALUE, "                      \
    "IFNULL(LENGTH(PT.HIGH_VALUE), 0), PT.POSITION, PT.STATUS, " KL_SEGMENT_SELECT                                     \
    ", PT.NUM_ROWS, PT.NUM_ROWS, PT.LAST_ANALYZED, "                                                                   \
    "IFNULL((SELECT TP.INTERVAL FROM KL$PARTITIONS TP WHERE TP.OBJECT_ID = I.TABLE_ID AND TP.PARTITION_NAME = "        \
    "PT.BASE_PARTITION), 'NO'), 'YES' FROM KL$PARTITIONS PT JOIN KL$OBJECTS O ON O.OBJECT_ID = PT.OBJECT_ID JOIN "     \
    "KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID JOIN KL$PART_OBJECTS PO " \
    "ON PO.OBJECT_ID = O.OBJECT_ID WHERE " KL_NOT_IN_RECYCLEBIN("O")

#define KL_PART_KEY_COLUMNS                                                                                            \
    "OWNER VARCHAR2(128), NAME VARCHAR2(128), OBJECT_TYPE CHAR(5), COLUMN_NAME VARCHAR2(4000), COLUMN_POSITION "       \
    "NUMBER, "                                                                                                         \
    "COLLATED_COLUMN_ID NUMBER"
#define KL_KEY_SELECT(keys)                                                                                            \
    "SELECT O.OWNER, O.OBJECT_NAME, O.OBJECT_TYPE, K.COLUMN_NAME, K.COLUMN_POSITION, NULL FROM " keys " K JOIN "       \
    "KL$OBJECTS O ON O.OBJECT_ID = K.OBJECT_ID LEFT JOIN KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID LEFT JOIN "         \
    "KL$OBJECTS T ON T.OBJECT_ID = IFNULL(I.TABLE_ID, O.OBJECT_ID) WHERE 1 = 1"

// The subpartitions of composite partitioned tables: the In-Memory setting of their own, or else their partition's,
// or else their table's.
#define KL_SUB_INMEMORY_VALUE(column)                                                                                  \
    "CASE WHEN SP.INMEMORY IS NOT NULL THEN SP." column " WHEN PT.INMEMORY IS NOT NULL THEN PT." column                \
    " ELSE TB." column " END"
#define KL_TAB_SUBPARTITIONS_COLUMNS                                                                                   \
    "TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), PARTITION_NAME VARCHAR2(128), "                              \
    "SUBPARTITION_NAME VARCHAR2(128), HIGH_VALUE LONG, HIGH_VALUE_LENGTH NUMBER, PARTITION_POSITION NUMBER, "          \
    "SUBPARTITION_POSITION NUMBER, " KL_SEGMENT_COLUMNS ", " KL_ROW_STATS_COLUMNS ", " KL_INMEMORY_COLUMNS             \
    ", LAST_ANALYZED DATE"
#define KL_SUB_INMEMORY_SELECT                                                                                         \
    KL_SUB_INMEMORY_VALUE("INMEMORY")                                                                                  \
    ", " KL_SUB_INMEMORY_VALUE("INMEMORY_PRIORITY") ", " KL_SUB_INMEMORY_VALUE(                                        \
        "INMEMORY_DISTRIBUTE") ", " KL_SUB_INMEMORY_VALUE("INMEMORY_COMPRESSION") ", " KL_SUB_INMEMORY_VALUE("INMEMOR" \
                                                                                                             "Y_"      \
                                                                                                             "DUPLICA" \
                                                                                                             "TE")
#define KL_TAB_SUBPARTITIONS_SELECT                                                                                    \
    "SELECT O.OWNER, O.OBJECT_NAME, SP.PARTITION_NAME, SP.SUBPARTITION_NAME, SP.HIGH_VALUE, "                          \
    "IFNULL(LENGTH(SP.HIGH_VALUE), 0), PT.POSITION, SP.POSITION, SP.TABLESPACE_NAME, " KL_SEGMENT_REST                 \
    ", " KL_ROW_STATS_SELECT("SP") ", " KL_SUB_INMEMORY_SELECT                                                         \
                                   ", SP.LAST_ANALYZED FROM KL$SUBPARTITIONS SP JOIN KL$PARTITIONS PT ON "             \
                                   "PT.OBJECT_ID = SP.OBJECT_ID AND PT.PARTITION_NAME = SP.PARTITION_NAME JOIN "       \
                                   "KL$OBJECTS O ON O.OBJECT_ID = "                                                    \
                                   "SP.OBJECT_ID JOIN KL$TABLES TB ON TB.OBJECT_ID = O.OBJECT_ID WHERE 1 = 1"
// The subpartitions of a LOCAL index are those of its table's partition, named and placed as CREATE INDEX said
// (ISP) or else as the table's.
#define KL_IND_SUBPARTITIONS_COLUMNS                                                                                   \
    "INDEX_OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), PARTITION_NAME VARCHAR2(128), "                              \
    "SUBPARTITION_NAME VARCHAR2(128), HIGH_VALUE LONG, HIGH_VALUE_LENGTH NUMBER, PARTITION_POSITION NUMBER, "          \
    "SUBPARTITION_POSITION NUMBER, STATUS VARCHAR2(8), " KL_SEGMENT_COLUMNS
#define KL_IND_SUBPARTITIONS_SELECT                                                                                    \
    "SELECT O.OWNER, O.OBJECT_NAME, PT.PARTITION_NAME, IFNULL(ISP.SUBPARTITION_NAME, SP.SUBPARTITION_NAME), "          \
    "SP.HIGH_VALUE, IFNULL(LENGTH(SP.HIGH_VALUE), 0), PT.POSITION, SP.POSITION, PT.STATUS, "                           \
    "IFNULL(ISP.TABLESPACE_NAME, SP.TABLESPACE_NAME), " KL_SEGMENT_REST                                                \
    " FROM KL$PARTITIONS PT JOIN KL$OBJECTS O ON O.OBJECT_ID = PT.OBJECT_ID JOIN KL$INDEXES I ON I.OBJECT_ID = "       \
    "O.OBJECT_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID JOIN KL$SUBPARTITIONS SP ON SP.OBJECT_ID = "            \
    "I.TABLE_ID AND SP.PARTITION_NAME = PT.BASE_PARTITION LEFT JOIN KL$SUBPARTITIONS ISP ON ISP.OBJECT_ID = "          \
    "I.OBJECT_ID AND ISP.BASE_SUBPARTITION = SP.SUBPARTITION_NAME WHERE 1 = 1"
#define KL_SUBPARTITION_TEMPLATES_COLUMNS                                                                              \
    "USER_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), SUBPARTITION_NAME VARCHAR2(132), "                             \
    "SUBPARTITION_POSITION NUMBER, TABLESPACE_NAME VARCHAR2(30), HIGH_BOUND LONG"
#define KL_SUBPARTITION_TEMPLATES_SELECT                                                                               \
    "SELECT O.OWNER, O.OBJECT_NAME, ST.SUBPARTITION_NAME, ST.POSITION, ST.TABLESPACE_NAME, ST.HIGH_VALUE FROM "        \
    "KL$SUBPART_TEMPLATES ST JOIN KL$OBJECTS O ON O.OBJECT_ID = ST.OBJECT_ID WHERE 1 = 1"

#define KL_IND_EXPRESSIONS_COLUMNS                                                                                     \
    "INDEX_OWNER VARCHAR2(128), INDEX_NAME VARCHAR2(128), TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), "       \
    "COLUMN_EXPRESSION LONG, COLUMN_POSITION NUMBER"
#define KL_IND_EXPRESSIONS_SELECT                                                                                      \
    "SELECT O.OWNER, O.OBJECT_NAME, T.OWNER, T.OBJECT_NAME, E.COLUMN_EXPRESSION, E.COLUMN_POSITION FROM "              \
    "KL$IND_EXPRESSIONS E JOIN KL$OBJECTS O ON O.OBJECT_ID = E.INDEX_ID JOIN KL$INDEXES I ON I.OBJECT_ID = "           \
    "E.INDEX_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE 1 = 1"

// Data files and temporary files with their tablespaces, of the current container and, in the root, of every
// pluggable database (KL_ALL_FILES, dictionaryview.h).
#define KL_FILES_OF_TABLESPACES " FROM KL$FILES F JOIN KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME"
// The program's use of the temporary tablespaces (S) and their extents (T).
#define KL_SORT_SEGMENTS                                                                                               \
    "WITH S AS (SELECT json_extract(value, '$.tablespace') AS TABLESPACE, json_extract(value, '$.used') AS USED, "     \
    "json_extract(value, '$.high') AS HIGH, json_extract(value, '$.largest') AS LARGEST, json_extract(value, "         \
    "'$.users') AS USERS FROM json_each(KL_SORT_SEGMENTS_JSON())), T AS (SELECT NAME, IFNULL(NEXT_EXTENT, "            \
    "INITIAL_EXTENT) AS EXTENT_BYTES, IFNULL(NEXT_EXTENT, INITIAL_EXTENT) / BLOCK_SIZE AS EXTENT_BLOCKS FROM "         \
    "KL$TABLESPACES WHERE CONTENTS = 'TEMPORARY') "
// The temporary segments the program's sessions hold now.
#define KL_TEMPSEG_COLUMNS                                                                                             \
    "USERNAME VARCHAR2(128), \"USER\" VARCHAR2(128), SESSION_ADDR RAW(8), SESSION_NUM NUMBER, SQLADDR RAW(8), "        \
    "SQLHASH NUMBER, SQL_ID VARCHAR2(13), TABLESPACE VARCHAR2(31), CONTENTS VARCHAR2(9), SEGTYPE VARCHAR2(9), "        \
    "SEGFILE# NUMBER, SEGBLK# NUMBER, EXTENTS NUMBER, BLOCKS NUMBER, SEGRFNO# NUMBER, TS# NUMBER, CON_ID NUMBER"
#define KL_TEMPSEG_SELECT                                                                                              \
    "SELECT U.USERNAME, U.USERNAME, " KL_SESSION_ADDRESS ", U.SERIAL, NULL, NULL, NULL, U.TABLESPACE, 'TEMPORARY', "   \
    "U.SEGTYPE, (SELECT MIN(F.FILE_ID) FROM KL$FILES F WHERE F.TABLESPACE_NAME = U.TABLESPACE), NULL, U.EXTENTS, "     \
    "U.BLOCKS, (SELECT MIN(F.FILE_ID) FROM KL$FILES F WHERE F.TABLESPACE_NAME = U.TABLESPACE), (SELECT T.rowid - 1 "   \
    "FROM KL$TABLESPACES T WHERE T.NAME = U.TABLESPACE), 0 FROM (SELECT json_extract(value, '$.sid') AS SID, "         \
    "json_extract(value, '$.serial') AS SERIAL, json_extract(value, '$.user') AS USERNAME, json_extract(value, "       \
    "'$.tablespace') AS TABLESPACE, json_extract(value, '$.kind') AS SEGTYPE, json_extract(value, '$.extents') AS "    \
    "EXTENTS, json_extract(value, '$.blocks') AS BLOCKS FROM json_each(KL_TEMP_SEGMENTS_JSON())) U"
#define KL_FILE_HEADER_COLUMNS                                                                                         \
    "FILE# NUMBER, CREATION_TIME DATE, TS# NUMBER, RFILE# NUMBER, STATUS VARCHAR2(7), ENABLED VARCHAR2(10), "          \
    "CHECKPOINT_TIME DATE, BYTES NUMBER, BLOCKS NUMBER, BLOCK_SIZE NUMBER, NAME VARCHAR2(513), CON_ID NUMBER"
#define KL_FILE_HEADER_SELECT(status, enabled)                                                                         \
    "SELECT A.FILE_ID, A.CREATED, A.TS, A.FILE_ID, " status ", " enabled ", (SELECT VALUE FROM KL$META WHERE NAME = "  \
    "'STARTED'), A.BYTES, A.BLOCKS, A.BLOCK_SIZE, A.FILE_NAME, A.CON_ID FROM " KL_ALL_FILES " A"

} // namespace

const std::vector<DictionaryView>& storageViews()
{
    static const std::vector<DictionaryView> views = {
        KL_FAMILY("PART_TABLES", KL_PART_TABLES_COLUMNS, KL_PART_TABLES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("TAB_PARTITIONS", KL_TAB_PARTITIONS_COLUMNS, KL_TAB_PARTITIONS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("PART_INDEXES", KL_PART_INDEXES_COLUMNS, KL_PART_INDEXES_SELECT, KL_VISIBLE("T")),
        KL_FAMILY("IND_PARTITIONS", KL_IND_PARTITIONS_COLUMNS, KL_IND_PARTITIONS_SELECT, KL_VISIBLE("T")),
        KL_FAMILY("PART_KEY_COLUMNS", KL_PART_KEY_COLUMNS, KL_KEY_SELECT("KL$PART_KEYS"), KL_VISIBLE("T")),
        KL_FAMILY("SUBPART_KEY_COLUMNS", KL_PART_KEY_COLUMNS, KL_KEY_SELECT("KL$SUBPART_KEYS"), KL_VISIBLE("T")),
        KL_FAMILY("TAB_SUBPARTITIONS", KL_TAB_SUBPARTITIONS_COLUMNS, KL_TAB_SUBPARTITIONS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("IND_SUBPARTITIONS", KL_IND_SUBPARTITIONS_COLUMNS, KL_IND_SUBPARTITIONS_SELECT, KL_VISIBLE("T")),
        KL_FAMILY("SUBPARTITION_TEMPLATES", KL_SUBPARTITION_TEMPLATES_COLUMNS, KL_SUBPARTITION_TEMPLATES_SELECT,
            KL_VISIBLE("O")),
        KL_FAMILY("IND_EXPRESSIONS", KL_IND_EXPRESSIONS_COLUMNS, KL_IND_EXPRESSIONS_SELECT, KL_VISIBLE("T")),
        // Every column of the tables in the In-Memory column store, with its own compression or DEFAULT.
        { "V$IM_COLUMN_LEVEL",
            "OWNER VARCHAR2(128), OBJ_NUM NUMBER, TABLE_NAME VARCHAR2(128), SEGMENT_COLUMN_ID NUMBER, "
            "COLUMN_NAME VARCHAR2(128), INMEMORY_COMPRESSION VARCHAR2(26), CON_ID NUMBER",
            "SELECT O.OWNER, O.OBJECT_ID, O.OBJECT_NAME, C.COLUMN_ID, C.COLUMN_NAME, "
            "IFNULL(I.INMEMORY_COMPRESSION, 'DEFAULT'), 0 FROM KL$OBJECTS O JOIN KL$TABLES T ON T.OBJECT_ID = "
            "O.OBJECT_ID JOIN KL$COLUMNS C ON C.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$IM_COLUMNS I ON I.OBJECT_ID = "
            "O.OBJECT_ID AND I.COLUMN_NAME = C.COLUMN_NAME WHERE O.OBJECT_TYPE = 'TABLE' AND T.INMEMORY = 'ENABLED' "
            "AND C.HIDDEN_COLUMN = 'NO'",
            false },
        // The autoextend settings of the data files that grow, in blocks.
        { "FILEXT$", "FILE# NUMBER, MAXEXTEND NUMBER, INC NUMBER",
            "SELECT F.FILE_ID, F.MAXBYTES / T.BLOCK_SIZE, F.INCREMENT_BY " KL_FILES_OF_TABLESPACES
            " WHERE T.CONTENTS <> 'TEMPORARY' AND F.AUTOEXTENSIBLE = 'YES'",
            false },
        { "V$DATAFILE", KL_FILE_HEADER_COLUMNS,
            KL_FILE_HEADER_SELECT("CASE WHEN A.TABLESPACE_NAME = 'SYSTEM' THEN 'SYSTEM' WHEN A.TS_STATUS = 'OFFLINE' "
                                  "THEN 'OFFLINE' ELSE 'ONLINE' END",
                "CASE A.TS_STATUS WHEN 'OFFLINE' THEN 'DISABLED' WHEN 'READ ONLY' THEN 'READ ONLY' ELSE 'READ WRITE' "
                "END") " WHERE A.CONTENTS <> 'TEMPORARY'",
            false },
        { "V$TEMPFILE", KL_FILE_HEADER_COLUMNS,
            KL_FILE_HEADER_SELECT("A.TS_STATUS", "'READ WRITE'") " WHERE A.CONTENTS = 'TEMPORARY'", false },
        // The headers of the data files as each file's first block holds them.
        { "V$DATAFILE_HEADER",
            "FILE# NUMBER, STATUS VARCHAR2(7), ERROR VARCHAR2(18), RECOVER VARCHAR2(3), FUZZY VARCHAR2(3), "
            "CREATION_TIME DATE, TABLESPACE_NAME VARCHAR2(30), TS# NUMBER, RFILE# NUMBER, BYTES NUMBER, BLOCKS NUMBER, "
            "NAME VARCHAR2(513), CON_ID NUMBER",
            "SELECT A.FILE_ID, CASE A.TS_STATUS WHEN 'OFFLINE' THEN 'OFFLINE' ELSE 'ONLINE' END, NULL, 'NO', 'NO', "
            "A.CREATED, A.TABLESPACE_NAME, A.TS, A.FILE_ID, A.BYTES, A.BLOCKS, A.FILE_NAME, A.CON_ID FROM " KL_ALL_FILES
            " A WHERE A.CONTENTS <> 'TEMPORARY'",
            false },
        { "V$TABLESPACE",
            "TS# NUMBER, NAME VARCHAR2(30), INCLUDED_IN_DATABASE_BACKUP VARCHAR2(3), BIGFILE VARCHAR2(3), "
            "FLASHBACK_ON VARCHAR2(3), ENCRYPT_IN_BACKUP VARCHAR2(3), CON_ID NUMBER",
            "SELECT T.rowid - 1, T.NAME, 'YES', T.BIGFILE, 'YES', NULL, KL_CON_ID() FROM KL$TABLESPACES T UNION ALL "
            "SELECT DISTINCT A.TS, A.TABLESPACE_NAME, 'YES', A.BIGFILE, 'YES', NULL, A.CON_ID FROM " KL_PDB_FILES " A",
            false },
        // The program's temporary segments in each temporary tablespace: what its sessions hold now and the most they
        // held at once, counted against the tablespace's first file.
        { "V$TEMP_EXTENT_POOL",
            "TABLESPACE_NAME VARCHAR2(30), FILE_ID NUMBER, EXTENTS_CACHED NUMBER, EXTENTS_USED NUMBER, "
            "BLOCKS_CACHED NUMBER, BLOCKS_USED NUMBER, BYTES_CACHED NUMBER, BYTES_USED NUMBER, RELATIVE_FNO NUMBER, "
            "CON_ID NUMBER",
            KL_SORT_SEGMENTS "SELECT F.TABLESPACE_NAME, F.FILE_ID, IFNULL(S.HIGH, 0), IFNULL(S.USED, 0), "
                             "IFNULL(S.HIGH, 0) * T.EXTENT_BLOCKS, IFNULL(S.USED, 0) * T.EXTENT_BLOCKS, IFNULL(S.HIGH, "
                             "0) * T.EXTENT_BYTES, IFNULL(S.USED, 0) * T.EXTENT_BYTES, F.FILE_ID, 0 FROM KL$FILES F "
                             "JOIN T ON T.NAME = F.TABLESPACE_NAME LEFT JOIN S ON S.TABLESPACE = F.TABLESPACE_NAME "
                             "AND F.FILE_ID = (SELECT MIN(G.FILE_ID) FROM KL$FILES G WHERE G.TABLESPACE_NAME = "
                             "F.TABLESPACE_NAME)",
            false },
        { "V$SORT_SEGMENT",
            "TABLESPACE_NAME VARCHAR2(31), SEGMENT_FILE NUMBER, SEGMENT_BLOCK NUMBER, EXTENT_SIZE NUMBER, "
            "CURRENT_USERS NUMBER, TOTAL_EXTENTS NUMBER, TOTAL_BLOCKS NUMBER, USED_EXTENTS NUMBER, USED_BLOCKS NUMBER, "
            "FREE_EXTENTS NUMBER, FREE_BLOCKS NUMBER, ADDED_EXTENTS NUMBER, EXTENT_HITS NUMBER, FREED_EXTENTS NUMBER, "
            "FREE_REQUESTS NUMBER, MAX_SIZE NUMBER, MAX_BLOCKS NUMBER, MAX_USED_SIZE NUMBER, MAX_USED_BLOCKS NUMBER, "
            "MAX_SORT_SIZE NUMBER, MAX_SORT_BLOCKS NUMBER, RELATIVE_FNO NUMBER, CON_ID NUMBER",
            KL_SORT_SEGMENTS
            "SELECT S.TABLESPACE, 0, 0, T.EXTENT_BLOCKS, S.USERS, S.HIGH, S.HIGH * T.EXTENT_BLOCKS, S.USED, S.USED * "
            "T.EXTENT_BLOCKS, S.HIGH - S.USED, (S.HIGH - S.USED) * T.EXTENT_BLOCKS, S.HIGH, 0, 0, 0, S.HIGH, S.HIGH * "
            "T.EXTENT_BLOCKS, S.HIGH, S.HIGH * T.EXTENT_BLOCKS, (S.LARGEST + T.EXTENT_BYTES - 1) / T.EXTENT_BYTES, "
            "(S.LARGEST + T.EXTENT_BYTES - 1) / T.EXTENT_BYTES * T.EXTENT_BLOCKS, 0, 0 FROM S JOIN T ON T.NAME = "
            "S.TABLESPACE",
            false },
        { "V$TEMPSEG_USAGE", KL_TEMPSEG_COLUMNS, KL_TEMPSEG_SELECT, false },
        { "V$SORT_USAGE", KL_TEMPSEG_COLUMNS, KL_TEMPSEG_SELECT, false },
        // The size of each temporary tablespace with files of its own, the extents the program's sessions have
        // taken in it and the room left.
        { "DBA_TEMP_FREE_SPACE",
            "TABLESPACE_NAME VARCHAR2(30), TABLESPACE_SIZE NUMBER, ALLOCATED_SPACE NUMBER, FREE_SPACE NUMBER, "
            "SHARED VARCHAR2(13), INST_ID NUMBER",
            KL_SORT_SEGMENTS
            "SELECT T.NAME, F.BYTES, IFNULL(S.HIGH, 0) * T.EXTENT_BYTES, F.BYTES - IFNULL(S.USED, 0) * T.EXTENT_BYTES, "
            "'SHARED', 1 FROM T LEFT JOIN (SELECT TABLESPACE_NAME, SUM(BYTES) AS BYTES FROM KL$FILES GROUP BY "
            "TABLESPACE_NAME) F ON F.TABLESPACE_NAME = T.NAME LEFT JOIN S ON S.TABLESPACE = T.NAME",
            false },
        // The online rollback segments with the extents they hold. The engine keeps its undo in its storage's journal:
        // no segment grows, wraps or shrinks, and no transaction waits for one, so those counters stay 0.
        { "V$ROLLSTAT",
            "USN NUMBER, EXTENTS NUMBER, RSSIZE NUMBER, WRITES NUMBER, XACTS NUMBER, GETS NUMBER, WAITS NUMBER, "
            "OPTSIZE NUMBER, HWMSIZE NUMBER, SHRINKS NUMBER, WRAPS NUMBER, EXTENDS NUMBER, AVESHRINK NUMBER, "
            "AVEACTIVE NUMBER, STATUS VARCHAR2(15), CUREXT NUMBER, CURBLK NUMBER, CON_ID NUMBER",
            "SELECT R.SEGMENT_ID, S.EXTENTS, S.BYTES, 0, 0, 0, 0, R.OPTIMAL, S.BYTES, 0, 0, 0, 0, 0, 'ONLINE', 0, 0, 0 "
            "FROM KL$ROLLBACK_SEGS R LEFT JOIN \"SYS.DBA_SEGMENTS\" S ON S.OWNER = 'SYS' AND S.SEGMENT_NAME = "
            "R.SEGMENT_NAME AND S.SEGMENT_TYPE IN ('ROLLBACK', 'TYPE2 UNDO') WHERE R.STATUS = 'ONLINE'",
            false },
    };
    return views;
}

} // namespace platform::db::embedded
