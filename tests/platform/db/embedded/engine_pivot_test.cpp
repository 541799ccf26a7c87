/*
 * Runs PIVOT, PIVOT XML and UNPIVOT queries through the embedded engine and compares what comes
 * back with literal tables. The tests share a shape: log on as SCOTT, fill a small table, walk a
 * list of cases, then send statements that must fail with a given ORA number. A case's SQL goes to
 * fieldNames for the headings and to rows for the data, so it has to be repeatable. Values arrive
 * as text, with <null> standing for a null, which keeps it apart from an empty string.
 */
#include "embeddedfixture.h"
#include "queryheadings.h"

using namespace platform::db;

using Rows = QList<QStringList>;

TEST_F(EmbeddedTest, PivotTurnsValuesIntoColumns)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SALES_Q (REGION VARCHAR2(5), QTR NUMBER, AMT NUMBER, UNITS NUMBER)");
    // E has two rows in quarter 1, so a cell has something to add up (100 + 50 = 150). E has none
    // in quarter 3 and W none in quarter 2, which gives the empty cells.
    for (const char* row : { "'E', 1, 100, 1", "'E', 1, 50, 2", "'E', 2, 70, 3", "'W', 1, 30, 4", "'W', 3, 20, 5" })
        exec(*c, QStringLiteral("INSERT INTO SALES_Q VALUES (%1)").arg(row));
    // UNITS is left out because it differs in every row: as an unnamed column it would split E's
    // quarter 1 into groups of 100 and 50.
    const QString sales = "(SELECT REGION, QTR, AMT FROM SALES_Q)";
    // An empty cell depends on the aggregate: W in quarter 2 has a null SUM but a COUNT of 0. A
    // WHERE after the clause filters the pivoted rows, so it can use grouping columns such as QTR
    // or P.REGION. In the last case AVG gives (100 + 50) / 2 = 75, and adding 1 makes 76.
    const struct
    {
        QString sql;
        QStringList headings;
        Rows rows;
    } cases[] = {
        { "SELECT * FROM " + sales + " PIVOT (SUM(AMT) FOR QTR IN (1 AS Q1, 2 AS Q2, 3 AS Q3)) ORDER BY REGION",
            { "REGION", "Q1", "Q2", "Q3" }, { { "E", "150", "70", "<null>" }, { "W", "30", "<null>", "20" } } },
        // With several aggregates each heading is the value's and the aggregate's alias.
        { "SELECT * FROM " + sales + " PIVOT (SUM(AMT) AS S, COUNT(*) AS N FOR QTR IN (1, 2)) ORDER BY 1",
            { "REGION", "1_S", "1_N", "2_S", "2_N" },
            { { "E", "150", "2", "70", "1" }, { "W", "30", "1", "<null>", "0" } } },
        // Columns the clause does not name group the rows; a text value without an alias heads with its quotes.
        { "SELECT * FROM SALES_Q PIVOT (MAX(AMT) FOR REGION IN ('E', 'W' AS WEST)) WHERE QTR = 1 ORDER BY UNITS",
            { "QTR", "UNITS", "'E'", "WEST" },
            { { "1", "1", "100", "<null>" }, { "1", "2", "50", "<null>" }, { "1", "4", "<null>", "30" } } },
        { "SELECT * FROM " + sales + " PIVOT (SUM(AMT) FOR (REGION, QTR) IN (('E', 1) AS E1, ('W', 3) AS W3))",
            { "E1", "W3" }, { { "150", "20" } } },
        { "WITH S AS (SELECT REGION, AMT FROM SALES_Q) SELECT * FROM S PIVOT (COUNT(*) FOR REGION IN ('W' AS W)) ORDER "
          "BY 1",
            { "AMT", "W" }, { { "20", "1" }, { "30", "1" }, { "50", "0" }, { "70", "0" }, { "100", "0" } } },
        { "SELECT P.Q1 + 1 FROM " + sales + " PIVOT (AVG(AMT) FOR QTR IN (1 AS Q1)) P WHERE P.REGION = 'E'",
            { "P.Q1+1" }, { { "76" } } },
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(fieldNames(*c, tc.sql), tc.headings) << tc.sql.toStdString();
        EXPECT_EQ(rows(*c, tc.sql), tc.rows) << tc.sql.toStdString();
    }
    // NOPE is no column of the source, hence the invalid identifier error.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM SALES_Q PIVOT (SUM(AMT) FOR NOPE IN (1))"); }), 904);
    // Without aliases both aggregates would head their column with the bare value 1, so the name
    // is ambiguous.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM SALES_Q PIVOT (SUM(AMT), MAX(AMT) FOR QTR IN (1))"); }), 918);
    // A plain column stands where an aggregate call is needed, and the parser misses the opening
    // parenthesis.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM SALES_Q PIVOT (AMT FOR QTR IN (1))"); }), 906);
}

