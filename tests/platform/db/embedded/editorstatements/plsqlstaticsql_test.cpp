#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

struct UnitCase
{
    const char* name;
    const char* source;
    Rows errors; // LINE, POSITION, TEXT of USER_ERRORS; none for a unit that compiles
};

} // namespace

// A name in a unit's static SQL that is neither a column nor a declared variable stops the unit compiling, where
// Oracle reports it; what the names resolve to when they are right compiles as before.
TEST_F(EmbeddedTest, StaticSqlNamingUndeclaredIdentifiersDoesNotCompile)
{
    auto scott = logon("SCOTT", "tiger");
    const UnitCase cases[] = {
        { "P_UNDECLARED",
            "CREATE OR REPLACE PROCEDURE P_UNDECLARED(V_EMPNO NUMBER) IS\nBEGIN\n  UPDATE EMP SET COMM = V_AMOUNT "
            "WHERE EMPNO = V_EMPNO;\nEND;",
            { { "3", "25", "PL/SQL: ORA-00904: \"V_AMOUNT\": invalid identifier" },
                { "3", "3", "PL/SQL: SQL Statement ignored" } } },
        { "F_UNKNOWN_COLUMN",
            "CREATE OR REPLACE FUNCTION F_UNKNOWN_COLUMN RETURN NUMBER IS\n  N NUMBER;\nBEGIN\n  SELECT SALARY "
            "INTO N FROM EMP WHERE ROWNUM = 1;\n  RETURN N;\nEND;",
            { { "4", "10", "PL/SQL: ORA-00904: \"SALARY\": invalid identifier" },
                { "4", "3", "PL/SQL: SQL Statement ignored" } } },
        { "P_DECLARED",
            "CREATE OR REPLACE PROCEDURE P_DECLARED(V_EMPNO NUMBER) IS\n  V_AMOUNT NUMBER := 10;\n  R EMP%ROWTYPE;\n"
            "BEGIN\n  SELECT * INTO R FROM EMP WHERE EMPNO = V_EMPNO;\n  UPDATE EMP SET COMM = V_AMOUNT + R.SAL "
            "WHERE EMPNO = R.EMPNO;\n  FOR E IN (SELECT EMPNO FROM EMP) LOOP\n    DELETE FROM BONUS WHERE ENAME = "
            "TO_CHAR(E.EMPNO);\n  END LOOP;\nEND;",
            {} },
    };
    for (const UnitCase& c : cases) {
        EXPECT_EQ(oraCode([&] { exec(*scott, c.source); }), c.errors.isEmpty() ? 0 : 24344) << c.name;
        EXPECT_EQ(
            rows(*scott, "SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = :N ORDER BY SEQUENCE", { c.name }),
            c.errors)
            << c.name;
        EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = :N", { c.name }),
            c.errors.isEmpty() ? "VALID" : "INVALID")
            << c.name;
    }
    // An anonymous block is compiled before it runs: it fails whole, having changed nothing.
    const QString before = value(*scott, "SELECT SUM(SAL) FROM EMP");
    const QString error
        = errorText([&] { exec(*scott, "BEGIN UPDATE EMP SET SAL = SAL + 1; UPDATE EMP SET COMM = V_MISSING; END;"); });
    EXPECT_TRUE(error.startsWith("ORA-06550: line 1, column ")) << error.toStdString();
    EXPECT_TRUE(error.contains("PL/SQL: ORA-00904: \"V_MISSING\": invalid identifier")) << error.toStdString();
    EXPECT_EQ(value(*scott, "SELECT SUM(SAL) FROM EMP"), before);
}
