#include "embeddedfixture.h"

using namespace platform::db;

TEST_F(EmbeddedTest, CreateTableFillsTheCatalog)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ITEMS (ID NUMBER(6) PRIMARY KEY, CODE VARCHAR2(10 CHAR) NOT NULL CONSTRAINT UK_ITEMS_CODE "
        "UNIQUE, PRICE NUMBER(8,2) DEFAULT 0 CHECK (PRICE >= 0), DEPTNO NUMBER(2) CONSTRAINT FK_ITEMS_DEPT "
        "REFERENCES DEPT (DEPTNO) ON DELETE CASCADE, NOTE CLOB, MADE DATE DEFAULT SYSDATE) TABLESPACE USERS "
        "PCTFREE 10 STORAGE (INITIAL 64K)");
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, CHAR_LENGTH, "
                  "CHAR_USED, TRIM(DATA_DEFAULT) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'ITEMS' ORDER BY COLUMN_ID"),
        QList<QStringList>({ { "ID", "NUMBER", "22", "6", "0", "N", "0", "<null>", "<null>" },
            { "CODE", "VARCHAR2", "40", "<null>", "<null>", "N", "10", "C", "<null>" },
            { "PRICE", "NUMBER", "22", "8", "2", "Y", "0", "<null>", "0" },
            { "DEPTNO", "NUMBER", "22", "2", "0", "Y", "0", "<null>", "<null>" },
            { "NOTE", "CLOB", "4000", "<null>", "<null>", "Y", "0", "<null>", "<null>" },
            { "MADE", "DATE", "7", "<null>", "<null>", "Y", "0", "<null>", "SYSDATE" } }));
    const auto constraints = rows(*c,
        "SELECT C.CONSTRAINT_TYPE, C.STATUS, C.R_CONSTRAINT_NAME, C.DELETE_RULE, C.INDEX_NAME, CC.COLUMN_NAME, "
        "C.GENERATED FROM USER_CONSTRAINTS C, USER_CONS_COLUMNS CC WHERE C.CONSTRAINT_NAME = CC.CONSTRAINT_NAME AND "
        "C.TABLE_NAME = 'ITEMS' ORDER BY C.CONSTRAINT_TYPE, CC.COLUMN_NAME");
    ASSERT_EQ(constraints.size(), 5);
    EXPECT_EQ(constraints[0].mid(0, 2), QStringList({ "C", "ENABLED" }));
    EXPECT_EQ(constraints[2].mid(0, 7),
        QStringList({ "P", "ENABLED", "<null>", "<null>", constraints[2][4], "ID", "GENERATED NAME" }));
    EXPECT_TRUE(constraints[2][4].startsWith("SYS_C"));
    EXPECT_EQ(constraints[3].mid(0, 4), QStringList({ "R", "ENABLED", "PK_DEPT", "CASCADE" }));
    EXPECT_EQ(constraints[4].mid(4, 2), QStringList({ "UK_ITEMS_CODE", "CODE" }));
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, UNIQUENESS, TABLE_NAME FROM USER_INDEXES WHERE TABLE_NAME = 'ITEMS' "
                  "AND INDEX_NAME NOT LIKE 'SYS%'"),
        QList<QStringList>({ { "UK_ITEMS_CODE", "UNIQUE", "ITEMS" } }));
    EXPECT_EQ(
        value(*c, "SELECT OBJECT_TYPE || ' ' || STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'ITEMS'"), "TABLE VALID");
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE ITEMS (A NUMBER)"); }), 955);
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE T2 (A NUMBER, A DATE)"); }), 957);
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE T2 (A FOO)"); }), 902);
}

