#include "platform/db/embedded/catalog/dictionaryview.h"

#include <string>

namespace platform::db::embedded {

namespace {

// What the advisories estimate reads from: the page size, the database file as the working set, the logical reads
// and the physical reads counted so far (statistic 10 is "session logical reads", 3 "physical reads", sessionstats.h).
const std::string kReadFigures
    = "(SELECT page_size FROM pragma_page_size()) AS PS, (SELECT page_count * page_size FROM "
      "pragma_page_count(), pragma_page_size()) AS W, KL_SYSSTAT(10) AS L, KL_SYSSTAT(3) AS P";

// The reads that miss when `bytes` of the working set stay in memory: the share of the logical reads that miss falls
// linearly with the part of the file held.
std::string misses(const char* bytes)
{
    return std::string("(B.P + (B.L - B.P) * MAX(0.0, 1.0 - ") + bytes + " / B.W))";
}

// Only the advisories that statistics_level leaves on estimate.
const std::string kAdvisoriesOn = "(SELECT UPPER(VALUE) FROM KL$PARAMETERS WHERE NAME = 'statistics_level') <> 'BASIC'";

// The buffer cache advice: the misses at each size, scaled so that the current size gives the physical reads counted.
const std::string kCacheAdvice
    = "WITH RECURSIVE F(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM F WHERE N < 20), B AS MATERIALIZED (SELECT "
      "json_extract(KL_MEMORY_JSON(), '$.buffers') AS C, "
    + kReadFigures + "), R AS (SELECT N / 10.0 AS FACTOR, B.*, " + misses("B.C * N / 10.0") + " AS MISS, "
    + misses("B.C * 1.0")
    + " AS MISS_NOW FROM F, B) SELECT 3, 'DEFAULT', PS, 'ON', ROUND(C * FACTOR / 1048576), FACTOR, CAST(C * FACTOR / "
      "PS AS INTEGER), CASE WHEN MISS_NOW = 0 THEN 1 ELSE ROUND(MISS / MISS_NOW, 4) END, CASE WHEN MISS_NOW = 0 THEN P "
      "ELSE ROUND(P * MISS / MISS_NOW) END, 0 FROM R WHERE (SELECT VALUE FROM KL$PARAMETERS WHERE NAME = "
      "'db_cache_advice') = 'ON'";

// The shared pool advice, from half the pool to twice its size in whole megabytes (the current size rounded up): the
// library and dictionary caches are the working set, and a pool that holds only a part of it keeps that part of the
// translations made and of the hits, each hit saving the average time a translation took to make.
const std::string kSharedPoolAdvice
    = "WITH RECURSIVE F(N) AS (SELECT 5 UNION ALL SELECT N + 1 FROM F WHERE N < 20), J AS MATERIALIZED (SELECT "
      "KL_MEMORY_JSON() AS M, KL_LIBRARYCACHE_JSON() AS K), B AS (SELECT MAX(1, (json_extract(M, '$.sharedPool') + "
      "1048575) / 1048576) AS C, json_extract(M, '$.library') AS LIB, MAX(1, json_extract(M, '$.library') + "
      "json_extract(M, '$.dictionary')) AS W, json_extract(K, '$.hits') AS H, json_extract(K, '$.gets') - "
      "json_extract(K, '$.hits') AS MADE, json_extract(K, '$.translateMicros') AS T FROM J), S AS (SELECT DISTINCT "
      "MAX(1, CAST(ROUND(C * N / 10.0) AS INTEGER)) AS MB FROM F, B), R AS (SELECT S.MB, B.*, MIN(1.0, S.MB * "
      "1048576.0 / B.W) AS HELD FROM S, B) SELECT MB, ROUND(1.0 * MB / C, 4), ROUND(LIB * HELD / 1048576), ROUND(MADE "
      "* HELD), CASE WHEN MADE = 0 THEN 0 ELSE ROUND(H * HELD * T / MADE / 1000000) END, ROUND(HELD, 4), 0 FROM R "
      "WHERE "
    + kAdvisoriesOn;

// The PGA target advice, from an eighth of the target to eight times it: the sessions' private caches are the work
// areas, the bytes they read are processed, and the reads that miss at a target (as the buffer cache advice
// estimates them) are read again; the pages the caches hold beyond a target are its over-allocations.
const std::string kPgaTargetAdvice
    = "WITH F(FACTOR) AS (VALUES (0.125), (0.25), (0.5), (0.75), (1.0), (1.2), (1.4), (1.6), (1.8), (2.0), (3.0), "
      "(4.0), (6.0), (8.0)), B AS MATERIALIZED (SELECT json_extract(KL_MEMORY_JSON(), '$.pgaTarget') AS T, "
      "json_extract(KL_MEMORY_JSON(), '$.pga') AS A, "
    + kReadFigures + "), R AS (SELECT CAST(B.T * FACTOR AS INTEGER) AS TARGET, FACTOR, B.*, " + misses("B.T * FACTOR")
    + " AS MISS, " + misses("B.T * 1.0")
    + " AS MISS_NOW FROM F, B), E AS (SELECT R.*, L * PS AS PROCESSED, CASE WHEN MISS_NOW = 0 THEN 0 ELSE ROUND(P * "
      "MISS / MISS_NOW) * PS END AS EXTRA FROM R) SELECT TARGET, FACTOR, 'ON', PROCESSED, EXTRA, CASE WHEN PROCESSED + "
      "EXTRA = 0 THEN 100 ELSE ROUND(100.0 * PROCESSED / (PROCESSED + EXTRA)) END, CASE WHEN TARGET < A THEN (A - "
      "TARGET + PS - 1) / PS ELSE 0 END, 0 FROM E WHERE T > 0 AND "
    + kAdvisoriesOn;

const std::vector<DictionaryView> kMemoryViews = {
    { "V$SGA", "NAME VARCHAR2(20), VALUE NUMBER, CON_ID NUMBER",
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), 0 FROM json_each(KL_MEMORY_JSON(), '$.sga')",
        false },
    { "V$SGASTAT", "POOL VARCHAR2(26), NAME VARCHAR2(26), BYTES NUMBER, CON_ID NUMBER",
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), 0 FROM "
        "json_each(KL_MEMORY_JSON(), '$.sgastat')",
        false },
    { "V$SGAINFO", "NAME VARCHAR2(32), BYTES NUMBER, RESIZEABLE VARCHAR2(3), CON_ID NUMBER",
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), 0 FROM "
        "json_each(KL_MEMORY_JSON(), '$.sgainfo')",
        false },
    // The PGA: the pages the sessions' private caches hold.
    { "V$PGASTAT", "NAME VARCHAR2(64), VALUE NUMBER, UNIT VARCHAR2(12), CON_ID NUMBER",
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), 0 FROM "
        "json_each(KL_MEMORY_JSON(), '$.pgastat')",
        false },
    // The library cache of SQL: the sessions' kept query translations.
    { "V$LIBRARYCACHE",
        "NAMESPACE VARCHAR2(64), GETS NUMBER, GETHITS NUMBER, GETHITRATIO NUMBER, PINS NUMBER, PINHITS NUMBER, "
        "PINHITRATIO NUMBER, RELOADS NUMBER, INVALIDATIONS NUMBER, CON_ID NUMBER",
        "WITH J AS (SELECT KL_LIBRARYCACHE_JSON() AS J), C AS (SELECT json_extract(J, '$.gets') AS G, "
        "json_extract(J, '$.hits') AS H, json_extract(J, '$.reloads') AS R, json_extract(J, '$.invalidations') AS I "
        "FROM J) SELECT 'SQL AREA', G, H, CASE WHEN G = 0 THEN 1 ELSE ROUND(1.0 * H / G, 4) END, G, H, CASE WHEN G = 0 "
        "THEN 1 ELSE ROUND(1.0 * H / G, 4) END, R, I, 0 FROM C",
        false },
    // The dictionary cache: the sessions' prepared catalog reads, by the catalog table they read.
    { "V$ROWCACHE",
        "CACHE# NUMBER, TYPE VARCHAR2(11), PARAMETER VARCHAR2(32), COUNT NUMBER, USAGE NUMBER, GETS NUMBER, "
        "GETMISSES NUMBER, CON_ID NUMBER",
        "SELECT key, 'PARENT', json_extract(value, '$.parameter'), json_extract(value, '$.gets') - "
        "json_extract(value, '$.misses'), json_extract(value, '$.misses'), json_extract(value, '$.gets'), "
        "json_extract(value, '$.misses'), 0 FROM json_each(KL_ROWCACHE_JSON())",
        false },
    { "V$DB_CACHE_ADVICE",
        "ID NUMBER, NAME VARCHAR2(20), BLOCK_SIZE NUMBER, ADVICE_STATUS VARCHAR2(3), SIZE_FOR_ESTIMATE NUMBER, "
        "SIZE_FACTOR NUMBER, BUFFERS_FOR_ESTIMATE NUMBER, ESTD_PHYSICAL_READ_FACTOR NUMBER, ESTD_PHYSICAL_READS "
        "NUMBER, CON_ID NUMBER",
        kCacheAdvice.c_str(), false },
    { "V$SHARED_POOL_ADVICE",
        "SHARED_POOL_SIZE_FOR_ESTIMATE NUMBER, SHARED_POOL_SIZE_FACTOR NUMBER, ESTD_LC_SIZE NUMBER, "
        "ESTD_LC_MEMORY_OBJECTS NUMBER, ESTD_LC_TIME_SAVED NUMBER, ESTD_LC_TIME_SAVED_FACTOR NUMBER, CON_ID NUMBER",
        kSharedPoolAdvice.c_str(), false },
    { "V$PGA_TARGET_ADVICE",
        "PGA_TARGET_FOR_ESTIMATE NUMBER, PGA_TARGET_FACTOR NUMBER, ADVICE_STATUS VARCHAR2(3), "
        "BYTES_PROCESSED NUMBER, ESTD_EXTRA_BYTES_RW NUMBER, ESTD_PGA_CACHE_HIT_PERCENTAGE NUMBER, "
        "ESTD_OVERALLOC_COUNT NUMBER, CON_ID NUMBER",
        kPgaTargetAdvice.c_str(), false },
    // The engine keeps no column store: the In-Memory area has no pools.
    { "V$INMEMORY_AREA",
        "POOL VARCHAR2(26), ALLOC_BYTES NUMBER, USED_BYTES NUMBER, POPULATE_STATUS VARCHAR2(26), CON_ID NUMBER", "",
        false },
    // No segment is populated into a column store, so there are no In-Memory segments or compression units.
    { "V$IM_SEGMENTS",
        "OWNER VARCHAR2(128), SEGMENT_NAME VARCHAR2(128), PARTITION_NAME VARCHAR2(128), SEGMENT_TYPE VARCHAR2(18), "
        "TABLESPACE_NAME VARCHAR2(30), INMEMORY_SIZE NUMBER, BYTES NUMBER, BYTES_NOT_POPULATED NUMBER, "
        "POPULATE_STATUS VARCHAR2(9), INMEMORY_PRIORITY VARCHAR2(8), INMEMORY_DISTRIBUTE VARCHAR2(15), "
        "INMEMORY_DUPLICATE VARCHAR2(13), INMEMORY_COMPRESSION VARCHAR2(17), CON_ID NUMBER",
        "", false },
    { "V$IM_HEADER", "TSN NUMBER, OBJD NUMBER, ALLOCATED_LEN NUMBER, NUM_ROWS NUMBER, NUM_COLS NUMBER, CON_ID NUMBER",
        "", false },
    { "CDB_OBJECTS", nullptr, "DBA_OBJECTS", false },
    { "CDB_TABLES", nullptr, "DBA_TABLES", false },
    { "CDB_TAB_PARTITIONS", nullptr, "DBA_TAB_PARTITIONS", false },
    { "CDB_TAB_SUBPARTITIONS", nullptr, "DBA_TAB_SUBPARTITIONS", false },
    { "CDB_MVIEWS", nullptr, "DBA_MVIEWS", false },
    { "CDB_TABLESPACES", nullptr, "DBA_TABLESPACES", false },
    // The write-ahead log is group 1's first member; a new database's group 2 and the groups and members added by ALTER
    // DATABASE are listed from KL$META's LOG_GROUPS beside it (a name without a folder beside the database's file), an
    // added member INVALID until a sequence of its group has ended since. Each log switch starts a new sequence
    // (KL$REDO_LOG) in the next group (KL$LOG_HISTORY, both kept in the instance's file): the group of the sequence is
    // CURRENT, that of the one before ACTIVE until a checkpoint has written its changes back (KL$REDO_LOG's
    // CHECKPOINTED: the last sequence a checkpoint covers whole), the others that held one INACTIVE and those never
    // used UNUSED.
    { "V$LOG",
        "GROUP# NUMBER, THREAD# NUMBER, SEQUENCE# NUMBER, BYTES NUMBER, BLOCKSIZE NUMBER, MEMBERS NUMBER, "
        "ARCHIVED VARCHAR2(3), STATUS VARCHAR2(16), FIRST_CHANGE# NUMBER, FIRST_TIME DATE, NEXT_CHANGE# NUMBER, "
        "NEXT_TIME DATE, CON_ID NUMBER",
        "WITH G(GRP, BYTES, MEMBERS) AS (SELECT 1, json_extract(KL_MEMORY_JSON(), '$.walBytes'), 1 + "
        "COALESCE((SELECT json_array_length(\"X$KCCLE\".value, '$.members') FROM KL$META, json_each(KL$META.VALUE) AS "
        "\"X$KCCLE\" WHERE KL$META.NAME = 'LOG_GROUPS' AND json_extract(\"X$KCCLE\".value, '$.group') = 1), 0) UNION "
        "ALL SELECT json_extract(\"X$KCCLE\".value, '$.group'), json_extract(\"X$KCCLE\".value, '$.bytes'), "
        "json_array_length(\"X$KCCLE\".value, '$.members') FROM KL$META, json_each(KL$META.VALUE) AS \"X$KCCLE\" "
        "WHERE KL$META.NAME = 'LOG_GROUPS' AND json_extract(\"X$KCCLE\".value, '$.group') <> 1), C(SEQ, GRP, "
        "FIRST_TIME) AS (SELECT R.SEQ, IFNULL(H.GROUP_NO, 1), COALESCE(H.FIRST_TIME, (SELECT SWITCHED FROM "
        "KL$REDO_LOG WHERE THREAD = 1), (SELECT VALUE FROM KL$META WHERE NAME = 'STARTED')) FROM (SELECT "
        "COALESCE((SELECT SEQUENCE FROM KL$REDO_LOG WHERE THREAD = 1), 1) AS SEQ) R LEFT JOIN KL$LOG_HISTORY H ON "
        "H.SEQUENCE = R.SEQ), L(GRP, SEQ) AS (SELECT GROUP_NO, MAX(SEQUENCE) FROM KL$LOG_HISTORY GROUP BY GROUP_NO) "
        "SELECT G.GRP, 1, CASE WHEN G.GRP = C.GRP THEN C.SEQ ELSE IFNULL(L.SEQ, 0) END, G.BYTES, 512, G.MEMBERS, CASE "
        "WHEN G.GRP <> C.GRP AND L.SEQ IS NULL THEN 'YES' ELSE 'NO' END, CASE WHEN G.GRP = C.GRP THEN 'CURRENT' WHEN "
        "L.SEQ = C.SEQ - 1 AND L.SEQ > IFNULL((SELECT CHECKPOINTED FROM KL$REDO_LOG WHERE THREAD = 1), 0) THEN "
        "'ACTIVE' "
        "WHEN L.SEQ IS NOT NULL THEN 'INACTIVE' ELSE 'UNUSED' END, CASE WHEN G.GRP <> "
        "C.GRP AND L.SEQ IS NULL THEN 0 END, CASE WHEN G.GRP = C.GRP THEN C.FIRST_TIME ELSE H.FIRST_TIME END, CASE "
        "WHEN G.GRP <> C.GRP AND L.SEQ IS NULL THEN 0 END, CASE WHEN G.GRP <> C.GRP THEN H.NEXT_TIME END, 0 FROM G "
        "CROSS JOIN C LEFT JOIN L ON L.GRP = G.GRP "
        "LEFT JOIN KL$LOG_HISTORY H ON H.SEQUENCE = L.SEQ",
        false },
    { "V$LOG_HISTORY",
        "RECID NUMBER, STAMP NUMBER, THREAD# NUMBER, SEQUENCE# NUMBER, FIRST_CHANGE# NUMBER, FIRST_TIME DATE, "
        "NEXT_CHANGE# NUMBER, RESETLOGS_CHANGE# NUMBER, RESETLOGS_TIME DATE, CON_ID NUMBER",
        "SELECT SEQUENCE, SEQUENCE, 1, SEQUENCE, NULL, FIRST_TIME, NULL, NULL, NULL, 0 FROM KL$LOG_HISTORY WHERE "
        "NEXT_TIME IS NOT NULL",
        false },
    { "V$LOGFILE",
        "GROUP# NUMBER, STATUS VARCHAR2(7), TYPE VARCHAR2(7), MEMBER VARCHAR2(513), IS_RECOVERY_DEST_FILE "
        "VARCHAR2(3), CON_ID NUMBER",
        "SELECT 1, NULL, 'ONLINE', json_extract(KL_MEMORY_JSON(), '$.walFile'), 'NO', 0 UNION ALL SELECT "
        "json_extract(\"X$KCCLE\".value, '$.group'), CASE WHEN json_extract(\"X$KCCFN\".value, '$.status') = "
        "'INVALID' AND NOT EXISTS (SELECT 1 FROM KL$LOG_HISTORY H WHERE H.GROUP_NO = json_extract(\"X$KCCLE\".value, "
        "'$.group') AND H.SEQUENCE >= IFNULL(json_extract(\"X$KCCFN\".value, '$.added'), 0) AND H.NEXT_TIME IS NOT "
        "NULL) THEN 'INVALID' END, 'ONLINE', KL_FILE_PATH(json_extract(\"X$KCCFN\".value, '$.file')), 'NO', 0 FROM "
        "KL$META, "
        "json_each(KL$META.VALUE) AS \"X$KCCLE\", json_each(\"X$KCCLE\".value, "
        "'$.members') AS \"X$KCCFN\" WHERE "
        "KL$META.NAME = 'LOG_GROUPS'",
        false },
};

} // namespace

const std::vector<DictionaryView>& memoryViews()
{
    return kMemoryViews;
}

} // namespace platform::db::embedded
