/*
 * Runs Oracle-style SQL through the fixture's helpers and compares the results with values worked
 * out by hand from the EMP and DEPT sample tables, which no test here creates. Each test logs on
 * for itself as SCOTT, then uses exec for statements, rows or value for queries, and oraCode where
 * a statement must fail with a given ORA number. Query results are compared as text, so number
 * formatting is part of what is checked. The merge and dictionary tests also create objects in
 * that schema, and their later checks depend on the statements before them.
 */
#include "embeddedfixture.h"

using namespace platform::db;

TEST_F(EmbeddedTest, MergeUpdatesDeletesAndInsertsInOneStatement)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE BONUSES (EMPNO NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    // The three rows take different paths: 7369 is in department 20 and stays untouched, 7499 is
    // updated and then deleted, and 7521 is only updated.
    for (const char* row : { "7369, 100", "7499, 100", "7521, 100" })
        exec(*c, QStringLiteral("INSERT INTO BONUSES VALUES (%1)").arg(QString::fromLatin1(row)));
    const qint64 merged = exec(*c,
        "MERGE INTO BONUSES B USING (SELECT EMPNO, SAL FROM EMP WHERE DEPTNO = 30) E ON (B.EMPNO = E.EMPNO) "
        "WHEN MATCHED THEN UPDATE SET B.AMOUNT = B.AMOUNT + E.SAL * 0.1 DELETE WHERE E.SAL > 1500 "
        "WHEN NOT MATCHED THEN INSERT (B.EMPNO, B.AMOUNT) VALUES (E.EMPNO, E.SAL * 0.05) WHERE E.SAL < 2000");
    // Two updates plus three inserts. The deleted row 7499 counts once, as an update, and 7698
    // counts for nothing because its salary of 2850 fails the insert condition.
    EXPECT_EQ(merged, 5);
    // 7521 gets 100 + 1250 * 0.1 = 225, while an inserted row gets 5 percent of its salary, such
    // as 1250 * 0.05 = 62.5 for 7654.
    EXPECT_EQ(rows(*c, "SELECT EMPNO, AMOUNT FROM BONUSES ORDER BY EMPNO"),
        (QList<QStringList> {
            { "7369", "100" }, { "7521", "225" }, { "7654", "62.5" }, { "7844", "75" }, { "7900", "47.5" } }));
    // The insert branch alone, with a bind.
    exec(*c,
        "MERGE INTO BONUSES B USING DEPT D ON (B.EMPNO = D.DEPTNO) WHEN NOT MATCHED THEN INSERT VALUES "
        "(D.DEPTNO, :AMOUNT)",
        { 1 });
    // DEPT has four departments, numbered 10 to 40, and each is inserted with the bound amount 1.
    // The filter keeps out the employee rows from the first merge.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) || '/' || SUM(AMOUNT) FROM BONUSES WHERE EMPNO < 100"), "4/4");
    // A target row that several source rows match is an error, and the statement leaves nothing behind.
    exec(*c, "INSERT INTO BONUSES VALUES (7698, 0)");
    // 7698 manages five employees, so five source rows compete to update one target row.
    EXPECT_EQ(oraCode([&] {
        exec(*c, "MERGE INTO BONUSES B USING EMP E ON (B.EMPNO = E.MGR) WHEN MATCHED THEN UPDATE SET AMOUNT = 1");
    }),
        30926);
    // Still just the four department rows; the new 7698 row has kept its 0.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM BONUSES WHERE AMOUNT = 1"), "4");
}

TEST_F(EmbeddedTest, GroupingSetsRollupAndCube)
{
    auto c = logon("SCOTT", "tiger");
    // ROLLUP adds a subtotal per department and a grand total. GROUPING returns 1 where a null
    // stands for a column that was rolled up, which tells it from a null in the data.
    EXPECT_EQ(rows(*c,
                  "SELECT DEPTNO, JOB, SUM(SAL), GROUPING(DEPTNO), GROUPING(JOB) FROM EMP WHERE DEPTNO = 10 "
                  "GROUP BY ROLLUP(DEPTNO, JOB) ORDER BY 1, 2"),
        (QList<QStringList> { { "10", "CLERK", "1300", "0", "0" }, { "10", "MANAGER", "2450", "0", "0" },
            { "10", "PRESIDENT", "5000", "0", "0" }, { "10", "<null>", "8750", "0", "1" },
            { "<null>", "<null>", "8750", "1", "1" } }));
    // CUBE gives 6 department and job pairs, 2 departments, 4 jobs and 1 total, hence 13.
    // GROUPING_ID reads the GROUPING flags as bits with DEPTNO the higher: grouping by DEPTNO
    // alone gives 1, by JOB alone 2, and the grand total 3.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT COUNT(*) FROM (SELECT DEPTNO, JOB, COUNT(*) FROM EMP WHERE DEPTNO IN (10, 20) GROUP BY CUBE(DEPTNO, "
          "JOB))",
            "13" },
        { "SELECT COUNT(*) FROM (SELECT DEPTNO, JOB FROM EMP WHERE DEPTNO = 10 GROUP BY DEPTNO, ROLLUP(JOB))", "4" },
        { "SELECT SUM(S) FROM (SELECT SUM(SAL) S, GROUPING_ID(DEPTNO, JOB) G FROM EMP GROUP BY GROUPING SETS "
          "((DEPTNO), (JOB), ())) WHERE G = 3",
            "29025" },
        { "SELECT LISTAGG(G, ',') WITHIN GROUP (ORDER BY G) FROM (SELECT DISTINCT GROUPING_ID(DEPTNO, JOB) G FROM EMP "
          "GROUP BY GROUPING SETS ((DEPTNO), (JOB), ()))",
            "1,2,3" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
}

