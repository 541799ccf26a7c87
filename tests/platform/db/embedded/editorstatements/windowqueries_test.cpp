#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

} // namespace

// DBMS_LOB.GETLENGTH of an empty LOB in PL/SQL is 0, whether the LOB was made in the block or read from a row; of
// NULL, NULL.
TEST_F(EmbeddedTest, LengthOfAnEmptyLobIsZero)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE DOCS (ID NUMBER, BODY CLOB, DATA BLOB)");
    exec(*scott, "INSERT INTO DOCS VALUES (1, EMPTY_CLOB(), EMPTY_BLOB())");
    exec(*scott, "INSERT INTO DOCS VALUES (2, NULL, NULL)");
    exec(*scott, "CREATE TABLE LENGTHS (CASE_NAME VARCHAR2(20), LEN NUMBER)");
    exec(*scott,
        "DECLARE C CLOB := EMPTY_CLOB(); B BLOB; N CLOB; L NUMBER; BEGIN "
        "L := DBMS_LOB.GETLENGTH(C); INSERT INTO LENGTHS VALUES ('made', L); "
        "SELECT BODY, DATA INTO C, B FROM DOCS WHERE ID = 1; "
        "L := DBMS_LOB.GETLENGTH(C); INSERT INTO LENGTHS VALUES ('read clob', L); "
        "L := DBMS_LOB.GETLENGTH(B); INSERT INTO LENGTHS VALUES ('read blob', L); "
        "SELECT BODY INTO N FROM DOCS WHERE ID = 2; "
        "L := DBMS_LOB.GETLENGTH(N); INSERT INTO LENGTHS VALUES ('null', L); END;");
    EXPECT_EQ(rows(*scott, "SELECT CASE_NAME, LEN FROM LENGTHS"),
        Rows({ { "made", "0" }, { "read clob", "0" }, { "read blob", "0" }, { "null", "<null>" } }));
}

// The types of expressions as Oracle describes them, which the grids and the console size their columns from.
TEST_F(EmbeddedTest, ExpressionTypesAreDescribedAsOracleDescribesThem)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott,
        "CREATE VIEW TYPED_V AS SELECT TO_CHAR(SAL) AS SAL_TEXT, TO_CHAR(ENAME) AS NAME_TEXT, CEIL(SAL) AS C, "
        "FLOOR(SAL) AS F, POWER(SAL, 2) AS P, SQRT(SAL) AS Q, SIGN(SAL) AS S, SYSDATE + 1 AS TOMORROW, "
        "HIREDATE - 1 AS DAY_BEFORE FROM EMP");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TYPED_V' "
                  "ORDER BY COLUMN_ID"),
        Rows({ { "SAL_TEXT", "VARCHAR2", "40" }, { "NAME_TEXT", "VARCHAR2", "10" }, { "C", "NUMBER", "22" },
            { "F", "NUMBER", "22" }, { "P", "NUMBER", "22" }, { "Q", "NUMBER", "22" }, { "S", "NUMBER", "22" },
            { "TOMORROW", "DATE", "7" }, { "DAY_BEFORE", "DATE", "7" } }));
    // TO_CHAR of a date with a format is as wide as the format's widest result.
    exec(*scott,
        "CREATE VIEW DATES_V AS SELECT TO_CHAR(HIREDATE, 'YYYY-MM-DD') AS ISO, TO_CHAR(HIREDATE, 'DD MONTH YYYY "
        "HH24:MI:SS') AS LONG_FORM, TO_CHAR(HIREDATE, 'FMDay, \"the\" DD') AS SPOKEN, TO_CHAR(SYSTIMESTAMP, "
        "'HH24:MI:SS.FF3') AS STAMP FROM EMP");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DATES_V' "
                  "ORDER BY COLUMN_ID"),
        Rows({ { "ISO", "VARCHAR2", "10" }, { "LONG_FORM", "VARCHAR2", "26" }, { "SPOKEN", "VARCHAR2", "17" },
            { "STAMP", "VARCHAR2", "12" } }));
    // The root's value of a column in a hierarchy has that column's type.
    exec(*scott,
        "CREATE VIEW TREE_V AS SELECT CONNECT_BY_ROOT ENAME AS TOP_NAME, CONNECT_BY_ROOT HIREDATE AS TOP_HIRED, "
        "CONNECT_BY_ROOT SAL AS TOP_SAL FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TREE_V' "
                  "ORDER BY COLUMN_ID"),
        Rows({ { "TOP_NAME", "VARCHAR2", "10" }, { "TOP_HIRED", "DATE", "7" }, { "TOP_SAL", "NUMBER", "22" } }));
}

