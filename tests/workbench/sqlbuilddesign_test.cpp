#include "shell/settings/kloption.h"
#include "support/scopedoverride.h"
#include "workbench/sqlbuilddesign.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Columns and keys of a few tables, by owner.table as the dictionary spells them.
class FakeColumns : public TSqlBuildColumnSource
{
public:
    std::map<QString, QStringList> tables {
        { "SCOTT.EMP", { "EMPNO", "ENAME", "SAL", "HIREDATE", "DEPTNO" } },
        { "SCOTT.DEPT", { "DEPTNO", "DNAME", "LOC" } },
        { "SCOTT.T", { "A", "B", "C", "X", "Y" } },
        { "HR.Mixed", { "ID" } },
    };
    QStringList read;

    void ReadTable(const QString& owner, const QString& table, QStringList& columns, QStringList& keys) override
    {
        read.append(owner + u'.' + table);
        columns = tables[owner + u'.' + table];
        if (table == "DEPT")
            keys = { "DEPTNO" };
    }
    QStringList ReadQueryColumns(const QString&) override { return { "N" }; }
};

TSqlBuildRow Row(const QString& item, bool display, const QString& alias = {}, const QString& grouping = {},
    const QString& condition = {}, const QString& sort = {}, const QString& sortOrder = {})
{
    TSqlBuildRow row;
    row.Item = item;
    row.Display = display;
    row.Alias = alias;
    row.Grouping = grouping;
    row.Condition = condition;
    row.Sort = sort;
    row.SortOrder = sortOrder;
    return row;
}

// A design of the given kind with the rows (and the empty last row).
TSqlBuildDesign Design(TklSQLType kind, std::vector<TSqlBuildRow> rows)
{
    TSqlBuildDesign design;
    design.UserName = "SCOTT";
    design.SQLType = kind;
    design.Rows = std::move(rows);
    design.AppendEmptyRow();
    return design;
}

class SqlBuildTest : public ::testing::Test
{
protected:
    void SetUp() override { GlobalOption.UseLowerName = false; }
    FakeColumns columns;
};

TEST_F(SqlBuildTest, SelectWithOuterJoinGroupingAndConditionWritesEveryClause)
{
    TSqlBuildDesign design = Design(sqltSelect,
        { Row("b.DNAME", true, {}, "GROUP BY", {}, "昇順", "1"), Row("a.SAL", true, "TOTAL", "SUM"),
            Row("a.HIREDATE", false, {}, {}, "> SYSDATE - 30") });
    const int emp = design.AddTable("EMP", &columns);
    const int dept = design.AddTable("DEPT", &columns);
    design.Joins.push_back({ emp, dept, "DEPTNO", "DEPTNO", ctEQ, jtLeftOuter });
    EXPECT_EQ(DesignToSQLLines(design),
        (QStringList { "SELECT", "  b.DNAME,", "  SUM(a.SAL) TOTAL", "FROM", "  EMP a,", "  DEPT b", "WHERE",
            "  a.DEPTNO = b.DEPTNO(+) AND ", "  a.HIREDATE > SYSDATE - 30", "GROUP BY b.DNAME", "ORDER BY b.DNAME" }));
}

struct LinesCase
{
    const char* name;
    TklSQLType kind;
    std::vector<TSqlBuildRow> rows;
    QStringList tables;
    QStringList expected;
};