// A name cannot hold a double quote: "z""w" is refused before anything is read as the unit "z".
TEST_F(EmbeddedTest, NamesHoldingADoubleQuoteAreRefusedAndTouchNothing)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE PROCEDURE \"z\" IS BEGIN NULL; END;");
    exec(*c, "CREATE PACKAGE \"p\" IS x NUMBER; END;");
    exec(*c, "CREATE TABLE \"t\" (ID NUMBER)");
    const QString sourceSql = "SELECT LISTAGG(TEXT) WITHIN GROUP (ORDER BY LINE) FROM USER_SOURCE WHERE NAME = 'z'";
    const QString source = value(*c, sourceSql);
    const QString statements[] = {
        "CREATE OR REPLACE PROCEDURE \"z\"\"w\" IS BEGIN bad code END;",
        "CREATE OR REPLACE PACKAGE \"p\"\"q\" IS y NUMBER; END;",
        "DROP TABLE \"t\"\"u\"",
        "CREATE TABLE \"t\"\"u\" (ID NUMBER)",
        "SELECT 1 \"a\"\"b\" FROM DUAL",
    };
    for (const QString& sql : statements)
        EXPECT_EQ(oraCode([&] { exec(*c, sql); }), 3001) << sql.toStdString();
    EXPECT_EQ(rows(*c,
                  "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('z', 'p', 't') "
                  "ORDER BY OBJECT_NAME, OBJECT_TYPE"),
        QList<QStringList>({ { "p", "PACKAGE", "VALID" }, { "t", "TABLE", "VALID" }, { "z", "PROCEDURE", "VALID" } }));
    EXPECT_EQ(value(*c, sourceSql), source);
}

// Objects of a user that does not exist are refused, whatever their kind, and nothing is left behind.
TEST_F(EmbeddedTest, ObjectsOfAMissingUserAreRefused)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString statements[] = {
        "CREATE SEQUENCE NOBODY.S1",
        "CREATE TABLE NOBODY.T1 (ID NUMBER)",
        "CREATE VIEW NOBODY.V1 AS SELECT 1 X FROM DUAL",
        "CREATE SYNONYM NOBODY.SY1 FOR SCOTT.EMP",
        "CREATE PROCEDURE NOBODY.P1 IS BEGIN NULL; END;",
    };
    for (const QString& sql : statements)
        EXPECT_EQ(oraCode([&] { exec(*admin, sql); }), 1918) << sql.toStdString();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'NOBODY'"), "0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_SEQUENCES WHERE SEQUENCE_OWNER = 'NOBODY'"), "0");
}