// The dependency queries of the object windows read the base tables when the user may: a view on two tables of
// another owner lists both, a role or a user who may not read the dictionary is refused.
TEST_F(EmbeddedTest, DependencyQueriesReadTheBaseTables)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE VIEW STAFF_DEPT_V AS SELECT E.ENAME, D.DNAME FROM EMP E JOIN DEPT D ON D.DEPTNO = E.DEPTNO");
    auto system = logon("SYSTEM", "kldemo");
    const QString dependencies = QStringLiteral(
        "SELECT U1.NAME, O1.NAME, DECODE(O1.TYPE#, 2, 'TABLE', 4, 'VIEW', 'OTHER'), U2.NAME, O2.NAME, "
        "DECODE(O2.TYPE#, 2, 'TABLE', 4, 'VIEW', 'OTHER') FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, "
        "SYS.OBJ$ O2, SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ# AND "
        "O2.OWNER# = U2.USER# AND O1.NAME = 'STAFF_DEPT_V' ORDER BY O2.NAME");
    EXPECT_EQ(rows(*system, dependencies),
        Rows({ { "SCOTT", "STAFF_DEPT_V", "VIEW", "SCOTT", "DEPT", "TABLE" },
            { "SCOTT", "STAFF_DEPT_V", "VIEW", "SCOTT", "EMP", "TABLE" } }));

    // USER$ tells users from roles, never shows a password and gives the account status as Oracle numbers it.
    exec(*system, "CREATE USER LOCKED_ONE IDENTIFIED BY \"Secret_1\" ACCOUNT LOCK PASSWORD EXPIRE");
    EXPECT_EQ(rows(*system,
                  "SELECT NAME, TYPE#, NVL(PASSWORD, '-'), ASTATUS FROM SYS.USER$ WHERE NAME IN ('SCOTT', "
                  "'CONNECT', 'LOCKED_ONE') ORDER BY NAME"),
        Rows({ { "CONNECT", "0", "-", "0" }, { "LOCKED_ONE", "1", "-", "9" }, { "SCOTT", "1", "-", "0" } }));
    EXPECT_EQ(value(*system,
                  "SELECT COUNT(*) FROM SYS.USER$ U, SYS.TS$ T WHERE U.NAME = 'SCOTT' AND T.TS# = U.DATATS# AND "
                  "T.NAME = 'USERS'"),
        "1");
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT * FROM SYS.USER$ WHERE ROWNUM = 1"); }), 942);
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT * FROM SYS.DEPENDENCY$ WHERE ROWNUM = 1"); }), 942);
}

// The materialized view log's page joins the log to its table on the row's address, outer: a row deleted since
// stays in the answer with the table's columns empty.
TEST_F(EmbeddedTest, OuterJoinOnTheRowAddress)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ITEMS (ID NUMBER, NAME VARCHAR2(10))");
    exec(*scott, "INSERT INTO ITEMS VALUES (1, 'kept')");
    exec(*scott, "INSERT INTO ITEMS VALUES (2, 'gone')");
    exec(*scott, "CREATE MATERIALIZED VIEW LOG ON ITEMS WITH ROWID");
    exec(*scott, "UPDATE ITEMS SET NAME = 'kept 2' WHERE ID = 1");
    exec(*scott, "DELETE FROM ITEMS WHERE ID = 2");
    exec(*scott, "COMMIT");
    EXPECT_EQ(rows(*scott,
                  "SELECT B.*, A.DMLTYPE$$ FROM SCOTT.MLOG$_ITEMS A, SCOTT.ITEMS B WHERE A.M_ROW$$ = B.ROWID(+) "
                  "ORDER BY A.DMLTYPE$$"),
        Rows({ { "<null>", "<null>", "D" }, { "1", "kept 2", "U" } }));
    // The mark on the other side, and a plain join, answer as well.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_ITEMS A, ITEMS B WHERE B.ROWID = A.M_ROW$$(+)"), "1");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MLOG$_ITEMS A, ITEMS B WHERE A.M_ROW$$ = B.ROWID"), "1");
}
