/*
 * Logs on in turn as KLADMIN, SCOTT and SALES to check that the demo schemas' stored units are
 * VALID without recorded errors, then runs them and compares the results with the demo rows.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// The stored units the demo database comes with compile and do their work.
class PlsqlDemoUnitsTest : public EmbeddedTest
{
};

TEST_F(PlsqlDemoUnitsTest, EveryStoredUnitIsValidAndRuns)
{
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*admin,
                  "SELECT owner || '.' || object_name || ' ' || object_type || ' ' || status FROM dba_objects WHERE "
                  "owner IN ('SCOTT', 'SALES') AND object_type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE', 'PACKAGE BODY', "
                  "'TRIGGER', 'TYPE', 'TYPE BODY') ORDER BY 1"),
        QList<QStringList>({ { "SALES.ADDRESS_T TYPE VALID" }, { "SALES.ORDER_PKG PACKAGE BODY VALID" },
            { "SALES.ORDER_PKG PACKAGE VALID" }, { "SCOTT.ANNUAL_SALARY FUNCTION VALID" },
            { "SCOTT.RAISE_SALARY PROCEDURE VALID" }, { "SCOTT.TRG_EMP_SAL TRIGGER VALID" } }));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM dba_errors WHERE owner IN ('SCOTT', 'SALES')"), "0");

    auto scott = logon("SCOTT", "tiger");
    // Twelve months of the stored SAL: 34200 / 12 = 2850, which the next step raises by 10 percent
    // to 3135.
    EXPECT_EQ(value(*scott, "SELECT annual_salary(7698) FROM dual"), "34200");
    exec(*scott, "BEGIN raise_salary(7698, 10); END;");
    EXPECT_EQ(value(*scott, "SELECT sal FROM emp WHERE empno = 7698"), "3135");
    // The trigger's own message is the first line of the error text; section() drops whatever
    // follows it, so the comparison doesn't depend on those lines.
    EXPECT_EQ(errorText([&] { exec(*scott, "UPDATE emp SET sal = -1 WHERE empno = 7698"); }).section(u'\n', 0, 0),
        "ORA-20001: SAL must not be negative");
    auto sales = logon("SALES", "sales");
    EXPECT_EQ(rows(*sales, "SELECT order_id, order_pkg.order_total(order_id) FROM orders ORDER BY 1"),
        QList<QStringList>({ { "1001", "2450" }, { "1002", "3960" } }));
}
