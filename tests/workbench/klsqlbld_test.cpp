#include "connections/fobjectfixture.h"

#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "workbench/fsql.h"
#include "workbench/fsqlbldc.h"
#include "workbench/ftablelist.h"
#include "workbench/klsqlbld.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

TEST(SqlBuildGeometry, NewBoxesFillARowThenStartTheNext)
{
    QList<QRect> placed;
    QList<QPoint> corners;
    for (int i = 0; i < 5; ++i) {
        placed.append(PlaceTableBox(QRect(16, 16, 120, 100), placed, 600));
        corners.append(placed.last().topLeft());
    }
    EXPECT_EQ(corners, (QList<QPoint> { { 16, 16 }, { 166, 16 }, { 316, 16 }, { 466, 16 }, { 16, 192 } }));
}

TEST(SqlBuildGeometry, LinesLeaveTheFacingSidesAndHitAlongTheirStraightLines)
{
    const QRect left(16, 16, 120, 100), right(300, 50, 120, 100);
    const TklSQLBuildConnectLines forward = CalcConnectLines(left, 40, right, 90);
    EXPECT_EQ(
        forward, (TklSQLBuildConnectLines { QPoint(136, 40), QPoint(152, 40), QPoint(284, 90), QPoint(300, 90) }));
    const TklSQLBuildConnectLines backward = CalcConnectLines(right, 90, left, 40);
    EXPECT_EQ(
        backward, (TklSQLBuildConnectLines { QPoint(300, 90), QPoint(284, 90), QPoint(152, 40), QPoint(136, 40) }));

    EXPECT_TRUE(ConnectLinesHit(forward, QPoint(218, 65)));
    // Far beyond the middle segment's ends, on its straight line.
    EXPECT_TRUE(ConnectLinesHit(forward, QPoint(284 + 132 * 3, 90 + 50 * 3)));
    EXPECT_FALSE(ConnectLinesHit(forward, QPoint(218, 80)));
    // A segment of no length never hits.
    const TklSQLBuildConnectLines point { QPoint(5, 5), QPoint(5, 5), QPoint(5, 5), QPoint(5, 5) };
    EXPECT_FALSE(ConnectLinesHit(point, QPoint(5, 5)));
}

TEST(SqlBuildGeometry, LabelsReadFromLeftToRight)
{
    struct Case
    {
        TklSQLBuildConnectType type;
        TklSQLBuildJoinType join;
        bool fromOnLeft;
        const char* label;
    };
    const Case cases[] = { { ctGT, jtInner, true, " > " }, { ctGT, jtInner, false, " < " },
        { ctLE, jtLeftOuter, true, " <=(+)" }, { ctLE, jtLeftOuter, false, "(+)>= " },
        { ctEQ, jtRightOuter, true, "(+)= " }, { ctNE, jtRightOuter, false, " !=(+)" } };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectLabel(c.type, c.join, c.fromOnLeft), c.label) << c.label;
}

class SqlBuilderTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.ShowSqlBuilder = true;
        window = TfrmSQL::Open(scott());
        designer = window->SQLDesign;
    }

    void TearDown() override
    {
        GlobalOption.ShowSqlBuilder = false;
        ConnectionWindowTest::TearDown();
    }

    void showBuilder()
    {
        window->btnShowDesign->setChecked(false);
        window->btnShowDesign->trigger();
    }

    // Adds tables through the chooser, choosing the given names.
    void chooseTables(const QStringList& names)
    {
        testsupport::DialogScript dialogs;
        dialogs.window("frmTableList", [&](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("lstTable");
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(names.contains(list->item(i)->text()));
            return int(QDialog::Accepted);
        });
        window->actInsTableExecute();
        EXPECT_TRUE(dialogs.done());
    }

    QString text() const { return window->txtSQL->Text().simplified().toUpper().replace(" ,", ","); }
    int tableId(int index) const { return designer->Design().Tables.at(size_t(index)).Id; }

    TfrmSQL* window = nullptr;
    TklSQLDesigner* designer = nullptr;
};

TEST_F(SqlBuilderTest, TheBuilderPageIsReachedFromItsButton)
{
    EXPECT_TRUE(window->tolOption->widgetForAction(window->btnShowDesign)->isVisible());
    EXPECT_TRUE(window->pnlBuild->isHidden());
    showBuilder();
    EXPECT_FALSE(window->pnlBuild->isHidden());
    EXPECT_EQ(window->grdColumn->Header(),
        (QStringList { "項目名/式", "別名", "表示", "ソート", "ソート順序", "グルーピング", "抽出条件" }));
    EXPECT_TRUE(window->actInsTable->isEnabled());
    EXPECT_FALSE(window->actDelTable->isEnabled());
}

