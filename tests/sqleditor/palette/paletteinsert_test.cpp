#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/palette/paletteinsert.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TNodeSelInfo Node(const QString& text, int level, int picture, int index, int parentIndex, const QString& schema = {},
    bool parentExpanded = true)
{
    return { text, schema, picture, level, index, parentIndex, parentExpanded };
}

TEST(PaletteInsertText, TreeNamesFollowTheTreeOrderAndJoinOneKindWithCommas)
{
    GlobalOption.UseLowerName = false;
    struct Case
    {
        const char* what;
        QList<TNodeSelInfo> nodes;
        const char* text;
    };
    const QList<Case> cases {
        { "columns of one table", { Node("C3", 4, 138, 2, 0), Node("C1", 4, 138, 0, 0), Node("C2", 4, 138, 1, 0) },
            "C1, C2, C3" },
        { "tables of another user", { Node("EMP", 3, 45, 1, 0, "SCOTT"), Node("DEPT", 3, 45, 0, 0, "SCOTT") },
            "SCOTT.DEPT, SCOTT.EMP" },
        { "a table with one of its columns", { Node("C1", 4, 138, 0, 3), Node("T", 3, 45, 3, 0) }, "T C1" },
        { "a table and a view", { Node("T", 3, 45, 0, 0), Node("V", 3, 47, 0, 1) }, "T V" },
        { "kind folders are joined with blanks", { Node("TABLE", 2, 45, 0, 0), Node("VIEW", 2, 47, 1, 0) },
            "TABLE VIEW" },
        { "a kind folder of two words", { Node("MATERIALIZED VIEW", 2, 49, 0, 0) }, "MATERIALIZED VIEW" },
        { "a table named by a reserved word", { Node("SELECT", 3, 45, 0, 0) }, "\"SELECT\"" },
        { "a column inside a collapsed table", { Node("T", 3, 45, 0, 0), Node("C1", 4, 138, 0, 0, {}, false) }, "T" },
        { "a mixed-case name", { Node("MixedCase", 3, 45, 0, 0) }, "\"MixedCase\"" },
        { "nothing selected", {}, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeInsertText(c.nodes), QString::fromUtf8(c.text)) << c.what;
}

TEST(PaletteInsertText, ListNamesCarryForeignSchemasAndDatabaseLinks)
{
    GlobalOption.UseLowerName = false;
    const QList<TRefRow> rows { { "EMP", "SCOTT", "" }, { "ORDERS", "SALES", "" }, { "REMOTE_T", "SALES", "HQ" } };
    EXPECT_EQ(ListInsertText(rows, "SCOTT"), "EMP SALES.ORDERS SALES.REMOTE_T@HQ");
    EXPECT_EQ(ListInsertText({ { "EMP", "", "" } }, "SCOTT"), "EMP");
}

class PaletteEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(600, 300);
        editor.show();
    }
    TklMemo editor;
};

TEST_F(PaletteEditorTest, InsertionGoesToTheCaretOrOverTheSelection)
{
    editor.SetText("SELECT  FROM T");
    editor.SetCaretCharIndex(0, 7);
    InsertAtCaret(editor, "A, B");
    EXPECT_EQ(editor.Text(), "SELECT A, B FROM T");
    EXPECT_EQ(editor.Col(), 11);

    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, long(editor.PositionOf(0, 7)), long(editor.PositionOf(0, 11)));
    InsertAtCaret(editor, "X");
    EXPECT_EQ(editor.Text(), "SELECT X FROM T");

    editor.SetText("表 ");
    editor.SetCaretCharIndex(0, 2);
    InsertAtCaret(editor, "名前");
    EXPECT_EQ(editor.Text(), "表 名前");
    EXPECT_EQ(editor.Col(), 7) << "the caret moves by the display width";
}

TEST_F(PaletteEditorTest, DropPadsShortRowsAddsMissingRowsAndReplacesTheSelectionItFallsIn)
{
    editor.SetText("0123456789");
    DropIntoEditor(editor, 0, 40, "EMP");
    EXPECT_EQ(editor.Line(0), "0123456789" + QString(30, u' ') + "EMP");
    EXPECT_EQ(editor.Col(), 43);

    editor.SetText("ab");
    DropIntoEditor(editor, 3, 2, "X");
    EXPECT_EQ(editor.Text(), "ab\r\n\r\n\r\n  X");

    editor.SetText("SELECT OLD FROM T");
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, long(editor.PositionOf(0, 7)), long(editor.PositionOf(0, 10)));
    DropIntoEditor(editor, 0, 8, "NEW");
    EXPECT_EQ(editor.Text(), "SELECT NEW FROM T");

    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, long(editor.PositionOf(0, 7)), long(editor.PositionOf(0, 10)));
    DropIntoEditor(editor, 0, 7, "Z ");
    EXPECT_EQ(editor.Text(), "SELECT Z NEW FROM T") << "the selection's start edge is outside it";
}

} // namespace
