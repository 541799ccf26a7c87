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
}
