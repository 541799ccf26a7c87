#include "platform/db/embedded/catalog/dictionaryview.h"

namespace platform::db::embedded {

namespace {

// Indextypes: CTXSYS's text indextypes, which every session may use, and those of the users. Each binding of an
// operator counts as one operator of the indextype.
#define KL_INDEXTYPE_FROM " FROM KL$INDEXTYPES X LEFT JOIN KL$OBJECTS O ON O.OBJECT_ID = X.OBJECT_ID"
#define KL_INDEXTYPE_VISIBLE "(X.OBJECT_ID IS NULL OR " KL_VISIBLE("O") ")"
#define KL_INDEXTYPES_COLUMNS                                                                                          \
    "OWNER VARCHAR2(128), INDEXTYPE_NAME VARCHAR2(128), IMPLEMENTATION_SCHEMA VARCHAR2(128), "                         \
    "IMPLEMENTATION_NAME VARCHAR2(128), INTERFACE_VERSION NUMBER, IMPLEMENTATION_VERSION NUMBER, "                     \
    "NUMBER_OF_OPERATORS NUMBER, PARTITIONING VARCHAR2(15), ARRAY_DML VARCHAR2(3), MAINTENANCE_TYPE VARCHAR2(14)"
#define KL_INDEXTYPES_SELECT                                                                                           \
    "SELECT X.OWNER, X.INDEXTYPE_NAME, X.IMPLEMENTATION_SCHEMA, X.IMPLEMENTATION_NAME, 2, 1, "                         \
    "json_array_length(X.OPERATORS), X.PARTITIONING, X.ARRAY_DML, X.MAINTENANCE_TYPE" KL_INDEXTYPE_FROM " WHERE 1 = 1"
#define KL_INDEXTYPE_OPERATORS_COLUMNS                                                                                 \
    "OWNER VARCHAR2(128), INDEXTYPE_NAME VARCHAR2(128), OPERATOR_SCHEMA VARCHAR2(128), OPERATOR_NAME VARCHAR2(128), "  \
    "BINDING# NUMBER"
#define KL_INDEXTYPE_OPERATORS_SELECT                                                                                  \
    "SELECT X.OWNER, X.INDEXTYPE_NAME, json_extract(B.value, '$.schema'), json_extract(B.value, '$.name'), "           \
    "ROW_NUMBER() OVER (PARTITION BY X.OWNER, X.INDEXTYPE_NAME, json_extract(B.value, '$.schema'), "                   \
    "json_extract(B.value, '$.name') ORDER BY B.key)" KL_INDEXTYPE_FROM " JOIN json_each(X.OPERATORS) B WHERE 1 = 1"

} // namespace

const std::vector<DictionaryView>& indextypeViews()
{
    static const std::vector<DictionaryView> views = {
        KL_FAMILY("INDEXTYPES", KL_INDEXTYPES_COLUMNS, KL_INDEXTYPES_SELECT, KL_INDEXTYPE_VISIBLE),
        KL_FAMILY(
            "INDEXTYPE_OPERATORS", KL_INDEXTYPE_OPERATORS_COLUMNS, KL_INDEXTYPE_OPERATORS_SELECT, KL_INDEXTYPE_VISIBLE),
    };
    return views;
}

} // namespace platform::db::embedded
