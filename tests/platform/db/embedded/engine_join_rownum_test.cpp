#include "embeddedfixture.h"
#include "queryheadings.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

// Three small tables whose keys overlap pairwise: L (1, 2), R (2, 3), M (3, 4).
void createOverlappingTables(Connection& c, const std::function<qint64(Connection&, const QString&)>& run)
{
    run(c, "CREATE TABLE L (ID NUMBER, X VARCHAR2(5))");
    run(c, "CREATE TABLE R (ID NUMBER, Y VARCHAR2(5))");
    run(c, "CREATE TABLE M (ID NUMBER, Z VARCHAR2(5))");
    run(c, "INSERT INTO L VALUES (1, 'a1')");
    run(c, "INSERT INTO L VALUES (2, 'a2')");
    run(c, "INSERT INTO R VALUES (2, 'b2')");
    run(c, "INSERT INTO R VALUES (3, 'b3')");
    run(c, "INSERT INTO M VALUES (3, 'c3')");
    run(c, "INSERT INTO M VALUES (4, 'c4')");
}

} // namespace

TEST_F(EmbeddedTest, RightAndFullOuterJoinsKeepTheUnmatchedRows)
{
    auto c = logon("SCOTT", "tiger");
    createOverlappingTables(*c, [](Connection& c, const QString& sql) { return exec(c, sql); });
    const QList<QPair<QString, Rows>> cases = {
        { "SELECT L.X, R.Y FROM L RIGHT JOIN R ON L.ID = R.ID ORDER BY R.ID", { { "a2", "b2" }, { "<null>", "b3" } } },
        { "SELECT L.X, R.Y FROM L RIGHT OUTER JOIN R ON L.ID = R.ID ORDER BY R.ID",
            { { "a2", "b2" }, { "<null>", "b3" } } },
        { "SELECT L.X, R.Y FROM L FULL OUTER JOIN R ON L.ID = R.ID ORDER BY L.ID, R.ID",
            { { "a1", "<null>" }, { "a2", "b2" }, { "<null>", "b3" } } },
        { "SELECT ID, X, Y FROM L FULL JOIN R USING (ID) ORDER BY ID",
            { { "1", "a1", "<null>" }, { "2", "a2", "b2" }, { "3", "<null>", "b3" } } },
        { "SELECT * FROM L FULL JOIN R USING (ID) ORDER BY ID",
            { { "1", "a1", "<null>" }, { "2", "a2", "b2" }, { "3", "<null>", "b3" } } },
        { "SELECT ID, Y FROM L RIGHT JOIN R USING (ID) ORDER BY ID", { { "2", "b2" }, { "3", "b3" } } },
        { "SELECT L.X, R.Y, M.Z FROM L FULL JOIN R ON L.ID = R.ID LEFT JOIN M ON M.ID = R.ID ORDER BY 1, 2",
            { { "a1", "<null>", "<null>" }, { "a2", "b2", "<null>" }, { "<null>", "b3", "c3" } } },
        { "SELECT ID, X, Y, Z FROM L JOIN R USING (ID) RIGHT JOIN M USING (ID) ORDER BY ID",
            { { "3", "<null>", "<null>", "c3" }, { "4", "<null>", "<null>", "c4" } } },
        { "SELECT ID, X, Z FROM L FULL JOIN M USING (ID) INNER JOIN R USING (ID) ORDER BY ID",
            { { "2", "a2", "<null>" }, { "3", "<null>", "c3" } } },
        { "SELECT * FROM L NATURAL FULL OUTER JOIN R ORDER BY ID",
            { { "1", "a1", "<null>" }, { "2", "a2", "b2" }, { "3", "<null>", "b3" } } },
        { "SELECT ID, X, Y FROM L NATURAL JOIN R", { { "2", "a2", "b2" } } },
        { "SELECT COUNT(*) FROM EMP NATURAL JOIN DEPT", { { "14" } } },
        { "SELECT D.DNAME, COUNT(E.EMPNO) FROM EMP E RIGHT JOIN DEPT D ON E.DEPTNO = D.DEPTNO GROUP BY D.DNAME "
          "ORDER BY 1",
            { { "ACCOUNTING", "3" }, { "OPERATIONS", "0" }, { "RESEARCH", "5" }, { "SALES", "6" } } },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(rows(*c, sql), expected) << sql.toStdString();
}

TEST_F(EmbeddedTest, StarOverJoinedSourcesListsColumnsInOracleOrder)
{
    auto c = logon("SCOTT", "tiger");
    createOverlappingTables(*c, [](Connection& c, const QString& sql) { return exec(c, sql); });
    // USING columns come once and first, the other columns in the order of the sources.
    EXPECT_EQ(fieldNames(*c, "SELECT * FROM R NATURAL JOIN L"), QStringList({ "ID", "Y", "X" }));
    EXPECT_EQ(fieldNames(*c, "SELECT * FROM R JOIN L USING (ID)"), QStringList({ "ID", "Y", "X" }));
    EXPECT_EQ(rows(*c, "SELECT * FROM R JOIN L USING (ID)"), Rows({ { "2", "b2", "a2" } }));
    EXPECT_EQ(
        fieldNames(*c, "SELECT * FROM L JOIN R USING (ID) JOIN M USING (ID)"), QStringList({ "ID", "X", "Y", "Z" }));
    // An Oracle outer join keeps the sources in the order of the FROM clause.
    EXPECT_EQ(fieldNames(*c, "SELECT * FROM L, R WHERE L.ID(+) = R.ID"), QStringList({ "ID", "X", "ID", "Y" }));
    EXPECT_EQ(rows(*c, "SELECT * FROM L, R WHERE L.ID(+) = R.ID ORDER BY R.ID"),
        Rows({ { "2", "a2", "2", "b2" }, { "<null>", "<null>", "3", "b3" } }));
}

TEST_F(EmbeddedTest, RowNumNumbersRowsBeforeOrderBySortsThem)
{
    auto c = logon("SCOTT", "tiger");
    // EMP was filled KING, BLAKE, CLARK, JONES, SCOTT, FORD, SMITH, ... A query that the index on ENAME alone
    // answers reads the names in index order, so the cases read another column too.
    const QList<QPair<QString, Rows>> cases = {
        { "SELECT ENAME FROM EMP WHERE ROWNUM <= 3 AND SAL > 0 ORDER BY ENAME",
            { { "BLAKE" }, { "CLARK" }, { "KING" } } },
        { "SELECT ENAME, SAL FROM EMP WHERE ROWNUM < 4 ORDER BY 2",
            { { "CLARK", "2450" }, { "BLAKE", "2850" }, { "KING", "5000" } } },
        { "SELECT ROWNUM, ENAME FROM EMP WHERE DEPTNO = 20 ORDER BY ENAME",
            { { "5", "ADAMS" }, { "3", "FORD" }, { "1", "JONES" }, { "2", "SCOTT" }, { "4", "SMITH" } } },
        { "SELECT ROWNUM AS N, E.ENAME FROM EMP E WHERE E.DEPTNO = 10 ORDER BY E.SAL",
            { { "3", "MILLER" }, { "2", "CLARK" }, { "1", "KING" } } },
        { "SELECT ENAME FROM EMP WHERE ROWNUM <= 4 AND DEPTNO = 20 ORDER BY ENAME DESC",
            { { "SMITH" }, { "SCOTT" }, { "JONES" }, { "FORD" } } },
        { "SELECT ENAME FROM EMP WHERE ROWNUM <= 3 AND SAL > 0 ORDER BY ROWNUM DESC",
            { { "CLARK" }, { "BLAKE" }, { "KING" } } },
        { "SELECT ENAME FROM EMP WHERE ROWNUM <= 3 AND SAL > 0 ORDER BY ENAME FETCH FIRST 2 ROWS ONLY",
            { { "BLAKE" }, { "CLARK" } } },
        // The classic top-n query: sorted inside, numbered outside.
        { "SELECT ENAME, SAL FROM (SELECT ENAME, SAL FROM EMP ORDER BY SAL DESC, ENAME) WHERE ROWNUM <= 3",
            { { "KING", "5000" }, { "FORD", "3000" }, { "SCOTT", "3000" } } },
        // A page of a sorted list.
        { "SELECT ENAME FROM (SELECT A.*, ROWNUM RN FROM (SELECT ENAME FROM EMP ORDER BY ENAME) A WHERE ROWNUM <= 6) "
          "WHERE RN > 3",
            { { "CLARK" }, { "FORD" }, { "JAMES" } } },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(rows(*c, sql), expected) << sql.toStdString();
    EXPECT_EQ(fieldNames(*c, "SELECT ROWNUM, E.* FROM EMP E WHERE ROWNUM <= 2 ORDER BY SAL").mid(0, 3),
        QStringList({ "ROWNUM", "EMPNO", "ENAME" }));
    EXPECT_EQ(rows(*c, "SELECT ROWNUM, E.* FROM EMP E WHERE ROWNUM <= 2 ORDER BY SAL")[0].mid(0, 3),
        QStringList({ "2", "7698", "BLAKE" }));
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT ROWNUM, ENAME FROM EMP ORDER BY 3"); }), 1785);
}

TEST_F(EmbeddedTest, ConditionsOnRowNumLetThroughAFirstRunOfRows)
{
    auto c = logon("SCOTT", "tiger");
    const QList<QPair<QString, QString>> cases = {
        { "ROWNUM > 1", "0" },
        { "ROWNUM > 0", "14" },
        { "ROWNUM >= 1", "14" },
        { "ROWNUM >= 2", "0" },
        { "3 >= ROWNUM", "3" },
        { "4 > ROWNUM", "3" },
        { "1 = ROWNUM", "1" },
        { "ROWNUM = 2", "0" },
        { "ROWNUM <> 4", "3" },
        { "ROWNUM < 0", "0" },
        { "ROWNUM BETWEEN 1 AND 3", "3" },
        { "ROWNUM BETWEEN 2 AND 3", "0" },
        { "ROWNUM <= 5 AND ROWNUM < 3", "2" },
        { "ROWNUM <= 5 AND DEPTNO = 10", "3" },
    };
    for (const auto& [condition, expected] : cases) {
        EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP WHERE " + condition), expected) << condition.toStdString();
        EXPECT_EQ(QString::number(rows(*c, "SELECT ENAME FROM EMP WHERE " + condition).size()), expected)
            << condition.toStdString();
    }
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP WHERE ROWNUM <= :N", { 4 }), "4");
}
