// The editor windows among the other windows of the program: how many open, which one the MDI area activates when
// one closes, and the connection window's object list around an editor's create and drop.
#include "editorfixture.h"

#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "shell/sqlquoting.h"
#include "support/dialogscript.h"

#include <QMdiArea>

namespace {

QList<TfrmTable*> tableWindows()
{
    QList<TfrmTable*> windows;
    for (QWidget* child : frmMain->MDIChildren()) {
        if (auto* table = dynamic_cast<TfrmTable*>(child))
            windows.append(table);
    }
    return windows;
}

QWidget* activeChild()
{
    QMdiSubWindow* frame = frmMain->mdiArea->activeSubWindow();
    return frame ? frame->widget() : nullptr;
}

// Selects a node of the connection window's tree by its path below the database and lists its objects.
void listNode(TfrmObject& window, const QStringList& path)
{
    TObjectPane& pane = *window.ObjectPane();
    QTreeWidgetItem* node = pane.lstTree->topLevelItem(0);
    for (const QString& text : path) {
        QTreeWidgetItem* child = nullptr;
        for (int i = 0; node && i < node->childCount() && !child; ++i)
            child = node->child(i)->text(0) == text ? node->child(i) : nullptr;
        node = child;
    }
    ASSERT_NE(node, nullptr) << path.join('/').toStdString();
    pane.lstTree->setCurrentItem(node);
    window.ShowObject(false);
}

QStringList listedNames(TfrmObject& window)
{
    QStringList names;
    const TklListView& list = *window.ObjectPane()->lstObject;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names.append(list.topLevelItem(i)->text(0));
    return names;
}

} // namespace

using EditorWindowTest = EditorTest;

TEST_F(EditorWindowTest, EveryNewObjectCommandOpensAWindowOfItsOwn)
{
    TfrmObject* window = scott();
    window->actNewExecute(45);
    window->actNewExecute(45);
    const QList<TfrmTable*> windows = tableWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_NE(windows[0], windows[1]);
    for (TfrmTable* table : windows)
        EXPECT_EQ(table->windowTitle(), "TABLE - 新規");
}

TEST_F(EditorWindowTest, ClosingAnEditorActivatesAWindowOfItsOwnConnection)
{
    TfrmObject* scott = EditorTest::scott();
    TfrmObject* sales = EditorTest::sales();
    auto* editor = openEditor<TfrmDBLink>(*scott, 64, "PUBLIC", "KL_REPORTS");
    ASSERT_NE(editor, nullptr);
    // the window the MDI area would take next: created after the editor, of the other connection
    ASSERT_NE(openEditor<TfrmDBLink>(*sales, 64, "SALES", "HQ_LINK"), nullptr);
    frmMain->ShowChildWindow(editor);
    ASSERT_EQ(activeChild(), editor);
    ASSERT_EQ(frmMain->CurrentForm(), scott);

    editor->FormFrame()->close();
    flushDeletes();
    EXPECT_EQ(activeChild(), scott);
    EXPECT_EQ(frmMain->CurrentForm(), scott);
}

TEST_F(EditorWindowTest, TheObjectListShowsAnObjectTheEditorCreatedAndForgetsOneItDropped)
{
    TfrmObject* window = kladmin();
    listNode(*window, { "KLADMIN", "DATABASE LINK" });
    ASSERT_FALSE(listedNames(*window).contains("NEW_LINK"));
    auto* editor = openEditor<TfrmDBLink>(*window, 64, "KLADMIN", "");
    ASSERT_NE(editor, nullptr);
    editor->txtName->setText("NEW_LINK");
    editor->cmbUser->setCurrentText("SCOTT");
    editor->txtPassword->setText("tiger");
    editor->txtUsing->setText("KLDEMO");
    editor->Compile(nullptr);
    ASSERT_FALSE(editor->IsNew());
    QCoreApplication::processEvents();
    EXPECT_TRUE(listedNames(*window).contains("NEW_LINK"));

    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES).message("オブジェクトが削除されました。", IDOK);
    editor->actDeleteExecute();
    flushDeletes();
    QCoreApplication::processEvents();
    EXPECT_FALSE(listedNames(*window).contains("NEW_LINK"));
}

// Tables whose stored names are not plain upper-case names, each opened as the object list opens it with lower-case
// names off, then dropped from its editor: the editor reads and drops that table and no other, even one
// whose name is the upper-case form of it.
TEST_F(EditorWindowTest, AnEditorOpenedFromTheListWorksOnTheStoredName)
{
    GlobalOption.UseLowerName = false;
    const QString names[]
        = { "café", "O'Brien", "orders", QStringLiteral("ｋｅｙ"), "My Table", QStringLiteral("顧客　マスタ") };
    const QStringList decoys { "CAFÉ", QStringLiteral("ＫＥＹ") };
    const auto scottLogon = logon("SCOTT", "tiger");
    for (const QString& name : QStringList(std::begin(names), std::end(names)) + decoys)
        exec(*scottLogon, QStringLiteral("CREATE TABLE SCOTT.%1 (ID NUMBER)").arg(QuoteIdentifier(name, true)));
    TfrmObject* window = scott();
    for (const QString& name : names) {
        testsupport::DialogScript script;
        // what the object list asks for a listed table
        auto* opened = openEditor<TfrmTable>(*window, 45, "SCOTT", name);
        ASSERT_NE(opened, nullptr) << name.toStdString();
        TfrmTable& editor = *opened;
        EXPECT_EQ(editor.txtName->text(), name);
        EXPECT_EQ(editor.grdColumn->Cells(TfrmTable::ccName, 1), "ID")
            << name.toStdString() << ": the definition is read";

        editor.txtComment->setText("note");
        editor.Compile(nullptr);
        EXPECT_EQ(value(*scottLogon, "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'SCOTT' AND TABLE_NAME = :1",
                      { name }),
            "note")
            << name.toStdString();

        script.message("オブジェクトを削除しますか？", IDYES).message("オブジェクトが削除されました。", IDOK);
        editor.actDeleteExecute();
        EXPECT_TRUE(script.done()) << name.toStdString();
        flushDeletes();
        EXPECT_EQ(
            value(*scottLogon, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME = :1", { name }),
            "0")
            << name.toStdString();
    }
    for (const QString& decoy : decoys)
        EXPECT_EQ(
            value(*scottLogon, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME = :1", { decoy }),
            "1")
            << decoy.toStdString();
}
