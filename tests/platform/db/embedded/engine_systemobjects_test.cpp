/*
 * Checks SQL against the embedded database through the fixture's logon, exec, rows and value
 * helpers, comparing whole result lists of text. The first test takes the spatial types from their
 * dictionary entries to a table that stores them and on to the operators that are refused. The
 * second sets what the dictionary reports against what the database does.
 */
#include "embeddedfixture.h"

using namespace platform::db;

TEST_F(EmbeddedTest, SpatialTypesArePlainObjectTypesOfMdsys)
{
    auto c = logon("SCOTT", "tiger");
    EXPECT_EQ(
        rows(*c, "SELECT TYPE_NAME, TYPECODE, ATTRIBUTES FROM ALL_TYPES WHERE OWNER = 'MDSYS' ORDER BY TYPE_NAME"),
        (QList<QStringList> { { "SDO_ELEM_INFO_ARRAY", "COLLECTION", "0" }, { "SDO_GEOMETRY", "OBJECT", "5" },
            { "SDO_ORDINATE_ARRAY", "COLLECTION", "0" }, { "SDO_POINT_TYPE", "OBJECT", "3" } }));
    exec(*c, "CREATE TABLE SHAPES (ID NUMBER, GEOM SDO_GEOMETRY, PT MDSYS.SDO_POINT_TYPE)");
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'SHAPES' "
                  "AND COLUMN_NAME <> 'ID' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "GEOM", "SDO_GEOMETRY", "MDSYS" }, { "PT", "SDO_POINT_TYPE", "MDSYS" } }));
    // Type names resolve with and without the MDSYS prefix, so the two inserts mix both forms.
    exec(
        *c, "INSERT INTO SHAPES VALUES (1, SDO_GEOMETRY(2001, 8307, SDO_POINT_TYPE(-79, 37, NULL), NULL, NULL), NULL)");
    exec(*c,
        "INSERT INTO SHAPES VALUES (2, MDSYS.SDO_GEOMETRY(2003, NULL, NULL, SDO_ELEM_INFO_ARRAY(1, 1003, 3), "
        "MDSYS.SDO_ORDINATE_ARRAY(1, 1, 5, 7)), SDO_POINT_TYPE(1, 2, 3))");
    // An attribute read through a null object is null: row 1 has no PT, so PT.Z is null, and row 2
    // has no SDO_POINT, so its X is.
    EXPECT_EQ(rows(*c,
                  "SELECT S.ID, S.GEOM.SDO_GTYPE, S.GEOM.SDO_SRID, S.GEOM.SDO_POINT.X, S.PT.Z FROM SHAPES S "
                  "ORDER BY S.ID"),
        (QList<QStringList> { { "1", "2001", "8307", "-79", "<null>" }, { "2", "2003", "<null>", "<null>", "3" } }));
    // Spatial operators and functions give ORA-03001, while a constructor given 2 of the 5
    // attributes gives ORA-02315.
    const QList<QPair<QString, int>> refused = {
        { "SELECT ID FROM SHAPES A WHERE SDO_RELATE(A.GEOM, A.GEOM, 'mask=ANYINTERACT') = 'TRUE'", 3001 },
        { "SELECT SDO_GEOM.SDO_AREA(GEOM, 0.005) FROM SHAPES", 3001 },
        { "SELECT ID FROM SHAPES WHERE MDSYS.SDO_WITHIN_DISTANCE(GEOM, GEOM, 'distance=10') = 'TRUE'", 3001 },
        { "INSERT INTO SHAPES (ID, GEOM) VALUES (3, SDO_GEOMETRY(2001, 8307))", 2315 },
    };
    // The init capture gives the lambda a plain reference, as C++17 does not let it capture a
    // structured binding by name.
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
}

TEST_F(EmbeddedTest, DatabasePropertiesAgreeWithWhatTheDatabaseDoes)
{
    auto c = logon("SYSTEM", "kldemo");
    // Created without tablespace clauses, so the user's tablespaces show the defaults really
    // applied.
    exec(*c, "CREATE USER PROP_U IDENTIFIED BY p");
    // Both sides sort by property name, so the rows pair up without any value being written here.
    EXPECT_EQ(rows(*c,
                  "SELECT PROPERTY_NAME, PROPERTY_VALUE FROM DATABASE_PROPERTIES WHERE PROPERTY_NAME IN "
                  "('DEFAULT_PERMANENT_TABLESPACE', 'DEFAULT_TEMP_TABLESPACE', 'DBTIMEZONE', 'GLOBAL_DB_NAME', "
                  "'NLS_CHARACTERSET') ORDER BY PROPERTY_NAME"),
        rows(*c,
            "SELECT 'DBTIMEZONE', DBTIMEZONE FROM DUAL UNION ALL SELECT 'DEFAULT_PERMANENT_TABLESPACE', "
            "DEFAULT_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'PROP_U' UNION ALL SELECT "
            "'DEFAULT_TEMP_TABLESPACE', TEMPORARY_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'PROP_U' UNION ALL "
            "SELECT 'GLOBAL_DB_NAME', GLOBAL_NAME FROM GLOBAL_NAME UNION ALL SELECT PARAMETER, VALUE FROM "
            "NLS_DATABASE_PARAMETERS WHERE PARAMETER = 'NLS_CHARACTERSET' ORDER BY 1"));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM DATABASE_PROPERTIES WHERE DESCRIPTION IS NULL"), "0");
    // Counts parameters that are absent or differ; a null value would count too, since null equals
    // nothing.
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM NLS_DATABASE_PARAMETERS N WHERE NOT EXISTS (SELECT 1 FROM "
                  "DATABASE_PROPERTIES P WHERE P.PROPERTY_NAME = N.PARAMETER AND P.PROPERTY_VALUE = N.VALUE)"),
        "0");
}