// A renamed table keeps its triggers: they stay valid, fire on it and name it by its new name in their source.
TEST_F(EmbeddedTest, TriggersGoWithTheirRenamedTable)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE AUDITED (ID NUMBER, NOTE VARCHAR2(20))");
    exec(*c, "CREATE TABLE \"kept\" (ID NUMBER, NOTE VARCHAR2(20))");
    exec(*c, "CREATE TRIGGER AUDITED_BI BEFORE INSERT ON SCOTT.AUDITED FOR EACH ROW BEGIN :NEW.NOTE := 'seen'; END;");
    exec(*c, "CREATE TRIGGER KEPT_BI BEFORE INSERT ON \"kept\" FOR EACH ROW BEGIN :NEW.NOTE := 'kept'; END;");
    exec(*c, "ALTER TABLE AUDITED RENAME TO \"Audited Rows\"");
    exec(*c, "RENAME \"kept\" TO KEPT_ROWS");
    EXPECT_EQ(rows(*c,
                  "SELECT TRIGGER_NAME, TABLE_NAME, STATUS FROM USER_TRIGGERS WHERE TRIGGER_NAME IN ('AUDITED_BI', "
                  "'KEPT_BI') ORDER BY 1"),
        QList<QStringList>({ { "AUDITED_BI", "Audited Rows", "ENABLED" }, { "KEPT_BI", "KEPT_ROWS", "ENABLED" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('AUDITED_BI', 'KEPT_BI') "
                  "ORDER BY 1"),
        QList<QStringList>({ { "AUDITED_BI", "VALID" }, { "KEPT_BI", "VALID" } }));
    const QString source = "SELECT LISTAGG(TEXT) WITHIN GROUP (ORDER BY LINE) FROM USER_SOURCE WHERE NAME = :1";
    EXPECT_TRUE(value(*c, source, { "AUDITED_BI" }).contains("ON SCOTT.\"Audited Rows\" FOR EACH ROW"));
    EXPECT_TRUE(value(*c, source, { "KEPT_BI" }).contains("ON KEPT_ROWS FOR EACH ROW"));
    exec(*c, "INSERT INTO \"Audited Rows\" (ID) VALUES (1)");
    exec(*c, "INSERT INTO KEPT_ROWS (ID) VALUES (1)");
    EXPECT_EQ(value(*c, "SELECT NOTE FROM \"Audited Rows\""), "seen");
    EXPECT_EQ(value(*c, "SELECT NOTE FROM KEPT_ROWS"), "kept");
}

// Names that differ only in ASCII case are different objects, as in Oracle: each table keeps its own rows, indexes,
// keys, checks and triggers, through a rename, a CREATE TABLE ... AS, a truncate and the recycle bin.
TEST_F(EmbeddedTest, NamesDifferingInCaseAreDifferentObjects)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE \"orders\" (ID NUMBER CONSTRAINT \"orders_pk\" PRIMARY KEY, NOTE VARCHAR2(10))");
    exec(*c, "CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY, AMOUNT NUMBER CHECK (AMOUNT > 0))");
    exec(*c, "CREATE INDEX \"orders_note\" ON \"orders\" (NOTE)");
    exec(*c, "CREATE INDEX ORDERS_NOTE ON ORDERS (AMOUNT)");
    exec(*c, "CREATE VIEW \"v\" AS SELECT ID FROM \"orders\"");
    exec(*c, "CREATE VIEW V AS SELECT ID FROM ORDERS");
    exec(*c, "CREATE TRIGGER \"orders_bi\" BEFORE INSERT ON \"orders\" FOR EACH ROW BEGIN :NEW.NOTE := 'lower'; END;");
    exec(
        *c, "CREATE TRIGGER ORDERS_BI BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN :NEW.AMOUNT := :NEW.AMOUNT * 2; END;");
    exec(*c, "INSERT INTO \"orders\" (ID) VALUES (1)");
    exec(*c, "INSERT INTO ORDERS (ID, AMOUNT) VALUES (1, 5)");
    exec(*c, "INSERT INTO ORDERS (ID, AMOUNT) VALUES (2, 6)");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO \"orders\" (ID) VALUES (1)"); }), 1);
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO ORDERS (ID, AMOUNT) VALUES (3, -1)"); }), 2290);
    EXPECT_EQ(rows(*c, "SELECT ID, NOTE FROM \"orders\""), QList<QStringList>({ { "1", "lower" } }));
    EXPECT_EQ(
        rows(*c, "SELECT ID, AMOUNT FROM ORDERS ORDER BY ID"), QList<QStringList>({ { "1", "10" }, { "2", "12" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM \"v\""), "1");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM V"), "2");
    EXPECT_EQ(rows(*c,
                  "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE UPPER(OBJECT_NAME) IN ('ORDERS', "
                  "'ORDERS_NOTE', 'ORDERS_BI', 'V') ORDER BY 2, 1"),
        QList<QStringList>({ { "ORDERS_NOTE", "INDEX", "VALID" }, { "orders_note", "INDEX", "VALID" },
            { "ORDERS", "TABLE", "VALID" }, { "orders", "TABLE", "VALID" }, { "ORDERS_BI", "TRIGGER", "VALID" },
            { "orders_bi", "TRIGGER", "VALID" }, { "V", "VIEW", "VALID" }, { "v", "VIEW", "VALID" } }));

    exec(*c, "CREATE TABLE \"Orders\" AS SELECT * FROM ORDERS");
    exec(*c, "ALTER TABLE \"orders\" RENAME COLUMN NOTE TO REMARK");
    exec(*c, "TRUNCATE TABLE ORDERS");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM \"Orders\""), "2");
    EXPECT_EQ(value(*c, "SELECT REMARK FROM \"orders\""), "lower");
    exec(*c, "DROP TABLE \"orders\"");
    exec(*c, "RENAME \"Orders\" TO \"orders\"");
    exec(*c, "FLASHBACK TABLE \"orders\" TO BEFORE DROP RENAME TO \"ORDERS_old\"");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM \"orders\""), "2");
    EXPECT_EQ(value(*c, "SELECT REMARK FROM \"ORDERS_old\""), "lower");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ORDERS"), "0");

    // A deferrable key's unique index is named after the key alone: one of the same name in another case is refused.
    exec(*c, "CREATE TABLE \"d\" (ID NUMBER CONSTRAINT \"dk\" PRIMARY KEY DEFERRABLE)");
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE D (ID NUMBER CONSTRAINT DK PRIMARY KEY DEFERRABLE)"); }), 3001);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'D'"), "0");
    exec(*c, "INSERT INTO \"d\" VALUES (1)");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO \"d\" VALUES (1)"); }), 1);
}

