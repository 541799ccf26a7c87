#include "statementcases.h"

using namespace platform::db;

// What a query block sees of the blocks around it.
class QueryBlockTest : public StatementCasesTest
{
};

TEST_F(QueryBlockTest, WithQueriesAreNamedFromInlineViews)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "WITH W AS (SELECT DEPTNO FROM DEPT WHERE DEPTNO < 30) SELECT COUNT(*) FROM (SELECT * FROM W)", 0,
                { "2" } },
            { "WITH W AS (SELECT DEPTNO FROM DEPT WHERE DEPTNO < 30) SELECT D FROM (SELECT * FROM (SELECT DEPTNO D "
              "FROM W)) ORDER BY 1",
                0, { "10", "20" } },
            { "WITH W AS (SELECT DEPTNO FROM DEPT) SELECT COUNT(*) FROM EMP E, (SELECT DEPTNO FROM W WHERE DEPTNO = "
              "10) V WHERE E.DEPTNO = V.DEPTNO",
                0, { "3" } },
            // an inline view still sees none of the sources beside it
            { "SELECT COUNT(*) FROM DEPT D, (SELECT * FROM EMP E WHERE E.DEPTNO = D.DEPTNO)", 904 },
        });
}
