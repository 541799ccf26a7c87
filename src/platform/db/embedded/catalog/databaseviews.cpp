#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// The database's own settings: its NLS parameters as NLS_DATABASE_PARAMETERS gives them, and the defaults the
// engine applies (the tablespaces new users get, the zone DBTIMEZONE gives, the name GLOBAL_NAME gives).
#define KL_DATABASE_PROPERTIES_SELECT                                                                                  \
    "SELECT N.PARAMETER, N.VALUE, D.column2 FROM \"SYS.NLS_DATABASE_PARAMETERS\" N JOIN (VALUES "                      \
    "('NLS_LANGUAGE','Language'), ('NLS_TERRITORY','Territory'), ('NLS_CURRENCY','Local currency'), "                  \
    "('NLS_ISO_CURRENCY','ISO currency'), ('NLS_NUMERIC_CHARACTERS','Numeric characters'), "                           \
    "('NLS_CHARACTERSET','Character set'), ('NLS_CALENDAR','Calendar system'), ('NLS_DATE_FORMAT','Date format'), "    \
    "('NLS_DATE_LANGUAGE','Date language'), ('NLS_SORT','Linguistic definition'), ('NLS_TIME_FORMAT','Time format'), " \
    "('NLS_TIMESTAMP_FORMAT','Time stamp format'), ('NLS_TIME_TZ_FORMAT','Time with timezone format'), "               \
    "('NLS_TIMESTAMP_TZ_FORMAT','Timestamp with timezone format'), ('NLS_DUAL_CURRENCY','Dual currency symbol'), "     \
    "('NLS_COMP','NLS comparison'), ('NLS_LENGTH_SEMANTICS','NLS length semantics'), "                                 \
    "('NLS_NCHAR_CONV_EXCP','NLS conversion exception'), ('NLS_NCHAR_CHARACTERSET','NCHAR Character set'), "           \
    "('NLS_RDBMS_VERSION','RDBMS version for NLS parameters')) D ON D.column1 = N.PARAMETER UNION ALL VALUES "         \
    "('DICT.BASE','2','dictionary base tables version #'), ('DEFAULT_TEMP_TABLESPACE','TEMP',"                         \
    "'Name of default temporary tablespace'), ('DEFAULT_PERMANENT_TABLESPACE',IFNULL((SELECT VALUE FROM KL$META "      \
    "WHERE NAME = 'DEFAULT_PERMANENT_TABLESPACE'), 'USERS'),"                                                          \
    "'Name of default permanent tablespace'), ('DEFAULT_EDITION','ORA$BASE','Name of the database default edition'), " \
    "('DEFAULT_TBS_TYPE','SMALLFILE','Default tablespace type'), ('DBTIMEZONE','+00:00','DB time zone'), "             \
    "('GLOBAL_DB_NAME','KLDEMO','Global database name'), ('EXPORT_VIEWS_VERSION','8','Export views revision #'), "     \
    "('MAX_STRING_SIZE','STANDARD','MAX_STRING_SIZE parameter used for dictionary metadata')"

// Dimensions with their levels, level keys, hierarchies and attributes; a hierarchy keeps its levels, the most
// detailed first, and its join keys as JSON arrays.
#define KL_DIMENSION_FROM " FROM KL$OBJECTS O JOIN KL$DIMENSIONS D ON D.OBJECT_ID = O.OBJECT_ID"
#define KL_DIMENSIONS_COLUMNS                                                                                          \
    "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), INVALID VARCHAR2(1), COMPILE_STATE VARCHAR2(13), "             \
    "REVISION NUMBER"
#define KL_DIMENSIONS_SELECT "SELECT O.OWNER, O.OBJECT_NAME, 'N', 'VALID', D.REVISION" KL_DIMENSION_FROM " WHERE 1 = 1"
#define KL_DIM_LEVELS_COLUMNS                                                                                          \
    "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), LEVEL_NAME VARCHAR2(128), NUM_COLUMNS NUMBER, "                \
    "DETAILOBJ_OWNER VARCHAR2(128), DETAILOBJ_NAME VARCHAR2(128), SKIP_WHEN_NULL VARCHAR2(1)"
#define KL_DIM_LEVELS_SELECT                                                                                           \
    "SELECT O.OWNER, O.OBJECT_NAME, L.LEVEL_NAME, json_array_length(L.COLUMNS), L.TABLE_OWNER, L.TABLE_NAME, "         \
    "L.SKIP_WHEN_NULL" KL_DIMENSION_FROM " JOIN KL$DIM_LEVELS L ON L.OBJECT_ID = O.OBJECT_ID WHERE 1 = 1"
