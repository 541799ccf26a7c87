#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// The table and index segments (partitions share their object's figures and are not listed apart), each with every
// statistic of segmentstatistics.h.
#define KL_SEGMENT_OBJECTS                                                                                             \
    "SELECT O.OBJECT_ID, O.OWNER, O.OBJECT_NAME, O.OBJECT_TYPE, T.TABLESPACE_NAME FROM KL$OBJECTS O JOIN KL$TABLES T " \
    "ON T.OBJECT_ID = O.OBJECT_ID WHERE T.TEMPORARY = 'N' AND O.OBJECT_TYPE = 'TABLE' UNION ALL SELECT O.OBJECT_ID, "  \
    "O.OWNER, O.OBJECT_NAME, 'INDEX', I.TABLESPACE_NAME FROM KL$OBJECTS O JOIN KL$INDEXES I ON I.OBJECT_ID = "         \
    "O.OBJECT_ID"

// The waits of waitevents.h with their event's number and class; TIME_WAITED and AVERAGE_WAIT in centiseconds.
#define KL_WAITS                                                                                                       \
    "SELECT json_extract(W.value, '$.sid') AS SID, json_extract(W.value, '$.event') AS EVENT, "                        \
    "json_extract(W.value, '$.waits') AS WAITS, json_extract(W.value, '$.micros') AS MICROS, "                         \
    "json_extract(W.value, '$.longest') AS LONGEST, json_extract(N.value, '$[0]') AS EVENT_NO, "                       \
    "json_extract(N.value, '$[3]') AS WAIT_CLASS FROM json_each(KL_WAITS_JSON()) W JOIN "                              \
    "json_each(KL_EVENT_NAMES_JSON()) N ON json_extract(N.value, '$[1]') = json_extract(W.value, '$.event')"
#define KL_WAIT_FIGURES "EVENT, WAITS, 0, MICROS / 10000, ROUND(MICROS / 10000.0 / WAITS, 2)"

// The time model's statistics: DB time and DB CPU in microseconds (statistic# 17 and 16 of sessionstats.h).
#define KL_TIME_MODEL                                                                                                  \
    "(SELECT 3649082374 AS STAT_ID, 'DB time' AS STAT_NAME, 17 AS STATISTIC UNION ALL SELECT 2748282437, 'DB CPU', "   \
    "16)"

} // namespace

const std::vector<DictionaryView>& tuningViews()
{
    static const std::vector<DictionaryView> views = {
        { "V$SEGSTAT_NAME", "STATISTIC# NUMBER, NAME VARCHAR2(64), SAMPLED VARCHAR2(3), CON_ID NUMBER",
            "SELECT CAST(key AS INTEGER), value, 'NO', 0 FROM json_each(KL_SEGSTAT_NAMES_JSON())", false },
        { "V$SEGMENT_STATISTICS",
            "OWNER VARCHAR2(128), OBJECT_NAME VARCHAR2(128), SUBOBJECT_NAME VARCHAR2(128), TABLESPACE_NAME "
            "VARCHAR2(30), TS# NUMBER, OBJ# NUMBER, DATAOBJ# NUMBER, OBJECT_TYPE VARCHAR2(18), STATISTIC_NAME "
            "VARCHAR2(64), STATISTIC# NUMBER, VALUE NUMBER, CON_ID NUMBER",
            "SELECT S.OWNER, S.OBJECT_NAME, NULL, S.TABLESPACE_NAME, (SELECT TS.rowid - 1 FROM KL$TABLESPACES TS WHERE "
            "TS.NAME = S.TABLESPACE_NAME), S.OBJECT_ID, S.OBJECT_ID, S.OBJECT_TYPE, N.value, CAST(N.key AS INTEGER), "
            "KL_SEGSTAT(S.OBJECT_ID, N.key), 0 FROM (" KL_SEGMENT_OBJECTS ") S, json_each(KL_SEGSTAT_NAMES_JSON()) N",
            false },
        { "V$EVENT_NAME",
            "EVENT# NUMBER, EVENT_ID NUMBER, NAME VARCHAR2(64), PARAMETER1 VARCHAR2(64), PARAMETER2 VARCHAR2(64), "
            "PARAMETER3 VARCHAR2(64), WAIT_CLASS_ID NUMBER, WAIT_CLASS# NUMBER, WAIT_CLASS VARCHAR2(64), CON_ID NUMBER",
            "SELECT json_extract(value, '$[0]'), 1000 + json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
            "NULL, NULL, NULL, 100 + json_extract(value, '$[2]'), json_extract(value, '$[2]'), "
            "json_extract(value, '$[3]'), 0 FROM json_each(KL_EVENT_NAMES_JSON())",
            false },
        { "V$SYSTEM_EVENT",
            "EVENT VARCHAR2(64), TOTAL_WAITS NUMBER, TOTAL_TIMEOUTS NUMBER, TIME_WAITED NUMBER, AVERAGE_WAIT NUMBER, "
            "TIME_WAITED_MICRO NUMBER, EVENT_ID NUMBER, WAIT_CLASS VARCHAR2(64), CON_ID NUMBER",
            "SELECT " KL_WAIT_FIGURES ", MICROS, 1000 + EVENT_NO, WAIT_CLASS, 0 FROM (" KL_WAITS ") WHERE SID = 0",
            false },
        { "V$SESSION_EVENT",
            "SID NUMBER, EVENT VARCHAR2(64), TOTAL_WAITS NUMBER, TOTAL_TIMEOUTS NUMBER, TIME_WAITED NUMBER, "
            "AVERAGE_WAIT NUMBER, MAX_WAIT NUMBER, TIME_WAITED_MICRO NUMBER, EVENT_ID NUMBER, WAIT_CLASS "
            "VARCHAR2(64), CON_ID NUMBER",
            "SELECT SID, " KL_WAIT_FIGURES ", LONGEST / 10000, MICROS, 1000 + EVENT_NO, WAIT_CLASS, 0 FROM (" KL_WAITS
            ") WHERE SID <> 0",
            false },
        { "V$SYS_TIME_MODEL", "STAT_ID NUMBER, STAT_NAME VARCHAR2(64), VALUE NUMBER, CON_ID NUMBER",
            "SELECT STAT_ID, STAT_NAME, KL_SYSSTAT(STATISTIC), 0 FROM " KL_TIME_MODEL, false },
    };
    return views;
}

} // namespace platform::db::embedded
