#include "connections/fobjectfixture.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/palette/objecttreepalette.h"
#include "sqleditor/palette/refsearchpalette.h"
#include "support/dialogscript.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == text)
            return node->child(i);
    }
    return nullptr;
}

// The palette's two categories beside an editor, on a connection window logged on as SCOTT.
class ObjectPaletteTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.UseLowerName = false;
        connection = scott();
        ASSERT_TRUE(connection);
        editor = new TklMemo(&host);
        tree = new TObjectTreePalette(*editor, &host);
        search = new TRefSearchPalette(*editor, &host);
        tree->SetConnection(connection);
        search->SetConnection(connection);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    void TypeSearchText(const QString& text)
    {
        search->txtListSearch->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(search->ShowsPlaceholder());
        search->txtListSearch->setText(text);
    }

    QTreeWidgetItem* Root() const { return tree->trvObject->topLevelItem(0); }

    QWidget host;
    TfrmObject* connection = nullptr;
    TklMemo* editor = nullptr;
    TObjectTreePalette* tree = nullptr;
    TRefSearchPalette* search = nullptr;
};

TEST_F(ObjectPaletteTest, LoginUserTreeReadsObjectsAndColumnsAsNodesExpand)
{
    tree->cmbTree->setCurrentIndex(TPaletteCategory::ucLoginUser);
    tree->BuildObjectTree();
    ASSERT_EQ(tree->trvObject->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "KLDEMO");
    ASSERT_EQ(ChildTexts(Root()), QStringList { "SCOTT" });
    QTreeWidgetItem* scottNode = Root()->child(0);
    EXPECT_EQ(TObjectTreePalette::Picture(scottNode), 3);
    EXPECT_TRUE(scottNode->isExpanded());
    EXPECT_EQ(tree->trvObject->currentItem(), scottNode);
    EXPECT_EQ(ChildTexts(scottNode),
        (QStringList { "TABLE", "VIEW", "MATERIALIZED VIEW", "SYNONYM", "PROCEDURE", "FUNCTION" }));
    QTreeWidgetItem* tables = Child(scottNode, "TABLE");
    EXPECT_EQ(ChildTexts(tables), QStringList { "dummy" }) << "folders read nothing before they open";

    tables->setExpanded(true);
    const QStringList names = ChildTexts(tables);
    EXPECT_TRUE(names.contains("DEPT") && names.contains("EMP")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("EMP_DEPT_V"));
    QTreeWidgetItem* emp = Child(tables, "EMP");
    ASSERT_TRUE(emp);
    emp->setExpanded(true);
    EXPECT_EQ(ChildTexts(emp).mid(0, 3), (QStringList { "EMPNO", "ENAME", "JOB" }));
    EXPECT_EQ(TObjectTreePalette::Picture(emp->child(0)), 138);

    tree->trvObject->clearSelection();
    Child(tables, "EMP")->setSelected(true);
    Child(tables, "DEPT")->setSelected(true);
    EXPECT_EQ(tree->InsertText(), "DEPT, EMP");

    tree->trvObject->clearSelection();
    tree->trvObject->setCurrentItem(emp->child(1));
    tree->SelectAllColumns();
    EXPECT_EQ(tree->InsertText(), ChildTexts(emp).join(", ")) << "a column selects its siblings";
}

