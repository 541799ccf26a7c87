#include "controls/klchklst.h"
#include "controls/klgrid.h"
#include "dialogscript.h"
#include "shell/forms/klmessage.h"
#include "shell/klfindnext.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(StringGrid, SnapshotAnswersWhatChanged)
{
    TklStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(3);
    EXPECT_TRUE(grid.IsChanged()); // no snapshot yet
    grid.setCells(1, 1, "a");
    grid.Save();
    EXPECT_FALSE(grid.IsChanged());
    grid.InsertRow(3);
    EXPECT_TRUE(grid.IsChanged());
    EXPECT_FALSE(grid.GetIsChangedCell(1, 3)); // a new empty cell compares with empty text
    grid.setCells(1, 3, "x");
    EXPECT_TRUE(grid.GetIsChangedCell(1, 3));
    EXPECT_TRUE(grid.GetIsChangedRow(3));
    grid.DeleteRow(3);
    EXPECT_FALSE(grid.IsChanged());
    grid.setCells(2, 2, "b");
    EXPECT_TRUE(grid.GetIsChangedCol(2));
    EXPECT_FALSE(grid.GetIsChangedCol(1));
    EXPECT_EQ(grid.GetSaveCols(1), (QStringList { "", "a", "" }));
    grid.setCells(2, 2, " \t");
    EXPECT_TRUE(grid.GetIsNull(2, 2));
}

TEST(StringGrid, CheckBoxCellsToggleThroughTheSetTextPath)
{
    TklStringGrid grid;
    grid.SetEditStyles(1, geCheckBox);
    grid.SetEditStyles(2, geViewCheckBox);
    QStringList seen;
    QObject::connect(&grid, &TklStringGrid::OnBeforeSetEditText, [&](int, int, QString& v) { seen << v; });
    grid.setCells(1, 1, "2");
    EXPECT_FALSE(grid.GetChecked(1, 1));
    grid.setCurrentCell(1, 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.Cells(1, 1), "1");
    QTest::keyClick(&grid, Qt::Key_A);
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(seen, (QStringList { "1", "" }));
    grid.SetChecked(3, 1, true); // a plain column is left alone
    EXPECT_EQ(grid.Cells(3, 1), "");
}

TEST(StringGrid, PickListCompletesTheTypedPrefix)
{
    TklStringGrid grid;
    grid.SetEditStyles(1, gePickList);
    QObject::connect(&grid, &TklStringGrid::OnGetPickListitems, [](int, int, QStringList& items) {
        items = QStringList { "Abc", "abd" };
    });
    TklInplaceEditor editor(grid, 1, 1, nullptr);
    QTest::keyClicks(&editor, "ab");
    EXPECT_EQ(editor.text(), "Abc");
    EXPECT_EQ(editor.selectedText(), "c");
    editor.InputComplite();
    EXPECT_EQ(grid.Cells(1, 1), "Abc");
}

TEST(CheckList, TogglingCouplesTheBoxesAndTheSettersDoNot)
{
    TklCheckListBox list;
    list.addItems({ "CONNECT", "DBA" });
    QStringList clicks;
    QObject::connect(&list, &TklCheckListBox::OnClickCheckL, [&] { clicks << "L"; });
    QObject::connect(&list, &TklCheckListBox::OnClickCheckR, [&] { clicks << "R"; });
    list.Save();
    list.ToggleR(0);
    EXPECT_TRUE(list.GetCheckedL(0));
    EXPECT_TRUE(list.GetCheckedR(0));
    EXPECT_EQ(clicks, (QStringList { "R", "L" }));
    clicks.clear();
    list.ToggleL(0);
    EXPECT_EQ(list.GetStateR(0), TklCheckListBox::cbUnchecked);
    EXPECT_EQ(clicks, (QStringList { "L", "R" }));
    EXPECT_FALSE(list.IsChanged());

    list.SetStateR(1, TklCheckListBox::cbChecked);
    list.SetStateL(1, TklCheckListBox::cbUnchecked);
    EXPECT_TRUE(list.GetCheckedR(1));
    list.SetItemEnabledL(1, false);
    list.ToggleL(1);
    EXPECT_FALSE(list.GetCheckedL(1));
    EXPECT_TRUE(list.IsChanged());
    EXPECT_TRUE(list.GetIsChangedLines(1));
    EXPECT_TRUE(list.GetIsChangedLines(7));

    list.AllowGrayed = true;
    list.ToggleL(0);
    EXPECT_EQ(list.GetStateL(0), TklCheckListBox::cbGrayed);
    list.ToggleL(0);
    EXPECT_EQ(list.GetStateL(0), TklCheckListBox::cbChecked);
}

