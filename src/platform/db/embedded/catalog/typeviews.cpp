#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// Character parameters and results are in the database character set.
#define KL_CHARACTER_SET(type)                                                                                         \
    "CASE WHEN " type " IN ('VARCHAR2', 'CHAR', 'CLOB', 'VARCHAR', 'LONG') THEN 'CHAR_CS' WHEN " type " IN "           \
    "('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' END"

#define KL_TYPES_COLUMNS                                                                                               \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), TYPE_OID RAW(16), TYPECODE VARCHAR2(128), ATTRIBUTES NUMBER, "      \
    "METHODS NUMBER, PREDEFINED VARCHAR2(3), INCOMPLETE VARCHAR2(3), FINAL VARCHAR2(3), INSTANTIABLE VARCHAR2(3), "    \
    "SUPERTYPE_OWNER VARCHAR2(128), SUPERTYPE_NAME VARCHAR2(128), LOCAL_ATTRIBUTES NUMBER, LOCAL_METHODS NUMBER, "     \
    "TYPEID RAW(16)"
// A type kept before its head was read into the catalog shows as a complete object type without attributes.
#define KL_TYPES_SELECT                                                                                                \
    "SELECT O.OWNER, O.OBJECT_NAME, NULL, IFNULL(T.TYPECODE, 'OBJECT'), (SELECT COUNT(*) FROM KL$TYPE_ATTRS A WHERE "  \
    "A.OBJECT_ID = O.OBJECT_ID), IFNULL(T.METHODS, 0), 'NO', IFNULL(T.INCOMPLETE, 'NO'), IFNULL(T.FINAL, 'YES'), "     \
    "IFNULL(T.INSTANTIABLE, 'YES'), T.SUPERTYPE_OWNER, T.SUPERTYPE_NAME, CASE WHEN T.SUPERTYPE_NAME IS NOT NULL "      \
    "THEN (SELECT COUNT(*) FROM KL$TYPE_ATTRS A WHERE A.OBJECT_ID = O.OBJECT_ID AND A.INHERITED = 'NO') END, "         \
    "CASE WHEN T.SUPERTYPE_NAME IS NOT NULL THEN T.LOCAL_METHODS END, NULL FROM KL$OBJECTS O LEFT JOIN KL$TYPES T "    \
    "ON T.OBJECT_ID = O.OBJECT_ID WHERE O.OBJECT_TYPE = 'TYPE'"

#define KL_TYPE_ATTRS_COLUMNS                                                                                          \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), ATTR_NAME VARCHAR2(128), ATTR_TYPE_MOD VARCHAR2(7), "               \
    "ATTR_TYPE_OWNER VARCHAR2(128), ATTR_TYPE_NAME VARCHAR2(128), LENGTH NUMBER, PRECISION NUMBER, SCALE NUMBER, "     \
    "CHARACTER_SET_NAME VARCHAR2(44), ATTR_NO NUMBER, INHERITED VARCHAR2(3), CHAR_USED VARCHAR2(1)"
#define KL_TYPE_ATTRS_SELECT                                                                                           \
    "SELECT O.OWNER, O.OBJECT_NAME, A.ATTR_NAME, A.ATTR_TYPE_MOD, A.ATTR_TYPE_OWNER, A.ATTR_TYPE_NAME, A.LENGTH, "     \
    "A.PRECISION, "                                                                                                    \
    "A.SCALE, CASE WHEN A.CHAR_USED IS NOT NULL THEN 'CHAR_CS' END, A.ATTR_NO, A.INHERITED, A.CHAR_USED FROM "         \
    "KL$TYPE_ATTRS A JOIN KL$OBJECTS O ON O.OBJECT_ID = A.OBJECT_ID WHERE 1 = 1"

