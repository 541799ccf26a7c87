#include "statementcases.h"

using namespace platform::db;

// A RANGE frame with offsets holds the rows whose key lies within the offsets of the current row's key. KL_R holds
// the keys 1 to 7 (values 10 to 70) and a row without a key (value 100); EMP's salaries have gaps and repeats.
class WindowFrameTest : public StatementCasesTest
{
};

TEST_F(WindowFrameTest, RangeOffsetsOverNumbersCountByValue)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KL_R (ID NUMBER, V NUMBER)");
    exec(*c, "INSERT INTO KL_R SELECT LEVEL, LEVEL * 10 FROM DUAL CONNECT BY LEVEL <= 7");
    exec(*c, "INSERT INTO KL_R VALUES (NULL, 100)");
    expectCases(*c,
        {
            { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, COUNT(*) OVER (ORDER BY ID RANGE "
              "BETWEEN 1 PRECEDING AND 1 FOLLOWING) N FROM KL_R)",
                0, { "2,3,3,3,3,3,2,1" } },
            { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, SUM(V) OVER (ORDER BY ID RANGE "
              "BETWEEN 2 PRECEDING AND CURRENT ROW) N FROM KL_R)",
                0, { "10,30,60,90,120,150,180,100" } },
            { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, AVG(V) OVER (ORDER BY ID RANGE 1 "
              "PRECEDING) N FROM KL_R)",
                0, { "10,15,25,35,45,55,65,100" } },
            { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, COUNT(*) OVER (ORDER BY ID DESC "
              "RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) N FROM KL_R WHERE ID IS NOT NULL)",
                0, { "2,2,2,2,2,2,1" } },
            { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, COUNT(*) OVER (ORDER BY ID / 2 "
              "RANGE BETWEEN 0.5 PRECEDING AND 0.5 FOLLOWING) N FROM KL_R WHERE ID IS NOT NULL)",
                0, { "2,3,3,3,3,3,2" } },
            { "SELECT ENAME, COUNT(*) OVER (ORDER BY SAL RANGE BETWEEN 100 PRECEDING AND 100 FOLLOWING) FROM EMP "
              "WHERE DEPTNO = 30 ORDER BY SAL, ENAME",
                0, { "JAMES|1", "MARTIN|2", "WARD|2", "TURNER|2", "ALLEN|2", "BLAKE|1" } },
        });
}

// KL_N holds the values 10, NULL, 30, NULL, NULL, 60 at the keys 1 to 6; each case lists a function's values in
// the order of the keys, "-" for NULL.
TEST_F(WindowFrameTest, NavigationFunctionsSkipNullsWhenAsked)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KL_N (ID NUMBER, V NUMBER)");
    exec(*c, "INSERT INTO KL_N SELECT LEVEL, DECODE(LEVEL, 1, 10, 3, 30, 6, 60) FROM DUAL CONNECT BY LEVEL <= 6");
    const auto listed = [](const char* function) {
        return QStringLiteral(
            "SELECT LISTAGG(NVL(TO_CHAR(F), '-'), ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, %1 "
            "F FROM KL_N)")
            .arg(QString::fromUtf8(function));
    };
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "LAG(V IGNORE NULLS) OVER (ORDER BY ID)", "-,10,10,30,30,30" },
        { "LAG(V, 1, -1) IGNORE NULLS OVER (ORDER BY ID)", "-1,10,10,30,30,30" },
        { "LAG(V, 2) IGNORE NULLS OVER (ORDER BY ID)", "-,-,-,10,10,10" },
        { "LAG(V) RESPECT NULLS OVER (ORDER BY ID)", "-,10,-,30,-,-" },
        { "LEAD(V) IGNORE NULLS OVER (ORDER BY ID)", "30,30,60,60,60,-" },
        { "LAST_VALUE(V IGNORE NULLS) OVER (ORDER BY ID)", "10,10,30,30,30,60" },
        { "FIRST_VALUE(V) IGNORE NULLS OVER (ORDER BY ID DESC)", "60,60,60,60,60,60" },
        { "NTH_VALUE(V, 2) FROM LAST IGNORE NULLS OVER (ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED "
          "FOLLOWING)",
            "30,30,30,30,30,30" },
        { "NTH_VALUE(V, 2) FROM FIRST IGNORE NULLS OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND 2 FOLLOWING)",
            "30,30,-,60,-,-" },
        { "NTH_VALUE(V, 2) OVER (ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)",
            "-,-,-,-,-,-" },
    };
    for (const auto& [function, values] : cases)
        EXPECT_EQ(value(*c, listed(function)), QString::fromUtf8(values)) << function;
}