#define KL_DIM_LEVEL_KEY_COLUMNS                                                                                       \
    "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), LEVEL_NAME VARCHAR2(128), KEY_POSITION NUMBER, "               \
    "COLUMN_NAME VARCHAR2(128)"
#define KL_DIM_LEVEL_KEY_SELECT                                                                                        \
    "SELECT O.OWNER, O.OBJECT_NAME, L.LEVEL_NAME, K.key + 1, K.value" KL_DIMENSION_FROM                                \
    " JOIN KL$DIM_LEVELS L ON L.OBJECT_ID = O.OBJECT_ID JOIN json_each(L.COLUMNS) K WHERE 1 = 1"
#define KL_DIM_HIERARCHIES_COLUMNS "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), HIERARCHY_NAME VARCHAR2(128)"
#define KL_DIM_HIERARCHIES_SELECT                                                                                      \
    "SELECT O.OWNER, O.OBJECT_NAME, H.HIERARCHY_NAME" KL_DIMENSION_FROM                                                \
    " JOIN KL$DIM_HIERARCHIES H ON H.OBJECT_ID = O.OBJECT_ID WHERE 1 = 1"
#define KL_DIM_CHILD_OF_COLUMNS                                                                                        \
    "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), HIERARCHY_NAME VARCHAR2(128), POSITION NUMBER, "               \
    "CHILD_LEVEL_NAME VARCHAR2(128), JOIN_KEY_ID VARCHAR2(40), PARENT_LEVEL_NAME VARCHAR2(128)"
#define KL_DIM_CHILD_OF_SELECT                                                                                         \
    "SELECT O.OWNER, O.OBJECT_NAME, H.HIERARCHY_NAME, C.key + 1, C.value, (SELECT J.key + 1 FROM "                     \
    "json_each(H.JOIN_KEYS) J WHERE json_extract(J.value, '$.parent') = P.value), P.value" KL_DIMENSION_FROM           \
    " JOIN KL$DIM_HIERARCHIES H ON H.OBJECT_ID = O.OBJECT_ID JOIN json_each(H.LEVELS) C JOIN json_each(H.LEVELS) P "   \
    "ON P.key = C.key + 1 WHERE 1 = 1"
#define KL_DIM_ATTRIBUTES_COLUMNS                                                                                      \
    "OWNER VARCHAR2(128), DIMENSION_NAME VARCHAR2(128), ATTRIBUTE_NAME VARCHAR2(128), LEVEL_NAME VARCHAR2(128), "      \
    "COLUMN_NAME VARCHAR2(128), INFERRED CHAR(1)"
#define KL_DIM_ATTRIBUTES_SELECT                                                                                       \
    "SELECT O.OWNER, O.OBJECT_NAME, A.ATTRIBUTE_NAME, A.LEVEL_NAME, K.value, 'N'" KL_DIMENSION_FROM                    \
    " JOIN KL$DIM_ATTRIBUTES A ON A.OBJECT_ID = O.OBJECT_ID JOIN json_each(A.COLUMNS) K WHERE 1 = 1"

} // namespace

const std::vector<DictionaryView>& databaseViews()
{
    static const std::vector<DictionaryView> views = {
        { "DATABASE_PROPERTIES",
            "PROPERTY_NAME VARCHAR2(128), PROPERTY_VALUE VARCHAR2(4000), DESCRIPTION VARCHAR2(4000)",
            KL_DATABASE_PROPERTIES_SELECT, true },
        KL_FAMILY("DIMENSIONS", KL_DIMENSIONS_COLUMNS, KL_DIMENSIONS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("DIM_LEVELS", KL_DIM_LEVELS_COLUMNS, KL_DIM_LEVELS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("DIM_LEVEL_KEY", KL_DIM_LEVEL_KEY_COLUMNS, KL_DIM_LEVEL_KEY_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("DIM_HIERARCHIES", KL_DIM_HIERARCHIES_COLUMNS, KL_DIM_HIERARCHIES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("DIM_CHILD_OF", KL_DIM_CHILD_OF_COLUMNS, KL_DIM_CHILD_OF_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("DIM_ATTRIBUTES", KL_DIM_ATTRIBUTES_COLUMNS, KL_DIM_ATTRIBUTES_SELECT, KL_VISIBLE("O")),
    };
    return views;
}

} // namespace platform::db::embedded