#define KL_COLL_TYPES_COLUMNS                                                                                          \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), COLL_TYPE VARCHAR2(128), UPPER_BOUND NUMBER, "                      \
    "ELEM_TYPE_MOD VARCHAR2(7), ELEM_TYPE_OWNER VARCHAR2(128), ELEM_TYPE_NAME VARCHAR2(128), LENGTH NUMBER, "          \
    "PRECISION NUMBER, SCALE NUMBER, CHARACTER_SET_NAME VARCHAR2(44), ELEM_STORAGE VARCHAR2(7), "                      \
    "NULLS_STORED VARCHAR2(3), CHAR_USED VARCHAR2(1)"
#define KL_COLL_TYPES_SELECT                                                                                           \
    "SELECT O.OWNER, O.OBJECT_NAME, C.COLL_TYPE, C.UPPER_BOUND, C.ELEM_TYPE_MOD, C.ELEM_TYPE_OWNER, "                  \
    "C.ELEM_TYPE_NAME, C.LENGTH, "                                                                                     \
    "C.PRECISION, C.SCALE, CASE WHEN C.CHAR_USED IS NOT NULL THEN 'CHAR_CS' END, NULL, 'YES', C.CHAR_USED FROM "       \
    "KL$COLL_TYPES C JOIN KL$OBJECTS O ON O.OBJECT_ID = C.OBJECT_ID WHERE 1 = 1"

#define KL_TYPE_METHODS_COLUMNS                                                                                        \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), METHOD_NAME VARCHAR2(128), METHOD_NO NUMBER, "                      \
    "METHOD_TYPE VARCHAR2(6), PARAMETERS NUMBER, RESULTS NUMBER, FINAL VARCHAR2(3), INSTANTIABLE VARCHAR2(3), "        \
    "OVERRIDING VARCHAR2(3), INHERITED VARCHAR2(3)"
#define KL_TYPE_METHODS_SELECT                                                                                         \
    "SELECT O.OWNER, O.OBJECT_NAME, M.METHOD_NAME, M.METHOD_NO, M.METHOD_TYPE, M.PARAMETERS, M.RESULTS, M.FINAL, "     \
    "M.INSTANTIABLE, M.OVERRIDING, M.INHERITED FROM KL$TYPE_METHODS M JOIN KL$OBJECTS O ON O.OBJECT_ID = "             \
    "M.OBJECT_ID WHERE 1 = 1"

#define KL_METHOD_PARAMS_COLUMNS                                                                                       \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), METHOD_NAME VARCHAR2(128), METHOD_NO NUMBER, "                      \
    "PARAM_NAME VARCHAR2(128), PARAM_NO NUMBER, PARAM_MODE VARCHAR2(6), PARAM_TYPE_MOD VARCHAR2(7), "                  \
    "PARAM_TYPE_OWNER VARCHAR2(128), PARAM_TYPE_NAME VARCHAR2(128), CHARACTER_SET_NAME VARCHAR2(44)"
#define KL_METHOD_PARAMS_SELECT                                                                                        \
    "SELECT O.OWNER, O.OBJECT_NAME, M.METHOD_NAME, P.METHOD_NO, P.PARAM_NAME, P.PARAM_NO, P.PARAM_MODE, "              \
    "P.PARAM_TYPE_MOD, P.PARAM_TYPE_OWNER, P.PARAM_TYPE_NAME, " KL_CHARACTER_SET(                                      \
        "P.PARAM_TYPE_NAME") " FROM "                                                                                  \
                             "KL$METHOD_PARAMS P JOIN KL$TYPE_METHODS M ON M.OBJECT_ID = P.OBJECT_ID AND M.METHOD_NO " \
                             "= P.METHOD_NO JOIN "                                                                     \
                             "KL$OBJECTS O ON O.OBJECT_ID = P.OBJECT_ID WHERE 1 = 1"

#define KL_METHOD_RESULTS_COLUMNS                                                                                      \
    "OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), METHOD_NAME VARCHAR2(128), METHOD_NO NUMBER, "                      \
    "RESULT_TYPE_MOD VARCHAR2(7), RESULT_TYPE_OWNER VARCHAR2(128), RESULT_TYPE_NAME VARCHAR2(128), "                   \
    "CHARACTER_SET_NAME VARCHAR2(44)"
