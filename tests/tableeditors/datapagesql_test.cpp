/*
 * Checks the SQL that the data page builds, as plain text and without running it. Most tests start
 * from the input of idAndNote, change the fields under test, pass it to BuildDataSelect and
 * compare the whole statement, so even a changed blank fails. The remaining ones check the
 * timestamp format literal and the test that tells SQL expressions from plain values.
 */
#include "tableeditors/editor/autoquote.h"
#include "tableeditors/editor/datapagesql.h"

#include <gtest/gtest.h>

namespace {

// Builds one row of the condition grid: the column name, then equal, not equal, lower bound, upper
// bound, LIKE pattern and sort cell, as the cases below use them. Missing cells at the end become
// empty strings up to cdCellCount, so { "", "", "1" } sets just the lower bound.
QStringList conditionRow(const QString& column, const QStringList& cells = {})
{
    QStringList row { column };
    row += cells;
    while (row.size() < cdCellCount)
        row.append(QString());
    return row;
}

// The smallest input for a table's rows. TableRows, ForClipboard and ClobToChar keep their
// defaults, under which ROWID is selected and a CLOB is left unconverted.
TDataPageInput idAndNote()
{
    TDataPageInput input;
    input.Schema = "SCOTT";
    input.Table = "T_DATA";
    input.ShownColumns = QStringList({ "ID", "NOTE" });
    input.ColumnTypes = { { "ID", "NUMBER" }, { "NOTE", "VARCHAR2" } };
    input.DateFormat = "yyyy/MM/dd";
    return input;
}

} // namespace

TEST(DataPageSqlTest, TimestampFormatFollowsTheDateOption)
{
    // The date option is turned to upper case, and the time with its fraction is appended.
    EXPECT_EQ(TimestampFormatLiteral("yyyy/MM/dd"), "'YYYY/MM/DD HH24:MI:SS.FF'");
    EXPECT_EQ(TimestampFormatLiteral("dd.mm.yyyy"), "'DD.MM.YYYY HH24:MI:SS.FF'");
    // the option is the user's text: it stays one literal
    EXPECT_EQ(TimestampFormatLiteral("yyyy'x"), "'YYYY''X HH24:MI:SS.FF'");
}

