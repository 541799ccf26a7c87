#include "embeddedfixture.h"

using namespace platform::db;

using Rows = QList<QStringList>;

namespace {

const QString kEmpTree = "WITH T (EMPNO, ENAME, MGR) AS (SELECT EMPNO, ENAME, MGR FROM EMP WHERE MGR IS NULL UNION ALL "
                         "SELECT E.EMPNO, E.ENAME, E.MGR FROM EMP E JOIN T ON E.MGR = T.EMPNO) ";

} // namespace

TEST_F(EmbeddedTest, SearchClauseNumbersRecursiveRowsDepthOrBreadthFirst)
{
    auto c = logon("SCOTT", "tiger");
    const struct
    {
        QString search;
        QString names;
    } cases[] = {
        // Depth first: each row's subtree follows it, siblings in the order BY gives.
        { "SEARCH DEPTH FIRST BY ENAME SET ORD",
            "KING,BLAKE,ALLEN,JAMES,MARTIN,TURNER,WARD,CLARK,MILLER,JONES,FORD,SMITH,SCOTT,ADAMS" },
        { "SEARCH DEPTH FIRST BY ENAME DESC SET ORD",
            "KING,JONES,SCOTT,ADAMS,FORD,SMITH,CLARK,MILLER,BLAKE,WARD,TURNER,MARTIN,JAMES,ALLEN" },
        // Breadth first: level by level, each level in the order BY gives.
        { "SEARCH BREADTH FIRST BY ENAME SET ORD",
            "KING,BLAKE,CLARK,JONES,ALLEN,FORD,JAMES,MARTIN,MILLER,SCOTT,TURNER,WARD,ADAMS,SMITH" },
        // Numbers order by value, not as text: 7566 < 7698 < 7782 under KING, 7369 < 7876 < 7900.
        { "SEARCH BREADTH FIRST BY EMPNO SET ORD",
            "KING,JONES,BLAKE,CLARK,ALLEN,WARD,MARTIN,SCOTT,TURNER,JAMES,FORD,MILLER,SMITH,ADAMS" },
    };
    for (const auto& tc : cases) {
        const QString sql = kEmpTree + tc.search + " SELECT LISTAGG(ENAME, ',') WITHIN GROUP (ORDER BY ORD) FROM T";
        EXPECT_EQ(value(*c, sql), tc.names) << tc.search.toStdString();
    }
    // The ordering column is one of the query's columns, numbered from 1.
    EXPECT_EQ(rows(*c, kEmpTree + "SEARCH DEPTH FIRST BY ENAME SET ORD SELECT * FROM T WHERE ORD <= 2 ORDER BY ORD"),
        (Rows { { "7839", "KING", "<null>", "1" }, { "7698", "BLAKE", "7839", "2" } }));
}

TEST_F(EmbeddedTest, CycleClauseMarksTheRowThatRepeatsAnAncestorAndStopsThere)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE EDGES (A NUMBER, B NUMBER)");
    for (const char* row : { "1, 2", "2, 3", "3, 1", "3, 4", "4, NULL" })
        exec(*c, QStringLiteral("INSERT INTO EDGES VALUES (%1)").arg(row));
    const QString walk = "WITH P (NODE, LVL) AS (SELECT 1, 1 FROM DUAL UNION ALL SELECT E.B, P.LVL + 1 FROM EDGES E, P "
                         "WHERE E.A = P.NODE) ";
    EXPECT_EQ(rows(*c, walk + "CYCLE NODE SET IS_CYCLE TO 'Y' DEFAULT 'N' SELECT * FROM P ORDER BY LVL, NODE"),
        (Rows { { "1", "1", "N" }, { "2", "2", "N" }, { "3", "3", "N" }, { "1", "4", "Y" }, { "4", "4", "N" },
            { "<null>", "5", "N" } }));
    // With SEARCH too; a key of two columns repeats only as a pair, so here the walk's own limit ends it.
    EXPECT_EQ(rows(*c,
                  "WITH P (NODE, LVL) AS (SELECT 1, 1 FROM DUAL UNION ALL SELECT E.B, P.LVL + 1 FROM EDGES E, P WHERE "
                  "E.A = P.NODE AND P.LVL < 4) SEARCH DEPTH FIRST BY NODE SET ORD CYCLE NODE, LVL SET C TO 'Y' DEFAULT "
                  "'N' SELECT NODE, ORD, C FROM P ORDER BY ORD"),
        (Rows { { "1", "1", "N" }, { "2", "2", "N" }, { "3", "3", "N" }, { "1", "4", "N" }, { "4", "5", "N" } }));
    const struct
    {
        QString sql;
        int code;
    } errors[] = {
        { "WITH Q AS (SELECT 1 N FROM DUAL UNION ALL SELECT N + 1 FROM Q WHERE N < 3) SEARCH DEPTH FIRST BY N SET O "
          "SELECT * FROM Q",
            32039 },
        { "WITH Q (N) AS (SELECT 1 FROM DUAL) CYCLE N SET C TO 'Y' DEFAULT 'N' SELECT * FROM Q", 32480 },
        { "WITH Q (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM Q WHERE N < 3) SEARCH DEPTH FIRST BY X SET O "
          "SELECT * FROM Q",
            904 },
    };
    for (const auto& tc : errors)
        EXPECT_EQ(oraCode([&] { rows(*c, tc.sql); }), tc.code) << tc.sql.toStdString();
}

TEST_F(EmbeddedTest, RecursiveWithWithoutCycleClauseStopsAtALoop)
{
    auto c = logon("SCOTT", "tiger");
    const QString chain = "WITH R (EMPNO, MGR) AS (SELECT EMPNO, MGR FROM EMP WHERE EMPNO = 7839 UNION ALL SELECT "
                          "E.EMPNO, E.MGR FROM EMP E JOIN R ON E.MGR = R.EMPNO) SELECT COUNT(*) FROM R";
    EXPECT_EQ(value(*c, chain), "14");
    EXPECT_EQ(value(*c,
                  "WITH R (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM R WHERE N < 5000) SELECT COUNT(*) || "
                  "'/' || MAX(N) FROM R"),
        "5000/5000");
    const QString loops[] = {
        "WITH R (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N FROM R) SELECT N FROM R",
        // 1, 2, 1, ...: the row repeats its grandparent.
        "WITH R (N, K) AS (SELECT 1, 'A' FROM DUAL UNION ALL SELECT 3 - N, K FROM R) SELECT COUNT(*) FROM R",
        // A loop entered after a run of rows that do not repeat: 1 .. 40, then 30 .. 40 again and again.
        "WITH R (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT CASE WHEN N = 40 THEN 30 ELSE N + 1 END FROM R) "
        "SELECT COUNT(*) FROM R",
    };
    for (const QString& sql : loops)
        EXPECT_EQ(oraCode([&] { rows(*c, sql); }), 32044) << sql.toStdString();
    exec(*c, "UPDATE EMP SET MGR = 7934 WHERE EMPNO = 7839");
    EXPECT_EQ(oraCode([&] { value(*c, chain); }), 32044);
    EXPECT_EQ(
        value(*c, QString(chain).replace(" SELECT COUNT", " CYCLE EMPNO SET C TO 'Y' DEFAULT 'N' SELECT COUNT")), "15");
}