#define KL_METHOD_RESULTS_SELECT                                                                                       \
    "SELECT O.OWNER, O.OBJECT_NAME, M.METHOD_NAME, R.METHOD_NO, R.RESULT_TYPE_MOD, R.RESULT_TYPE_OWNER, "              \
    "R.RESULT_TYPE_NAME, " KL_CHARACTER_SET(                                                                           \
        "R.RESULT_TYPE_NAME") " FROM KL$METHOD_RESULTS R JOIN KL$TYPE_METHODS M "                                      \
                              "ON M.OBJECT_ID = R.OBJECT_ID AND M.METHOD_NO = R.METHOD_NO JOIN KL$OBJECTS O ON "       \
                              "O.OBJECT_ID = R.OBJECT_ID "                                                             \
                              "WHERE 1 = 1"

// A column of a collection type keeps the type as "OWNER.NAME".
#define KL_COLUMN_TYPE_OWNER "SUBSTR(C.DATA_TYPE, 1, INSTR(C.DATA_TYPE, '.') - 1)"
#define KL_COLUMN_TYPE_NAME "SUBSTR(C.DATA_TYPE, INSTR(C.DATA_TYPE, '.') + 1)"
// The collection type of a column, and whether its elements may be of subtypes (objects of a NOT FINAL type).
#define KL_COLUMN_COLLECTION                                                                                           \
    "JOIN KL$OBJECTS TY ON TY.OBJECT_TYPE = 'TYPE' AND TY.OWNER = " KL_COLUMN_TYPE_OWNER                               \
    " AND TY.OBJECT_NAME = " KL_COLUMN_TYPE_NAME " JOIN KL$COLL_TYPES CT ON CT.OBJECT_ID = TY.OBJECT_ID"
#define KL_ELEMENT_SUBSTITUTABLE                                                                                       \
    "CASE WHEN EXISTS (SELECT 1 FROM KL$OBJECTS EO JOIN KL$TYPES ET ON ET.OBJECT_ID = EO.OBJECT_ID WHERE "             \
    "EO.OBJECT_TYPE = 'TYPE' AND EO.OWNER = CT.ELEM_TYPE_OWNER AND EO.OBJECT_NAME = CT.ELEM_TYPE_NAME AND "            \
    "ET.FINAL = 'NO') THEN 'Y' ELSE 'N' END"

#define KL_NESTED_TABLES_COLUMNS                                                                                       \
    "OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), TABLE_TYPE_OWNER VARCHAR2(128), TABLE_TYPE_NAME VARCHAR2(128), "   \
    "PARENT_TABLE_NAME VARCHAR2(128), PARENT_TABLE_COLUMN VARCHAR2(4000), STORAGE_SPEC VARCHAR2(30), "                 \
    "RETURN_TYPE VARCHAR2(20), ELEMENT_SUBSTITUTABLE VARCHAR2(25)"
#define KL_NESTED_TABLES_SELECT                                                                                        \
    "SELECT O.OWNER, N.STORAGE_NAME, " KL_COLUMN_TYPE_OWNER ", " KL_COLUMN_TYPE_NAME ", O.OBJECT_NAME, "               \
    "N.COLUMN_NAME, CASE WHEN N.USER_SPECIFIED = 1 THEN 'USER_SPECIFIED' ELSE 'DEFAULT' END, "                         \
    "N.RETURN_TYPE, " KL_ELEMENT_SUBSTITUTABLE                                                                         \
    " FROM KL$NESTED_TABLES N JOIN KL$OBJECTS O ON O.OBJECT_ID = N.OBJECT_ID JOIN "                                    \
    "KL$COLUMNS C ON C.OBJECT_ID = N.OBJECT_ID AND C.COLUMN_NAME = N.COLUMN_NAME " KL_COLUMN_COLLECTION " WHERE 1 = 1"