TEST(DataPageSqlTest, BuildsTheSelectFromColumnsConditionsAndFreeCondition)
{
    struct Case
    {
        const char* what;
        QList<QStringList> conditions;
        QString free;
        bool clipboard;
        QString sql;
    };
    // The blanks in the expected texts count. Conditions from the grid end with a blank and the
    // free condition is joined with " AND ", so ID = 1 followed by NOTE IS NULL has two blanks
    // between them, while a free condition alone has none after it. In WHERE a name is quoted only
    // if it needs it: ID stays bare, but Mixed without quotes would be read as MIXED.
    const Case cases[] = {
        { "defaults", {}, {}, false, R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA")" },
        { "clipboard copy has no ROWID", {}, {}, true, R"(SELECT "ID", "NOTE" FROM "SCOTT"."T_DATA")" },
        { "equal and not equal", { conditionRow("ID", { "10", "11" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID = 10 AND ID <> 11 )" },
        { "both bounds give BETWEEN", { conditionRow("ID", { "", "", "1", "5" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID BETWEEN 1 AND 5 )" },
        { "lower bound alone", { conditionRow("ID", { "", "", "1" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID >= 1 )" },
        { "upper bound alone", { conditionRow("ID", { "", "", "", "5" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID <= 5 )" },
        { "like and rows joined by AND",
            { conditionRow("ID", { "1" }), conditionRow("NOTE", { "", "", "", "", "'A%'" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID = 1 AND NOTE LIKE 'A%' )" },
        { "free condition alone", {}, "ID > 3", false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID > 3)" },
        { "free condition after the grid's", { conditionRow("ID", { "1" }) }, "NOTE IS NULL", false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE ID = 1  AND NOTE IS NULL)" },
        { "a column that needs quotes", { conditionRow("Mixed", { "1" }) }, {}, false,
            R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" WHERE "Mixed" = 1 )" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh input for each case, so that no condition or flag carries over from the one
        // before.
        TDataPageInput input = idAndNote();
        input.Conditions = c.conditions;
        input.FreeCondition = c.free;
        input.ForClipboard = c.clipboard;
        EXPECT_EQ(BuildDataSelect(input).Sql, c.sql);
    }
}

TEST(DataPageSqlTest, SelectsTimestampsAsTextAndClobsThroughToCharWhenAsked)
{
    TDataPageInput input = idAndNote();
    // GONE has no entry in ColumnTypes and is still selected, as a plain quoted name. A converted
    // column gets its own name as alias, so the result's column is still called TS and not by the
    // expression.
    input.ShownColumns = QStringList({ "TS", "DOC", "GONE" });
    input.ColumnTypes = { { "TS", "TIMESTAMP(6)" }, { "DOC", "CLOB" } };
    EXPECT_EQ(BuildDataSelect(input).Sql,
        R"(SELECT TO_CHAR("TS", 'YYYY/MM/DD HH24:MI:SS.FF') "TS", "DOC", "GONE", ROWID FROM "SCOTT"."T_DATA")");
    input.ClobToChar = true;
    EXPECT_EQ(BuildDataSelect(input).Sql,
        R"(SELECT TO_CHAR("TS", 'YYYY/MM/DD HH24:MI:SS.FF') "TS", TO_CHAR("DOC") "DOC", "GONE", ROWID FROM )"
        R"("SCOTT"."T_DATA")");
}

// A value with a zone of its own is shown with it, so that writing the text back keeps the zone; a local-time-zone
// value is shown and written back in the session's zone.
TEST(DataPageSqlTest, ZonedTimestampsShowTheirZone)
{
    TDataPageInput input = idAndNote();
    input.ShownColumns = QStringList({ "Z", "L" });
    // Only Z gets TZR in its format. The two precisions, 6 and 9, show that the type is recognized
    // whatever number stands in it.
    input.ColumnTypes = { { "Z", "TIMESTAMP(6) WITH TIME ZONE" }, { "L", "TIMESTAMP(9) WITH LOCAL TIME ZONE" } };
    EXPECT_EQ(BuildDataSelect(input).Sql,
        R"(SELECT TO_CHAR("Z", 'YYYY/MM/DD HH24:MI:SS.FF TZR') "Z", TO_CHAR("L", 'YYYY/MM/DD HH24:MI:SS.FF') "L", )"
        R"(ROWID FROM "SCOTT"."T_DATA")");
}

TEST(DataPageSqlTest, AViewsRowsAreSelectedAsTheyAreWithoutRowid)
{
    TDataPageInput input = idAndNote();
    // With TableRows off neither the timestamp nor the CLOB is converted, although ClobToChar is
    // set, and ROWID is left out. The conditions still apply.
    input.TableRows = false;
    input.ClobToChar = true;
    input.ShownColumns = QStringList({ "TS", "DOC" });
    input.ColumnTypes = { { "TS", "TIMESTAMP(6)" }, { "DOC", "CLOB" } };
    input.Conditions = { conditionRow("TS", { "", "", "SYSDATE - 1" }) };
    EXPECT_EQ(BuildDataSelect(input).Sql, R"(SELECT "TS", "DOC" FROM "SCOTT"."T_DATA" WHERE TS >= SYSDATE - 1 )");
}

TEST(DataPageSqlTest, SortsByTheTypedPositionsAndRenumbersThem)
{
    TDataPageInput input = idAndNote();
    // B has a direction but no number and comes first, then C with 1 and A with 2. D's "first" is
    // no sort position, so its cell is emptied and D is not sorted by. The cells come back in row
    // order with the new positions: A 3, B 1 DESC, C 2.
    input.Conditions = { conditionRow("A", { "", "", "", "", "", "2" }),
        conditionRow("B", { "", "", "", "", "", "desc" }), conditionRow("C", { "", "", "", "", "", "1" }),
        conditionRow("D", { "", "", "", "", "", "first" }), conditionRow("E") };
    const TDataPageSelect select = BuildDataSelect(input);
    EXPECT_EQ(select.Sql, R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" ORDER BY B DESC,C,A)");
    EXPECT_EQ(select.SortCells, QStringList({ "3", "1 DESC", "2", "", "" }));

    // Both descending columns come before C, although B was typed as 3 and C as 2; the returned
    // cells are numbered to match that order.
    input.Conditions = { conditionRow("A", { "", "", "", "", "", "1 desc" }),
        conditionRow("B", { "", "", "", "", "", "3 DESC" }), conditionRow("C", { "", "", "", "", "", "2" }) };
    const TDataPageSelect descending = BuildDataSelect(input);
    EXPECT_EQ(descending.Sql, R"(SELECT "ID", "NOTE", ROWID FROM "SCOTT"."T_DATA" ORDER BY A DESC,B DESC,C)");
    EXPECT_EQ(descending.SortCells, QStringList({ "1 DESC", "2 DESC", "3" }));
}

TEST(DataPageSqlTest, ValuesTheDatabaseComputesAreNotTexts)
{
    // Covers lower case, surrounding blanks, calls, sequence values with and without a schema, and
    // a bind variable.
    for (const char* value :
        { "SYSDATE", "sysdate - 1", "SYSTIMESTAMP", "USER", "SYS_GUID()", "TO_DATE('2024-01-01', 'YYYY-MM-DD')",
            "TRUNC(SYSDATE)", "ORDER_SEQ.NEXTVAL", "SALES.ORDER_SEQ.CURRVAL", ":P1", " CURRENT_DATE " })
        EXPECT_TRUE(IsSqlValueExpression(value)) << value;
    // Near misses: USERS merely begins with USER, A.B has a dot but no NEXTVAL or CURRVAL, and 'X'
    // is already a literal. Numbers, dates and the empty text are no expressions either.
    for (const char* value : { "ABC", "山田", "10", "2024/01/01", "USERS", "NEW VALUE", "A.B", "'X'", "" })
        EXPECT_FALSE(IsSqlValueExpression(value)) << value;
}