TEST_F(EmbeddedTest, IntegerColumnsHaveNoPrecisionAndScaleZero)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE COUNTS (A INTEGER, B INT, C SMALLINT, D NUMBER(*, 0), E VARCHAR2(5))");
    exec(*c, "ALTER TABLE COUNTS ADD (F INTEGER)");
    exec(*c, "ALTER TABLE COUNTS MODIFY (E INTEGER)");
    exec(*c, "ALTER TABLE COUNTS DROP COLUMN C");
    exec(*c, "CREATE TABLE COUNTS_COPY AS SELECT A, F FROM COUNTS");
    const QList<QStringList> expected(5, { "NUMBER", "22", "<null>", "0" });
    EXPECT_EQ(rows(*c,
                  "SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM USER_TAB_COLUMNS WHERE TABLE_NAME "
                  "= 'COUNTS' ORDER BY COLUMN_ID"),
        expected);
    EXPECT_EQ(rows(*c,
                  "SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME "
                  "= 'COUNTS_COPY' ORDER BY COLUMN_ID"),
        expected.mid(0, 2));
    exec(*c, "INSERT INTO COUNTS (A, D) VALUES (2.5, -1.5)");
    exec(*c, "DECLARE v counts.a%TYPE := 6.6; BEGIN INSERT INTO counts (a) VALUES (v); END;");
    EXPECT_EQ(rows(*c, "SELECT A, D FROM COUNTS ORDER BY A"), QList<QStringList>({ { "3", "-2" }, { "7", "<null>" } }));
}
TEST_F(EmbeddedTest, TemporaryTableCopiesKeepRowsOnlyWhenTheyLastTheSession)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE GLOBAL TEMPORARY TABLE EMP_TX ON COMMIT DELETE ROWS AS SELECT * FROM EMP");
    exec(*c, "CREATE GLOBAL TEMPORARY TABLE EMP_SESSION ON COMMIT PRESERVE ROWS AS SELECT * FROM EMP");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP_TX"), "0") << "the statement's commit empties it";
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP_SESSION"), value(*c, "SELECT COUNT(*) FROM EMP"));
    EXPECT_EQ(rows(*c, "SELECT TEMPORARY, DURATION FROM USER_TABLES WHERE TABLE_NAME = 'EMP_TX'"),
        QList<QStringList>({ { "Y", "SYS$TRANSACTION" } }));
    exec(*c, "INSERT INTO EMP_TX (EMPNO) VALUES (1)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP_TX"), "1");
}

TEST_F(EmbeddedTest, ConstraintViolationsGiveOracleErrors)
{
    auto c = logon("SALES", "sales");
    const QList<QPair<QString, QString>> cases = {
        { "INSERT INTO PRODUCTS VALUES (101, 'dup', 1, 'ST')",
            "ORA-00001: unique constraint (SALES.PK_PRODUCTS) violated" },
        { "INSERT INTO CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, EMAIL) VALUES (9, 'x', 'info@yamada.example')",
            "ORA-00001: unique constraint (SALES.UK_CUSTOMERS_EMAIL) violated" },
        { "INSERT INTO PRODUCTS (PRODUCT_ID, UNIT_PRICE) VALUES (300, 1)",
            "ORA-01400: cannot insert NULL into (\"SALES\".\"PRODUCTS\".\"PRODUCT_NAME\")" },
        { "UPDATE PRODUCTS SET PRODUCT_NAME = NULL WHERE PRODUCT_ID = 101",
            "ORA-01407: cannot update (\"SALES\".\"PRODUCTS\".\"PRODUCT_NAME\") to NULL" },
        { "INSERT INTO PRODUCTS VALUES (300, 'x', -1, 'ST')",
            "ORA-02290: check constraint (SALES.CK_PRODUCTS_PRICE) violated" },
        { "INSERT INTO ORDERS (ORDER_ID, CUSTOMER_ID, ORDER_DATE) VALUES (9, 99, SYSDATE)",
            "ORA-02291: integrity constraint (SALES.FK_ORDERS_CUSTOMER) violated - parent key not found" },
        { "DELETE FROM CUSTOMERS WHERE CUSTOMER_ID = 1",
            "ORA-02292: integrity constraint (SALES.FK_ORDERS_CUSTOMER) violated - child record found" },
        { "INSERT INTO PRODUCTS VALUES (300, 'x', 1, 'TOO LONG')",
            "ORA-12899: value too large for column \"SALES\".\"PRODUCTS\".\"CATEGORY\" (actual: 8, maximum: 2)" },
    };
    for (const auto& [sql, message] : cases)
        EXPECT_EQ(errorText([&, &sql = sql] { exec(*c, sql); }), message) << sql.toStdString();
    // A failed statement keeps the earlier work of the transaction.
    exec(*c, "INSERT INTO PRODUCTS VALUES (301, 'ok', 1, 'ST')");
    EXPECT_NE(oraCode([&] { exec(*c, "INSERT INTO PRODUCTS VALUES (301, 'dup', 1, 'ST')"); }), 0);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCT_ID = 301"), "1");
    // Deleting an order cascades to its items.
    EXPECT_EQ(exec(*c, "DELETE FROM ORDERS WHERE ORDER_ID = 1001"), 1);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ORDER_ITEMS WHERE ORDER_ID = 1001"), "0");
}

