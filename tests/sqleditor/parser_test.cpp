#include "sqleditor/klparser.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

const QString kStrict = QStringLiteral("この SQL を解析することは出来ません。");

struct ParseResult
{
    TklSQLType kind = sqltNone;
    TklParseList columns, tables, orders;
    QStringList conditions, groups, havings;
    QString viewName;

    static Pairs PairsOf(const TklParseList& list)
    {
        Pairs pairs;
        for (int i = 0; i < list.Count(); ++i)
            pairs.emplace_back(list.ObjectName(i), list.Alias(i));
        return pairs;
    }
    Pairs Columns() const { return PairsOf(columns); }
    Pairs Tables() const { return PairsOf(tables); }
    Pairs Orders() const { return PairsOf(orders); }
};

// Parses into a fresh result; a parse error leaves the lists as they were at that moment.
std::unique_ptr<ParseResult> Parse(const QString& text, const QString& message, bool* failed = nullptr)
{
    auto result = std::make_unique<ParseResult>();
    try {
        result->kind = ParseStatement(text, result->columns, result->tables, result->orders, result->conditions,
            result->groups, result->havings, message, result->viewName);
        if (failed)
            *failed = false;
    } catch (const ESQLParseError& error) {
        EXPECT_EQ(error.Message(), message);
        if (!failed)
            ADD_FAILURE() << "unexpected parse error for " << text.toStdString();
        else
            *failed = true;
    }
    return result;
}

struct StatementCase
{
    const char* text;
    TklSQLType kind;
    Pairs columns;
    Pairs tables;
    QStringList conditions;
    Pairs orders;
    QStringList groups;
    QStringList havings;
    QString viewName;
    bool tolerantToo = true;
};

class StatementKinds : public ::testing::TestWithParam<StatementCase>
{
};

TEST_P(StatementKinds, GiveKindAndNameLists)
{
    const StatementCase& c = GetParam();
    for (const QString& message : { kStrict, QString() }) {
        if (message.isEmpty() && !c.tolerantToo)
            continue;
        SCOPED_TRACE(message.isEmpty() ? "tolerant" : "strict");
        const auto result = Parse(QString::fromUtf8(c.text), message);
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_EQ(result->Columns(), c.columns);
        EXPECT_EQ(result->Tables(), c.tables);
        EXPECT_EQ(result->conditions, c.conditions);
        EXPECT_EQ(result->Orders(), c.orders);
        EXPECT_EQ(result->groups, c.groups);
        EXPECT_EQ(result->havings, c.havings);
        EXPECT_EQ(result->viewName, c.viewName);
    }
}

