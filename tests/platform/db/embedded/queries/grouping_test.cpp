#include "statementcases.h"

using namespace platform::db;

// A query block whose rows are grouped gives only what is one value per group: the demo schema's EMP (14 rows in
// departments 10, 20 and 30) and DEPT (departments 10 to 40).
class GroupingTest : public StatementCasesTest
{
};

TEST_F(GroupingTest, SelectListHavingAndOrderByGiveOneValuePerGroup)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            // Without GROUP BY an aggregate makes one group of all rows.
            { "SELECT ENAME, COUNT(*) FROM EMP", 937 },
            { "SELECT DISTINCT DEPTNO, COUNT(*) FROM EMP", 937 },
            // DISTINCT rows are sorted by what they show.
            { "SELECT DISTINCT DEPTNO FROM EMP ORDER BY SAL", 1791 },
            { "SELECT DISTINCT E.DEPTNO, JOB J FROM EMP E WHERE DEPTNO < 20 ORDER BY DEPTNO + 1 DESC, J", 0,
                { "10|CLERK", "10|MANAGER", "10|PRESIDENT" } },
            { "SELECT COUNT(*) FROM EMP ORDER BY ENAME", 937 },
            { "SELECT COUNT(*) FROM EMP HAVING SAL > 0", 937 },
            { "SELECT ROWNUM, COUNT(*) FROM EMP", 937 },
            { "SELECT E.*, COUNT(*) FROM EMP E", 937 },
            { "SELECT COUNT(*), 'x', 2 + 3, MAX(SAL) - MIN(SAL) FROM EMP", 0, { "14|x|5|4200" } },
            { "SELECT COUNT(*) FROM EMP HAVING COUNT(*) > 10", 0, { "14" } },
            { "SELECT 1 FROM EMP HAVING COUNT(*) > 100", 0, {} },
            { "SELECT COUNT(*), (SELECT COUNT(*) FROM DEPT) FROM EMP", 0, { "14|4" } },
            // With GROUP BY: its expressions, whole, and what is built of them.
            { "SELECT DEPTNO, ENAME, COUNT(*) FROM EMP GROUP BY DEPTNO", 979 },
            { "SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING SAL > 1000", 979 },
            { "SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY DEPTNO ORDER BY SAL", 979 },
            { "SELECT * FROM EMP GROUP BY DEPTNO", 979 },
            { "SELECT DEPTNO + 1 FROM EMP GROUP BY DEPTNO * 2", 979 },
            { "SELECT 2 * DEPTNO FROM EMP GROUP BY DEPTNO * 2", 979 },
            // an alias of the select list is no column to group by; a column of that name is
            { "SELECT DEPTNO D, COUNT(*) FROM EMP GROUP BY D", 904 },
            { "SELECT DEPTNO SAL, COUNT(*) FROM EMP GROUP BY DEPTNO, SAL HAVING DEPTNO = 10 AND SAL > 4000", 0,
                { "10|1" } },
            { "SELECT DEPTNO * 2, COUNT(*) FROM EMP GROUP BY DEPTNO * 2 ORDER BY 1", 0, { "20|3", "40|5", "60|6" } },
            { "SELECT E.DEPTNO + 1, MAX(SAL) - MIN(SAL), 'x', COUNT(*) * DEPTNO FROM EMP E GROUP BY DEPTNO "
              "HAVING E.DEPTNO > 10 AND COUNT(*) > 1 ORDER BY DEPTNO",
                0, { "21|2200|x|100", "31|1900|x|180" } },
            { "SELECT CASE WHEN DEPTNO = 10 THEN 'a' ELSE 'b' END K, COUNT(*) N FROM EMP "
              "GROUP BY CASE WHEN DEPTNO = 10 THEN 'a' ELSE 'b' END ORDER BY N DESC, 1",
                0, { "b|11", "a|3" } },
            { "SELECT DEPTNO D, COUNT(*) SAL FROM EMP GROUP BY DEPTNO ORDER BY SAL, D", 0, { "10|3", "20|5", "30|6" } },
            { "SELECT * FROM DEPT GROUP BY LOC, DNAME, DEPTNO ORDER BY DEPTNO", 0,
                { "10|ACCOUNTING|NEW YORK", "20|RESEARCH|DALLAS", "30|SALES|CHICAGO", "40|OPERATIONS|BOSTON" } },
            { "SELECT DEPTNO, LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME), "
              "MAX(ENAME) KEEP (DENSE_RANK FIRST ORDER BY SAL) FROM EMP WHERE DEPTNO = 10 GROUP BY DEPTNO",
                0, { "10|CLARK,KING,MILLER|MILLER" } },
        });
}

