#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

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

} // namespace

const std::vector<DictionaryView>& typeViews()
{
    static const std::vector<DictionaryView> views = {
        KL_FAMILY("TYPES", KL_TYPES_COLUMNS, KL_TYPES_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("TYPE_ATTRS", KL_TYPE_ATTRS_COLUMNS, KL_TYPE_ATTRS_SELECT, KL_VISIBLE("O")),
        KL_FAMILY("COLL_TYPES", KL_COLL_TYPES_COLUMNS, KL_COLL_TYPES_SELECT, KL_VISIBLE("O")),
    };
    return views;
}

} // namespace platform::db::embedded