TEST_F(EmbeddedTest, DisabledConstraintsAreNotEnforcedAndEnableValidates)
{
    auto c = logon("SALES", "sales");
    exec(*c, "ALTER TABLE PRODUCTS DISABLE CONSTRAINT CK_PRODUCTS_PRICE");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'CK_PRODUCTS_PRICE'"), "DISABLED");
    exec(*c, "INSERT INTO PRODUCTS VALUES (300, 'x', -1, 'ST')");
    c->commit();
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE PRODUCTS ENABLE CONSTRAINT CK_PRODUCTS_PRICE"); }), 2293);
    exec(*c, "DELETE FROM PRODUCTS WHERE PRODUCT_ID = 300");
    exec(*c, "ALTER TABLE PRODUCTS ENABLE CONSTRAINT CK_PRODUCTS_PRICE");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'CK_PRODUCTS_PRICE'"), "ENABLED");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE PRODUCTS DISABLE PRIMARY KEY"); }), 2297);
    exec(*c, "ALTER TABLE PRODUCTS DISABLE PRIMARY KEY CASCADE");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'PK_PRODUCTS'"), "0");
    exec(*c, "INSERT INTO PRODUCTS VALUES (101, 'dup', 1, 'ST')");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE PRODUCTS ENABLE PRIMARY KEY"); }), 2437);
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'PK_PRODUCTS'"), "DISABLED");
}

