#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

struct CopyCase
{
    const char* statement;
    Rows nullable; // COLUMN_NAME, NULLABLE of the copy
};

} // namespace

// CREATE TABLE ... AS SELECT keeps the NOT NULL of each column selected as it is; an expression or the optional side
// of an outer join can be NULL, so its column can too.
TEST_F(EmbeddedTest, CreateTableAsSelectKeepsNotNullOfSelectedColumns)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE NN (A NUMBER NOT NULL, B VARCHAR2(5) NOT NULL, C NUMBER)");
    const CopyCase cases[] = {
        { "CREATE TABLE C1 AS SELECT EMPNO, ENAME FROM EMP", { { "EMPNO", "N" }, { "ENAME", "Y" } } },
        { "CREATE TABLE C2 AS SELECT * FROM NN WHERE 1 = 0", { { "A", "N" }, { "B", "N" }, { "C", "Y" } } },
        { "CREATE TABLE C3 AS SELECT A AS KEY, B || 'x' AS B, NVL(C, 0) AS C FROM NN",
            { { "KEY", "N" }, { "B", "Y" }, { "C", "Y" } } },
        { "CREATE TABLE C4 AS SELECT D.DEPTNO, E.EMPNO FROM DEPT D LEFT JOIN EMP E ON E.DEPTNO = D.DEPTNO",
            { { "DEPTNO", "Y" }, { "EMPNO", "Y" } } },
        { "CREATE TABLE C5 AS SELECT Q.A FROM (SELECT A FROM NN) Q", { { "A", "N" } } },
    };
    for (const CopyCase& c : cases) {
        exec(*scott, c.statement);
        const QString table = QString::fromLatin1(c.statement).section(u' ', 2, 2);
        EXPECT_EQ(
            rows(*scott, "SELECT COLUMN_NAME, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = :T ORDER BY COLUMN_ID",
                { table }),
            c.nullable)
            << c.statement;
    }
    // The copy refuses what its source refuses, as the test data generator's preview relies on.
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO C2 (A, B) VALUES (1, NULL)"); }), 1400);
    EXPECT_EQ(rows(*scott,
                  "SELECT CONSTRAINT_TYPE, SEARCH_CONDITION FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'C2' ORDER BY 2"),
        Rows({ { "C", "\"A\" IS NOT NULL" }, { "C", "\"B\" IS NOT NULL" } }));
}

// A copy of TO_CHAR(date, 'model') holds the text of every date: its column is as wide as the longest text the model
// writes, the Roman month, the long and short date, the time and the spelled numbers among them.
TEST_F(EmbeddedTest, CreateTableAsSelectHoldsEveryDateAFormatWrites)
{
    auto scott = logon("SCOTT", "tiger");
    const char* const models[]
        = { "RM", "DL", "DS", "TS", "DDSP", "DdSpTh", "YYYYSP", "fmMonth DD, YYYY", "HH:MI:SS AM", "CC" };
    int n = 0;
    for (const char* model : models) {
        const QString table = QStringLiteral("FORMATTED_%1").arg(++n);
        exec(*scott,
            QStringLiteral("CREATE TABLE %1 AS SELECT TO_CHAR(DATE '2026-01-01' + LEVEL - 1, '%2') AS V FROM DUAL "
                           "CONNECT BY LEVEL <= 366")
                .arg(table, model));
        EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM " + table), "366") << model;
        const int width
            = value(*scott, "SELECT DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = '" + table + "'").toInt();
        EXPECT_GE(width, value(*scott, "SELECT MAX(LENGTH(V)) FROM " + table).toInt()) << model;
    }
}
