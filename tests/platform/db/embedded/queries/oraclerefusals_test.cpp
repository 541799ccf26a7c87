#include "statementcases.h"

using namespace platform::db;

// What Oracle refuses, refused with Oracle's number, and the answers of the conversions that read a value's parts.
class OracleRefusalsTest : public StatementCasesTest
{
};

TEST_F(OracleRefusalsTest, RefusedStatementsGiveOraclesErrors)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", 1428 },
            { "SELECT INSTR('abcb', 'b', -1, 2) FROM DUAL", 0, { "2" } },
            { "SELECT TRIM('ab' FROM 'abc') FROM DUAL", 30001 },
            { "SELECT TRIM('a' FROM 'abca') FROM DUAL", 0, { "bc" } },
            { "CREATE TRIGGER KL_T BEFORE INSERT ON DEPT WHEN (1 = 1) BEGIN NULL; END;", 4077 },
            { "CREATE SEQUENCE KL_FIVE MAXVALUE 5 CYCLE", 4013 },
            { "CREATE SEQUENCE KL_TEN MINVALUE 1 MAXVALUE 10 CYCLE CACHE 9", 4013 },
            { "CREATE SEQUENCE KL_HUNDRED MAXVALUE 100 CYCLE CACHE 10", 0 },
            { "SELECT ENAME FROM EMP WHERE EMPNO = KL_HUNDRED.NEXTVAL", 2287 },
            { "SELECT ENAME FROM EMP WHERE EMPNO = KL_HUNDRED.CURRVAL", 2287 },
            { "SELECT ENAME FROM EMP ORDER BY 3", 1785 },
            { "SELECT ENAME FROM EMP WHERE ROW_NUMBER() OVER (ORDER BY SAL) = 1", 30483 },
            { "SELECT 1 FROM DUAL UNION SELECT 'a' FROM DUAL", 1790 },
            { "SELECT SYSDATE FROM DUAL UNION ALL SELECT 1 FROM DUAL", 1790 },
            { "SELECT NULL FROM DUAL UNION ALL SELECT 1 FROM DUAL", 0, { "<null>", "1" } },
            { "SELECT ENAME FROM EMP WHERE DEPTNO = 10 UNION SELECT DNAME FROM DEPT ORDER BY DNAME", 904 },
            { "SELECT ENAME N FROM EMP WHERE DEPTNO = 10 UNION SELECT DNAME FROM DEPT WHERE DEPTNO = 10 ORDER BY N", 0,
                { "ACCOUNTING", "CLARK", "KING", "MILLER" } },
        });
}

TEST_F(OracleRefusalsTest, UnknownPackageFunctionIsNamedAsWritten)
{
    auto c = logon("SCOTT", "tiger");
    EXPECT_EQ(errorText([&] { value(*c, "SELECT UTL_RAW.NO_SUCH(1) FROM DUAL"); }),
        "ORA-00904: \"UTL_RAW\".\"NO_SUCH\": invalid identifier");
}

TEST_F(OracleRefusalsTest, OuterJoinMarksFollowOraclesRules)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO OR D.DEPTNO = 40", 1719 },
            { "SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) IN (10, 20)", 1719 },
            { "SELECT E.ENAME FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO(+)", 25156 },
            { "SELECT E.ENAME FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO, BONUS B WHERE B.ENAME(+) = E.ENAME",
                25156 },
            { "SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO(+) = D.DEPTNO AND D.LOC(+) = E.JOB", 1416 },
            { "SELECT E.ENAME FROM EMP E JOIN DEPT D USING (DEPTNO) WHERE D.DEPTNO = 10", 25154 },
            { "SELECT ENAME, DEPTNO FROM EMP JOIN DEPT USING (DEPTNO) WHERE DEPTNO = 10 AND ENAME = 'KING'", 0,
                { "KING|10" } },
            { "SELECT D.DNAME, COUNT(E.EMPNO) FROM DEPT D, EMP E WHERE E.DEPTNO(+) = D.DEPTNO AND E.SAL(+) > 2000 "
              "GROUP BY D.DNAME ORDER BY 1",
                0, { "ACCOUNTING|2", "OPERATIONS|0", "RESEARCH|3", "SALES|1" } },
        });
}

TEST_F(OracleRefusalsTest, DatesAndCodesReadAsOracleReadsThem)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT TO_DATE('2023-02-30', 'YYYY-MM-DD') FROM DUAL", 1839 },
            { "SELECT TO_DATE('2023-04-31', 'YYYY-MM-DD') FROM DUAL", 1839 },
            { "SELECT TO_DATE('2023-02-32', 'YYYY-MM-DD') FROM DUAL", 1847 },
            { "SELECT TO_CHAR(TO_DATE('2024-02-29', 'YYYY-MM-DD'), 'DD.MM.YYYY') FROM DUAL", 0, { "29.02.2024" } },
            { "SELECT TO_DATE('0', 'J') FROM DUAL", 1854 },
            { "SELECT TO_CHAR(TO_DATE('2451545', 'J'), 'YYYY-MM-DD') FROM DUAL", 0, { "2000-01-01" } },
            { "SELECT TO_CHAR(TO_DATE('01-01-99', 'DD-MM-RRRR'), 'YYYY') FROM DUAL", 0, { "1999" } },
            { "SELECT TO_CHAR(TO_DATE('01-01-0099', 'DD-MM-RRRR'), 'YYYY') FROM DUAL", 0, { "0099" } },
            { "SELECT TO_CHAR(TO_DATE('01-01-12', 'DD-MM-RRRR'), 'YYYY') FROM DUAL", 0, { "2012" } },
            { "SELECT ASCII('é'), ASCII('A'), ASCII('€uro') FROM DUAL", 0, { "50089|65|14844588" } },
        });
}

TEST_F(OracleRefusalsTest, NestedTablesCompareAsMultisets)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KL_OUT (K VARCHAR2(20), R VARCHAR2(5))");
    exec(*c,
        "DECLARE\n  TYPE nums IS TABLE OF NUMBER;\n  none nums;\n"
        "  PROCEDURE put(k VARCHAR2, b BOOLEAN) IS\n"
        "    r VARCHAR2(5) := CASE WHEN b THEN 'true' WHEN NOT b THEN 'false' ELSE 'null' END;\n"
        "  BEGIN\n    INSERT INTO KL_OUT VALUES (k, r);\n  END;\n"
        "BEGIN\n"
        "  put('a order', nums(1, 2) = nums(2, 1));\n  put('b count', nums(1, 2) = nums(1, 2, 2));\n"
        "  put('c repeats', nums(1, 1, 2) = nums(1, 2, 2));\n  put('d differ', nums(1, 2) <> nums(3, 1));\n"
        "  put('e null', none = nums(1));\n"
        "END;");
    EXPECT_EQ(rows(*c, "SELECT K || '=' || R FROM KL_OUT ORDER BY K"),
        (QList<QStringList> {
            { "a order=true" }, { "b count=false" }, { "c repeats=false" }, { "d differ=true" }, { "e null=null" } }));
}