TEST_F(EmbeddedTest, AlterTableKeepsRowsAndRowIds)
{
    auto c = logon("SCOTT", "tiger");
    const QString rowId = value(*c, "SELECT ROWID FROM EMP WHERE EMPNO = 7788");
    exec(*c, "ALTER TABLE EMP ADD (EMAIL VARCHAR2(40) DEFAULT 'n/a', PHONE VARCHAR2(20))");
    exec(*c, "ALTER TABLE EMP MODIFY (JOB VARCHAR2(20) NOT NULL)");
    exec(*c, "ALTER TABLE EMP DROP COLUMN PHONE");
    exec(*c, "ALTER TABLE EMP RENAME COLUMN EMAIL TO MAIL");
    EXPECT_EQ(rows(*c, "SELECT ENAME, MAIL FROM EMP WHERE ROWID = :R", { rowId }),
        QList<QStringList>({ { "SCOTT", "n/a" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP"), "14");
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP' AND COLUMN_ID >= 8 "
                  "OR (TABLE_NAME = 'EMP' AND COLUMN_NAME = 'JOB') ORDER BY COLUMN_ID"),
        QList<QStringList>({ { "JOB", "N" }, { "DEPTNO", "Y" }, { "MAIL", "Y" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO EMP (EMPNO) VALUES (1)"); }), 1400);
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE EMP ADD (SAL NUMBER)"); }), 1430);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP_DEPT_V"), "14") << "views still read the rebuilt table";
    EXPECT_EQ(oraCode([&] { exec(*c, "DROP TABLE DEPT"); }), 2449);
    exec(*c, "DROP TABLE DEPT CASCADE CONSTRAINTS");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'FK_DEPTNO'"), "0");
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT COUNT(*) FROM DEPT"); }), 942);
}

TEST_F(EmbeddedTest, ViewsSequencesSynonymsAndComments)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE OR REPLACE VIEW HIGH_PAID (NAME, SALARY) AS SELECT ENAME, SAL FROM EMP WHERE SAL >= 3000");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM HIGH_PAID"), "3");
    EXPECT_EQ(value(*c, "SELECT TEXT FROM USER_VIEWS WHERE VIEW_NAME = 'HIGH_PAID'"),
        "SELECT ENAME, SAL FROM EMP WHERE SAL >= 3000");
    EXPECT_EQ(
        rows(*c,
            "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'HIGH_PAID' ORDER BY COLUMN_ID"),
        QList<QStringList>({ { "NAME", "VARCHAR2" }, { "SALARY", "NUMBER" } }));
    exec(*c, "CREATE SYNONYM HP FOR HIGH_PAID");
    EXPECT_EQ(value(*c, "SELECT MAX(SALARY) FROM HP"), "5000");
    exec(*c, "COMMENT ON TABLE HIGH_PAID IS '高給'");
    exec(*c, "COMMENT ON COLUMN HIGH_PAID.NAME IS '氏名'");
    EXPECT_EQ(value(*c, "SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'HIGH_PAID'"), "高給");
    EXPECT_EQ(
        value(*c, "SELECT COMMENTS FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'HIGH_PAID' AND COLUMN_NAME = 'NAME'"),
        "氏名");
    exec(*c, "CREATE SEQUENCE S1 START WITH 10 INCREMENT BY 5 MAXVALUE 20 NOCACHE");
    EXPECT_EQ(
        rows(*c, "SELECT S1.NEXTVAL FROM EMP WHERE ROWNUM <= 3"), QList<QStringList>({ { "10" }, { "15" }, { "20" } }));
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT S1.NEXTVAL FROM DUAL"); }), 8004);
    exec(*c, "DROP SYNONYM HP");
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT * FROM HP"); }), 942);
    exec(*c, "DROP VIEW HIGH_PAID");
    exec(*c, "DROP SEQUENCE S1");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('HIGH_PAID', 'HP', 'S1')"), "0");
}

TEST_F(EmbeddedTest, SynonymsDependOnTheObjectsTheyName)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE SYNONYM EMPLOYEES FOR EMP");
    exec(*scott, "CREATE SYNONYM STAFF FOR EMPLOYEES");
    exec(*scott, "CREATE SYNONYM LATER FOR NOT_YET");
    exec(*scott, "CREATE SYNONYM FAR_EMP FOR SCOTT.EMP@FAR_AWAY");
    auto system = logon("SYSTEM", "kldemo");
    exec(*system, "CREATE PUBLIC SYNONYM SCOTT_DEPT FOR SCOTT.DEPT");
    const struct
    {
        const char* owner;
        const char* name;
        QList<QStringList>
            dependency; // REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, REFERENCED_LINK_NAME, DEPENDENCY_TYPE
    } cases[] = {
        { "SCOTT", "EMPLOYEES", { { "SCOTT", "EMP", "TABLE", "<null>", "HARD" } } },
        { "SCOTT", "STAFF", { { "SCOTT", "EMPLOYEES", "SYNONYM", "<null>", "HARD" } } },
        { "SCOTT", "LATER", { { "SCOTT", "NOT_YET", "NON-EXISTENT", "<null>", "HARD" } } },
        { "SCOTT", "FAR_EMP", { { "SCOTT", "EMP", "NON-EXISTENT", "FAR_AWAY", "HARD" } } },
        { "PUBLIC", "SCOTT_DEPT", { { "SCOTT", "DEPT", "TABLE", "<null>", "HARD" } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(*scott,
                      QString("SELECT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, REFERENCED_LINK_NAME, "
                              "DEPENDENCY_TYPE FROM ALL_DEPENDENCIES WHERE OWNER = '%1' AND NAME = '%2' AND TYPE = "
                              "'SYNONYM'")
                          .arg(c.owner, c.name)),
            c.dependency)
            << c.owner << "." << c.name;

    // The owner sees its own in USER_DEPENDENCIES; the DBA view lists every one, and a dropped synonym goes.
    const QString mine = "NAME IN ('EMPLOYEES', 'STAFF', 'LATER', 'FAR_EMP', 'SCOTT_DEPT')";
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_DEPENDENCIES WHERE TYPE = 'SYNONYM' AND " + mine), "4");
    exec(*scott, "CREATE TABLE NOT_YET (ID NUMBER)");
    EXPECT_EQ(value(*scott, "SELECT REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'LATER'"), "TABLE");
    exec(*scott, "DROP SYNONYM EMPLOYEES");
    EXPECT_EQ(
        rows(*system, "SELECT OWNER, NAME FROM DBA_DEPENDENCIES WHERE TYPE = 'SYNONYM' AND " + mine + " ORDER BY 1, 2"),
        (QList<QStringList> {
            { "PUBLIC", "SCOTT_DEPT" }, { "SCOTT", "FAR_EMP" }, { "SCOTT", "LATER" }, { "SCOTT", "STAFF" } }));
}

TEST_F(EmbeddedTest, AllViewsShowOnlyWhatTheUserMaySee)
{
    auto scott = logon("SCOTT", "tiger");
    auto sales = logon("SALES", "sales");
    const QString visible = "SELECT OWNER || '.' || TABLE_NAME FROM ALL_TABLES WHERE OWNER IN ('SCOTT', 'SALES') "
                            "ORDER BY 1";
    EXPECT_EQ(rows(*scott, visible),
        QList<QStringList>({ { "SALES.CUSTOMERS" }, { "SALES.ORDERS" }, { "SALES.ORDER_ITEMS" }, { "SALES.PRODUCTS" },
            { "SCOTT.BONUS" }, { "SCOTT.DEPT" }, { "SCOTT.EMP" }, { "SCOTT.SALGRADE" } }));
    EXPECT_EQ(rows(*sales, "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'SCOTT'").size(), 0);
    EXPECT_EQ(oraCode([&] { value(*sales, "SELECT COUNT(*) FROM SCOTT.EMP"); }), 942);
    exec(*scott, "GRANT SELECT ON EMP TO SALES");
    EXPECT_EQ(
        rows(*sales, "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'SCOTT'"), QList<QStringList>({ { "EMP" } }));
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM SCOTT.EMP"), "14");
    EXPECT_EQ(rows(*sales, "SELECT GRANTOR, PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_NAME = 'EMP'"),
        QList<QStringList>({ { "SCOTT", "SELECT" } }));
    EXPECT_EQ(oraCode([&] { exec(*sales, "DELETE FROM SCOTT.EMP"); }), 1031);
    exec(*scott, "REVOKE SELECT ON EMP FROM SALES");
    EXPECT_EQ(oraCode([&] { value(*sales, "SELECT COUNT(*) FROM SCOTT.EMP"); }), 942);
    EXPECT_EQ(oraCode([&] { value(*sales, "SELECT COUNT(*) FROM DBA_USERS"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*sales, "CREATE USER X IDENTIFIED BY y"); }), 1031);
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER IN ('SCOTT', 'SALES')"), "8");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER IN ('SCOTT', 'SALES')"), "8");
}