TEST(IncrementalSearch, FindsTheNextHitAndWrapsRound)
{
    QListWidget list;
    list.addItems({ "XAB", "ab", "c" });
    QLineEdit search;
    search.setText("ab");
    QStringList hits;
    for (int i = 0; i < 3; ++i) {
        FindNextInListBox(search, list);
        hits << list.currentItem()->text();
    }
    EXPECT_EQ(hits, (QStringList { "XAB", "ab", "XAB" }));
    search.setText("zz");
    testsupport::DialogScript script;
    script.message(QStringLiteral("検索対象が見つかりませんでした。"), IDOK);
    FindNextInListBox(search, list);
}

TEST(IncrementalSearch, AGridStaysEditableAfterASearch)
{
    TklStringGrid grid;
    grid.setCells(1, 3, "Needle");
    QLineEdit search;
    search.setText("need");
    const auto triggers = grid.editTriggers();
    FindNextInGrid(search, grid, 1, 1);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.editTriggers(), triggers);
}

namespace {

// Collects the Qt warnings raised while it lives.
class WarningLog
{
public:
    WarningLog() { m_previous = qInstallMessageHandler(&WarningLog::collect); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler m_previous;
};

// Shows the grid and types "x" into its cell (1, 1), which opens the cell's editor; no warning collected so far.
void typeIntoFirstCell(TklStringGrid& grid)
{
    grid.show();
    grid.setCurrentCell(1, 1);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_X);
    WarningLog::lines().clear();
}

} // namespace

TEST(StringGrid, EnterInTheCellEditorStoresTheTextAndLeavesNoEditorBehind)
{
    struct Case
    {
        TklGridEditorMode mode;
        int col, row; // where the cursor is after Enter
    };
    for (const Case& c : { Case { geExcel, 1, 2 }, Case { geAccess, 2, 1 }, Case { geNormal, 1, 1 } }) {
        SCOPED_TRACE(int(c.mode));
        TklStringGrid grid;
        grid.setGridMode(c.mode);
        typeIntoFirstCell(grid);
        ASSERT_TRUE(grid.InplaceEditor());
        const WarningLog log;
        QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.Cells(1, 1), "x");
        EXPECT_EQ(grid.Col(), c.col);
        EXPECT_EQ(grid.Row(), c.row);
        EXPECT_EQ(WarningLog::lines(), QStringList());
    }
}

// Rows deleted while a cell is edited: the edit of a row that stays goes on, and neither that nor deleting the edited
// row asks for an editor that cannot open.
TEST(StringGrid, DeletingRowsWhileACellIsEditedKeepsTheEditAndWarnsOfNothing)
{
    TklStringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(5);
    typeIntoFirstCell(grid);
    ASSERT_TRUE(grid.InplaceEditor());
    const WarningLog log;
    grid.DeleteRow(4);
    EXPECT_EQ(grid.Row(), 1);
    ASSERT_TRUE(grid.InplaceEditor());
    EXPECT_EQ(grid.InplaceEditor()->text(), "x");
    grid.DeleteRow(1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(WarningLog::lines(), QStringList());
}

TEST(StringGrid, ColumnsWidenToTheirHeadingsAndWiderOnesStay)
{
    TklStringGrid grid;
    grid.setColCount(2);
    grid.setHeader({ "パーティション名", "ID" });
    grid.setColumnWidth(0, 20);
    grid.setColumnWidth(1, 200);
    grid.WidenColumnsToHeader();
    EXPECT_GT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance("パーティション名"));
    EXPECT_EQ(grid.columnWidth(1), 200);
}

// The fixed row of headings stays in place when the rows are scrolled (the quota grid of a user with many
// tablespaces), and follows its texts.
TEST(StringGrid, TheHeadingsStayInPlaceWhileTheRowsScroll)
{
    TklStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(60);
    grid.setHeader({ "", "表領域", "クォータ" });
    for (int row = 1; row < grid.RowCount(); ++row)
        grid.setCells(1, row, QStringLiteral("TS%1").arg(row));
    grid.resize(300, 200);
    grid.show();
    grid.setCurrentCell(1, 59);
    grid.scrollToBottom();
    QApplication::processEvents();
    QHeaderView* header = grid.horizontalHeader();
    ASSERT_TRUE(header->isVisible());
    EXPECT_EQ(header->geometry().top(), grid.contentsRect().top()) << "the headings stay at the top";
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "クォータ");
    grid.setCells(2, 0, "上限");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "上限");
    EXPECT_EQ(grid.Cells(2, 0), "上限") << "the cells are addressed as before";
    EXPECT_EQ(grid.rowAt(grid.visualItemRect(grid.item(59, 1)).center().y()), 59);
}
