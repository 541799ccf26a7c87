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
        // Sorts and hashes of this database never go to temporary files: every temporary file has nothing cached
        // and nothing in use.
        { "V$TEMP_EXTENT_POOL",
            "TABLESPACE_NAME VARCHAR2(30), FILE_ID NUMBER, EXTENTS_CACHED NUMBER, EXTENTS_USED NUMBER, "
            "BLOCKS_CACHED NUMBER, BLOCKS_USED NUMBER, BYTES_CACHED NUMBER, BYTES_USED NUMBER, RELATIVE_FNO NUMBER, "
            "CON_ID NUMBER",
            "SELECT F.TABLESPACE_NAME, F.FILE_ID, 0, 0, 0, 0, 0, 0, F.FILE_ID, 0 FROM KL$FILES F JOIN "
            "KL$TABLESPACES T ON T.NAME = F.TABLESPACE_NAME WHERE T.CONTENTS = 'TEMPORARY'",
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