TEST_F(EmbeddedTest, RegularExpressionFunctions)
{
    auto c = logon("SCOTT", "tiger");
    // The trailing arguments are start position, occurrence, return option, match flags and group,
    // as far as each function takes them. Return option 1 gives the position after the match, so
    // 'b' in 'abc' yields 3. Counting '123' from position 3 skips the first copy and leaves 4.
    // Groups are numbered by opening parenthesis, which makes (78) the fourth.
    const QList<QPair<QString, QString>> cases = {
        { "REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,')", ", Redwood Shores," },
        { "REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6)", "37" },
        { "REGEXP_INSTR('abc', 'b', 1, 1, 1)", "3" },
        { "REGEXP_REPLACE('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ')",
            "500 Oracle Parkway, Redwood Shores, CA" },
        { "REGEXP_REPLACE('John Doe', '(\\w+) (\\w+)', '\\2, \\1')", "Doe, John" },
        { "REGEXP_REPLACE('aaa', 'a', 'b', 1, 2)", "aba" },
        { "REGEXP_COUNT('123123123123123', '123', 3, 'i')", "4" },
        { "REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4)", "78" },
        { "NVL(REGEXP_SUBSTR('abc', 'x'), 'none')", "none" },
        { "(SELECT COUNT(*) FROM EMP WHERE REGEXP_LIKE(ENAME, '^s', 'i'))", "2" },
        { "(SELECT COUNT(*) FROM EMP WHERE REGEXP_LIKE(ENAME, '^s'))", "0" },
        { "REGEXP_COUNT('a.b' || CHR(10) || 'c', '^.', 1, 'm')", "2" },
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    // An unknown match flag must raise an error rather than be ignored.
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT REGEXP_COUNT('a', 'a', 1, 'q') FROM DUAL"); }), 1760);
}

TEST_F(EmbeddedTest, AnalyticFunctionsWithWindows)
{
    auto c = logon("SCOTT", "tiger");
    // LAST_VALUE and NTH_VALUE spell out the full frame because the default one ends at the
    // current row, where LAST_VALUE would return each row's own name. NTILE(2) over three rows
    // puts the extra row in the first bucket, and ROWS 1 PRECEDING sums neighbours, as in 1300 +
    // 2450 = 3750.
    EXPECT_EQ(rows(*c,
                  "SELECT ENAME, FIRST_VALUE(ENAME) OVER (ORDER BY SAL DESC), LAST_VALUE(ENAME) OVER (ORDER BY SAL "
                  "DESC ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING), NTH_VALUE(ENAME, 2) OVER (ORDER BY "
                  "SAL DESC ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING), NTILE(2) OVER (ORDER BY SAL), "
                  "ROUND(RATIO_TO_REPORT(SAL) OVER (), 4), PERCENT_RANK() OVER (ORDER BY SAL), ROUND(CUME_DIST() OVER "
                  "(ORDER BY SAL), 4), SUM(SAL) OVER (ORDER BY SAL ROWS 1 PRECEDING) FROM EMP WHERE DEPTNO = 10 ORDER "
                  "BY SAL"),
        (QList<QStringList> {
            { "MILLER", "KING", "MILLER", "CLARK", "1", "0.1486", "0", "0.3333", "1300" },
            { "CLARK", "KING", "MILLER", "CLARK", "1", "0.28", "0.5", "0.6667", "3750" },
            { "KING", "KING", "MILLER", "CLARK", "2", "0.5714", "1", "1", "7450" },
        }));
    // WHERE applies before the analytic function, so KING is alone in the partition and the ratio
    // is 1, not 5000 / 8750.
    EXPECT_EQ(value(*c,
                  "SELECT MAX(R) FROM (SELECT RATIO_TO_REPORT(SAL) OVER (PARTITION BY DEPTNO) R FROM EMP WHERE ENAME = "
                  "'KING')"),
        "1");
}

TEST_F(EmbeddedTest, RecursiveWithReadsItself)
{
    auto c = logon("SCOTT", "tiger");
    // Each pass reads the row the previous one produced, multiplying F by the next K; the
    // recursion ends when K reaches 5 and the filter yields no row.
    EXPECT_EQ(value(*c,
                  "WITH N (K, F) AS (SELECT 1, 1 FROM DUAL UNION ALL SELECT K + 1, F * (K + 1) FROM N WHERE K < 5) "
                  "SELECT LISTAGG(F, ',') WITHIN GROUP (ORDER BY K) FROM N"),
        "1,2,6,24,120");
    // The walk starts at KING, who has no manager, and reaches SMITH and ADAMS at level 4. A count
    // of 14 shows that every employee was visited once.
    EXPECT_EQ(value(*c,
                  "WITH R (EMPNO, ENAME, LVL) AS (SELECT EMPNO, ENAME, 1 FROM EMP WHERE MGR IS NULL UNION ALL SELECT "
                  "E.EMPNO, E.ENAME, R.LVL + 1 FROM EMP E JOIN R ON E.MGR = R.EMPNO) SELECT MAX(LVL) || '/' || "
                  "COUNT(*) FROM R"),
        "4/14");
}

TEST_F(EmbeddedTest, ViewOptionsAndTriggerStatesShowInTheDictionary)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE VIEW RO_EMP AS SELECT * FROM EMP WITH READ ONLY");
    exec(*c, "CREATE VIEW CK_EMP AS SELECT * FROM EMP WHERE DEPTNO = 10 WITH CHECK OPTION CONSTRAINT CK_EMP_OPT");
    // Type V marks the check option and O the read-only view. Only the check option was given a
    // name, so the other one is reported as generated.
    EXPECT_EQ(rows(*c,
                  "SELECT TABLE_NAME, CONSTRAINT_TYPE, GENERATED FROM USER_CONSTRAINTS WHERE TABLE_NAME IN ('RO_EMP', "
                  "'CK_EMP') ORDER BY 1"),
        (QList<QStringList> { { "CK_EMP", "V", "USER NAME" }, { "RO_EMP", "O", "GENERATED NAME" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "DELETE FROM RO_EMP"); }), 42399);
    exec(*c, "CREATE TRIGGER EMP_AUDIT BEFORE INSERT ON EMP FOR EACH ROW BEGIN NULL; END;");
    // Queries the dictionary afresh on each call, so it sees the effect of the ALTER just before
    // it.
    auto status = [&] { return value(*c, "SELECT STATUS FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'EMP_AUDIT'"); };
    exec(*c, "ALTER TRIGGER EMP_AUDIT DISABLE");
    EXPECT_EQ(status(), "DISABLED");
    exec(*c, "ALTER TABLE EMP ENABLE ALL TRIGGERS");
    EXPECT_EQ(status(), "ENABLED");
    exec(*c, "ALTER TABLE EMP DISABLE ALL TRIGGERS");
    EXPECT_EQ(status(), "DISABLED");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TRIGGER NO_SUCH_TRIGGER ENABLE"); }), 4080);
}