TEST_F(SqlBuilderTest, ChosenTablesJoinedAndEditedInTheJoinDialogWriteTheStatement)
{
    showBuilder();
    chooseTables({ "EMP", "DEPT" });
    ASSERT_EQ(designer->Design().Tables.size(), 2u);
    EXPECT_EQ(text(), "SELECT FROM DEPT A,EMP B");
    // The boxes list the columns from the dictionary, "*" first.
    EXPECT_EQ(designer->Design().Tables[1].Items.mid(0, 3), (QStringList { "*", "EMPNO", "ENAME" }));

    designer->AddJoin(tableId(1), "DEPTNO", tableId(0), "DEPTNO");
    designer->AddColumnRows(tableId(1), { "ENAME" });
    EXPECT_EQ(text(), "SELECT B.ENAME FROM DEPT A,EMP B WHERE B.DEPTNO = A.DEPTNO");
    EXPECT_EQ(window->grdColumn->Cells(bcItem, 1), "b.ENAME");
    EXPECT_EQ(window->grdColumn->Cells(bcDisplay, 1), "1");

    testsupport::DialogScript dialogs;
    dialogs.window("frmSQLBldConnect", [](QDialog& dialog) {
        auto* left = dialog.findChild<QCheckBox*>("chkLeftFull");
        auto* right = dialog.findChild<QCheckBox*>("chkRightFull");
        EXPECT_EQ(dialog.findChild<TklComboBox*>("cmbColumn1")->currentText(), "DEPTNO");
        right->setChecked(true);
        left->setChecked(true);
        EXPECT_FALSE(right->isChecked());
        return int(QDialog::Accepted);
    });
    window->SQLDesignConnectDblClick(0);
    EXPECT_EQ(text(), "SELECT B.ENAME FROM DEPT A,EMP B WHERE B.DEPTNO = A.DEPTNO(+)");

    dialogs.window("frmSQLBldConnect", [](QDialog& dialog) {
        for (auto* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "削除")
                button->click();
        }
        return dialog.result();
    });
    window->SQLDesignConnectDblClick(0);
    EXPECT_TRUE(designer->Design().Joins.empty());
    EXPECT_EQ(text(), "SELECT B.ENAME FROM DEPT A,EMP B");

    designer->SetSelected(tableId(1));
    EXPECT_TRUE(window->actDelTable->isEnabled());
    window->actDelTableExecute();
    EXPECT_EQ(text(), "SELECT FROM DEPT A");
    EXPECT_EQ(window->grdColumn->RowCount(), 2);
}

TEST_F(SqlBuilderTest, TablesAndViewsDraggedFromTheObjectListBecomeBoxes)
{
    showBuilder();
    auto* form = qobject_cast<TfrmObject*>(window->OwnerForm());
    TklListView* list = form->ObjectPane()->lstObject;
    list->clear();
    const QList<QStringList> rows { { "EMP", "SCOTT" }, { "PK_EMP", "SCOTT" }, { "EMP_DEPT_V", "SCOTT" } };
    const int kinds[] = { 45, 46, 47 };
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(list, rows[i]);
        item->setData(0, Qt::UserRole, kinds[i]);
        item->setSelected(true);
    }
    TklGraphicControl& background = *designer->Background();
    EXPECT_TRUE(background.DroppedTables(window->grdColumn).isEmpty());
    const QStringList tables = background.DroppedTables(list);
    EXPECT_EQ(tables, (QStringList { "SCOTT.EMP", "SCOTT.EMP_DEPT_V" }));
    background.OnDropTables(tables);
    EXPECT_EQ(text(), "SELECT FROM EMP A,EMP_DEPT_V B");
}

TEST_F(SqlBuilderTest, OtherKindsTakeOnlyTheFirstChosenTable)
{
    showBuilder();
    window->popSQLTypeClick(sqltInsert);
    EXPECT_EQ(window->grdColumn->Cells(bcAlias, 0), "値");
    chooseTables({ "BONUS", "DEPT", "EMP" });
    ASSERT_EQ(designer->Design().Tables.size(), 1u);
    EXPECT_EQ(designer->Design().Tables[0].TableName, "BONUS");
    EXPECT_EQ(text(), "INSERT INTO BONUS");
    // Another table may not join an INSERT.
    EXPECT_FALSE(window->actInsTable->isEnabled());
}

