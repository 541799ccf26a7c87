#include "tuning/capture/crudmatrix.h"

#include <gtest/gtest.h>

using namespace crudmatrix;

namespace {

TPlanRow step(int level, const char* operation, const char* options = "", const char* owner = "", const char* name = "")
{
    return { level, operation, options, owner, name };
}

} // namespace

TEST(CrudMatrix, PlanStepsBecomeTheAccessesOfTheOwnersTables)
{
    struct Case
    {
        const char* what;
        QString statement;
        QList<TPlanRow> plan;
        QStringList filter;
        QList<QStringList> rows; // table, C, R, U, D
    };
    const Case cases[] = {
        { "an update does not read the table it changes", "UPDATE EMP SET SAL = 1 WHERE DEPTNO = 10",
            { step(0, "UPDATE STATEMENT"), step(1, "UPDATE", "", "SCOTT", "EMP"),
                step(2, "TABLE ACCESS", "FULL", "SCOTT", "EMP") },
            {}, { { "EMP", "", "", "*", "" } } },
        { "an insert creates in its target whatever the owner, and reads its source",
            "insert into scott.dept_copy select * from dept",
            { step(0, "INSERT STATEMENT"), step(1, "LOAD TABLE CONVENTIONAL", "", "SCOTT", "DEPT_COPY"),
                step(2, "TABLE ACCESS", "FULL", "SCOTT", "DEPT") },
            {}, { { "DEPT_COPY", "*", "", "", "" }, { "DEPT", "", "F", "", "" } } },
        { "a quoted target keeps its letters, in upper case", "INSERT INTO \"dept_x\"(A) VALUES (1)",
            { step(0, "INSERT STATEMENT") }, {}, { { "DEPT_X", "*", "", "", "" } } },
        { "a read through an index, and another owner's table left out",
            "SELECT * FROM EMP E, HR.JOBS J WHERE E.EMPNO = 1",
            { step(0, "SELECT STATEMENT"), step(1, "NESTED LOOPS"),
                step(2, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "EMP"),
                step(2, "TABLE ACCESS", "FULL", "HR", "JOBS") },
            {}, { { "EMP", "", "*", "", "" } } },
        { "a join of two tables gives two rows", "SELECT * FROM EMP, DEPT",
            { step(0, "SELECT STATEMENT"), step(1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"),
                step(1, "TABLE ACCESS", "FULL", "SCOTT", "DEPT") },
            {}, { { "EMP", "", "F", "", "" }, { "DEPT", "", "F", "", "" } } },
        { "the filter keeps only the tables it names", "SELECT * FROM EMP, DEPT",
            { step(0, "SELECT STATEMENT"), step(1, "TABLE ACCESS", "FULL", "SCOTT", "EMP"),
                step(1, "TABLE ACCESS", "FULL", "SCOTT", "DEPT") },
            { "dept" }, { { "DEPT", "", "F", "", "" } } },
        { "a delete", "DELETE FROM BONUS", { step(0, "DELETE STATEMENT"), step(1, "DELETE", "", "SCOTT", "BONUS") }, {},
            { { "BONUS", "", "", "", "*" } } },
        { "owners compare with case", "SELECT * FROM EMP",
            { step(0, "SELECT STATEMENT"), step(1, "TABLE ACCESS", "FULL", "scott", "EMP") }, {}, {} },
    };
    for (const Case& c : cases) {
        QList<QStringList> rows;
        for (const TCrudRow& row : RowsOfPlan(c.plan, c.statement, "SCOTT", c.filter)) {
            EXPECT_EQ(row.SQL, c.statement);
            rows.append({ row.Table, row.C, row.R, row.U, row.D });
        }
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(CrudMatrix, MaskingMakesStatementsThatDifferInTheirConstantsEqual)
{
    struct Case
    {
        QString sql;
        QString masked;
    };
    const Case cases[] = {
        { "SELECT * FROM EMP WHERE EMPNO = 7839", "SELECT * FROM EMP WHERE EMPNO = 0" },
        { "SELECT * FROM EMP_2 WHERE SAL > 1.5", "SELECT * FROM EMP_0 WHERE SAL > 0.0" },
        { "SELECT * FROM T1 WHERE ENAME = 'KING'", "SELECT * FROM T1 WHERE ENAME = ''" },
        { "SELECT 'it''s' FROM DUAL", "SELECT '''' FROM DUAL" },
        { "SELECT \"COL 1\" FROM DUAL -- 42\nWHERE 3 = 3", "SELECT \"COL 1\" FROM DUAL -- 42\nWHERE 0 = 0" },
        { "SELECT /* 12 'x' */ 7 FROM DUAL", "SELECT /* 12 'x' */ 0 FROM DUAL" },
        { "SELECT * FROM DUAL WHERE ROWNUM < 100", "SELECT * FROM DUAL WHERE ROWNUM < 0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskLiterals(c.sql), c.masked) << c.sql.toStdString();
}