TEST_F(EmbeddedTest, RowLimitingClause)
{
    auto c = logon("SCOTT", "tiger");
    // Salaries run 5000, 3000, 3000 from the top, so two rows WITH TIES become three. Twenty
    // percent of 14 rows is 2.8, which rounds up to 3. OFFSET 1 skips 7369, and KING has no tie
    // for first place.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT COUNT(*) FROM (SELECT ENAME, SAL FROM EMP ORDER BY SAL DESC FETCH FIRST 2 ROWS WITH TIES)", "3" },
        { "SELECT COUNT(*) FROM (SELECT ENAME FROM EMP ORDER BY SAL DESC FETCH FIRST 2 ROWS ONLY)", "2" },
        { "SELECT COUNT(*) FROM (SELECT ENAME FROM EMP ORDER BY EMPNO FETCH FIRST 20 PERCENT ROWS ONLY)", "3" },
        { "SELECT LISTAGG(EMPNO, ',') WITHIN GROUP (ORDER BY EMPNO) FROM (SELECT EMPNO FROM EMP ORDER BY EMPNO OFFSET "
          "1 "
          "ROWS FETCH NEXT 2 ROWS ONLY)",
            "7499,7521" },
        { "SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) FROM (SELECT ENAME, SAL FROM EMP ORDER BY 2 DESC "
          "FETCH FIRST 1 ROW WITH TIES)",
            "KING" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
}