TEST_F(SqlBuilderTest, TypedTextIsReadBackWhenTheBuilderShows)
{
    window->txtSQL->SetText("SELECT e.ENAME, d.DNAME FROM EMP e, DEPT d WHERE e.DEPTNO = d.DEPTNO ORDER BY 1");
    showBuilder();
    ASSERT_EQ(designer->Design().Tables.size(), 2u);
    ASSERT_EQ(designer->Design().Joins.size(), 1u);
    EXPECT_TRUE(designer->Box(tableId(0))->isEnabled());
    EXPECT_EQ(window->grdColumn->Cells(bcItem, 2), "d.DNAME");
    EXPECT_EQ(window->grdColumn->Cells(bcItem, 3), "1");
    EXPECT_EQ(window->grdColumn->Cells(bcSort, 3), "昇順");

    // Text typed by hand disables the boxes until it is read back.
    window->txtSQL->SetText("SELECT A FROM T UNION SELECT B FROM U");
    EXPECT_FALSE(designer->Box(tableId(0))->isEnabled());
    testsupport::DialogScript dialogs;
    dialogs.message("この SQL は、SQLビルダ上に表示する事は出来ません。", IDOK);
    designer->SQLToDesign();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(designer->Design().Tables.empty());
    // The refused text stays until the design changes.
    EXPECT_EQ(text(), "SELECT A FROM T UNION SELECT B FROM U");
    designer->SQLToDesign();
}

TEST_F(SqlBuilderTest, SwitchingBetweenSelectAndViewKeepsTheDesign)
{
    showBuilder();
    chooseTables({ "DEPT" });
    testsupport::DialogScript dialogs;
    dialogs.input("ビュー名", QString("DEPTS"));
    window->popSQLTypeClick(sqltCreateView);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(text(), "CREATE VIEW DEPTS AS SELECT FROM DEPT A");
    window->popSQLTypeClick(sqltSelect);
    EXPECT_EQ(text(), "SELECT FROM DEPT A");
    window->popSQLTypeClick(sqltDelete);
    EXPECT_TRUE(designer->Design().Tables.empty());
    EXPECT_TRUE(window->txtSQL->Text().isEmpty());
}

TEST_F(SqlBuilderTest, GridEditsRegenerateAndKeepAnEmptyLastRow)
{
    showBuilder();
    chooseTables({ "EMP" });
    TklStringGrid& grid = *window->grdColumn;
    grid.SetEditText(bcItem, 1, "a.SAL");
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(bcDisplay, 1), "1");
    grid.SetEditText(bcCondition, 1, "> 1000");
    grid.SetEditText(bcSort, 1, "降順");
    EXPECT_EQ(text(), "SELECT A.SAL FROM EMP A WHERE A.SAL > 1000 ORDER BY A.SAL DESC");
    EXPECT_EQ(grid.Cells(bcSortOrder, 1), "1");
    grid.SetEditText(bcSort, 1, "");
    EXPECT_EQ(grid.Cells(bcSortOrder, 1), "");

    // Renaming the alias follows in the grid and the text.
    designer->Box(tableId(0))->AliasEdit()->setText("x");
    EXPECT_EQ(grid.Cells(bcItem, 1), "x.SAL");
    EXPECT_EQ(text(), "SELECT X.SAL FROM EMP X WHERE X.SAL > 1000");

    // The row buttons move and delete rows; the empty last row stays in place.
    grid.SetEditText(bcItem, 2, "x.ENAME");
    ASSERT_EQ(grid.RowCount(), 4);
    grid.setCurrentCell(bcItem, 2);
    window->btnDownColumnClick();
    EXPECT_EQ(grid.Row(), 2);
    window->btnUpColumnClick();
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(text(), "SELECT X.ENAME,X.SAL FROM EMP X WHERE X.SAL > 1000");
    window->btnDelColumnClick();
    EXPECT_EQ(grid.Cells(bcItem, 1), "x.SAL");
    EXPECT_EQ(text(), "SELECT X.SAL FROM EMP X WHERE X.SAL > 1000");
    grid.setCurrentCell(bcItem, 2);
    window->btnDelColumnClick();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_TRUE(grid.GetIsNull(bcItem, 2));
}

} // namespace
