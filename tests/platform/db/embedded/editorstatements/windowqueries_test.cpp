#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

} // namespace

// The types of expressions as Oracle describes them, which the grids and the console size their columns from.
TEST_F(EmbeddedTest, ExpressionTypesAreDescribedAsOracleDescribesThem)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott,
        "CREATE VIEW TYPED_V AS SELECT TO_CHAR(SAL) AS SAL_TEXT, TO_CHAR(ENAME) AS NAME_TEXT, CEIL(SAL) AS C, "
        "FLOOR(SAL) AS F, POWER(SAL, 2) AS P, SQRT(SAL) AS Q, SIGN(SAL) AS S, SYSDATE + 1 AS TOMORROW, "
        "HIREDATE - 1 AS DAY_BEFORE FROM EMP");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TYPED_V' "
                  "ORDER BY COLUMN_ID"),
        Rows({ { "SAL_TEXT", "VARCHAR2", "40" }, { "NAME_TEXT", "VARCHAR2", "10" }, { "C", "NUMBER", "22" },
            { "F", "NUMBER", "22" }, { "P", "NUMBER", "22" }, { "Q", "NUMBER", "22" }, { "S", "NUMBER", "22" },
            { "TOMORROW", "DATE", "7" }, { "DAY_BEFORE", "DATE", "7" } }));
}
