#include "sqleditor/kltextutil.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct StripCase
{
    QStringList lines;
    bool cut;
    QStringList expected;
};

class StripComments : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(StripComments, GivesLines)
{
    QStringList lines = GetParam().lines;
    StripScriptComments(lines, GetParam().cut);
    EXPECT_EQ(lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextUtil, StripComments,
    ::testing::Values(StripCase { { "REM test", "", "SELECT * FROM T; -- x", "/" }, true, { "SELECT * FROM T" } },
        StripCase { { "SELECT /* a", "b */ A FROM T" }, false, { "SELECT ", " A FROM T" } },
        StripCase { { "  SELECT A /* x */ , /* y */ B  ", "FROM T -- tail" }, false, { "SELECT A  ,  B", "FROM T " } },
        StripCase { { "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL" }, false, { "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL" } },
        StripCase { { "WHERE X = '--not a comment'" }, true, { "WHERE X = '--not a comment'" } },
        StripCase { { "SELECT \"--a\", '/*b*/' FROM T" }, false, { "SELECT \"--a\", '/*b*/' FROM T" } },
        StripCase { { "SELECT 'a;b' FROM T; SELECT 2", "next" }, true, { "SELECT 'a;b' FROM T" } },
        StripCase { { "remark head", "Rem", "SELECT A", "/* whole", "line */", "REM inner", "FROM T", "", "REMARKS x" },
            false, { "SELECT A", "", "", "REM inner", "FROM T", "", "REMARKS x" } },
        StripCase { { "REMOVE A" }, false, { "REMOVE A" } }, StripCase { { "", " ", "REM" }, true, {} },
        // the quote state carries over from line to line
        StripCase { { "SELECT 'multi", "line -- still text' FROM T -- gone" }, false,
            { "SELECT 'multi", "line -- still text' FROM T " } },
        StripCase { { "SELECT 1 /*/ still comment */ FROM T" }, false, { "SELECT 1  FROM T" } },
        StripCase { { "SELECT 1 /* open", "x;", "y" }, true, { "SELECT 1 ", "", "" } }));

TEST(TextUtil, UnquoteAndNormalizeNames)
{
    EXPECT_EQ(NormalizeErrorName("emp;"), "EMP");
    EXPECT_EQ(NormalizeErrorName("\"My Tab\""), "My Tab");
    EXPECT_EQ(NormalizeErrorName("\"a\"\"b\";"), "a\"b");
    EXPECT_EQ(UnquoteIdentifier("\"a\"\"b\" rest"), "a\"b");
    EXPECT_EQ(UnquoteIdentifier("\"open"), "open");
    EXPECT_EQ(UnquoteIdentifier("plain"), "plain");
    EXPECT_EQ(UnquoteIdentifier("\""), "");
    EXPECT_EQ(NormalizeErrorName(""), "");
}

// An editor holding lines, recording what the locator selects.
class FakeEditor : public TklErrorLocatorEditor
{
public:
    explicit FakeEditor(QStringList lines)
        : FLines(std::move(lines))
    {
    }
    int LineCount() const override { return int(FLines.size()); }
    QString Line(int index) const override { return FLines.value(index); }
    bool HasSelection() const override { return hasSelection; }
    void SelectInLine(int line, int column, int length) override
    {
        selection = QString("word %1:%2+%3").arg(line).arg(column).arg(length);
    }
    void MultiLineSelect(int firstLine, int lastLine) override
    {
        selection = QString("lines %1-%2").arg(firstLine).arg(lastLine);
    }

    bool hasSelection = false;
    QString selection;

private:
    QStringList FLines;
};

// The dictionary as a set of owner.table names, recording the questions asked.
class FakeTables : public TklTableLookup
{
public:
    bool TableExists(const QString& owner, const QString& tableName) override
    {
        asked.append(owner + "." + tableName);
        return existing.contains(owner + "." + tableName);
    }
    QStringList existing;
    QStringList asked;
};

const QString k904 = QStringLiteral("ORA-00904: \"ENAME2\": invalid identifier");

TEST(LocateErrorName, InvalidIdentifierSelectsTheFirstWholeOccurrence)
{
    FakeEditor editor({ "-- other", "SELECT ename2x, ENAME2, ENAME2X FROM EMP", "" });
    FakeTables tables;
    LocateErrorName(editor, tables, "SCOTT", 1, 2, k904);
    EXPECT_EQ(editor.selection, "word 1:16+6");
    EXPECT_TRUE(tables.asked.isEmpty());
}

TEST(LocateErrorName, InvalidIdentifierNotFoundSelectsTheStatementLines)
{
    FakeEditor editor({ "SELECT", "ENAME2X" });
    FakeTables tables;
    LocateErrorName(editor, tables, "SCOTT", 0, 1, k904);
    EXPECT_EQ(editor.selection, "lines 0-1");

    FakeEditor noName({ "SELECT X FROM T" });
    LocateErrorName(noName, tables, "SCOTT", 0, 0, "ORA-00904 without colons");
    EXPECT_EQ(noName.selection, "lines 0-0");
}

TEST(LocateErrorName, MissingTableAsksTheDictionaryAndSelectsIt)
{
    FakeEditor editor({ "SELECT *", "  FROM dept d, scott.emp9 E" });
    FakeTables tables;
    tables.existing = { "SCOTT.DEPT" };
    LocateErrorName(editor, tables, "scott", 0, 1, "ORA-00942: table or view does not exist");
    EXPECT_EQ(tables.asked, (QStringList { "SCOTT.DEPT", "SCOTT.EMP9" }));
    EXPECT_EQ(editor.selection, "word 1:15+10");
}

TEST(LocateErrorName, NoMissingTableLeavesTheSelection)
{
    FakeEditor editor({ "SELECT * FROM T, \"Odd\".\"Tab\"" });
    FakeTables tables;
    tables.existing = { "SCOTT.T", "Odd.Tab" };
    editor.selection = "before";
    LocateErrorName(editor, tables, "SCOTT", 0, 0, "ORA-00942: table or view does not exist");
    EXPECT_EQ(tables.asked, (QStringList { "SCOTT.T", "Odd.Tab" }));
    EXPECT_EQ(editor.selection, "before");
}

TEST(LocateErrorName, UnreadableStatementSelectsItsLinesAndTriesTheTablesReadSoFar)
{
    FakeEditor editor({ "SELECT * FROM T1, T2 WHERE X = 'open" });
    FakeTables tables;
    tables.existing = { "SCOTT.T1", "SCOTT.T2" };
    LocateErrorName(editor, tables, "SCOTT", 0, 0, "ORA-00942: table or view does not exist");
    EXPECT_EQ(editor.selection, "lines 0-0");
    EXPECT_EQ(tables.asked, (QStringList { "SCOTT.T1", "SCOTT.T2" }));
}

TEST(LocateErrorName, OtherErrorsSelectTheLinesOnlyWithoutSelection)
{
    FakeEditor editor({ "A", "B", "C" });
    FakeTables tables;
    LocateErrorName(editor, tables, "SCOTT", 1, 9, "ORA-01722: invalid number");
    EXPECT_EQ(editor.selection, "lines 1-2");
    editor.hasSelection = true;
    editor.selection.clear();
    LocateErrorName(editor, tables, "SCOTT", 0, 0, "ORA-01722: invalid number");
    EXPECT_TRUE(editor.selection.isEmpty());
}

} // namespace