// VARRAY columns are kept in their rows, never in a LOB of their own.
#define KL_VARRAYS_COLUMNS                                                                                             \
    "OWNER VARCHAR2(128), PARENT_TABLE_NAME VARCHAR2(128), PARENT_TABLE_COLUMN VARCHAR2(4000), "                       \
    "TYPE_OWNER VARCHAR2(128), TYPE_NAME VARCHAR2(128), LOB_NAME VARCHAR2(128), STORAGE_SPEC VARCHAR2(30), "           \
    "RETURN_TYPE VARCHAR2(20), ELEMENT_SUBSTITUTABLE VARCHAR2(25)"
#define KL_VARRAYS_SELECT                                                                                              \
    "SELECT O.OWNER, O.OBJECT_NAME, C.COLUMN_NAME, " KL_COLUMN_TYPE_OWNER ", " KL_COLUMN_TYPE_NAME ", NULL, "          \
    "'DEFAULT', 'VALUE', " KL_ELEMENT_SUBSTITUTABLE " FROM KL$OBJECTS O JOIN KL$COLUMNS C ON C.OBJECT_ID = "           \
    "O.OBJECT_ID " KL_COLUMN_COLLECTION " WHERE O.OBJECT_TYPE = 'TABLE' AND CT.COLL_TYPE = 'VARYING ARRAY'"

// The REF columns of tables, and the object table each scoped one points into.
#define KL_REFS_COLUMNS                                                                                                \
    "OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128), COLUMN_NAME VARCHAR2(4000), WITH_ROWID VARCHAR2(3), "              \
    "IS_SCOPED VARCHAR2(3), SCOPE_TABLE_OWNER VARCHAR2(128), SCOPE_TABLE_NAME VARCHAR2(128), "                         \
    "OBJECT_ID_TYPE VARCHAR2(16)"
#define KL_REFS_SELECT                                                                                                 \
    "SELECT O.OWNER, O.OBJECT_NAME, C.COLUMN_NAME, IFNULL(R.WITH_ROWID, 'NO'), CASE WHEN S.OBJECT_ID IS NULL THEN "    \
    "'NO' ELSE 'YES' END, S.OWNER, S.OBJECT_NAME, SR.OBJECT_ID_TYPE FROM KL$OBJECTS O JOIN KL$COLUMNS C ON "           \
    "C.OBJECT_ID = O.OBJECT_ID LEFT JOIN KL$REFS R ON R.OBJECT_ID = C.OBJECT_ID AND R.COLUMN_NAME = C.COLUMN_NAME "    \
    "LEFT JOIN KL$OBJECTS S ON S.OBJECT_ID = R.SCOPE_TABLE_ID LEFT JOIN KL$OBJECT_ROWS SR ON SR.OBJECT_ID = "          \
    "R.SCOPE_TABLE_ID WHERE O.OBJECT_TYPE = 'TABLE' AND C.DATA_TYPE LIKE 'REF %'"

} // namespace

const std::vector<DictionaryView>& typeViews()
{
    static const std::vector<DictionaryView> views = {
        KL_FAMILY("TYPES", KL_TYPES_COLUMNS, KL_TYPES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("TYPE_ATTRS", KL_TYPE_ATTRS_COLUMNS, KL_TYPE_ATTRS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("COLL_TYPES", KL_COLL_TYPES_COLUMNS, KL_COLL_TYPES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("TYPE_METHODS", KL_TYPE_METHODS_COLUMNS, KL_TYPE_METHODS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("METHOD_PARAMS", KL_METHOD_PARAMS_COLUMNS, KL_METHOD_PARAMS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("METHOD_RESULTS", KL_METHOD_RESULTS_COLUMNS, KL_METHOD_RESULTS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("NESTED_TABLES", KL_NESTED_TABLES_COLUMNS, KL_NESTED_TABLES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("VARRAYS", KL_VARRAYS_COLUMNS, KL_VARRAYS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("REFS", KL_REFS_COLUMNS, KL_REFS_SELECT, KL_VISIBLE("O")),
    };
    return views;
}

} // namespace platform::db::embedded