TEST_F(EmbeddedTest, PivotXmlGathersEachGroupsValuesInOneColumn)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SALES_X (REGION VARCHAR2(5), QTR NUMBER, AMT NUMBER)");
    for (const char* row : { "'E', 1, 100", "'E', 1, 50", "'E', 2, 70", "'W', 1, 30", "'W', 3, 20", "'R&D', 2, 5" })
        exec(*c, QStringLiteral("INSERT INTO SALES_X VALUES (%1)").arg(row));
    // The multi-argument arg() fills the placeholders in one pass, so a percent sign in a value is
    // not taken for another placeholder. Nothing is escaped here: a caller passes XML text
    // ready-made, as with R&amp;D.
    auto item = [](const QString& key, const QString& value, const QString& valueName, const QString& keyName) {
        return QStringLiteral("<item><column name = \"%1\">%2</column><column name = \"%3\">%4</column></item>")
            .arg(keyName, key, valueName, value);
    };
    auto byQuarter = [&](const QString& qtr, const QString& total) { return item(qtr, total, "TOTAL", "QTR"); };
    // An aggregate without an alias is named by its own text, SUM(AMT), where byQuarter expects
    // the alias TOTAL.
    auto byRegion = [&](const QString& region, const QString& sum) { return item(region, sum, "SUM(AMT)", "REGION"); };
    // Items follow the order of the values, not of the subquery's text: it selects W before E, yet
    // E comes first. Escaping applies inside the XML column alone, so the grouping column still
    // shows R&D as stored.
    const struct
    {
        QString sql;
        QStringList headings;
        Rows rows;
    } cases[] = {
        // ANY: an item for each value the group's rows hold, in the values' order.
        { "SELECT * FROM (SELECT REGION, QTR, AMT FROM SALES_X) PIVOT XML (SUM(AMT) AS TOTAL FOR QTR IN (ANY)) ORDER "
          "BY REGION",
            { "REGION", "QTR_XML" },
            { { "E", "<PivotSet>" + byQuarter("1", "150") + byQuarter("2", "70") + "</PivotSet>" },
                { "R&D", "<PivotSet>" + byQuarter("2", "5") + "</PivotSet>" },
                { "W", "<PivotSet>" + byQuarter("1", "30") + byQuarter("3", "20") + "</PivotSet>" } } },
        // A subquery: an item for each of its values in every group, empty where no row holds the value.
        { "SELECT * FROM (SELECT QTR, REGION, AMT FROM SALES_X) PIVOT XML (SUM(AMT) FOR REGION IN (SELECT 'W' FROM "
          "DUAL UNION SELECT 'E' FROM DUAL)) ORDER BY QTR",
            { "QTR", "REGION_XML" },
            { { "1", "<PivotSet>" + byRegion("E", "150") + byRegion("W", "30") + "</PivotSet>" },
                { "2", "<PivotSet>" + byRegion("E", "70") + byRegion("W", "") + "</PivotSet>" },
                { "3", "<PivotSet>" + byRegion("E", "") + byRegion("W", "20") + "</PivotSet>" } } },
        // Without other columns the whole source is one group; the values are written as XML text.
        { "SELECT * FROM (SELECT REGION FROM SALES_X WHERE QTR = 2) PIVOT XML (COUNT(*) AS N FOR REGION IN (ANY))",
            { "REGION_XML" },
            { { "<PivotSet>" + item("E", "1", "N", "REGION") + item("R&amp;D", "1", "N", "REGION")
                + "</PivotSet>" } } },
        // Dates and numbers show as TO_CHAR gives them.
        { "SELECT * FROM (SELECT DATE '2024-01-02' AS D, 0.5 AS N FROM DUAL) PIVOT XML (SUM(N) AS S FOR D IN (ANY))",
            { "D_XML" }, { { "<PivotSet>" + item("24-01-02", ".5", "S", "D") + "</PivotSet>" } } },
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(fieldNames(*c, tc.sql), tc.headings) << tc.sql.toStdString();
        EXPECT_EQ(rows(*c, tc.sql), tc.rows) << tc.sql.toStdString();
    }
    // One FOR column takes one value per entry, and a list of two ANY or a subquery with two
    // columns gives too many.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM SALES_X PIVOT XML (SUM(AMT) FOR QTR IN (ANY, ANY))"); }), 913);
    EXPECT_EQ(oraCode([&] {
        rows(*c, "SELECT * FROM SALES_X PIVOT XML (SUM(AMT) FOR QTR IN (SELECT QTR, AMT FROM SALES_X))");
    }),
        913);
}

