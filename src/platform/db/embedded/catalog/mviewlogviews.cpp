#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// The materialized view log of each master table: what it records and the table it keeps its rows in. Logs are
// purged after refreshes or on a schedule, which the views show with the last purge; the USER_ view keeps the
// owner, as the server's does.
#define KL_MVIEW_LOGS_COLUMNS                                                                                          \
    "LOG_OWNER VARCHAR2(128), MASTER VARCHAR2(128), LOG_TABLE VARCHAR2(128), LOG_TRIGGER VARCHAR2(128), "              \
    "ROWIDS VARCHAR2(3), PRIMARY_KEY VARCHAR2(3), OBJECT_ID VARCHAR2(3), FILTER_COLUMNS VARCHAR2(3), "                 \
    "SEQUENCE VARCHAR2(3), INCLUDE_NEW_VALUES VARCHAR2(3), PURGE_ASYNCHRONOUS VARCHAR2(3), PURGE_DEFERRED "            \
    "VARCHAR2(3), PURGE_START DATE, PURGE_INTERVAL VARCHAR2(200), LAST_PURGE_DATE DATE, LAST_PURGE_STATUS NUMBER, "    \
    "NUM_ROWS_PURGED NUMBER, COMMIT_SCN_BASED VARCHAR2(3), STAGING_LOG VARCHAR2(3)"
#define KL_MVIEW_LOGS_SELECT                                                                                           \
    "SELECT O.OWNER, O.OBJECT_NAME, L.OBJECT_NAME, NULL, M.ROWIDS, M.PRIMARY_KEY, M.OBJECT_ID_LOGGED, CASE WHEN "      \
    "json_array_length(M.FILTER_COLUMNS) > 0 THEN 'YES' ELSE 'NO' END, M.SEQUENCE, M.INCLUDE_NEW_VALUES, "             \
    "M.PURGE_ASYNCHRONOUS, "                                                                                           \
    "M.PURGE_DEFERRED, M.PURGE_START, M.PURGE_INTERVAL, M.LAST_PURGE_DATE, M.LAST_PURGE_STATUS, M.NUM_ROWS_PURGED, "   \
    "M.COMMIT_SCN_BASED, 'NO' FROM KL$MVIEW_LOGS M JOIN KL$OBJECTS O ON O.OBJECT_ID = "                                \
    "M.OBJECT_ID JOIN KL$OBJECTS L ON L.OBJECT_ID = M.LOG_TABLE_ID WHERE 1 = 1"

} // namespace

const std::vector<DictionaryView>& mviewLogViews()
{
    static const std::vector<DictionaryView> views = {
        { "ALL_MVIEW_LOGS", KL_MVIEW_LOGS_COLUMNS, KL_MVIEW_LOGS_SELECT " AND " KL_VISIBLE("O"), true },
        { "DBA_MVIEW_LOGS", KL_MVIEW_LOGS_COLUMNS, KL_MVIEW_LOGS_SELECT, false },
        { "USER_MVIEW_LOGS", KL_MVIEW_LOGS_COLUMNS, KL_MVIEW_LOGS_SELECT " AND O.OWNER = KL_USER()", true },
    };
    return views;
}

} // namespace platform::db::embedded