TEST_F(ObjectPaletteTest, ChosenUsersAreTheOnesCheckedInTheUserDialog)
{
    const auto answer = [](const QString& user, int result) {
        return [user, result](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("chkUserList");
            list->findItems(user, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
            return result;
        };
    };
    {
        testsupport::DialogScript dialogs;
        dialogs.window("TfrmProject", answer("SALES", QDialog::Rejected));
        EXPECT_FALSE(tree->ChooseUsers());
    }
    EXPECT_TRUE(tree->Users(TPaletteCategory::ucChosenUsers).isEmpty()) << "cancelled: nothing stored";
    {
        testsupport::DialogScript dialogs;
        dialogs.window("TfrmProject", [&](QDialog& dialog) {
            answer("SALES", 0)(dialog);
            dialog.findChild<QPushButton*>("btnOk")->click();
            return dialog.result();
        });
        EXPECT_TRUE(tree->ChooseUsers());
    }
    tree->cmbTree->setCurrentIndex(TPaletteCategory::ucChosenUsers);
    tree->BuildObjectTree();
    EXPECT_EQ(ChildTexts(Root()), QStringList { "SALES" });
}

TEST_F(ObjectPaletteTest, AllUsersPutTheLoginUserFirstAndQualifyOtherUsersNames)
{
    GlobalOption.UserFirst = true;
    tree->cmbTree->setCurrentIndex(TPaletteCategory::ucAllUsers);
    tree->BuildObjectTree();
    const QStringList users = ChildTexts(Root());
    ASSERT_FALSE(users.isEmpty());
    EXPECT_EQ(users.first(), "SCOTT");
    EXPECT_TRUE(users.contains("PUBLIC"));
    EXPECT_TRUE(users.contains("SALES"));

    QTreeWidgetItem* sales = Child(Root(), "SALES");
    EXPECT_EQ(TObjectTreePalette::Picture(sales), 2);
    sales->setExpanded(true);
    QTreeWidgetItem* tables = Child(sales, "TABLE");
    tables->setExpanded(true);
    tree->trvObject->clearSelection();
    Child(tables, "ORDERS")->setSelected(true);
    Child(tables, "CUSTOMERS")->setSelected(true);
    EXPECT_EQ(tree->InsertText(), "SALES.CUSTOMERS, SALES.ORDERS");

    tree->trvObject->clearSelection();
    Child(tables, "ORDERS")->setSelected(true);
    editor->SetText("SELECT * FROM ");
    editor->SetCaretCharIndex(0, 14);
    tree->InsertIntoEditor();
    EXPECT_EQ(editor->Text(), "SELECT * FROM SALES.ORDERS");
    GlobalOption.UserFirst = false;
}

TEST_F(ObjectPaletteTest, ReferenceSearchFindsColumnsAndSynonymsOfTheChosenUsers)
{
    search->Reset();
    EXPECT_TRUE(search->ShowsPlaceholder());
    EXPECT_EQ(search->txtListSearch->text(), "(検索)");

    TypeSearchText("deptno");
    search->SearchReferences();
    QStringList found;
    for (int i = 0; i < search->lstObject->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = search->lstObject->topLevelItem(i);
        found << row->text(0) + "/" + row->text(1);
    }
    EXPECT_TRUE(found.contains("DEPT/DEPTNO")) << found.join(' ').toStdString();
    EXPECT_TRUE(found.contains("EMP/DEPTNO")) << found.join(' ').toStdString();
    for (const QString& row : found)
        EXPECT_TRUE(row.endsWith("DEPTNO")) << row.toStdString();

    search->lstObject->clearSelection();
    search->lstObject->topLevelItem(int(found.indexOf("DEPT/DEPTNO")))->setSelected(true);
    EXPECT_EQ(search->InsertText(), "DEPT");

    search->lstObject->setFocus();
    search->Reset();
    search->SearchReferences();
    bool synonym = false;
    for (int i = 0; i < search->lstObject->topLevelItemCount(); ++i)
        synonym |= search->lstObject->topLevelItem(i)->text(1) == "EMPLOYEES_OF_SCOTT";
    EXPECT_TRUE(synonym) << "the placeholder searches for everything";
    EXPECT_TRUE(search->ShowsPlaceholder());
}

TEST_F(ObjectPaletteTest, SearchTextCannotChangeTheStatement)
{
    TypeSearchText("X' OR 1=1 --");
    search->SearchReferences();
    EXPECT_EQ(search->lstObject->topLevelItemCount(), 0);
}

} // namespace