TEST_F(EmbeddedTest, UnpivotTurnsColumnsIntoRows)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE QT (ID NUMBER, Q1 NUMBER, Q2 NUMBER, Q3 NUMBER)");
    // Row 1 has a gap in Q2 and row 2 holds nothing but nulls, so by default ID 2 vanishes from
    // the result altogether.
    exec(*c, "INSERT INTO QT VALUES (1, 10, NULL, 30)");
    exec(*c, "INSERT INTO QT VALUES (2, NULL, NULL, NULL)");
    // With two value columns a row stays if either is filled: (10, null) and (null, 30) are kept,
    // while ID 2's pairs are dropped. The cases without ORDER BY also rely on rows coming in the
    // order of the IN list.
    const struct
    {
        QString sql;
        // The untouched columns come first, then the FOR column, then the value columns. Q3 stays
        // a column in the second case because its list names just Q1 and Q2.
        QStringList headings;
        Rows rows;
    } cases[] = {
        // Columns the list does not name stay as they are.
        { "SELECT * FROM QT UNPIVOT (AMT FOR QTR IN (Q1 AS 'first', Q2, Q3))", { "ID", "QTR", "AMT" },
            { { "1", "first", "10" }, { "1", "Q3", "30" } } },
        { "SELECT * FROM QT UNPIVOT INCLUDE NULLS (AMT FOR QTR IN (Q1 AS 1, Q2 AS 2)) ORDER BY ID, QTR",
            { "ID", "Q3", "QTR", "AMT" },
            { { "1", "30", "1", "10" }, { "1", "30", "2", "<null>" }, { "2", "<null>", "1", "<null>" },
                { "2", "<null>", "2", "<null>" } } },
        { "SELECT * FROM QT UNPIVOT ((A, B) FOR K IN ((Q1, Q2) AS 'h1', (Q2, Q3) AS 'h2'))", { "ID", "K", "A", "B" },
            { { "1", "h1", "10", "<null>" }, { "1", "h2", "<null>", "30" } } },
        { "SELECT U.ID, U.N FROM (SELECT ID, Q1, Q3 FROM QT) UNPIVOT EXCLUDE NULLS (N FOR W IN (Q1, Q3)) U "
          "WHERE U.N > 15",
            { "ID", "N" }, { { "1", "30" } } },
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(fieldNames(*c, tc.sql), tc.headings) << tc.sql.toStdString();
        EXPECT_EQ(rows(*c, tc.sql), tc.rows) << tc.sql.toStdString();
    }
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT * FROM QT UNPIVOT (AMT FOR QTR IN (Q1, Q9))"); }), 904);
}
