/*
 * Checks hierarchical queries and ordered aggregates on SCOTT's demo tables. The CONNECT BY tests
 * go from a plain walk to pseudo columns, loops and joins, and where they compare whole row lists
 * the order counts as well as the content. The loop checks first update KING's MGR so that the
 * tree closes into a ring, then expect ORA-01436 without NOCYCLE and a full count with it. The
 * last test covers LISTAGG and KEEP, including a list that outgrows 4000 bytes.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// SCOTT.EMP's reporting lines: KING leads JONES, BLAKE and CLARK; JONES leads SCOTT and FORD; SCOTT leads ADAMS,
// FORD leads SMITH; BLAKE leads ALLEN, WARD, MARTIN, TURNER and JAMES; CLARK leads MILLER.

TEST_F(EmbeddedTest, ConnectByWalksTheTreeDepthFirstWithSiblingsInOrder)
{
    auto c = logon("SCOTT", "tiger");
    // For the root, LPAD to length zero gives null, which || treats as an empty string, so KING
    // has no indent and each further level adds one blank.
    const QString tree = "SELECT LPAD(' ', LEVEL - 1) || ENAME FROM EMP START WITH MGR IS NULL "
                         "CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY ENAME";
    QStringList names;
    for (const QStringList& row : rows(*c, tree))
        names.append(row.value(0));
    EXPECT_EQ(names,
        (QStringList { "KING", " BLAKE", "  ALLEN", "  JAMES", "  MARTIN", "  TURNER", "  WARD", " CLARK", "  MILLER",
            " JONES", "  FORD", "   SMITH", "  SCOTT", "   ADAMS" }));
    // SCOTT and FORD earn the same, so ENAME DESC decides and puts SCOTT first. ADAMS still comes
    // between them: the sort applies among siblings, and a child stays right behind its parent.
    names.clear();
    for (const QStringList& row : rows(*c,
             "SELECT ENAME FROM EMP START WITH EMPNO = 7566 CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY SAL DESC, "
             "ENAME DESC"))
        names.append(row.value(0));
    EXPECT_EQ(names, (QStringList { "JONES", "SCOTT", "ADAMS", "FORD", "SMITH" }));
}

TEST_F(EmbeddedTest, ConnectByPseudoColumnsAndPathOperators)
{
    auto c = logon("SCOTT", "tiger");
    // WHERE filters the rows after the walk, so FORD is missing from the result yet still appears
    // in SMITH's path, in the level of 4 and as SMITH's PRIOR value. The root has no parent row,
    // so its PRIOR ENAME is null.
    EXPECT_EQ(rows(*c,
                  "SELECT ENAME, LEVEL, SYS_CONNECT_BY_PATH(ENAME, '/'), CONNECT_BY_ROOT ENAME, CONNECT_BY_ISLEAF, "
                  "PRIOR ENAME FROM EMP WHERE ENAME IN ('KING', 'JONES', 'SMITH') START WITH MGR IS NULL CONNECT BY "
                  "PRIOR EMPNO = MGR ORDER BY LEVEL"),
        (QList<QStringList> { { "KING", "1", "/KING", "KING", "0", "<null>" },
            { "JONES", "2", "/KING/JONES", "KING", "0", "KING" },
            { "SMITH", "4", "/KING/JONES/FORD/SMITH", "KING", "1", "FORD" } }));
    // The eight leaves are ADAMS, SMITH, the five people under BLAKE, and MILLER.
    EXPECT_EQ(value(*c,
                  "SELECT COUNT(*) FROM EMP WHERE CONNECT_BY_ISLEAF = 1 START WITH MGR IS NULL CONNECT BY PRIOR EMPNO "
                  "= MGR"),
        "8");
    // LEVEL in the condition bounds the depth; no row count stops the walk early.
    EXPECT_EQ(
        value(*c, "SELECT COUNT(*) FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 2"), "4");
    // Without a PRIOR condition DUAL's one row connects to itself until LEVEL stops it, giving one
    // row per level. A walk with a depth limit below 25000 would fail here.
    EXPECT_EQ(value(*c, "SELECT MAX(LEVEL) || '/' || COUNT(*) FROM DUAL CONNECT BY LEVEL <= 25000"), "25000/25000");
    // CONNECT_BY_ISCYCLE needs NOCYCLE in the CONNECT BY clause; without it the statement is
    // refused.
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT CONNECT_BY_ISCYCLE FROM EMP CONNECT BY PRIOR EMPNO = MGR"); }), 30930);
}

TEST_F(EmbeddedTest, ConnectByFindsLoops)
{
    auto c = logon("SCOTT", "tiger");
    // KING now reports to SMITH, which closes the ring KING, JONES, FORD, SMITH. The former root
    // no longer has a null MGR, so the walks below start from its number.
    exec(*c, "UPDATE EMP SET MGR = 7369 WHERE EMPNO = 7839");
    EXPECT_EQ(
        oraCode([&] { rows(*c, "SELECT ENAME FROM EMP START WITH EMPNO = 7839 CONNECT BY PRIOR EMPNO = MGR"); }), 1436);
    // NOCYCLE leaves out the row that would close the loop and marks its parent.
    EXPECT_EQ(rows(*c,
                  "SELECT ENAME, LEVEL FROM EMP WHERE CONNECT_BY_ISCYCLE = 1 START WITH EMPNO = 7839 CONNECT BY "
                  "NOCYCLE PRIOR EMPNO = MGR"),
        (QList<QStringList> { { "SMITH", "4" } }));
    // Dropping the one step from SMITH back to KING leaves the rest of the tree whole, so all 14
    // employees are still counted once.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP START WITH EMPNO = 7839 CONNECT BY NOCYCLE PRIOR EMPNO = MGR"), "14");
    // An inline view, with or without an alias, is walked the same way.
    for (const char* view : { "(SELECT EMPNO, MGR FROM EMP)", "(SELECT EMPNO, MGR FROM EMP) V" }) {
        // %1 takes the view and %2 either nothing, which must raise the loop error, or NOCYCLE.
        const QString walk
            = QStringLiteral("SELECT COUNT(*) FROM %1 START WITH EMPNO = 7839 CONNECT BY %2 PRIOR EMPNO = MGR");
        EXPECT_EQ(oraCode([&] { value(*c, walk.arg(view, "")); }), 1436) << view;
        EXPECT_EQ(value(*c, walk.arg(view, "NOCYCLE")), "14") << view;
    }
}

TEST_F(EmbeddedTest, ConnectByWalksTheRowsOfAJoin)
{
    auto c = logon("SCOTT", "tiger");
    // The join condition is applied before the walk, the other conditions filter the rows it gives: RESEARCH's
    // people are found below KING of ACCOUNTING.
    const QList<QStringList> research { { "JONES", "RESEARCH", "2", "KING" }, { "SCOTT", "RESEARCH", "3", "JONES" },
        { "ADAMS", "RESEARCH", "4", "SCOTT" }, { "FORD", "RESEARCH", "3", "JONES" },
        { "SMITH", "RESEARCH", "4", "FORD" } };
    // The comma join, the ANSI join and the outer join must agree. The (+) would keep employees
    // without a department, but the DNAME condition then removes them.
    for (const char* join : { "EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.DNAME = 'RESEARCH'",
             "EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO WHERE D.DNAME = 'RESEARCH'",
             "EMP E, DEPT D WHERE D.DEPTNO(+) = E.DEPTNO AND D.DNAME = 'RESEARCH'" }) {
        // Were the DNAME filter applied before the walk, KING would be gone and START WITH would
        // find no root. The expected rows start at level 2 because KING was walked and filtered
        // afterwards.
        EXPECT_EQ(rows(*c,
                      QStringLiteral("SELECT E.ENAME, D.DNAME, LEVEL, PRIOR E.ENAME FROM %1 START WITH E.MGR IS NULL "
                                     "CONNECT BY PRIOR E.EMPNO = E.MGR ORDER SIBLINGS BY E.ENAME DESC")
                          .arg(join)),
            research)
            << join;
    }
    // ENAME, LOC, EMPNO and MGR can stand without a table name because one of the two tables has
    // each; DEPTNO is in both and has to be qualified.
    EXPECT_EQ(
        rows(*c,
            "SELECT SYS_CONNECT_BY_PATH(ENAME, '/'), LOC, CONNECT_BY_ISLEAF FROM EMP, DEPT WHERE EMP.DEPTNO = "
            "DEPT.DEPTNO AND LOC = 'NEW YORK' START WITH EMPNO = 7839 CONNECT BY PRIOR EMPNO = MGR AND LEVEL <= 3 "
            "ORDER BY 1"),
        (QList<QStringList> { { "/KING", "NEW YORK", "0" }, { "/KING/CLARK", "NEW YORK", "0" },
            { "/KING/CLARK/MILLER", "NEW YORK", "1" } }));
    // "*" gives the columns of every source; the loop check reads the joined rows.
    EXPECT_EQ(rows(*c,
                  "SELECT * FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND E.EMPNO = 7934 START WITH E.EMPNO = 7839 "
                  "CONNECT BY PRIOR E.EMPNO = E.MGR")
                  .value(0)
                  .size(),
        11);
    // This time KING reports to MILLER, so the ring is KING, CLARK, MILLER.
    exec(*c, "UPDATE EMP SET MGR = 7934 WHERE EMPNO = 7839");
    const QString loop = "SELECT COUNT(*) FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO START WITH E.EMPNO = 7839 "
                         "CONNECT BY %1 PRIOR E.EMPNO = E.MGR";
    EXPECT_EQ(oraCode([&] { value(*c, loop.arg("")); }), 1436);
    EXPECT_EQ(value(*c, loop.arg("NOCYCLE")), "14");
}

TEST_F(EmbeddedTest, OrderedAggregates)
{
    auto c = logon("SCOTT", "tiger");
    // LISTAGG skips nulls, so the COMM list holds four values in spite of NULLS FIRST. KEEP
    // aggregates just the rows that tie for the chosen rank: in department 20 FORD and SCOTT share
    // the top salary, which makes the count 2 and the lowest name FORD.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME) FROM EMP WHERE DEPTNO = 10", "CLARK,KING,MILLER" },
        { "SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ENAME DESC) FROM EMP WHERE DEPTNO = 10",
            "MILLER,KING,CLARK" },
        { "SELECT LISTAGG(ENAME, '; ') WITHIN GROUP (ORDER BY SAL DESC, ENAME) FROM EMP WHERE DEPTNO = 20",
            "FORD; SCOTT; JONES; ADAMS; SMITH" },
        { "SELECT LISTAGG(COMM, '+') WITHIN GROUP (ORDER BY COMM NULLS FIRST) FROM EMP", "0+300+500+1400" },
        { "SELECT LISTAGG(DISTINCT JOB, ',') WITHIN GROUP (ORDER BY JOB) FROM EMP WHERE DEPTNO = 20",
            "ANALYST,CLERK,MANAGER" },
        { "SELECT MAX(SAL) KEEP (DENSE_RANK FIRST ORDER BY HIREDATE) FROM EMP WHERE DEPTNO = 20", "800" },
        { "SELECT MIN(ENAME) KEEP (DENSE_RANK LAST ORDER BY SAL) FROM EMP WHERE DEPTNO = 20", "FORD" },
        { "SELECT COUNT(*) KEEP (DENSE_RANK LAST ORDER BY SAL) FROM EMP WHERE DEPTNO = 20", "2" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    EXPECT_EQ(rows(*c,
                  "SELECT DEPTNO, LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY HIREDATE) FROM EMP GROUP BY DEPTNO ORDER "
                  "BY DEPTNO"),
        (QList<QStringList> { { "10", "CLARK,KING,MILLER" }, { "20", "SMITH,JONES,FORD,SCOTT,ADAMS" },
            { "30", "ALLEN,WARD,BLAKE,TURNER,MARTIN,JAMES" } }));
    // Past 4000 bytes: ORA-01489, or the list cut after the last whole value that leaves room for the ending.
    const QString big = "SELECT LISTAGG(RPAD(ENAME, 1000, '.'), ',' %1) WITHIN GROUP (ORDER BY ENAME) FROM EMP "
                        "WHERE DEPTNO = 30";
    // Department 30 has six people, so the full list would need 6 * 1000 bytes plus 5 commas, 6005
    // in all.
    EXPECT_EQ(oraCode([&] { value(*c, big.arg("")); }), 1489);
    const QString cut = value(*c, big.arg("ON OVERFLOW TRUNCATE '~' WITH COUNT"));
    EXPECT_TRUE(cut.startsWith("ALLEN.")) << cut.left(10).toStdString();
    EXPECT_TRUE(cut.endsWith(",~(3)")) << cut.right(10).toStdString();
    // A fourth value would bring the list to 4003 bytes, so three stay: 3000 bytes, 2 commas
    // between them, and the 5 characters of the ending, whose (3) counts the values left out.
    EXPECT_EQ(cut.size(), 3 * 1000 + 2 + 5);
}