INSTANTIATE_TEST_SUITE_P(Parser, StatementKinds,
    ::testing::Values(StatementCase { "SELECT A AS X, B FROM EMP E, DEPT D WHERE E.DEPTNO=D.DEPTNO ORDER BY A DESC",
                          sqltSelect, { { "A AS", "X" }, { "B", "" } }, { { "EMP", "E" }, { "DEPT", "D" } },
                          { "E.DEPTNO", "=", "D.DEPTNO" }, { { "A", "DESC" } } },
        StatementCase { "SELECT * FROM T", sqltSelect, { { "*", "" } }, { { "T", "" } } },
        StatementCase { "SELECT COUNT(*) CNT FROM T", sqltSelect, { { "COUNT(*)", "CNT" } }, { { "T", "" } } },
        StatementCase { "SELECT A FROM T1 X LEFT OUTER JOIN T2 Y ON X.ID = Y.ID", sqltSelect, { { "A", "" } },
            { { "T1", "X" }, { "T2", "Y" } }, { "X.ID", "=", "Y.ID" } },
        StatementCase { "SELECT A FROM T1 JOIN T2 ON T1.ID = T2.ID JOIN T3 ON T3.ID = T1.ID", sqltSelect,
            { { "A", "" } }, { { "T1", "" }, { "T2", "" } },
            { "T1.ID", "=", "T2.ID", "JOIN", "T3", "ON", "T3.ID", "=", "T1.ID" } },
        // Tolerant mode counts the comma inside NVL too.
        StatementCase { "INSERT INTO T (A, B) VALUES (1, NVL(C, 2))", sqltInsert,
            { { "A", "1" }, { "B", "NVL(C, 2)" } }, { { "T", "" } }, {}, {}, {}, {}, {}, false },
        StatementCase { "INSERT INTO T VALUES (1, NVL(C, 2))", sqltInsert, { { "", "1" }, { "", "NVL(C, 2)" } },
            { { "T", "" } }, {}, {}, {}, {}, {}, false },
        StatementCase { "insert into T(A) values('x')", sqltInsert, { { "A", "'x'" } }, { { "T", "" } } },
        StatementCase { "UPDATE T SET A = 1, B = 'x' WHERE C = 2", sqltUpdate, { { "A", "1" }, { "B", "'x'" } },
            { { "T", "" } }, { "C", "=", "2" } },
        StatementCase { "DELETE FROM EMP WHERE ENAME = 'O''Brien'", sqltDelete, {}, { { "EMP", "" } },
            { "ENAME", "=", "'O'", "'Brien'" } },
        StatementCase {
            "CREATE VIEW V AS SELECT A FROM T", sqltCreateView, { { "A", "" } }, { { "T", "" } }, {}, {}, {}, {}, "V" },
        StatementCase { "SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO HAVING SUM(SAL) > 100 ORDER BY 2",
            sqltSelect, { { "DEPTNO", "" }, { "SUM(SAL)", "S" } }, { { "EMP", "" } }, {}, { { "2", "" } }, { "DEPTNO" },
            { "SUM", "(SAL)", ">", "100" } },
        StatementCase { "-- only words\nBEGIN NULL; END;", sqltNone }, StatementCase { "", sqltNone }));

TEST(Parser, FromItemInParenthesesWithoutAliasIsSplitAtItsFirstBlank)
{
    const auto result = Parse("SELECT * FROM (SELECT A FROM T)", kStrict);
    EXPECT_EQ(result->Tables(), (Pairs { { "(SELECT", "A FROM T)" } }));
}

TEST(Parser, ListsAreAppendedToAndViewNameCleared)
{
    ParseResult result;
    result.tables.Add("OLD", "");
    result.viewName = "STALE";
    ParseStatement("SELECT A FROM T", result.columns, result.tables, result.orders, result.conditions, result.groups,
        result.havings, kStrict, result.viewName);
    EXPECT_EQ(result.Tables(), (Pairs { { "OLD", "" }, { "T", "" } }));
    EXPECT_TRUE(result.viewName.isEmpty());
}

