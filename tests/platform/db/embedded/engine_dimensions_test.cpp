#include "embeddedfixture.h"

using namespace platform::db;

namespace {

const char* const kCustomers = "CREATE DIMENSION CUSTOMERS_DIM "
                               "LEVEL CUSTOMER IS (GEO.CUST_ID) "
                               "LEVEL CITY IS (GEO.CITY) "
                               "LEVEL STATE IS GEO.STATE SKIP WHEN NULL "
                               "LEVEL COUNTRY IS (COUNTRIES.COUNTRY_ID) "
                               "LEVEL REGION IS (COUNTRIES.REGION) "
                               "HIERARCHY GEOG_ROLLUP (CUSTOMER CHILD OF CITY CHILD OF STATE CHILD OF COUNTRY "
                               "CHILD OF REGION JOIN KEY (GEO.COUNTRY_ID) REFERENCES COUNTRY) "
                               "ATTRIBUTE CUSTOMER DETERMINES (CUST_NAME, CUST_PHONE) "
                               "ATTRIBUTE COUNTRY_INFO LEVEL COUNTRY DETERMINES COUNTRY_NAME";

} // namespace

TEST_F(EmbeddedTest, DimensionsAreKeptAndShownInTheirViews)
{
    auto dba = logon("KLADMIN", "kladmin");
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE GEO (CUST_ID NUMBER PRIMARY KEY, CUST_NAME VARCHAR2(30), CUST_PHONE VARCHAR2(20), "
        "CITY VARCHAR2(30), STATE VARCHAR2(30), COUNTRY_ID NUMBER)");
    exec(*c, "CREATE TABLE COUNTRIES (COUNTRY_ID NUMBER PRIMARY KEY, COUNTRY_NAME VARCHAR2(30), REGION VARCHAR2(20))");
    EXPECT_EQ(oraCode([&] { exec(*c, kCustomers); }), 1031);
    exec(*dba, "GRANT CREATE DIMENSION TO SCOTT");
    c = logon("SCOTT", "tiger");
    exec(*c, kCustomers);

    EXPECT_EQ(rows(*c, "SELECT DIMENSION_NAME, INVALID, COMPILE_STATE, REVISION FROM USER_DIMENSIONS"),
        (QList<QStringList> { { "CUSTOMERS_DIM", "N", "VALID", "1" } }));
    EXPECT_EQ(rows(*c, "SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'CUSTOMERS_DIM'"),
        (QList<QStringList> { { "DIMENSION", "VALID" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT LEVEL_NAME, NUM_COLUMNS, DETAILOBJ_OWNER, DETAILOBJ_NAME, SKIP_WHEN_NULL FROM "
                  "USER_DIM_LEVELS ORDER BY LEVEL_NAME"),
        (QList<QStringList> { { "CITY", "1", "SCOTT", "GEO", "N" }, { "COUNTRY", "1", "SCOTT", "COUNTRIES", "N" },
            { "CUSTOMER", "1", "SCOTT", "GEO", "N" }, { "REGION", "1", "SCOTT", "COUNTRIES", "N" },
            { "STATE", "1", "SCOTT", "GEO", "Y" } }));
    EXPECT_EQ(
        rows(*c, "SELECT LEVEL_NAME, KEY_POSITION, COLUMN_NAME FROM USER_DIM_LEVEL_KEY WHERE LEVEL_NAME = 'STATE'"),
        (QList<QStringList> { { "STATE", "1", "STATE" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT HIERARCHY_NAME, POSITION, CHILD_LEVEL_NAME, JOIN_KEY_ID, PARENT_LEVEL_NAME FROM "
                  "USER_DIM_CHILD_OF ORDER BY POSITION"),
        (QList<QStringList> { { "GEOG_ROLLUP", "1", "CUSTOMER", "<null>", "CITY" },
            { "GEOG_ROLLUP", "2", "CITY", "<null>", "STATE" }, { "GEOG_ROLLUP", "3", "STATE", "1", "COUNTRY" },
            { "GEOG_ROLLUP", "4", "COUNTRY", "<null>", "REGION" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT ATTRIBUTE_NAME, LEVEL_NAME, COLUMN_NAME, INFERRED FROM USER_DIM_ATTRIBUTES "
                  "ORDER BY ATTRIBUTE_NAME, COLUMN_NAME"),
        (QList<QStringList> { { "COUNTRY_INFO", "COUNTRY", "COUNTRY_NAME", "N" },
            { "CUSTOMER", "CUSTOMER", "CUST_NAME", "N" }, { "CUSTOMER", "CUSTOMER", "CUST_PHONE", "N" } }));
    EXPECT_EQ(value(*dba, "SELECT COUNT(*) FROM DBA_DIMENSIONS WHERE OWNER = 'SCOTT'"), "1");

    // ALTER DIMENSION changes what is kept and counts the revision.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER DIMENSION CUSTOMERS_DIM DROP LEVEL REGION"); }), 30341);
    exec(*c, "ALTER DIMENSION CUSTOMERS_DIM DROP LEVEL REGION CASCADE");
    exec(*c, "ALTER DIMENSION CUSTOMERS_DIM ADD HIERARCHY CITY_ROLLUP (CUSTOMER CHILD OF CITY)");
    exec(*c, "ALTER DIMENSION CUSTOMERS_DIM DROP ATTRIBUTE CUSTOMER LEVEL CUSTOMER COLUMN CUST_PHONE");
    EXPECT_EQ(rows(*c, "SELECT HIERARCHY_NAME FROM USER_DIM_HIERARCHIES"), (QList<QStringList> { { "CITY_ROLLUP" } }));
    EXPECT_EQ(rows(*c, "SELECT COUNT(*) FROM USER_DIM_LEVELS"), (QList<QStringList> { { "4" } }));
    EXPECT_EQ(rows(*c, "SELECT ATTRIBUTE_NAME, COLUMN_NAME FROM USER_DIM_ATTRIBUTES ORDER BY 1"),
        (QList<QStringList> { { "COUNTRY_INFO", "COUNTRY_NAME" }, { "CUSTOMER", "CUST_NAME" } }));
    EXPECT_EQ(value(*c, "SELECT REVISION FROM USER_DIMENSIONS"), "4");
    exec(*c, "ALTER DIMENSION CUSTOMERS_DIM COMPILE");

    const QList<QPair<QString, int>> errors = {
        { "CREATE DIMENSION D1 LEVEL A IS (GEO.NO_SUCH_COLUMN)", 904 },
        { "CREATE DIMENSION D1 LEVEL A IS (NO_SUCH_TABLE.X)", 942 },
        { "CREATE DIMENSION D1 LEVEL A IS (GEO.CUST_ID) HIERARCHY H (A CHILD OF B)", 30342 },
        { "CREATE DIMENSION D1 LEVEL A IS (GEO.CUST_ID) LEVEL A IS (GEO.CITY)", 30343 },
        { "CREATE DIMENSION D1 LEVEL A IS (GEO.CUST_ID) LEVEL B IS (COUNTRIES.COUNTRY_ID) HIERARCHY H (A CHILD OF B "
          "JOIN KEY (GEO.COUNTRY_ID, GEO.CITY) REFERENCES B)",
            30344 },
        { "CREATE DIMENSION CUSTOMERS_DIM LEVEL A IS (GEO.CUST_ID)", 955 },
        { "ALTER DIMENSION CUSTOMERS_DIM ADD HIERARCHY CITY_ROLLUP (CITY CHILD OF COUNTRY)", 30346 },
        { "ALTER DIMENSION CUSTOMERS_DIM DROP HIERARCHY NO_SUCH", 30350 },
        { "ALTER DIMENSION CUSTOMERS_DIM ADD ATTRIBUTE NOPE DETERMINES (CITY)", 30342 },
        { "DROP DIMENSION NO_SUCH_DIM", 30333 },
    };
    for (const auto& [sql, code] : errors)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT REVISION FROM USER_DIMENSIONS"), "4");

    exec(*c, "DROP DIMENSION CUSTOMERS_DIM");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE = 'DIMENSION'"), "0");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_DIM_LEVELS"), "0");
}