TEST_F(GroupingTest, AnalyticsSubqueriesAndGroupingSetsKeepTheRules)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            // OVER makes no aggregate; its arguments may be aggregates of the groups.
            { "SELECT COUNT(*) OVER (), ENAME FROM EMP WHERE DEPTNO = 10 ORDER BY ENAME", 0,
                { "3|CLARK", "3|KING", "3|MILLER" } },
            { "SELECT DEPTNO, SUM(SAL) OVER () FROM EMP GROUP BY DEPTNO", 979 },
            { "SELECT DEPTNO, SUM(SUM(SAL)) OVER (), RANK() OVER (ORDER BY COUNT(*)) FROM EMP GROUP BY DEPTNO "
              "ORDER BY DEPTNO",
                0, { "10|29025|1", "20|29025|2", "30|29025|3" } },
            { "SELECT DEPTNO, RANK() OVER (ORDER BY SAL) FROM EMP GROUP BY DEPTNO", 979 },
            // Each query block on its own; an outer query's column is one value in the inner block.
            { "SELECT DNAME FROM DEPT WHERE DEPTNO IN (SELECT DEPTNO FROM EMP GROUP BY JOB)", 979 },
            { "SELECT DNAME, (SELECT D.LOC || COUNT(*) FROM EMP E WHERE E.DEPTNO = D.DEPTNO) FROM DEPT D "
              "WHERE DEPTNO < 30 ORDER BY 1",
                0, { "ACCOUNTING|NEW YORK3", "RESEARCH|DALLAS5" } },
            { "SELECT O.DEPTNO, (SELECT MAX(SAL) FROM EMP I WHERE I.DEPTNO = O.DEPTNO) FROM EMP O "
              "GROUP BY O.DEPTNO ORDER BY 1",
                0, { "10|5000", "20|3000", "30|2850" } },
            { "SELECT ENAME FROM EMP WHERE SAL > (SELECT AVG(SAL) FROM EMP) ORDER BY 1", 0,
                { "BLAKE", "CLARK", "FORD", "JONES", "KING", "SCOTT" } },
            { "SELECT COUNT(*) FROM (SELECT JOB, ENAME FROM EMP GROUP BY DEPTNO)", 979 },
            // ROLLUP, CUBE and GROUPING SETS group by every expression in them.
            { "SELECT DEPTNO, JOB, SUM(SAL), GROUPING(JOB) FROM EMP WHERE DEPTNO = 10 GROUP BY ROLLUP (DEPTNO, JOB) "
              "ORDER BY 1, 2",
                0,
                { "10|CLERK|1300|0", "10|MANAGER|2450|0", "10|PRESIDENT|5000|0", "10|<null>|8750|1",
                    "<null>|<null>|8750|1" } },
            { "SELECT DEPTNO, ENAME, SUM(SAL) FROM EMP GROUP BY ROLLUP (DEPTNO, JOB)", 979 },
            { "SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO = 10 GROUP BY GROUPING SETS ((DEPTNO), (JOB)) "
              "ORDER BY 1, 2",
                0, { "10|<null>|3", "<null>|CLERK|1", "<null>|MANAGER|1", "<null>|PRESIDENT|1" } },
            // the empty set is one group, with or without aggregates
            { "SELECT DEPTNO FROM EMP GROUP BY GROUPING SETS ((DEPTNO), ()) ORDER BY 1", 0,
                { "10", "20", "30", "<null>" } },
            { "SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY ROLLUP (DEPTNO) ORDER BY 1", 0,
                { "10|3", "20|5", "30|6", "<null>|14" } },
            { "SELECT MGR, COUNT(*) FROM EMP GROUP BY CUBE (DEPTNO, JOB)", 979 },
            { "SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY CUBE (DEPTNO) ORDER BY SAL", 979 },
        });
}

TEST_F(GroupingTest, AggregatesNestAndStayOutOfRowConditions)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT ENAME FROM EMP WHERE COUNT(*) > 1", 934 },
            { "SELECT DEPTNO FROM EMP GROUP BY COUNT(*)", 934 },
            { "SELECT 1 FROM EMP E JOIN DEPT D ON COUNT(*) > 1", 934 },
            { "SELECT LEVEL FROM DUAL CONNECT BY LEVEL < MAX(2)", 934 },
            { "UPDATE EMP SET SAL = MAX(SAL)", 934 },
            { "DELETE FROM EMP WHERE SAL > AVG(SAL)", 934 },
            { "INSERT INTO DEPT (DEPTNO) VALUES (COUNT(*))", 934 },
            { "MERGE INTO DEPT D USING EMP E ON (D.DEPTNO = E.DEPTNO) WHEN MATCHED THEN UPDATE SET LOC = MIN(E.JOB)",
                934 },
            { "UPDATE EMP SET SAL = (SELECT MAX(SAL) FROM EMP) WHERE 1 = 0", 0 },
            // The rows a hierarchical query walks are grouped as a table's are.
            { "SELECT LEVEL, COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR GROUP BY LEVEL "
              "HAVING COUNT(*) > 1 ORDER BY 1",
                0, { "2|3", "3|8", "4|2" } },
            { "SELECT LEVEL, ENAME, COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
              "GROUP BY LEVEL",
                979 },
            // Aggregates of aggregates: one row over the groups, so no GROUP BY expression outside them.
            { "SELECT MAX(COUNT(*)), ROUND(MIN(AVG(SAL)), 2) + 1 FROM EMP GROUP BY DEPTNO", 0, { "6|1567.67" } },
            { "WITH T AS (SELECT DEPTNO, SAL FROM EMP) SELECT LISTAGG(MAX(SAL), ',') WITHIN GROUP (ORDER BY COUNT(*)) "
              "FROM T WHERE SAL > :1 GROUP BY DEPTNO HAVING COUNT(*) > 1",
                0, { "5000,3000,2850" } },
            { "SELECT MAX(COUNT(*)) FROM EMP", 978 },
            { "SELECT DEPTNO, MAX(COUNT(*)) FROM EMP GROUP BY DEPTNO", 937 },
            { "SELECT COUNT(*), MAX(COUNT(*)) FROM EMP GROUP BY DEPTNO", 937 },
            { "SELECT MAX(MAX(COUNT(*))) FROM EMP GROUP BY DEPTNO", 935 },
        });
}