TEST(Parser, CommaInsideParenthesesOfWhereIsStrictOnly)
{
    bool failed = true;
    const auto strict = Parse("SELECT A FROM T WHERE X IN (1, 2)", kStrict, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(strict->conditions, (QStringList { "X", "IN", "(1, 2)" }));
    Parse("SELECT A FROM T WHERE X IN (1, 2)", QString(), &failed);
    EXPECT_TRUE(failed);
}

TEST(Parser, TolerantModeReadsFurtherStatementsAndSubqueries)
{
    const auto two = Parse("SELECT A FROM T1; SELECT B FROM T2", QString());
    EXPECT_EQ(two->kind, sqltSelect);
    EXPECT_EQ(two->Tables(), (Pairs { { "T1;", "" }, { "T2", "" } }));
    EXPECT_EQ(two->Columns(), (Pairs { { "A", "" }, { "B", "" } }));

    // FROM is read at any depth, so the subquery's table joins the list.
    const auto sub = Parse("SELECT A FROM T WHERE X = (SELECT MAX(Y) FROM U WHERE U.K = T.K)", QString());
    EXPECT_EQ(sub->Tables(), (Pairs { { "T", "" }, { "U", "" } }));

    // A subquery keyword after a blank restarts the parse; its closing parenthesis then has no opening one
    // (before U is completed), and the caller keeps what was read.
    bool failed = false;
    const auto rest = Parse("SELECT A FROM T WHERE X IN ( SELECT B FROM U )", QString(), &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(rest->Tables(), (Pairs { { "T", "" } }));
    EXPECT_EQ(rest->Columns(), (Pairs { { "A", "" }, { "B", "" } }));
}

struct ErrorCase
{
    const char* text;
    bool strictFails;
    bool tolerantFails;
};

class ParseErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ParseErrors, RaiseTheCallersMessage)
{
    const ErrorCase& c = GetParam();
    bool failed = false;
    Parse(c.text, kStrict, &failed);
    EXPECT_EQ(failed, c.strictFails) << "strict";
    Parse(c.text, QString(), &failed);
    EXPECT_EQ(failed, c.tolerantFails) << "tolerant";
}

INSTANTIATE_TEST_SUITE_P(Parser, ParseErrors,
    ::testing::Values(ErrorCase { "SELECT A FROM T UNION SELECT B FROM U", true, true },
        ErrorCase { "SELECT A FROM T FOR UPDATE", true, true }, ErrorCase { "SELECT A) FROM T", true, true },
        ErrorCase { "SELECT A FROM T WHERE (X = 1", true, false }, ErrorCase { "SELECT 1 WHERE X = 1", true, true },
        ErrorCase { "SELECT A FROM T ORDER BY A HAVING COUNT(*) > 1", true, true },
        ErrorCase { "SELECT A FROM T WHERE X = 1, Y = 2", true, true }, ErrorCase { "SELECT 'open FROM T", true, true },
        ErrorCase { "SELECT \"open FROM T", true, true },
        ErrorCase { "INSERT INTO T (A, B) VALUES (1, 2, 3)", true, true }));

TEST(Parser, UnionErrorLeavesWhatWasReadSoFar)
{
    bool failed = false;
    const auto result = Parse("SELECT A FROM T UNION SELECT B FROM U", kStrict, &failed);
    ASSERT_TRUE(failed);
    EXPECT_EQ(result->Columns(), (Pairs { { "A", "" } }));
    EXPECT_TRUE(result->Tables().empty());
}

TEST(Parser, StrictModeEndsAtTerminatorLine)
{
    const auto result = Parse("SELECT A FROM T\r\n/\r\nSELECT B FROM U", kStrict);
    EXPECT_EQ(result->Tables(), (Pairs { { "T", "" } }));
    const auto lf = Parse("SELECT A FROM T\n/\n", kStrict);
    EXPECT_EQ(lf->Tables(), (Pairs { { "T", "" } }));
}

TEST(ParseList, GrowsInsertsDeletesAndFinds)
{
    TklParseList list;
    EXPECT_EQ(list.Add("A", "1"), 0);
    EXPECT_EQ(list.Capacity(), 4);
    for (int i = 1; i < 9; ++i)
        list.Add(QString::number(i), "");
    EXPECT_EQ(list.Capacity(), 12); // 4, then 8, then 12
    list.Insert(1, "B", "2");
    EXPECT_EQ(list.ObjectName(1), "B");
    EXPECT_EQ(list.ObjectName(2), "1");
    EXPECT_EQ(list.IndexOf("B", "2"), 1);
    EXPECT_EQ(list.IndexOf("b", "2"), -1);
    list.Delete(0);
    EXPECT_EQ(list.ObjectName(0), "B");
    list.SetAlias(0, "x");
    EXPECT_EQ(list.Alias(0), "x");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(ParseList, GrowthSteps)
{
    TklParseList list;
    std::vector<int> capacities;
    for (int i = 0; i < 120; ++i) {
        list.Add("x", "");
        if (capacities.empty() || capacities.back() != list.Capacity())
            capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int> { 4, 8, 12, 28, 44, 60, 76, 95, 118, 147 }));
}

TEST(ParseList, IndexOutsideRaisesListError)
{
    TklParseList list;
    list.Add("A", "");
    try {
        list.ObjectName(1);
        FAIL() << "no error";
    } catch (const TklParseList::EListError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("リストのインデックスが範囲を超えています (1)"));
    }
    EXPECT_THROW(list.SetAlias(-1, ""), TklParseList::EListError);
    EXPECT_THROW(list.Delete(5), TklParseList::EListError);
}

} // namespace
