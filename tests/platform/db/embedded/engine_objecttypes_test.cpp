#include "embeddedfixture.h"

#include "platform/db/records/compositevalue.h"
#include "platform/db/records/dataset.h"

using namespace platform::db;

// The fixtures of object and collection types: statements refused with the error Oracle gives.
class ObjectTypesTest : public EmbeddedTest
{
protected:
    struct Refusal
    {
        const char* sql;
        int code;
    };
    static void expectRefused(Connection& c, std::initializer_list<Refusal> refusals)
    {
        for (const Refusal& r : refusals)
            EXPECT_EQ(oraCode([&] { exec(c, r.sql); }), r.code) << r.sql;
    }
};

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

// Methods declared in a type's head, with SELF first for member methods and constructors, and inherited ones
// shown again for the subtype.
TEST_F(EmbeddedTest, MethodsAreShownInTheMethodViews)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TYPE RECT_T AS OBJECT (W NUMBER, H NUMBER, "
        "CONSTRUCTOR FUNCTION RECT_T(SIDE NUMBER) RETURN SELF AS RESULT, "
        "MEMBER FUNCTION AREA RETURN NUMBER, MEMBER PROCEDURE SCALE(F IN NUMBER), "
        "STATIC FUNCTION UNIT RETURN RECT_T, ORDER MEMBER FUNCTION CMP(OTHER RECT_T) RETURN INTEGER, "
        "FINAL MEMBER FUNCTION LABEL(PREFIX VARCHAR2 DEFAULT 'R', N OUT NUMBER) RETURN VARCHAR2 DETERMINISTIC, "
        "PRAGMA RESTRICT_REFERENCES (AREA, WNDS)) NOT FINAL");
    exec(*c, "CREATE TYPE SQUARE_T UNDER RECT_T (OVERRIDING MEMBER FUNCTION AREA RETURN NUMBER)");
    EXPECT_EQ(rows(*c,
                  "SELECT TYPE_NAME, METHOD_NO, METHOD_NAME, METHOD_TYPE, PARAMETERS, RESULTS, FINAL, INSTANTIABLE, "
                  "OVERRIDING, INHERITED FROM USER_TYPE_METHODS ORDER BY TYPE_NAME, METHOD_NO"),
        (QList<QStringList> { { "RECT_T", "1", "RECT_T", "PUBLIC", "2", "1", "NO", "YES", "NO", "NO" },
            { "RECT_T", "2", "AREA", "PUBLIC", "1", "1", "NO", "YES", "NO", "NO" },
            { "RECT_T", "3", "SCALE", "PUBLIC", "2", "0", "NO", "YES", "NO", "NO" },
            { "RECT_T", "4", "UNIT", "PUBLIC", "0", "1", "NO", "YES", "NO", "NO" },
            { "RECT_T", "5", "CMP", "ORDER", "2", "1", "NO", "YES", "NO", "NO" },
            { "RECT_T", "6", "LABEL", "PUBLIC", "3", "1", "YES", "YES", "NO", "NO" },
            { "SQUARE_T", "1", "RECT_T", "PUBLIC", "2", "1", "NO", "YES", "NO", "YES" },
            { "SQUARE_T", "2", "AREA", "PUBLIC", "1", "1", "NO", "YES", "NO", "YES" },
            { "SQUARE_T", "3", "SCALE", "PUBLIC", "2", "0", "NO", "YES", "NO", "YES" },
            { "SQUARE_T", "4", "UNIT", "PUBLIC", "0", "1", "NO", "YES", "NO", "YES" },
            { "SQUARE_T", "5", "CMP", "ORDER", "2", "1", "NO", "YES", "NO", "YES" },
            { "SQUARE_T", "6", "LABEL", "PUBLIC", "3", "1", "YES", "YES", "NO", "YES" },
            { "SQUARE_T", "7", "AREA", "PUBLIC", "1", "1", "NO", "YES", "YES", "NO" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT METHOD_NAME, PARAM_NO, PARAM_NAME, PARAM_MODE, PARAM_TYPE_OWNER, PARAM_TYPE_NAME, "
                  "CHARACTER_SET_NAME FROM USER_METHOD_PARAMS WHERE TYPE_NAME = 'RECT_T' ORDER BY METHOD_NO, "
                  "PARAM_NO"),
        (QList<QStringList> { { "RECT_T", "1", "SELF", "IN OUT", "SCOTT", "RECT_T", "<null>" },
            { "RECT_T", "2", "SIDE", "IN", "<null>", "NUMBER", "<null>" },
            { "AREA", "1", "SELF", "IN", "SCOTT", "RECT_T", "<null>" },
            { "SCALE", "1", "SELF", "IN OUT", "SCOTT", "RECT_T", "<null>" },
            { "SCALE", "2", "F", "IN", "<null>", "NUMBER", "<null>" },
            { "CMP", "1", "SELF", "IN", "SCOTT", "RECT_T", "<null>" },
            { "CMP", "2", "OTHER", "IN", "SCOTT", "RECT_T", "<null>" },
            { "LABEL", "1", "SELF", "IN", "SCOTT", "RECT_T", "<null>" },
            { "LABEL", "2", "PREFIX", "IN", "<null>", "VARCHAR2", "CHAR_CS" },
            { "LABEL", "3", "N", "OUT", "<null>", "NUMBER", "<null>" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT METHOD_NAME, RESULT_TYPE_OWNER, RESULT_TYPE_NAME FROM USER_METHOD_RESULTS WHERE TYPE_NAME "
                  "= 'RECT_T' ORDER BY METHOD_NO"),
        (QList<QStringList> { { "RECT_T", "SCOTT", "RECT_T" }, { "AREA", "<null>", "NUMBER" },
            { "UNIT", "SCOTT", "RECT_T" }, { "CMP", "<null>", "INTEGER" }, { "LABEL", "<null>", "VARCHAR2" } }));
    EXPECT_EQ(rows(*c, "SELECT TYPE_NAME, METHODS, LOCAL_METHODS FROM USER_TYPES ORDER BY TYPE_NAME"),
        (QList<QStringList> { { "RECT_T", "6", "<null>" }, { "SQUARE_T", "7", "1" } }));
    exec(*c, "DROP TYPE SQUARE_T");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_METHOD_PARAMS WHERE TYPE_NAME = 'SQUARE_T'"), "0");
}

// Object and collection columns: constructors store them, queries read them back whole or by attribute, and the
// data layer describes them with their attributes or element.
class ObjectColumnsTest : public ObjectTypesTest
{
protected:
    void SetUp() override
    {
        ObjectTypesTest::SetUp();
        c = logon("SCOTT", "tiger");
        exec(*c, "CREATE TYPE ADDR_T AS OBJECT (STREET VARCHAR2(30), ZIP NUMBER(5))");
        exec(*c, "CREATE TYPE PERSON_T AS OBJECT (NAME VARCHAR2(10), HOME ADDR_T)");
        exec(*c, "CREATE TYPE PHONES_T AS VARRAY(2) OF VARCHAR2(20)");
        exec(*c, "CREATE TYPE VISITS_T AS TABLE OF DATE");
        exec(*c,
            "CREATE TABLE CUST (ID NUMBER, WHO PERSON_T, PHONES PHONES_T, VISITS VISITS_T) "
            "NESTED TABLE VISITS STORE AS CUST_VISITS");
        exec(*c,
            "INSERT INTO CUST VALUES (1, PERSON_T('O''Hara', ADDR_T('Main St', 12345)), "
            "PHONES_T('555-1234', '555-9876'), VISITS_T(DATE '2024-01-02', NULL))");
        exec(*c, "INSERT INTO CUST VALUES (2, PERSON_T('Lee', NULL), PHONES_T(), NULL)");
    }
    std::unique_ptr<Connection> c;
};

TEST_F(ObjectColumnsTest, ValuesAreShownInTheirConstructorForm)
{
    EXPECT_EQ(rows(*c, "SELECT WHO, PHONES, VISITS FROM CUST ORDER BY ID"),
        (QList<QStringList> { { "PERSON_T('O''Hara', ADDR_T('Main St', 12345))", "PHONES_T('555-1234', '555-9876')",
                                  "VISITS_T('2024/01/02 00:00:00', NULL)" },
            { "PERSON_T('Lee', NULL)", "PHONES_T()", "<null>" } }));
    EXPECT_EQ(rows(*c, "SELECT C.WHO.NAME, C.WHO.HOME.ZIP FROM CUST C WHERE C.WHO.HOME.STREET LIKE 'Main%'"),
        (QList<QStringList> { { "O'Hara", "12345" } }));
    EXPECT_EQ(
        rows(*c, "SELECT C.WHO.HOME.ZIP FROM CUST C ORDER BY ID"), (QList<QStringList> { { "12345" }, { "<null>" } }));
    EXPECT_EQ(value(*c, "SELECT ADDR_T('x', 1.5) FROM DUAL"), "ADDR_T('x', 1.5)");
    exec(*c, "UPDATE CUST C SET PHONES = PHONES_T('1') WHERE C.WHO.NAME = 'Lee'");
    EXPECT_EQ(value(*c, "SELECT PHONES FROM CUST WHERE ID = 2"), "PHONES_T('1')");
}

TEST_F(ObjectColumnsTest, TheDataLayerDescribesAttributesAndElements)
{
    Query q(c.get());
    q.setSql("SELECT WHO, PHONES, VISITS FROM CUST WHERE ID = 1");
    q.open();
    const ColumnInfo& who = q.field(0).info();
    EXPECT_EQ(who.type, FieldType::Object);
    EXPECT_EQ(who.typeName, "PERSON_T");
    EXPECT_EQ(who.typeOwner, "SCOTT");
    ASSERT_EQ(who.children.size(), 2u);
    EXPECT_EQ(who.children[0].name, "NAME");
    EXPECT_EQ(who.children[0].type, FieldType::String);
    EXPECT_EQ(who.children[1].type, FieldType::Object);
    ASSERT_EQ(who.children[1].children.size(), 2u);
    EXPECT_EQ(who.children[1].children[1].name, "ZIP");
    EXPECT_EQ(who.children[1].children[1].type, FieldType::Integer);
    const CompositeValue* person = compositeOf(q.field(0).value());
    ASSERT_TRUE(person);
    ASSERT_EQ(person->items.size(), 2);
    EXPECT_EQ(person->items[0], QVariant("O'Hara"));
    const CompositeValue* home = compositeOf(person->items[1]);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->items[1].toLongLong(), 12345);

    EXPECT_EQ(q.field(1).type(), FieldType::Array);
    ASSERT_EQ(q.field(1).info().children.size(), 1u);
    EXPECT_EQ(q.field(1).info().children[0].name, "COLUMN_VALUE");
    EXPECT_EQ(compositeOf(q.field(1).value())->items, (QVariantList { "555-1234", "555-9876" }));

    EXPECT_EQ(q.field(2).type(), FieldType::NestedTable);
    EXPECT_EQ(q.field(2).info().children[0].type, FieldType::DateTime);
    const CompositeValue* visits = compositeOf(q.field(2).value());
    ASSERT_TRUE(visits);
    EXPECT_EQ(visits->items.value(0).toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_TRUE(visits->items.value(1).isNull());
}

TEST_F(ObjectColumnsTest, GridsShowTheConstructorForm)
{
    DataSet data;
    data.query().setConnection(c.get());
    data.query().setSql("SELECT ID, WHO, PHONES FROM CUST ORDER BY ID");
    data.open();
    ASSERT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.displayText(0, 1), "PERSON_T('O''Hara', ADDR_T('Main St', 12345))");
    EXPECT_EQ(data.displayText(0, 2), "PHONES_T('555-1234', '555-9876')");
    EXPECT_EQ(data.displayText(1, 2), "PHONES_T()");
}

TEST_F(ObjectColumnsTest, WrongConstructorsAndAttributesAreRefused)
{
    expectRefused(*c,
        {
            { "INSERT INTO CUST (ID, WHO) VALUES (3, PERSON_T('x'))", 2315 },
            { "INSERT INTO CUST (ID, PHONES) VALUES (3, PHONES_T('a', 'b', 'c'))", 22909 },
            { "SELECT C.WHO.AGE FROM CUST C", 904 },
            { "SELECT C.WHO.NAME.FIRST FROM CUST C", 904 },
            { "CREATE TABLE T2 (V VISITS_T)", 22913 },
            { "CREATE TABLE T3 (P PHONES_T) NESTED TABLE P STORE AS T3_P", 22912 },
        });
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM CUST"), "2");
}

// An object or collection column takes values of its type (or a subtype) only: text, numbers and values of other
// types are refused with ORA-00932 however they arrive, and nothing is stored.
TEST_F(ObjectColumnsTest, OtherValuesAreInconsistentDatatypes)
{
    exec(*c, "CREATE TYPE EMPLOYEE_T UNDER PERSON_T (EMPNO NUMBER) NOT FINAL");
    exec(*c, "CREATE TABLE NAMES (N VARCHAR2(20))");
    exec(*c, "INSERT INTO NAMES VALUES ('PERSON_T(''x'', NULL)')");
    expectRefused(*c,
        {
            { "INSERT INTO CUST (ID, WHO) VALUES (3, 'hello')", 932 },
            { "INSERT INTO CUST (ID, WHO) VALUES (3, 42)", 932 },
            { "INSERT INTO CUST VALUES (3, NULL, NULL, 'VISITS_T()')", 932 },
            { "INSERT INTO CUST (ID, WHO) VALUES (3, ADDR_T('x', 1))", 932 },
            { "INSERT INTO CUST (ID, PHONES) VALUES (3, VISITS_T())", 932 },
            { "INSERT INTO CUST (ID, WHO) SELECT 3, N FROM NAMES", 932 },
            { "UPDATE CUST SET WHO = 'x'", 932 },
        });
    EXPECT_EQ(errorText([&] { exec(*c, "INSERT INTO CUST (ID, WHO) VALUES (3, :W)", { "PERSON_T('x', NULL)" }); }),
        "ORA-00932: inconsistent datatypes: expected SCOTT.PERSON_T got CHAR");
    EXPECT_EQ(rows(*c, "SELECT ID, WHO FROM CUST ORDER BY ID"),
        (QList<QStringList> {
            { "1", "PERSON_T('O''Hara', ADDR_T('Main St', 12345))" }, { "2", "PERSON_T('Lee', NULL)" } }));
    // Values of the type, of a subtype, and copies of stored values are taken.
    exec(*c, "INSERT INTO CUST (ID, WHO) VALUES (3, EMPLOYEE_T('Kim', NULL, 7))");
    exec(*c, "INSERT INTO CUST (ID, WHO, PHONES, VISITS) SELECT ID + 10, WHO, PHONES, VISITS FROM CUST WHERE ID = 1");
    exec(*c, "UPDATE CUST SET WHO = (SELECT WHO FROM CUST WHERE ID = 3) WHERE ID = 2");
    const QString values = "SELECT WHO, PHONES, VISITS FROM CUST WHERE ID = :1";
    EXPECT_EQ(rows(*c, values, { 11 }), rows(*c, values, { 1 }));
    const QString who = "SELECT WHO FROM CUST WHERE ID = :1";
    EXPECT_EQ(value(*c, who, { 2 }), value(*c, who, { 3 }));
    EXPECT_NE(value(*c, who, { 2 }), "PERSON_T('Lee', NULL)");
}

// Types other types or tables use cannot be dropped or replaced; a type declared incomplete is completed later.
TEST_F(ObjectColumnsTest, TypesInUseAreNotDroppedOrReplaced)
{
    expectRefused(*c,
        {
            { "DROP TYPE ADDR_T", 2303 }, // an attribute of PERSON_T
            { "DROP TYPE PHONES_T", 2303 }, // a column of CUST
            { "DROP TYPE VISITS_T VALIDATE", 2303 },
            { "CREATE OR REPLACE TYPE ADDR_T AS OBJECT (STREET VARCHAR2(30))", 2303 },
        });
    EXPECT_EQ(value(*c, "SELECT C.WHO.HOME.STREET FROM CUST C WHERE ID = 1"), "Main St");

    exec(*c, "CREATE TYPE NODE_T");
    exec(*c, "CREATE TYPE LINK_T AS OBJECT (NEXT REF NODE_T)");
    exec(*c, "CREATE TYPE NODE_T AS OBJECT (LABEL VARCHAR2(10))");
    EXPECT_EQ(value(*c, "SELECT INCOMPLETE || ATTRIBUTES FROM USER_TYPES WHERE TYPE_NAME = 'NODE_T'"), "NO1");
    exec(*c, "CREATE TYPE LONE_T AS OBJECT (A NUMBER, NEXT REF LONE_T)");
    exec(*c, "DROP TYPE LONE_T FORCE");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TYPES WHERE TYPE_NAME = 'LONE_T'"), "0");
}

// Methods declared by a type's head and run from its body: called from SQL on a column's object or on the type,
// from PL/SQL on variables, and used to compare and sort objects.
class TypeMethodsTest : public ObjectTypesTest
{
protected:
    void SetUp() override
    {
        ObjectTypesTest::SetUp();
        c = logon("SCOTT", "tiger");
        exec(*c,
            "CREATE TYPE SOLID_T AS OBJECT (LEN INTEGER, WTH INTEGER, HGT INTEGER, "
            "MEMBER FUNCTION SURFACE RETURN INTEGER, MEMBER FUNCTION VOLUME RETURN INTEGER, "
            "MEMBER PROCEDURE GROW(BY_HOW INTEGER), STATIC FUNCTION CUBE(SIDE INTEGER) RETURN SOLID_T, "
            "MAP MEMBER FUNCTION SIZE_KEY RETURN NUMBER)");
        exec(*c,
            "CREATE TYPE BODY SOLID_T AS\n"
            "  MEMBER FUNCTION SURFACE RETURN INTEGER IS\n"
            "  BEGIN RETURN 2 * (LEN * WTH + LEN * HGT + WTH * HGT); END;\n"
            "  MEMBER FUNCTION VOLUME RETURN INTEGER IS BEGIN RETURN LEN * WTH * HGT; END;\n"
            "  MEMBER PROCEDURE GROW(BY_HOW INTEGER) IS\n"
            "  BEGIN LEN := LEN + BY_HOW; SELF.WTH := SELF.WTH + BY_HOW; END;\n"
            "  STATIC FUNCTION CUBE(SIDE INTEGER) RETURN SOLID_T IS BEGIN RETURN SOLID_T(SIDE, SIDE, SIDE); END;\n"
            "  MAP MEMBER FUNCTION SIZE_KEY RETURN NUMBER IS BEGIN RETURN SELF.VOLUME(); END;\n"
            "END;");
        exec(*c, "CREATE TABLE BOXES (ID NUMBER, S SOLID_T)");
        exec(*c, "INSERT INTO BOXES VALUES (1, SOLID_T(10, 10, 10))");
        exec(*c, "INSERT INTO BOXES VALUES (2, SOLID_T(1, 2, 3))");
        exec(*c, "INSERT INTO BOXES VALUES (3, SOLID_T.CUBE(2))");
    }

    QString dimensions(int id)
    {
        return value(*c,
            QStringLiteral("SELECT B.S.LEN || ',' || B.S.WTH || ',' || B.S.HGT FROM BOXES B WHERE ID = %1").arg(id));
    }

    std::unique_ptr<Connection> c;
};

TEST_F(TypeMethodsTest, MethodsAreCalledFromSql)
{
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'SOLID_T' AND OBJECT_TYPE = 'TYPE BODY'"),
        "VALID");
    EXPECT_EQ(rows(*c, "SELECT B.S.VOLUME(), B.S.SURFACE() FROM BOXES B WHERE ID = 1"),
        (QList<QStringList> { { "1000", "600" } }));
    EXPECT_EQ(dimensions(3), "2,2,2");
    // The MAP method sorts and compares: volumes 1000, 6 and 8.
    EXPECT_EQ(rows(*c, "SELECT ID FROM BOXES B ORDER BY B.S"), (QList<QStringList> { { "2" }, { "3" }, { "1" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM BOXES A, BOXES B WHERE A.S < B.S"), "3");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM BOXES A, BOXES B WHERE A.S = B.S"), "3");
    expectRefused(*c,
        {
            { "SELECT B.S.WEIGHT() FROM BOXES B", 904 },
            { "SELECT SOLID_T.NOPE(1) FROM DUAL", 904 },
            { "SELECT SOLID_T(1, 2) FROM DUAL", 2315 },
        });
}

TEST_F(TypeMethodsTest, PlsqlVariablesHoldObjects)
{
    exec(*c,
        "CREATE FUNCTION TALLER(A SOLID_T, B SOLID_T) RETURN SOLID_T IS BEGIN IF A.HGT >= B.HGT THEN RETURN A; "
        "END IF; RETURN B; END;");
    exec(*c,
        "DECLARE\n"
        "  V SOLID_T := SOLID_T(2, 3, 4);\n"
        "  C SOLID_T;\n"
        "  EMPTY SOLID_T;\n"
        "BEGIN\n"
        "  V.GROW(1);\n"
        "  INSERT INTO BOXES VALUES (4, V);\n"
        "  C := SOLID_T.CUBE(5);\n"
        "  INSERT INTO BOXES VALUES (5, TALLER(V, C));\n"
        "  SELECT B.S INTO C FROM BOXES B WHERE ID = 1;\n"
        "  V.HGT := C.VOLUME();\n"
        "  IF EMPTY IS NULL THEN V.LEN := C.LEN + 1; END IF;\n"
        "  INSERT INTO BOXES VALUES (6, V);\n"
        "END;");
    EXPECT_EQ(dimensions(4), "3,4,4");
    EXPECT_EQ(dimensions(5), "5,5,5");
    EXPECT_EQ(dimensions(6), "11,4,1000");
    expectRefused(*c,
        {
            { "DECLARE V SOLID_T; BEGIN V.LEN := 1; END;", 6530 },
            { "DECLARE V SOLID_T := SOLID_T(1, 2); BEGIN NULL; END;", 6550 },
            { "DECLARE V SOLID_T := SOLID_T(1, 2, 3); BEGIN V.WEIGHT := 1; END;", 6550 },
            { "DECLARE V SOLID_T := SOLID_T(1, 2, 3); N NUMBER; BEGIN N := V.WEIGHT(); END;", 6550 },
        });
}

// A constructor the type declares (with SELF written out or not) replaces the attribute constructor for its
// arguments; RETURN hands back SELF.
TEST_F(TypeMethodsTest, DeclaredConstructorsFillInSelf)
{
    exec(*c,
        "CREATE TYPE SHAPE AS OBJECT (NAME VARCHAR2(30), AREA NUMBER, "
        "CONSTRUCTOR FUNCTION SHAPE(SELF IN OUT NOCOPY SHAPE, NAME VARCHAR2) RETURN SELF AS RESULT, "
        "CONSTRUCTOR FUNCTION SHAPE(NAME VARCHAR2, SIDE NUMBER, SIDES NUMBER) RETURN SELF AS RESULT) NOT FINAL");
    exec(*c,
        "CREATE TYPE BODY SHAPE AS\n"
        "  CONSTRUCTOR FUNCTION SHAPE(SELF IN OUT NOCOPY SHAPE, NAME VARCHAR2) RETURN SELF AS RESULT IS\n"
        "  BEGIN SELF.NAME := NAME; SELF.AREA := 0; RETURN; END;\n"
        "  CONSTRUCTOR FUNCTION SHAPE(NAME VARCHAR2, SIDE NUMBER, SIDES NUMBER) RETURN SELF AS RESULT IS\n"
        "  BEGIN SELF.NAME := NAME; AREA := SIDE * SIDES; RETURN; END;\n"
        "END;");
    exec(*c, "CREATE TABLE SHAPES (ID NUMBER, S SHAPE)");
    exec(*c, "INSERT INTO SHAPES VALUES (1, SHAPE('dot'))");
    exec(*c, "INSERT INTO SHAPES VALUES (2, SHAPE('square', 5))");
    exec(*c, "BEGIN INSERT INTO SHAPES VALUES (3, SHAPE('fence', 4, 3)); END;");
    EXPECT_EQ(rows(*c, "SELECT X.S.NAME, X.S.AREA FROM SHAPES X ORDER BY ID"),
        (QList<QStringList> { { "dot", "0" }, { "square", "5" }, { "fence", "12" } }));
}

// Collections read as rows by TABLE() and built from rows by CAST (MULTISET (...)).
class CollectionRowsTest : public ObjectTypesTest
{
protected:
    void SetUp() override
    {
        ObjectTypesTest::SetUp();
        c = logon("SCOTT", "tiger");
        exec(*c, "CREATE TYPE WORKER_T AS OBJECT (WNAME VARCHAR2(10), SAL NUMBER)");
        exec(*c, "CREATE TYPE WORKERS_T AS TABLE OF WORKER_T");
        exec(*c, "CREATE TYPE TAGS_T AS VARRAY(5) OF VARCHAR2(10)");
        exec(*c,
            "CREATE TABLE TEAM (TEAMNO NUMBER, WORKERS WORKERS_T, TAGS TAGS_T) NESTED TABLE WORKERS STORE AS "
            "TEAM_WORKERS "
            "RETURN AS LOCATOR");
        exec(*c,
            "INSERT INTO TEAM VALUES (10, WORKERS_T(WORKER_T('KING', 5000), WORKER_T('CLARK', 2450)), TAGS_T('hq', "
            "'ny'))");
        exec(*c, "INSERT INTO TEAM VALUES (20, WORKERS_T(), NULL)");
    }
    std::unique_ptr<Connection> c;
};

TEST_F(CollectionRowsTest, CollectionColumnsAreShownInTheirViews)
{
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, TABLE_TYPE_OWNER, TABLE_TYPE_NAME, PARENT_TABLE_NAME, PARENT_TABLE_COLUMN, "
                  "STORAGE_SPEC, RETURN_TYPE, ELEMENT_SUBSTITUTABLE FROM USER_NESTED_TABLES"),
        (QList<QStringList> {
            { "TEAM_WORKERS", "SCOTT", "WORKERS_T", "TEAM", "WORKERS", "DEFAULT", "LOCATOR", "N" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT PARENT_TABLE_NAME, PARENT_TABLE_COLUMN, TYPE_OWNER, TYPE_NAME, LOB_NAME, STORAGE_SPEC, "
                  "RETURN_TYPE FROM USER_VARRAYS"),
        (QList<QStringList> { { "TEAM", "TAGS", "SCOTT", "TAGS_T", "<null>", "DEFAULT", "VALUE" } }));
    exec(*c, "DROP TABLE TEAM");
    EXPECT_EQ(
        value(*c, "SELECT (SELECT COUNT(*) FROM USER_NESTED_TABLES) + (SELECT COUNT(*) FROM USER_VARRAYS) FROM DUAL"),
        "0");
}

TEST_F(CollectionRowsTest, TableReadsTheElementsAsRows)
{
    const struct
    {
        const char* sql;
        QList<QStringList> expected;
    } cases[] = {
        { "SELECT D.TEAMNO, E.WNAME, E.SAL FROM TEAM D, TABLE(D.WORKERS) E ORDER BY E.SAL",
            { { "10", "CLARK", "2450" }, { "10", "KING", "5000" } } },
        { "SELECT COLUMN_VALUE FROM TEAM D, TABLE(D.TAGS) WHERE D.TEAMNO = 10", { { "hq" }, { "ny" } } },
        { "SELECT T.* FROM TEAM D, TABLE(D.TAGS) T", { { "hq" }, { "ny" } } },
        { "SELECT * FROM TABLE(SELECT WORKERS FROM TEAM WHERE TEAMNO = 10) WHERE SAL > 3000", { { "KING", "5000" } } },
        { "SELECT VALUE(E) FROM TEAM D, TABLE(D.WORKERS) E WHERE E.WNAME = 'KING'", { { "WORKER_T('KING', 5000)" } } },
        { "SELECT COUNT(*) FROM TEAM D, TABLE(D.WORKERS) E WHERE D.TEAMNO = 20", { { "0" } } },
        { "SELECT D.TEAMNO, COUNT(T.COLUMN_VALUE) FROM TEAM D LEFT JOIN TABLE(D.TAGS) T ON 1 = 1 GROUP BY D.TEAMNO "
          "ORDER BY 1",
            { { "10", "2" }, { "20", "0" } } },
        { "SELECT COLUMN_VALUE FROM TABLE(TAGS_T('a', 'b', NULL))", { { "a" }, { "b" }, { "<null>" } } },
    };
    for (const auto& t : cases)
        EXPECT_EQ(rows(*c, t.sql), t.expected) << t.sql;
    Query q(c.get());
    q.setSql("SELECT * FROM TEAM D, TABLE(D.WORKERS) E WHERE D.TEAMNO = 10");
    q.open();
    ASSERT_EQ(q.fieldCount(), 5);
    EXPECT_EQ(q.field(3).info().name, "WNAME");
    EXPECT_EQ(q.field(4).type(), FieldType::Number);
}

TEST_F(CollectionRowsTest, TableReadsVariablesAndFunctionResults)
{
    exec(*c,
        "CREATE FUNCTION TEAM_TAGS(N NUMBER) RETURN TAGS_T IS V TAGS_T; BEGIN SELECT TAGS INTO V FROM TEAM WHERE "
        "TEAMNO = N; RETURN V; END;");
    EXPECT_EQ(rows(*c, "SELECT * FROM TABLE(TEAM_TAGS(10))"), (QList<QStringList> { { "hq" }, { "ny" } }));
    exec(*c, "CREATE TABLE OUT_ROWS (N NUMBER, TXT VARCHAR2(20))");
    exec(*c,
        "DECLARE\n"
        "  V TAGS_T;\n"
        "  E WORKERS_T;\n"
        "  N NUMBER;\n"
        "  S VARCHAR2(20);\n"
        "BEGIN\n"
        "  SELECT TAGS, WORKERS INTO V, E FROM TEAM WHERE TEAMNO = 10;\n"
        "  SELECT COUNT(*) INTO N FROM TABLE(V);\n"
        "  INSERT INTO OUT_ROWS SELECT N, MAX(X.WNAME) FROM TABLE(E) X;\n"
        "  FOR R IN (SELECT COLUMN_VALUE T FROM TABLE(V)) LOOP S := S || R.T || ';'; END LOOP;\n"
        "  INSERT INTO OUT_ROWS VALUES (0, S);\n"
        "END;");
    EXPECT_EQ(rows(*c, "SELECT N, TXT FROM OUT_ROWS ORDER BY N DESC, TXT"),
        (QList<QStringList> { { "2", "KING" }, { "0", "hq;ny;" } }));
}

TEST_F(CollectionRowsTest, MultisetBuildsCollectionsFromRows)
{
    EXPECT_EQ(value(*c,
                  "SELECT CAST(MULTISET(SELECT 'A', 1 FROM DUAL UNION ALL SELECT 'B', 2 FROM DUAL) AS WORKERS_T) "
                  "FROM DUAL"),
        "WORKERS_T(WORKER_T('A', 1), WORKER_T('B', 2))");
    EXPECT_EQ(value(*c, "SELECT CAST(MULTISET(SELECT DUMMY FROM DUAL WHERE 1 = 0) AS TAGS_T) FROM DUAL"), "TAGS_T()");
    exec(*c,
        "INSERT INTO TEAM VALUES (30, CAST(MULTISET(SELECT VALUE(E) FROM TEAM D, TABLE(D.WORKERS) E WHERE E.SAL > "
        "3000) AS WORKERS_T), CAST(MULTISET(SELECT 'new' FROM DUAL) AS TAGS_T))");
    exec(*c, "UPDATE TEAM D SET TAGS = CAST(MULTISET(SELECT UPPER(COLUMN_VALUE) FROM TABLE(D.TAGS)) AS TAGS_T)");
    EXPECT_EQ(rows(*c, "SELECT TEAMNO, WORKERS, TAGS FROM TEAM ORDER BY TEAMNO"),
        (QList<QStringList> {
            { "10", "WORKERS_T(WORKER_T('KING', 5000), WORKER_T('CLARK', 2450))", "TAGS_T('HQ', 'NY')" },
            { "20", "WORKERS_T()", "TAGS_T()" }, { "30", "WORKERS_T(WORKER_T('KING', 5000))", "TAGS_T('NEW')" } }));
    expectRefused(*c,
        {
            { "SELECT * FROM TEAM D, TABLE(D.TEAMNO)", 22905 },
            { "SELECT CAST(MULTISET(SELECT 1, 2, 3 FROM DUAL) AS WORKERS_T) FROM DUAL", 913 },
            { "SELECT CAST(MULTISET(SELECT 'A', 1 FROM DUAL) AS WORKER_T) FROM DUAL", 932 },
        });
}

// Object tables: a row per object, the type's attributes as columns.
class ObjectTablesTest : public ObjectTypesTest
{
protected:
    void SetUp() override
    {
        ObjectTypesTest::SetUp();
        c = logon("SCOTT", "tiger");
        exec(*c,
            "CREATE TYPE PERSON_T AS OBJECT (ID NUMBER, NAME VARCHAR2(20), BORN DATE, "
            "MEMBER FUNCTION GREETING RETURN VARCHAR2)");
        exec(*c,
            "CREATE TYPE BODY PERSON_T AS MEMBER FUNCTION GREETING RETURN VARCHAR2 IS BEGIN RETURN 'Hello ' || "
            "NAME; END; END;");
        exec(*c,
            "CREATE TABLE PEOPLE OF PERSON_T (ID PRIMARY KEY, NAME NOT NULL, BORN DEFAULT DATE '2000-01-01') "
            "OBJECT IDENTIFIER IS PRIMARY KEY");
    }
    std::unique_ptr<Connection> c;
};

TEST_F(ObjectTablesTest, RowsAreObjects)
{
    exec(*c, "INSERT INTO PEOPLE VALUES (PERSON_T(1, 'Ann', DATE '1990-05-06'))");
    exec(*c, "INSERT INTO PEOPLE VALUES (2, 'Bob', NULL)");
    exec(*c, "INSERT INTO PEOPLE (ID, NAME) VALUES (3, 'Cy')");
    exec(*c, "DECLARE P PERSON_T := PERSON_T(4, 'Dee', NULL); BEGIN INSERT INTO PEOPLE VALUES (P); END;");
    EXPECT_EQ(rows(*c, "SELECT P.ID, P.NAME, TO_CHAR(P.BORN, 'YYYY-MM-DD'), P.GREETING() FROM PEOPLE P ORDER BY 1"),
        (QList<QStringList> { { "1", "Ann", "1990-05-06", "Hello Ann" }, { "2", "Bob", "<null>", "Hello Bob" },
            { "3", "Cy", "2000-01-01", "Hello Cy" }, { "4", "Dee", "<null>", "Hello Dee" } }));
    EXPECT_EQ(value(*c, "SELECT VALUE(P) FROM PEOPLE P WHERE ID = 2"), "PERSON_T(2, 'Bob', NULL)");
    exec(*c, "CREATE TABLE NAMES (N VARCHAR2(20))");
    exec(*c,
        "DECLARE P PERSON_T; N VARCHAR2(20); BEGIN SELECT VALUE(X) INTO P FROM PEOPLE X WHERE ID = 1; "
        "N := P.GREETING(); INSERT INTO NAMES VALUES (N); END;");
    EXPECT_EQ(value(*c, "SELECT N FROM NAMES"), "Hello Ann");
    // A PL/SQL object's method called inside the SQL of the block.
    exec(*c,
        "DECLARE P PERSON_T := PERSON_T(5, 'Eve', NULL); BEGIN INSERT INTO NAMES VALUES (P.GREETING()); "
        "DELETE FROM NAMES WHERE N = P.GREETING() || '!'; END;");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM NAMES WHERE N = 'Hello Eve'"), "1");
    expectRefused(*c,
        {
            { "INSERT INTO PEOPLE VALUES (PERSON_T(1, 'Twin', NULL))", 1 },
            { "INSERT INTO PEOPLE (ID) VALUES (9)", 1400 },
            { "INSERT INTO PEOPLE VALUES (9, 'Few')", 947 },
            { "CREATE TABLE NOBODY OF NO_SUCH_T", 902 },
            { "CREATE TABLE NOBODY OF PERSON_T (AGE NOT NULL)", 904 },
            { "DROP TYPE PERSON_T", 2303 },
        });
}

TEST_F(ObjectTablesTest, ObjectTablesAreShownApartFromRelationalTables)
{
    exec(*c, "CREATE TABLE CROWD OF PERSON_T");
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, OBJECT_ID_TYPE, TABLE_TYPE_OWNER, TABLE_TYPE, NESTED FROM USER_OBJECT_TABLES "
                  "ORDER BY TABLE_NAME"),
        (QList<QStringList> { { "CROWD", "SYSTEM GENERATED", "SCOTT", "PERSON_T", "NO" },
            { "PEOPLE", "USER-DEFINED", "SCOTT", "PERSON_T", "NO" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('PEOPLE', 'CROWD')"), "0");
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, NULLABLE, DATA_DEFAULT FROM USER_TAB_COLUMNS WHERE TABLE_NAME = "
                  "'PEOPLE' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "ID", "NUMBER", "N", "<null>" }, { "NAME", "VARCHAR2", "N", "<null>" },
            { "BORN", "DATE", "Y", "DATE '2000-01-01' " } }));
    exec(*c, "DROP TABLE CROWD");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECT_TABLES"), "1");
}

// Rows of object tables with system-generated identifiers carry them in the hidden column SYS_NC_OID$.
TEST_F(ObjectTablesTest, SystemGeneratedIdentifiersAreHiddenColumns)
{
    exec(*c, "CREATE TABLE CROWD OF PERSON_T");
    exec(*c, "INSERT INTO CROWD VALUES (PERSON_T(1, 'Ann', NULL))");
    exec(*c, "INSERT INTO CROWD (ID, NAME) VALUES (2, 'Bob')");
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, HIDDEN_COLUMN, USER_GENERATED, NVL(TO_CHAR(COLUMN_ID), "
                  "'-') FROM USER_TAB_COLS WHERE TABLE_NAME = 'CROWD' ORDER BY INTERNAL_COLUMN_ID"),
        (QList<QStringList> { { "ID", "NUMBER", "22", "NO", "YES", "1" },
            { "NAME", "VARCHAR2", "20", "NO", "YES", "2" }, { "BORN", "DATE", "7", "NO", "YES", "3" },
            { "SYS_NC_OID$", "RAW", "16", "YES", "NO", "-" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'CROWD'"), "3");
    EXPECT_EQ(rows(*c, "SELECT * FROM CROWD ORDER BY ID"),
        (QList<QStringList> { { "1", "Ann", "<null>" }, { "2", "Bob", "<null>" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(DISTINCT SYS_NC_OID$) || '/' || MIN(LENGTH(RAWTOHEX(SYS_NC_OID$))) FROM CROWD"),
        "2/32");
    EXPECT_EQ(value(*c, "SELECT LENGTH(RAWTOHEX(SYS_GUID())) FROM DUAL"), "32");
}

// REFs point to rows of object tables and object views: REF, DEREF, navigation, IS DANGLING, MAKE_REF.
class ObjectReferencesTest : public ObjectTablesTest
{
protected:
    void SetUp() override
    {
        ObjectTablesTest::SetUp();
        exec(*c, "CREATE TABLE CROWD OF PERSON_T");
        exec(*c, "INSERT INTO CROWD VALUES (PERSON_T(1, 'Ann', NULL))");
        exec(*c, "INSERT INTO CROWD VALUES (PERSON_T(2, 'Bob', NULL))");
        exec(*c, "INSERT INTO PEOPLE VALUES (PERSON_T(7, 'Eve', NULL))");
        exec(*c, "CREATE TABLE TASKS (TITLE VARCHAR2(10), OWNER REF PERSON_T SCOPE IS CROWD, HELPER REF PERSON_T)");
    }
};

TEST_F(ObjectReferencesTest, RefColumnsAreShownInTheColumnViews)
{
    exec(*c, "CREATE TABLE NOTES (TEXT VARCHAR2(10), AUTHOR REF PERSON_T, SCOPE FOR (AUTHOR) IS PEOPLE)");
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS "
                  "WHERE DATA_TYPE_MOD IS NOT NULL ORDER BY 1, 2"),
        (QList<QStringList> { { "NOTES", "AUTHOR", "PERSON_T", "REF", "SCOTT" },
            { "TASKS", "HELPER", "PERSON_T", "REF", "SCOTT" }, { "TASKS", "OWNER", "PERSON_T", "REF", "SCOTT" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, COLUMN_NAME, IS_SCOPED, SCOPE_TABLE_OWNER, SCOPE_TABLE_NAME, OBJECT_ID_TYPE, "
                  "WITH_ROWID FROM USER_REFS ORDER BY 1, 2"),
        (QList<QStringList> { { "NOTES", "AUTHOR", "YES", "SCOTT", "PEOPLE", "USER-DEFINED", "NO" },
            { "TASKS", "HELPER", "NO", "<null>", "<null>", "<null>", "NO" },
            { "TASKS", "OWNER", "YES", "SCOTT", "CROWD", "SYSTEM GENERATED", "NO" } }));
    exec(*c, "CREATE TYPE TEAM_T AS OBJECT (NAME VARCHAR2(10), LEAD REF PERSON_T)");
    EXPECT_EQ(rows(*c,
                  "SELECT ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_NAME FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'TEAM_T' "
                  "ORDER BY ATTR_NO"),
        (QList<QStringList> { { "NAME", "<null>", "VARCHAR2" }, { "LEAD", "REF", "PERSON_T" } }));
    exec(*c, "CREATE TABLE PLAIN (N NUMBER)");
    expectRefused(*c,
        {
            { "CREATE TABLE BAD (R REF PERSON_T SCOPE IS PLAIN)", 22886 },
            { "CREATE TABLE BAD (R REF TEAM_T SCOPE IS CROWD)", 22887 },
            { "CREATE TABLE BAD (R REF NO_SUCH_T)", 902 },
            { "DROP TYPE PERSON_T", 2303 },
        });
}

TEST_F(ObjectReferencesTest, RefsPointToRowsAndAreFollowed)
{
    exec(*c,
        "INSERT INTO TASKS SELECT 'wash', REF(A), (SELECT REF(P) FROM PEOPLE P WHERE P.ID = 7) FROM CROWD A WHERE "
        "A.NAME = 'Ann'");
    exec(*c, "INSERT INTO TASKS (TITLE, OWNER) SELECT 'dry', REF(A) FROM CROWD A WHERE A.NAME = 'Bob'");
    EXPECT_EQ(rows(*c, "SELECT T.TITLE, T.OWNER.NAME, T.HELPER.NAME, DEREF(T.OWNER) FROM TASKS T ORDER BY 1"),
        (QList<QStringList> { { "dry", "Bob", "<null>", "PERSON_T(2, 'Bob', NULL)" },
            { "wash", "Ann", "Eve", "PERSON_T(1, 'Ann', NULL)" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM TASKS T, CROWD A WHERE T.OWNER = REF(A) AND A.ID = 1"), "1");
    // A REF is shown as the hexadecimal text of its bytes: head, table and the row's identifier.
    EXPECT_EQ(rows(*c,
                  "SELECT SUBSTR(REFTOHEX(REF(A)), 1, 10), LENGTH(REF(A)), CASE WHEN REFTOHEX(REF(A)) = REF(A) THEN "
                  "'same' END, CASE WHEN SUBSTR(REF(A), 43) = RAWTOHEX(A.SYS_NC_OID$) THEN 'oid' END FROM CROWD A "
                  "WHERE ID = 1"),
        (QList<QStringList> { { "0000220208", "74", "same", "oid" } }));
    // A REF whose row is gone dangles: DEREF gives NULL.
    exec(*c, "DELETE FROM CROWD WHERE NAME = 'Bob'");
    EXPECT_EQ(rows(*c,
                  "SELECT T.TITLE, NVL2(T.HELPER, 'set', 'null'), CASE WHEN T.OWNER IS DANGLING THEN 'dangling' END, "
                  "CASE WHEN T.OWNER IS NOT DANGLING THEN 'live' END, T.OWNER.NAME FROM TASKS T ORDER BY 1"),
        (QList<QStringList> {
            { "dry", "null", "dangling", "<null>", "<null>" }, { "wash", "set", "<null>", "live", "Ann" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM TASKS T WHERE T.HELPER IS DANGLING OR T.HELPER IS NOT DANGLING"), "1");
    expectRefused(*c,
        {
            { "INSERT INTO TASKS (TITLE, OWNER) SELECT 'x', REF(P) FROM PEOPLE P", 22889 },
            { "INSERT INTO TASKS (TITLE, OWNER) VALUES ('x', 'ABC')", 932 },
            { "SELECT REF(T) FROM TASKS T", 904 },
            { "SELECT DEREF(T.TITLE) FROM TASKS T", 932 },
        });
}

// Rows identified by key values: those of primary-key object tables and of object views WITH OBJECT IDENTIFIER.
TEST_F(ObjectReferencesTest, MakeRefBuildsRefsFromKeys)
{
    exec(*c, "CREATE TABLE STAFF (EMPNO NUMBER, ENAME VARCHAR2(20), HIRED DATE)");
    exec(*c, "INSERT INTO STAFF VALUES (9, 'Sam', NULL)");
    exec(*c,
        "CREATE VIEW STAFF_PEOPLE OF PERSON_T WITH OBJECT IDENTIFIER (ID) AS SELECT EMPNO, ENAME, HIRED FROM STAFF");
    EXPECT_EQ(rows(*c,
                  "SELECT CASE WHEN MAKE_REF(PEOPLE, 7) = REF(P) THEN 'same' END, SUBSTR(REF(P), 1, 10), "
                  "DEREF(MAKE_REF(PEOPLE, 7)) FROM PEOPLE P"),
        (QList<QStringList> { { "same", "0000150308", "PERSON_T(7, 'Eve', NULL)" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT DEREF(MAKE_REF(STAFF_PEOPLE, 9)), CASE WHEN MAKE_REF(STAFF_PEOPLE, 9) = REF(V) THEN 'same' "
                  "END FROM STAFF_PEOPLE V"),
        (QList<QStringList> { { "PERSON_T(9, 'Sam', NULL)", "same" } }));
    EXPECT_EQ(value(*c, "SELECT NVL2(DEREF(MAKE_REF(STAFF_PEOPLE, 10)), 'found', 'none') FROM DUAL"), "none");
    // The rows of a view WITH OBJECT IDENTIFIER DEFAULT have no REFs of their own.
    exec(*c, "CREATE VIEW CROWD_V OF PERSON_T WITH OBJECT IDENTIFIER DEFAULT AS SELECT ID, NAME, BORN FROM CROWD");
    EXPECT_EQ(value(*c, "SELECT DEREF(REF(A)) FROM CROWD A WHERE ID = 1"), "PERSON_T(1, 'Ann', NULL)");
    expectRefused(*c,
        {
            { "SELECT REF(V) FROM CROWD_V V", 3001 },
            { "SELECT MAKE_REF(CROWD, 1) FROM DUAL", 22970 },
            { "SELECT MAKE_REF(STAFF_PEOPLE, 1, 2) FROM DUAL", 909 },
        });
}

// REF attributes of objects, and REFs held by PL/SQL variables.
TEST_F(ObjectReferencesTest, RefsAreKeptInAttributesAndVariables)
{
    exec(*c, "CREATE TYPE TEAM_T AS OBJECT (NAME VARCHAR2(10), LEAD REF PERSON_T)");
    exec(*c, "CREATE TABLE TEAMS (ID NUMBER, TEAM TEAM_T)");
    exec(*c, "INSERT INTO TEAMS SELECT 1, TEAM_T('red', REF(A)) FROM CROWD A WHERE A.ID = 2");
    EXPECT_EQ(value(*c, "SELECT T.TEAM.LEAD.NAME FROM TEAMS T"), "Bob");
    exec(*c, "CREATE TABLE NAMES (N VARCHAR2(20))");
    exec(*c,
        "DECLARE R REF PERSON_T; P PERSON_T; BEGIN SELECT REF(A) INTO R FROM CROWD A WHERE A.ID = 1; "
        "SELECT DEREF(R) INTO P FROM DUAL; INSERT INTO NAMES VALUES (P.NAME); "
        "INSERT INTO TASKS (TITLE, OWNER) VALUES ('plsql', R); END;");
    EXPECT_EQ(value(*c, "SELECT N FROM NAMES"), "Ann");
    EXPECT_EQ(value(*c, "SELECT T.OWNER.NAME FROM TASKS T WHERE TITLE = 'plsql'"), "Ann");
}

// An object view shows a relational table's rows as objects of a type.
TEST_F(ObjectTablesTest, ObjectViewsGiveObjects)
{
    exec(*c, "CREATE TABLE STAFF (EMPNO NUMBER, ENAME VARCHAR2(20), HIRED DATE)");
    exec(*c, "INSERT INTO STAFF VALUES (7, 'Eve', NULL)");
    exec(*c,
        "CREATE VIEW STAFF_PEOPLE OF PERSON_T WITH OBJECT IDENTIFIER (ID) AS SELECT EMPNO, ENAME, HIRED FROM STAFF");
    EXPECT_EQ(rows(*c, "SELECT V.NAME, V.GREETING(), VALUE(V) FROM STAFF_PEOPLE V"),
        (QList<QStringList> { { "Eve", "Hello Eve", "PERSON_T(7, 'Eve', NULL)" } }));
    EXPECT_EQ(rows(*c, "SELECT VIEW_TYPE_OWNER, VIEW_TYPE, OID_TEXT FROM USER_VIEWS WHERE VIEW_NAME = 'STAFF_PEOPLE'"),
        (QList<QStringList> { { "SCOTT", "PERSON_T", "ID" } }));
    expectRefused(*c,
        {
            { "CREATE VIEW BAD_V OF PERSON_T WITH OBJECT IDENTIFIER (AGE) AS SELECT EMPNO, ENAME, HIRED FROM STAFF",
                904 },
            { "CREATE VIEW BAD_V OF PERSON_T WITH OBJECT IDENTIFIER DEFAULT AS SELECT EMPNO, ENAME FROM STAFF", 1730 },
        });
}

// Objects of subtypes kept where their supertype is declared run their own type's methods, or the nearest
// supertype's; a NOT INSTANTIABLE type has no objects of its own.
TEST_F(ObjectTypesTest, SubtypesRunTheirOwnMethods)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TYPE SHAPE_T AS OBJECT (NAME VARCHAR2(10), NOT INSTANTIABLE MEMBER FUNCTION AREA RETURN NUMBER, "
        "MEMBER FUNCTION DESCRIBE RETURN VARCHAR2) NOT INSTANTIABLE NOT FINAL");
    exec(*c,
        "CREATE TYPE BODY SHAPE_T AS MEMBER FUNCTION DESCRIBE RETURN VARCHAR2 IS BEGIN RETURN 'shape ' || NAME; "
        "END; END;");
    exec(*c, "CREATE TYPE SQUARE_T UNDER SHAPE_T (SIDE NUMBER, OVERRIDING MEMBER FUNCTION AREA RETURN NUMBER)");
    exec(*c,
        "CREATE TYPE BODY SQUARE_T AS OVERRIDING MEMBER FUNCTION AREA RETURN NUMBER IS BEGIN RETURN SIDE * SIDE; "
        "END; END;");
    exec(*c,
        "CREATE TYPE CIRCLE_T UNDER SHAPE_T (R NUMBER, OVERRIDING MEMBER FUNCTION AREA RETURN NUMBER, "
        "OVERRIDING MEMBER FUNCTION DESCRIBE RETURN VARCHAR2)");
    exec(*c,
        "CREATE TYPE BODY CIRCLE_T AS OVERRIDING MEMBER FUNCTION AREA RETURN NUMBER IS BEGIN RETURN 3 * R * R; "
        "END; OVERRIDING MEMBER FUNCTION DESCRIBE RETURN VARCHAR2 IS BEGIN RETURN 'circle ' || NAME; END; END;");
    exec(*c, "CREATE TABLE DRAWING (ID NUMBER, S SHAPE_T)");
    exec(*c, "INSERT INTO DRAWING VALUES (1, SQUARE_T('sq', 3))");
    exec(*c, "INSERT INTO DRAWING VALUES (2, CIRCLE_T('ci', 2))");
    EXPECT_EQ(rows(*c, "SELECT ID, D.S.AREA(), D.S.DESCRIBE() FROM DRAWING D ORDER BY ID"),
        (QList<QStringList> { { "1", "9", "shape sq" }, { "2", "12", "circle ci" } }));
    exec(*c, "CREATE TABLE SQUARES OF SQUARE_T");
    exec(*c, "INSERT INTO SQUARES VALUES (SQUARE_T('a', 2))");
    EXPECT_EQ(rows(*c, "SELECT Q.DESCRIBE(), Q.AREA() FROM SQUARES Q"), (QList<QStringList> { { "shape a", "4" } }));
    EXPECT_EQ(
        rows(*c, "SELECT ID FROM DRAWING D WHERE D.S IS OF (SQUARE_T) OR D.S IS NOT OF TYPE (ONLY SHAPE_T, CIRCLE_T)"),
        (QList<QStringList> { { "1" } }));
    EXPECT_EQ(rows(*c, "SELECT ID, NVL2(TREAT(D.S AS CIRCLE_T), 'circle', 'other') FROM DRAWING D ORDER BY ID"),
        (QList<QStringList> { { "1", "other" }, { "2", "circle" } }));
    expectRefused(*c,
        {
            { "SELECT SHAPE_T('x') FROM DUAL", 22826 },
            { "DECLARE S SHAPE_T := SHAPE_T('x'); BEGIN NULL; END;", 6550 },
        });
}

// ALTER TYPE changes a type in use with CASCADE or INVALIDATE: the values kept in columns take the new attributes.
TEST_F(ObjectColumnsTest, AlteredTypesChangeTheirStoredValues)
{
    expectRefused(*c,
        {
            { "ALTER TYPE ADDR_T ADD ATTRIBUTE (CITY VARCHAR2(20))", 22312 }, // PERSON_T holds it
            { "ALTER TYPE ADDR_T ADD ATTRIBUTE (STREET VARCHAR2(9)) CASCADE", 22324 },
            { "ALTER TYPE ADDR_T DROP ATTRIBUTE NOPE CASCADE", 22324 },
            { "ALTER TYPE ADDR_T DROP ATTRIBUTE (STREET, ZIP) CASCADE", 22324 }, // none would be left
            { "ALTER TYPE ADDR_T MODIFY ATTRIBUTE STREET VARCHAR2(10) CASCADE", 22324 }, // only wider
            { "ALTER TYPE ADDR_T MODIFY ATTRIBUTE ZIP VARCHAR2(5) CASCADE", 22324 }, // of the same kind
            { "ALTER TYPE ADDR_T DROP MEMBER FUNCTION NOPE RETURN NUMBER CASCADE", 22324 },
            { "ALTER TYPE PHONES_T MODIFY LIMIT 1 CASCADE", 22324 },
        });
    exec(*c, "ALTER TYPE ADDR_T ADD ATTRIBUTE (CITY VARCHAR2(20)) CASCADE");
    exec(*c, "INSERT INTO CUST (ID, WHO) VALUES (3, PERSON_T('Ann', ADDR_T('Elm', 1, 'Oslo')))");
    EXPECT_EQ(rows(*c, "SELECT ID, C.WHO.HOME.STREET, C.WHO.HOME.CITY FROM CUST C ORDER BY ID"),
        (QList<QStringList> { { "1", "Main St", "<null>" }, { "2", "<null>", "<null>" }, { "3", "Elm", "Oslo" } }));
    exec(*c, "ALTER TYPE ADDR_T DROP ATTRIBUTE ZIP INVALIDATE");
    exec(*c, "ALTER TYPE ADDR_T MODIFY ATTRIBUTE STREET VARCHAR2(60) CASCADE NOT INCLUDING TABLE DATA");
    EXPECT_EQ(value(*c, "SELECT C.WHO FROM CUST C WHERE ID = 1"), "PERSON_T('O''Hara', ADDR_T('Main St', NULL))");
    EXPECT_EQ(rows(*c,
                  "SELECT ATTR_NO, ATTR_NAME, LENGTH FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'ADDR_T' ORDER BY "
                  "ATTR_NO"),
        (QList<QStringList> { { "1", "STREET", "60" }, { "2", "CITY", "20" } }));
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PERSON_T'"), "INVALID");
    EXPECT_EQ(oraCode([&] { exec(*c, "SELECT C.WHO.HOME.ZIP FROM CUST C"); }), 904);
    // The source keeps each change after the type's CREATE.
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM USER_SOURCE WHERE NAME = 'ADDR_T' AND TYPE = 'TYPE' AND UPPER(TEXT) LIKE "
                  "'ALTER TYPE%'"),
        "3");
    exec(*c, "ALTER TYPE PHONES_T MODIFY LIMIT 3 CASCADE");
    exec(*c, "ALTER TYPE PHONES_T MODIFY ELEMENT TYPE VARCHAR2(30) CASCADE");
    exec(*c, "UPDATE CUST SET PHONES = PHONES_T('1', '2', '3') WHERE ID = 2");
    EXPECT_EQ(
        value(*c, "SELECT UPPER_BOUND || ',' || LENGTH FROM USER_COLL_TYPES WHERE TYPE_NAME = 'PHONES_T'"), "3,30");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TYPE PHONES_T MODIFY ELEMENT TYPE VARCHAR2(5) CASCADE"); }), 22324);
}

// DISTINCT and GROUP BY take objects as equal when their MAP or ORDER method says so; ORDER BY sorts by either.
TEST_F(TypeMethodsTest, ObjectsAreSortedAndGroupedByTheirMethods)
{
    exec(*c, "INSERT INTO BOXES VALUES (4, SOLID_T(3, 2, 1))"); // the volume of box 2
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM (SELECT DISTINCT B.S FROM BOXES B)"), "3");
    exec(*c,
        "CREATE TYPE VER_T AS OBJECT (MAJOR NUMBER, MINOR NUMBER, LABEL VARCHAR2(10), "
        "ORDER MEMBER FUNCTION CMP(O VER_T) RETURN INTEGER)");
    exec(*c,
        "CREATE TYPE BODY VER_T AS ORDER MEMBER FUNCTION CMP(O VER_T) RETURN INTEGER IS BEGIN "
        "IF MAJOR <> O.MAJOR THEN RETURN MAJOR - O.MAJOR; END IF; RETURN MINOR - O.MINOR; END; END;");
    exec(*c, "CREATE TABLE RELEASES (ID NUMBER, V VER_T)");
    exec(*c,
        "INSERT INTO RELEASES SELECT 1, VER_T(2, 0, 'a') FROM DUAL UNION ALL SELECT 2, VER_T(1, 10, 'b') FROM DUAL "
        "UNION ALL SELECT 3, VER_T(1, 2, 'c') FROM DUAL UNION ALL SELECT 4, VER_T(2, 0, 'd') FROM DUAL UNION ALL "
        "SELECT 5, NULL FROM DUAL");
    const auto ids = [&](const char* sql) {
        QStringList all;
        for (const QStringList& row : rows(*c, sql))
            all.append(row.first());
        return all.join(u',');
    };
    EXPECT_EQ(ids("SELECT ID FROM RELEASES R ORDER BY R.V, ID"), "3,2,1,4,5");
    EXPECT_EQ(ids("SELECT ID FROM RELEASES R ORDER BY R.V DESC, ID"), "5,1,4,2,3");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM (SELECT DISTINCT R.V FROM RELEASES R)"), "4");
    EXPECT_EQ(ids("SELECT COUNT(*) FROM RELEASES R GROUP BY R.V ORDER BY 1"), "1,1,1,2");
}

// The methods of PL/SQL variables' objects run inside the block's SQL, with the block's values as arguments.
TEST_F(TypeMethodsTest, PlsqlObjectsRunTheirMethodsInSql)
{
    exec(*c,
        "DECLARE S SOLID_T := SOLID_T(1, 2, 3); N INTEGER := 1; BEGIN "
        "INSERT INTO BOXES VALUES (9, SOLID_T.CUBE(S.VOLUME() - N)); "
        "UPDATE BOXES B SET B.S = SOLID_T.CUBE(S.VOLUME()) WHERE ID = 1; END;");
    EXPECT_EQ(dimensions(9), "5,5,5");
    EXPECT_EQ(dimensions(1), "6,6,6");
    // The block does not compile: its SQL names a method the type does not have.
    const QString error = errorText([&] {
        exec(*c,
            "DECLARE S SOLID_T := SOLID_T(1, 2, 3); BEGIN "
            "INSERT INTO BOXES VALUES (9, SOLID_T.CUBE(S.WEIGHT())); END;");
    });
    EXPECT_TRUE(error.startsWith("ORA-06550") && error.contains("PL/SQL: ORA-00904")) << error.toStdString();
}

// Methods added to or dropped from a type: the type views count them, SQL calls what the type has, and the
// body is compiled again once it gives the new method.
TEST_F(TypeMethodsTest, AlteredTypesGainAndLoseMethods)
{
    exec(*c, "ALTER TYPE SOLID_T ADD MEMBER FUNCTION EDGES RETURN INTEGER CASCADE");
    exec(*c, "ALTER TYPE SOLID_T DROP MEMBER FUNCTION SURFACE RETURN INTEGER CASCADE");
    exec(*c, "ALTER TYPE SOLID_T ADD ATTRIBUTE (LABEL VARCHAR2(10)) CASCADE");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'SOLID_T' AND OBJECT_TYPE = 'TYPE BODY'"),
        "INVALID");
    EXPECT_EQ(rows(*c, "SELECT METHOD_NO, METHOD_NAME FROM USER_TYPE_METHODS WHERE TYPE_NAME = 'SOLID_T' ORDER BY 1"),
        (QList<QStringList> {
            { "1", "VOLUME" }, { "2", "GROW" }, { "3", "CUBE" }, { "4", "SIZE_KEY" }, { "5", "EDGES" } }));
    EXPECT_EQ(value(*c, "SELECT METHODS FROM USER_TYPES WHERE TYPE_NAME = 'SOLID_T'"), "5");
    exec(*c,
        "CREATE OR REPLACE TYPE BODY SOLID_T AS\n"
        "  MEMBER FUNCTION VOLUME RETURN INTEGER IS BEGIN RETURN LEN * WTH * HGT; END;\n"
        "  MEMBER PROCEDURE GROW(BY_HOW INTEGER) IS BEGIN LEN := LEN + BY_HOW; END;\n"
        "  STATIC FUNCTION CUBE(SIDE INTEGER) RETURN SOLID_T IS BEGIN RETURN SOLID_T(SIDE, SIDE, SIDE, 'cube'); END;\n"
        "  MAP MEMBER FUNCTION SIZE_KEY RETURN NUMBER IS BEGIN RETURN SELF.VOLUME(); END;\n"
        "  MEMBER FUNCTION EDGES RETURN INTEGER IS BEGIN RETURN 4 * (LEN + WTH + HGT); END;\n"
        "END;");
    EXPECT_EQ(value(*c, "SELECT B.S.EDGES() FROM BOXES B WHERE ID = 2"), "24");
    EXPECT_EQ(oraCode([&] { exec(*c, "SELECT B.S.SURFACE() FROM BOXES B"); }), 904);
    // PL/SQL sees the attributes the type has now.
    exec(*c,
        "CREATE FUNCTION LABELLED RETURN VARCHAR2 IS S SOLID_T := SOLID_T.CUBE(1); BEGIN "
        "RETURN S.LABEL || S.EDGES(); END;");
    EXPECT_EQ(value(*c, "SELECT LABELLED() FROM DUAL"), "cube12");
}

// Subtypes take their supertype's new attributes ahead of their own, and so do the columns of object tables.
TEST_F(ObjectTypesTest, AlteredSupertypesReachSubtypesAndObjectTables)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TYPE BEING_T AS OBJECT (NAME VARCHAR2(10)) NOT FINAL");
    exec(*c, "CREATE TYPE WORKER_T UNDER BEING_T (PAY NUMBER, MEMBER FUNCTION RAISE_PAY RETURN NUMBER)");
    exec(*c, "CREATE TABLE WORKERS OF WORKER_T");
    exec(*c, "INSERT INTO WORKERS VALUES ('Bo', 100)");
    exec(*c, "ALTER TYPE BEING_T ADD ATTRIBUTE (AGE NUMBER(3)) CASCADE");
    exec(*c, "ALTER TYPE BEING_T ADD STATIC FUNCTION MAKE RETURN BEING_T CASCADE");
    EXPECT_EQ(rows(*c,
                  "SELECT ATTR_NO, ATTR_NAME, INHERITED FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'WORKER_T' ORDER BY "
                  "ATTR_NO"),
        (QList<QStringList> { { "1", "NAME", "YES" }, { "2", "AGE", "YES" }, { "3", "PAY", "NO" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT METHOD_NO, METHOD_NAME, INHERITED FROM USER_TYPE_METHODS WHERE TYPE_NAME = 'WORKER_T' "
                  "ORDER BY METHOD_NO"),
        (QList<QStringList> { { "1", "MAKE", "YES" }, { "2", "RAISE_PAY", "NO" } }));
    EXPECT_EQ(value(*c, "SELECT METHODS || LOCAL_METHODS FROM USER_TYPES WHERE TYPE_NAME = 'WORKER_T'"), "21");
    EXPECT_EQ(rows(*c, "SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'WORKERS' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "NAME" }, { "AGE" }, { "PAY" } }));
    exec(*c, "INSERT INTO WORKERS VALUES (WORKER_T('Cy', 30, 200))");
    EXPECT_EQ(rows(*c, "SELECT * FROM WORKERS ORDER BY NAME"),
        (QList<QStringList> { { "Bo", "<null>", "100" }, { "Cy", "30", "200" } }));
    exec(*c, "ALTER TYPE BEING_T DROP ATTRIBUTE AGE CASCADE");
    EXPECT_EQ(
        rows(*c, "SELECT * FROM WORKERS ORDER BY NAME"), (QList<QStringList> { { "Bo", "100" }, { "Cy", "200" } }));
    expectRefused(*c,
        {
            { "ALTER TYPE WORKER_T DROP ATTRIBUTE NAME CASCADE", 22324 }, // inherited
            { "ALTER TYPE BEING_T ADD ATTRIBUTE (PAY NUMBER) CASCADE", 22324 }, // a subtype has it
            { "ALTER TYPE BEING_T FINAL CASCADE", 22326 },
            { "ALTER TYPE WORKER_T NOT INSTANTIABLE CASCADE", 22327 },
        });
    exec(*c, "ALTER TYPE WORKER_T NOT FINAL CASCADE");
    EXPECT_EQ(value(*c, "SELECT FINAL FROM USER_TYPES WHERE TYPE_NAME = 'WORKER_T'"), "NO");
}

// DROP TYPE ... FORCE drops a type in use: its columns go, the types built on it are left INVALID.
TEST_F(ObjectColumnsTest, ForcedDropsLeaveDependantsUnusable)
{
    exec(*c, "DROP TYPE PHONES_T FORCE");
    exec(*c, "DROP TYPE ADDR_T FORCE");
    EXPECT_EQ(rows(*c, "SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'CUST' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "ID" }, { "WHO" }, { "VISITS" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM CUST"), "2");
    EXPECT_EQ(rows(*c, "SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TYPE' ORDER BY 1"),
        (QList<QStringList> { { "PERSON_T", "INVALID" }, { "VISITS_T", "VALID" } }));
    exec(*c, "CREATE TABLE ONLY_VISITS (V VISITS_T) NESTED TABLE V STORE AS ONLY_VISITS_V");
    exec(*c, "CREATE TYPE TAG_T AS OBJECT (T VARCHAR2(5))");
    exec(*c, "CREATE TABLE TAGS OF TAG_T");
    expectRefused(*c,
        {
            { "DROP TYPE TAG_T FORCE", 3001 }, { "DROP TYPE VISITS_T FORCE", 3001 }, // the only column of ONLY_VISITS
        });
}

// A superview's rows include those of the views UNDER it, each row an object of its view's type.
TEST_F(ObjectTypesTest, SubviewRowsAreSuperviewRows)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TYPE MEMBER_T AS OBJECT (ID NUMBER, NAME VARCHAR2(10), MEMBER FUNCTION LABEL RETURN VARCHAR2) "
        "NOT FINAL");
    exec(*c,
        "CREATE TYPE BODY MEMBER_T AS MEMBER FUNCTION LABEL RETURN VARCHAR2 IS BEGIN RETURN 'member ' || NAME; END; "
        "END;");
    exec(*c,
        "CREATE TYPE PUPIL_T UNDER MEMBER_T (SCHOOL VARCHAR2(10), OVERRIDING MEMBER FUNCTION LABEL RETURN VARCHAR2)");
    exec(*c,
        "CREATE TYPE BODY PUPIL_T AS OVERRIDING MEMBER FUNCTION LABEL RETURN VARCHAR2 IS BEGIN RETURN 'pupil ' || "
        "NAME || ' of ' || SCHOOL; END; END;");
    exec(*c, "CREATE TABLE CLUB (ID NUMBER, NAME VARCHAR2(10), SCHOOL VARCHAR2(10), KIND VARCHAR2(1))");
    exec(*c, "INSERT INTO CLUB VALUES (1, 'Ann', NULL, 'M')");
    exec(*c, "INSERT INTO CLUB VALUES (2, 'Bob', 'Elm', 'P')");
    exec(*c,
        "CREATE VIEW MEMBERS_V OF MEMBER_T WITH OBJECT IDENTIFIER (ID) AS SELECT ID, NAME FROM CLUB WHERE KIND = 'M'");
    exec(*c, "CREATE VIEW PUPILS_V OF PUPIL_T UNDER MEMBERS_V AS SELECT ID, NAME, SCHOOL FROM CLUB WHERE KIND = 'P'");
    EXPECT_EQ(rows(*c,
                  "SELECT M.ID, M.NAME, M.LABEL(), CASE WHEN VALUE(M) IS OF (ONLY PUPIL_T) THEN 'pupil' END FROM "
                  "MEMBERS_V M ORDER BY 1"),
        (QList<QStringList> { { "1", "Ann", "member Ann", "<null>" }, { "2", "Bob", "pupil Bob of Elm", "pupil" } }));
    EXPECT_EQ(rows(*c, "SELECT * FROM PUPILS_V"), (QList<QStringList> { { "2", "Bob", "Elm" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT VIEW_NAME, VIEW_TYPE, OID_TEXT, NVL(SUPERVIEW_NAME, '-') FROM USER_VIEWS WHERE VIEW_TYPE "
                  "IS NOT NULL ORDER BY 1"),
        (QList<QStringList> { { "MEMBERS_V", "MEMBER_T", "ID", "-" }, { "PUPILS_V", "PUPIL_T", "ID", "MEMBERS_V" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM DUAL WHERE DEREF(MAKE_REF(MEMBERS_V, 2)) IS OF (PUPIL_T)"), "1");
    exec(*c, "DROP VIEW PUPILS_V");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM MEMBERS_V"), "1");
    exec(*c, "CREATE VIEW PLAIN_V AS SELECT ID FROM CLUB");
    expectRefused(*c,
        {
            { "CREATE VIEW BAD_V OF PUPIL_T UNDER PLAIN_V AS SELECT ID, NAME, SCHOOL FROM CLUB", 22982 },
            { "CREATE VIEW BAD_V OF MEMBER_T UNDER MEMBERS_V AS SELECT ID, NAME FROM CLUB", 22982 },
        });
}

// ALTER TYPE ... REPLACE declares a type nothing uses anew.
TEST_F(ObjectColumnsTest, UnusedTypesAreReplaced)
{
    exec(*c, "CREATE TYPE LONE_T AS OBJECT (A NUMBER)");
    exec(*c, "ALTER TYPE LONE_T REPLACE AS OBJECT (A NUMBER, B VARCHAR2(5), MEMBER FUNCTION TOTAL RETURN NUMBER)");
    EXPECT_EQ(rows(*c, "SELECT ATTRIBUTES, METHODS FROM USER_TYPES WHERE TYPE_NAME = 'LONE_T'"),
        (QList<QStringList> { { "2", "1" } }));
    EXPECT_EQ(value(*c, "SELECT LONE_T(1, 'x') FROM DUAL"), "LONE_T(1, 'x')");
    expectRefused(*c,
        {
            { "ALTER TYPE ADDR_T REPLACE AS OBJECT (STREET VARCHAR2(30), ZIP NUMBER(5), CITY VARCHAR2(9))", 2303 },
        });
}

// What the database does not keep of object types yet is refused, never accepted and dropped.
TEST_F(ObjectColumnsTest, UnkeptObjectFeaturesAreRefusedAsUnimplemented)
{
    const char* statements[] = {
        "CREATE TABLE HOMES (H REF PERSON_T REFERENCES PEOPLE)",
    };
    for (const char* sql : statements)
        EXPECT_EQ(oraCode([&] { exec(*c, sql); }), 3001) << sql;
    EXPECT_EQ(value(*c, "SELECT ATTRIBUTES || METHODS FROM USER_TYPES WHERE TYPE_NAME = 'ADDR_T'"), "20");
}

// Numbers beyond a 64-bit integer in attributes and elements keep their digits, as a NUMBER column does.
TEST_F(ObjectTypesTest, LargeNumbersInAttributesAndElementsKeepTheirValue)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TYPE AMOUNT_T AS OBJECT (N NUMBER)");
    exec(*c, "CREATE TYPE AMOUNTS_T AS VARRAY(2) OF NUMBER");
    exec(*c, "CREATE TABLE LEDGER (ID NUMBER, A AMOUNT_T, L AMOUNTS_T)");
    const struct
    {
        const char* literal;
        const char* shown;
    } numbers[] = {
        { "12345678901234567890", "12345678901234567890" },
        { "98765432109876543210987654321098765432", "98765432109876543210987654321098765432" },
        { "1E22", "10000000000000000000000" }, // beyond a 64-bit integer, shown as a NUMBER column shows it
    };
    int id = 0;
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.literal);
        exec(*c,
            QStringLiteral("INSERT INTO LEDGER VALUES (%1, AMOUNT_T(%2), AMOUNTS_T(%2, 1))")
                .arg(++id)
                .arg(number.literal));
        const QString where = QStringLiteral(" FROM LEDGER T WHERE ID = %1").arg(id);
        EXPECT_EQ(rows(*c, "SELECT A, L" + where),
            (QList<QStringList> { { QStringLiteral("AMOUNT_T(%1)").arg(number.shown),
                QStringLiteral("AMOUNTS_T(%1, 1)").arg(number.shown) } }));
        EXPECT_EQ(value(*c, "SELECT T.A.N" + where), number.shown);
    }
}