TEST_F(GroupingTest, PlsqlVariablesAreConstantsOfTheGroup)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KL_OUT (N NUMBER)");
    exec(*c,
        "DECLARE\n  v NUMBER := 100;\n  n NUMBER;\nBEGIN\n"
        "  SELECT v + COUNT(*) INTO n FROM EMP WHERE DEPTNO = v / 10;\n"
        "  INSERT INTO KL_OUT VALUES (n);\nEND;");
    EXPECT_EQ(value(*c, "SELECT N FROM KL_OUT"), "103");
    EXPECT_EQ(
        oraCode([&] { exec(*c, "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT SAL + COUNT(*) INTO n FROM EMP;\nEND;"); }), 937);
}

TEST_F(GroupingTest, RollupAndCubeWithoutAggregatesGiveOneRowPerGroup)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT DEPTNO, GROUPING(DEPTNO) FROM EMP GROUP BY ROLLUP(DEPTNO) ORDER BY 1", 0,
                { "10|0", "20|0", "30|0", "<null>|1" } },
            { "SELECT DEPTNO, JOB, GROUPING_ID(DEPTNO, JOB) FROM EMP WHERE DEPTNO = 10 GROUP BY CUBE(DEPTNO, JOB) "
              "ORDER BY 3, 2",
                0,
                { "10|CLERK|0", "10|MANAGER|0", "10|PRESIDENT|0", "10|<null>|1", "<null>|CLERK|2", "<null>|MANAGER|2",
                    "<null>|PRESIDENT|2", "<null>|<null>|3" } },
            { "SELECT 'all' FROM EMP GROUP BY ROLLUP(DEPTNO) HAVING GROUPING(DEPTNO) = 1", 0, { "all" } },
            { "SELECT DEPTNO FROM EMP GROUP BY GROUPING SETS((DEPTNO), ()) ORDER BY 1", 0,
                { "10", "20", "30", "<null>" } },
        });
}

TEST_F(GroupingTest, OrderByGroupingOrdersTheRowsOfEveryGroupingSet)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            // the totals after the rows they add up, the grand total last
            { "SELECT DEPTNO, JOB, SUM(SAL) FROM EMP WHERE DEPTNO IN (10, 20) GROUP BY ROLLUP (DEPTNO, JOB) "
              "ORDER BY DEPTNO, GROUPING(JOB), JOB",
                0,
                { "10|CLERK|1300", "10|MANAGER|2450", "10|PRESIDENT|5000", "10|<null>|8750", "20|ANALYST|6000",
                    "20|CLERK|1900", "20|MANAGER|2975", "20|<null>|10875", "<null>|<null>|19625" } },
            // the grand total first, then each department's total before its rows
            { "SELECT DEPTNO, JOB, COUNT(*) N FROM EMP WHERE DEPTNO <> 20 GROUP BY ROLLUP (DEPTNO, JOB) "
              "ORDER BY GROUPING(DEPTNO) DESC, DEPTNO, GROUPING(JOB) DESC, N DESC, JOB",
                0,
                { "<null>|<null>|9", "10|<null>|3", "10|CLERK|1", "10|MANAGER|1", "10|PRESIDENT|1", "30|<null>|6",
                    "30|SALESMAN|4", "30|CLERK|1", "30|MANAGER|1" } },
            { "SELECT DEPTNO, JOB FROM EMP WHERE DEPTNO = 10 GROUP BY CUBE (DEPTNO, JOB) "
              "ORDER BY GROUPING_ID(DEPTNO, JOB) DESC, JOB DESC",
                0,
                { "<null>|<null>", "<null>|PRESIDENT", "<null>|MANAGER", "<null>|CLERK", "10|<null>", "10|PRESIDENT",
                    "10|MANAGER", "10|CLERK" } },
            // an aggregate the select list does not show
            { "SELECT DEPTNO FROM EMP GROUP BY ROLLUP (DEPTNO) ORDER BY SUM(SAL)", 0, { "10", "30", "20", "<null>" } },
            { "SELECT DEPTNO FROM EMP GROUP BY ROLLUP (DEPTNO) ORDER BY GROUPING(DEPTNO), 2", 1785 },
            { "SELECT DEPTNO FROM EMP GROUP BY ROLLUP (DEPTNO) ORDER BY GROUPING(DEPTNO), SAL", 979 },
        });
}