TEST_F(EmbeddedTest, UsersRolesAndGrants)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER APP IDENTIFIED BY \"Secret 1\" DEFAULT TABLESPACE USERS QUOTA UNLIMITED ON USERS");
    EXPECT_EQ(oraCode([] { logon("APP", "Secret 1"); }), 1045);
    exec(*admin, "CREATE ROLE APP_ROLE");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO APP_ROLE");
    exec(*admin, "GRANT APP_ROLE TO APP");
    auto app = logon("APP", "Secret 1");
    exec(*app, "CREATE TABLE T (A NUMBER)");
    EXPECT_EQ(rows(*app, "SELECT GRANTED_ROLE FROM USER_ROLE_PRIVS"), QList<QStringList>({ { "APP_ROLE" } }));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'APP_ROLE'"), "2");
    EXPECT_EQ(oraCode([&] { exec(*admin, "DROP USER APP"); }), 1922);
    EXPECT_EQ(oraCode([&] { exec(*admin, "GRANT FLY TO APP"); }), 990);
    EXPECT_EQ(oraCode([&] { exec(*admin, "GRANT CONNECT TO NOBODY"); }), 1917);
    app.reset();
    exec(*admin, "DROP USER APP CASCADE");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'APP'"), "0");
    exec(*admin, "ALTER USER SCOTT ACCOUNT LOCK");
    EXPECT_EQ(oraCode([] { logon("SCOTT", "tiger"); }), 28000);
}