class DesignLines : public SqlBuildTest, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(DesignLines, AreWrittenClauseByClause)
{
    const LinesCase& c = GetParam();
    TSqlBuildDesign design = Design(c.kind, c.rows);
    design.ViewName = "V";
    for (const QString& table : c.tables)
        design.AddTable(table, &columns);
    EXPECT_EQ(DesignToSQLLines(design), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(SqlBuild, DesignLines,
    ::testing::Values(LinesCase { "tables without displayed rows", sqltSelect, { Row("a.SAL", false) }, { "EMP" },
                          { "SELECT", "FROM", "  EMP a" } },
        LinesCase { "no tables", sqltSelect, { Row("SYSDATE", true) }, {}, { "SELECT", "  SYSDATE" } },
        LinesCase {
            "view without tables", sqltCreateView, { Row("SYSDATE", true) }, {}, { "CREATE VIEW V AS ", "  SYSDATE" } },
        LinesCase { "having and aggregate condition", sqltSelect,
            { Row("COUNT(*)", true, {}, "HAVING", "> 1"), Row("a.SAL", false, {}, "SUM", "> 5") }, { "EMP" },
            { "SELECT", "  COUNT(*)", "FROM", "  EMP a", "WHERE", "  a.SAL > 5", "HAVING", "  COUNT(*) > 1" } },
        LinesCase { "insert leaves out rows without value", sqltInsert,
            { Row("A", false, "1"), Row("B", false, "2"), Row("X", false), Row("C", false, "3") }, { "T" },
            { "INSERT INTO T", "  (A, B, C)", "  VALUES(1, 2, 3)" } },
        LinesCase { "insert read back without column names", sqltInsert, { Row("", false, "1"), Row("", false, "'x'") },
            { "T" }, { "INSERT INTO T", "  VALUES(1, 'x')" } },
        LinesCase { "update", sqltUpdate,
            { Row("A", false, "1"), Row("B", false, "'x'"), Row("C", false, {}, {}, "= 2") }, { "T" },
            { "UPDATE T SET", "  A = 1,", "  B = 'x'", "WHERE", "  C = 2" } },
        LinesCase { "delete of the first table only", sqltDelete, { Row("X", false, {}, {}, "IS NULL") },
            { "T", "EMP" }, { "DELETE FROM T", "WHERE", "  X IS NULL" } },
        LinesCase { "owner of another user", sqltSelect, { Row("a.ID", true) }, { "HR.Mixed" },
            { "SELECT", "  a.ID", "FROM", "  HR.\"Mixed\" a" } }));

TEST_F(SqlBuildTest, RightOuterJoinMarksTheFromColumn)
{
    TSqlBuildDesign design = Design(sqltUpdate, {});
    const int t = design.AddTable("T", &columns);
    design.Joins.push_back({ t, t, "X", "Y", ctGE, jtRightOuter });
    EXPECT_EQ(DesignToSQLLines(design), (QStringList { "UPDATE T SET", "WHERE", "  X(+) >= Y" }));
}

TEST_F(SqlBuildTest, OrderByKeysSortAsTextAndRenumberTheRows)
{
    TSqlBuildDesign design = Design(sqltSelect,
        { Row("A", true, {}, {}, {}, "昇順", "2"), Row("B", true, {}, {}, {}, "降順", "x1"),
            Row("C", true, "CC", {}, {}, {}, "  "), Row("D", true, {}, {}, {}, "降順", "") });
    design.Rows[2].Sort = "昇順";
    EXPECT_EQ(DesignToSQLLines(design).last(), "ORDER BY B DESC,A,CC,D DESC");
    QStringList orders;
    for (const TSqlBuildRow& row : design.Rows)
        orders << row.SortOrder;
    EXPECT_EQ(orders, (QStringList { "2", "1", "3", "4", "" }));

    // Six digits give a longer key, which sorts as text before 99999.
    TSqlBuildDesign wide
        = Design(sqltSelect, { Row("A", true, {}, {}, {}, "昇順", "99999"), Row("B", true, {}, {}, {}, {}, "123456") });
    EXPECT_EQ(DesignToSQLLines(wide).last(), "ORDER BY B,A");
    EXPECT_EQ(wide.Rows[1].Sort, "昇順");
}

TEST_F(SqlBuildTest, AliasesRunThroughTheAlphabetAndCompareExactly)
{
    const std::vector<std::pair<QString, QString>> next { { "a", "b" }, { "y", "z" }, { "z", "aa" }, { "aa", "ab" },
        { "az", "aaa" } };
    for (const auto& [alias, expected] : next)
        EXPECT_EQ(sqlbuild::NextAliasCandidate(alias), expected) << alias.toStdString();

    TSqlBuildDesign design = Design(sqltSelect, {});
    design.AddTable("EMP", "a", &columns);
    design.AddTable("DEPT", "c", &columns);
    EXPECT_EQ(design.NextTableAlias(), "b");
    design.Tables.front().Alias = "A";
    EXPECT_EQ(design.NextTableAlias(), "a");
    // A box without alias counts by its table name.
    design.Tables.front().Alias.clear();
    design.Tables.front().TableName = "a";
    EXPECT_EQ(design.NextTableAlias(), "b");
}

TEST_F(SqlBuildTest, TablesOfOtherKindsGetNoAliasAndNoStar)
{
    TSqlBuildDesign design = Design(sqltInsert, {});
    design.AddTable(" SCOTT.DEPT\r\n", &columns);
    const TSqlBuildTable& table = design.Tables.front();
    EXPECT_EQ(table.AliasName(), "DEPT");
    EXPECT_EQ(table.Items, (QStringList { "DEPTNO", "DNAME", "LOC" }));
    EXPECT_EQ(table.KeyColumns, QStringList { "DEPTNO" });
    EXPECT_EQ(design.GetRefName(table), "");
    EXPECT_EQ(design.TableReference(table), "DEPT");
}

TEST_F(SqlBuildTest, ColumnReferencesQuoteNamesButNeverTheStar)
{
    const testsupport::ScopedOverride lower(GlobalOption.UseLowerName, true);
    TSqlBuildDesign design = Design(sqltSelect, {});
    design.AddTable("EMP", &columns);
    design.AddColumnRows(design.Tables.front(), { "*", "SAL" });
    EXPECT_EQ(design.Rows[0].Item, "a.*");
    EXPECT_EQ(design.Rows[1].Item, "a.\"SAL\"");
    EXPECT_TRUE(design.Rows[1].Display);
    EXPECT_TRUE(design.Rows.back().IsEmpty());
}

TEST_F(SqlBuildTest, FindColumnTableTakesTheLastBoxThatQualifies)
{
    TSqlBuildDesign design = Design(sqltSelect, {});
    const int emp = design.AddTable("EMP", "e", &columns);
    const int dept = design.AddTable("DEPT", "d", &columns);
    EXPECT_EQ(design.FindColumnTable("", "deptno"), dept);
    EXPECT_EQ(design.FindColumnTable("E", "DEPTNO"), emp);
    EXPECT_EQ(design.FindColumnTable("", "SAL"), emp);
    EXPECT_EQ(design.FindColumnTable("d", "SAL"), 0);
}

TEST_F(SqlBuildTest, RemovingATableDropsItsJoinsAndRowsAndRenamingFollowsTheAlias)
{
    TSqlBuildDesign design = Design(
        sqltSelect, { Row("a.SAL", true, {}, {}, "> A.SAL / 2"), Row("b.DNAME", true), Row(" a.ENAME", true) });
    const int emp = design.AddTable("EMP", &columns);
    const int dept = design.AddTable("DEPT", &columns);
    design.Joins.push_back({ emp, dept, "DEPTNO", "DEPTNO", ctEQ, jtInner });

    design.RenameAlias("a", "x");
    EXPECT_EQ(design.Rows[0].Item, "x.SAL");
    EXPECT_EQ(design.Rows[0].Condition, "> x.SAL / 2");
    design.Tables.front().Alias = "x";

    EXPECT_EQ(design.Rows[2].Item, " x.ENAME");

    design.RemoveTable(emp);
    EXPECT_TRUE(design.Joins.empty());
    ASSERT_EQ(design.Rows.size(), 2u);
    EXPECT_EQ(design.Rows[0].Item, "b.DNAME");
    EXPECT_TRUE(design.Rows.back().IsEmpty());
}

TEST_F(SqlBuildTest, ChangingTheKindStartsANewDesignUnlessKept)
{
    TSqlBuildDesign design = Design(sqltSelect, { Row("a.SAL", true) });
    design.AddTable("EMP", &columns);
    design.SetSQLType(sqltCreateView, true);
    EXPECT_EQ(design.Tables.size(), 1u);
    EXPECT_EQ(design.Rows.size(), 2u);
    design.SetSQLType(sqltInsert, false);
    EXPECT_TRUE(design.Tables.empty());
    EXPECT_EQ(design.Rows.size(), 1u);
}

// Reading statements back.

struct JoinView
{
    QString from, fromColumn, to, toColumn;
    TklSQLBuildConnectType type;
    TklSQLBuildJoinType join;
    bool operator==(const JoinView&) const = default;
};

std::vector<JoinView> Joins(const TSqlBuildDesign& design)
{
    std::vector<JoinView> joins;
    for (const TSqlBuildJoin& j : design.Joins)
        joins.push_back({ design.Table(j.FromTable)->AliasName(), j.FromColumn, design.Table(j.ToTable)->AliasName(),
            j.ToColumn, j.ConnectType, j.JoinType });
    return joins;
}

// The data rows as item | alias | display | sort | order | grouping | condition.
QStringList Rows(const TSqlBuildDesign& design)
{
    QStringList rows;
    for (const TSqlBuildRow& row : design.Rows) {
        QStringList cells;
        for (int cell = 0; cell < bcCellCount; ++cell)
            cells << row.Cell(cell);
        rows << cells.join(u'|');
    }
    return rows;
}

struct ReadCase
{
    const char* text;
    TklSQLType kind;
    QStringList tables; // alias names
    std::vector<JoinView> joins;
    QStringList rows;
};

class ReadBack : public SqlBuildTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadBack, FillsBoxesJoinsAndRows)
{
    const ReadCase& c = GetParam();
    TSqlBuildDesign design = Design(sqltSelect, {});
    SQLToDesign(QString::fromUtf8(c.text), design, &columns);
    EXPECT_EQ(design.SQLType, c.kind);
    QStringList tables;
    for (const TSqlBuildTable& table : design.Tables)
        tables << table.AliasName();
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(Joins(design), c.joins);
    EXPECT_EQ(Rows(design), c.rows);
}

INSTANTIATE_TEST_SUITE_P(SqlBuild, ReadBack,
    ::testing::Values(ReadCase { "SELECT * FROM EMP e, DEPT d WHERE e.DEPTNO = d.DEPTNO(+) AND e.SAL > 1000",
                          sqltSelect, { "e", "d" }, { { "e", "DEPTNO", "d", "DEPTNO", ctEQ, jtLeftOuter } },
                          { "*||1||||", "e.SAL||||||> 1000", "||||||" } },
        ReadCase { "SELECT X FROM T WHERE X BETWEEN 1 AND 5 AND Y = 2", sqltSelect, { "T" }, {},
            { "X||1||||BETWEEN 1 AND 5", "Y||||||= 2", "||||||" } },
        ReadCase {
            "SELECT A FROM T WHERE A = 1 OR B = 2", sqltSelect, { "T" }, {}, { "A||1||||= 1 OR B = 2", "||||||" } },
        ReadCase {
            "SELECT e.SAL FROM EMP e WHERE e.SAL(+) > 10", sqltSelect, { "e" }, {}, { "e.SAL||1||||> 10", "||||||" } },
        ReadCase { "SELECT (A)+(B), COUNT(DISTINCT X) N FROM T", sqltSelect, { "T" }, {},
            { "(A)+(B)||1||||", "DISTINCT X|N|1|||COUNT|", "||||||" } },
        ReadCase { "SELECT * FROM EMP LEFT JOIN DEPT ON EMP.DEPTNO = DEPT.DEPTNO", sqltSelect, { "EMP", "DEPT" },
            { { "EMP", "DEPTNO", "DEPT", "DEPTNO", ctEQ, jtInner } }, { "*||1||||", "||||||" } },
        ReadCase { "SELECT a.X, a.Y FROM T a WHERE a.X(+) <> a.Y", sqltSelect, { "a" },
            { { "a", "X", "a", "Y", ctNE, jtRightOuter } }, { "a.X||1||||", "a.Y||1||||", "||||||" } },
        ReadCase { "SELECT DEPTNO, SUM(SAL) S FROM EMP GROUP BY DEPTNO, LOC HAVING SUM(SAL) > 100 ORDER BY S DESC, 2",
            sqltSelect, { "EMP" }, {},
            { "DEPTNO||1|||GROUP BY|", "SAL|S|1|降順|1|SUM|", "LOC|||||GROUP BY|", "|||||HAVING|SUM (SAL) > 100",
                "2|||昇順|2||", "||||||" } },
        ReadCase { "UPDATE T SET A = 1 WHERE X = Y", sqltUpdate, { "T" }, { { "T", "X", "T", "Y", ctEQ, jtInner } },
            { "A|1|||||", "||||||" } },
        ReadCase {
            "INSERT INTO T (A, B) VALUES (1, 'x')", sqltInsert, { "T" }, {}, { "A|1|||||", "B|'x'|||||", "||||||" } },
        ReadCase {
            "-- header\nSELECT　X FROM T; SELECT 1 FROM DUAL", sqltSelect, { "T" }, {}, { "X||1||||", "||||||" } }));

TEST_F(SqlBuildTest, NamesAreLookedUpAsWrittenAfterUnquoting)
{
    TSqlBuildDesign design = Design(sqltSelect, {});
    SQLToDesign("SELECT * FROM emp, \"DEPT\", \"HR\".\"Mixed\" m", design, &columns);
    EXPECT_EQ(columns.read, (QStringList { "SCOTT.emp", "SCOTT.DEPT", "HR.Mixed" }));
    ASSERT_EQ(design.Tables.size(), 3u);
    EXPECT_EQ(design.Tables[0].Items, QStringList { "*" });
    EXPECT_EQ(design.Tables[2].Items, (QStringList { "*", "ID" }));
    EXPECT_EQ(design.TableReference(design.Tables[2]), "HR.\"Mixed\" m");
}

TEST_F(SqlBuildTest, ARefusedStatementLeavesAnEmptyDesign)
{
    TSqlBuildDesign design = Design(sqltSelect, { Row("a.SAL", true) });
    design.AddTable("EMP", &columns);
    try {
        SQLToDesign("SELECT A FROM T UNION SELECT B FROM U", design, &columns);
        FAIL() << "the statement was read";
    } catch (const ESQLParseError& e) {
        EXPECT_EQ(e.Message(), "この SQL は、SQLビルダ上に表示する事は出来ません。");
    }
    EXPECT_TRUE(design.Tables.empty());
    EXPECT_EQ(design.Rows.size(), 1u);
}

TEST_F(SqlBuildTest, AWrittenDesignReadsBackToTheSameDesign)
{
    // The formatter writes names in upper case.
    TSqlBuildDesign design = Design(sqltSelect,
        { Row("B.DNAME", true, {}, "GROUP BY", {}, "降順", "1"), Row("A.SAL", true, "TOTAL", "SUM"),
            Row("A.HIREDATE", false, {}, {}, "> SYSDATE - 30") });
    const int emp = design.AddTable("EMP", "A", &columns);
    const int dept = design.AddTable("DEPT", "B", &columns);
    design.Joins.push_back({ emp, dept, "DEPTNO", "DEPTNO", ctLT, jtRightOuter });
    const QString text = DesignToSQL(design);

    TSqlBuildDesign read = Design(sqltSelect, {});
    SQLToDesign(text, read, &columns);
    EXPECT_EQ(Joins(read), Joins(design));
    EXPECT_EQ(Rows(read), Rows(design));
    EXPECT_EQ(DesignToSQL(read), text);
}

} // namespace
