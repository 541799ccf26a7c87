#include "embeddedfixture.h"

using namespace platform::db;

TEST_F(EmbeddedTest, TypeHeadsAreShownInTheTypeViews)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TYPE ADDR_T AS OBJECT (STREET VARCHAR2(30), ZIP NUMBER(5), "
        "MEMBER FUNCTION LABEL RETURN VARCHAR2, MAP MEMBER FUNCTION KEY RETURN NUMBER) NOT FINAL");
    exec(*c,
        "CREATE TYPE HOME_T UNDER ADDR_T (OWNER_NAME VARCHAR2(20 CHAR), "
        "OVERRIDING MEMBER FUNCTION LABEL RETURN VARCHAR2) NOT INSTANTIABLE NOT FINAL");
    exec(*c, "CREATE TYPE PERSON_T AS OBJECT (NAME VARCHAR2(10), HOME REF ADDR_T)");
    exec(*c, "CREATE TYPE PHONES_T AS VARRAY(3) OF VARCHAR2(20)");
    exec(*c, "CREATE TYPE ADDRS_T AS TABLE OF ADDR_T");
    exec(*c, "CREATE TYPE LATER_T");
    EXPECT_EQ(rows(*c,
                  "SELECT TYPE_NAME, TYPECODE, ATTRIBUTES, METHODS, INCOMPLETE, FINAL, INSTANTIABLE, "
                  "SUPERTYPE_NAME, LOCAL_ATTRIBUTES, LOCAL_METHODS FROM USER_TYPES ORDER BY TYPE_NAME"),
        (QList<QStringList> { { "ADDRS_T", "COLLECTION", "0", "0", "NO", "YES", "YES", "<null>", "<null>", "<null>" },
            { "ADDR_T", "OBJECT", "2", "2", "NO", "NO", "YES", "<null>", "<null>", "<null>" },
            { "HOME_T", "OBJECT", "3", "3", "NO", "NO", "NO", "ADDR_T", "1", "1" },
            { "LATER_T", "OBJECT", "0", "0", "YES", "YES", "YES", "<null>", "<null>", "<null>" },
            { "PERSON_T", "OBJECT", "2", "0", "NO", "YES", "YES", "<null>", "<null>", "<null>" },
            { "PHONES_T", "COLLECTION", "0", "0", "NO", "YES", "YES", "<null>", "<null>", "<null>" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT TYPE_NAME, ATTR_NO, ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, "
                  "PRECISION, SCALE, INHERITED, CHAR_USED FROM USER_TYPE_ATTRS WHERE TYPE_NAME IN ('HOME_T', "
                  "'PERSON_T') ORDER BY TYPE_NAME, ATTR_NO"),
        (QList<QStringList> {
            { "HOME_T", "1", "STREET", "<null>", "<null>", "VARCHAR2", "30", "<null>", "<null>", "YES", "B" },
            { "HOME_T", "2", "ZIP", "<null>", "<null>", "NUMBER", "<null>", "5", "0", "YES", "<null>" },
            { "HOME_T", "3", "OWNER_NAME", "<null>", "<null>", "VARCHAR2", "80", "<null>", "<null>", "NO", "C" },
            { "PERSON_T", "1", "NAME", "<null>", "<null>", "VARCHAR2", "10", "<null>", "<null>", "NO", "B" },
            { "PERSON_T", "2", "HOME", "REF", "SCOTT", "ADDR_T", "<null>", "<null>", "<null>", "NO", "<null>" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT TYPE_NAME, COLL_TYPE, UPPER_BOUND, ELEM_TYPE_OWNER, ELEM_TYPE_NAME, LENGTH FROM "
                  "USER_COLL_TYPES ORDER BY TYPE_NAME"),
        (QList<QStringList> { { "ADDRS_T", "TABLE", "<null>", "SCOTT", "ADDR_T", "<null>" },
            { "PHONES_T", "VARYING ARRAY", "3", "<null>", "VARCHAR2", "20" } }));
    // Replacing a type replaces what the views show of it; dropping it removes it.
    exec(*c, "CREATE OR REPLACE TYPE PHONES_T AS TABLE OF NUMBER");
    exec(*c, "DROP TYPE ADDRS_T");
    EXPECT_EQ(rows(*c, "SELECT TYPE_NAME, COLL_TYPE, ELEM_TYPE_NAME FROM USER_COLL_TYPES"),
        (QList<QStringList> { { "PHONES_T", "TABLE", "NUMBER" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TYPE BAD_T AS OBJECT (A NO_SUCH_T)"); }), 902);
}
