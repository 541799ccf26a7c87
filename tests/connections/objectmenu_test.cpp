// The object menu of a connection window logged on to the demo database: enabling rules, keys, rename and the
// batch commands that change the database.
#include "fobjectfixture.h"

#include "connections/commands/fgrep.h"
#include "connections/commands/objectmenu.h"
#include "connections/matrix/fmatrix.h"
#include "connections/objectpane.h"
#include "connections/script/fscriptoption.h"
#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/klobjtype.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/klshortcuts.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "support/xlsxreader.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture of the object menu tests. A test opens its connection window itself, brings tree and
// list to a known state with list(), then triggers a menu action or sends a key and checks the
// result in the list, in the logged SQL or in the recorded open requests. Dialogs are modal, so a
// test sets up the answers (DialogScript or RealDialogs) before the action that shows them. A
// StatementLog is likewise created after the setup statements, to hold only what the command ran.
class ObjectMenuTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // Set after the base class's set-up and before a test opens its window, so these values
        // are in force when the tree is built.
        GlobalOption.TreeSort = 0;
        GlobalOption.ShowLevel0 = GlobalOption.ShowLevel1 = true;
        // Each of these object kinds gets an editor stub that notes the request and returns no
        // widget. A test can thus check what would be opened, and in which order, without real
        // editor windows. A test that needs a window replaces the entry of its kind.
        for (int kind : { 45, 46, 47, 51, 52, 53, 54, 57, 58, 60, 66 })
            connectionsHooks().editors[kind] = { [this](TfrmObject&, const TOpenArgs& args) -> QWidget* {
                                                    opened.append(args);
                                                    return nullptr;
                                                },
                {} };
    }

    // Lists the node at the path below the root and selects the named items.
    static void list(TfrmObject& form, const QStringList& path, const QStringList& select = {})
    {
        TObjectPane& pane = *form.ObjectPane();
        // Paths start below the single root, so { "SCOTT", "TABLE" } means the root's child SCOTT
        // and then that node's child TABLE.
        QTreeWidgetItem* node = pane.lstTree->topLevelItem(0);
        for (const QString& text : path) {
            QTreeWidgetItem* child = nullptr;
            // The search stops at the first child with the wanted text. If a step finds nothing,
            // node becomes null, the remaining steps skip their loops, and the assertion below
            // reports the whole path.
            for (int i = 0; node && i < node->childCount() && !child; ++i)
                child = node->child(i)->text(0) == text ? node->child(i) : nullptr;
            node = child;
        }
        // A fatal assertion leaves only this helper, not the test that called it, and it requires
        // the helper to return void.
        ASSERT_NE(node, nullptr) << path.join('/').toStdString();
        // the listing the window's creation asked for comes first
        QTest::qWait(80);
        {
            // With the tree's signals blocked, changing the current node does not start its
            // delayed listing. The ShowObject call below is then the only listing, and no later
            // one can drop the selection.
            const QSignalBlocker blocker(pane.lstTree);
            pane.lstTree->setCurrentItem(node);
        }
        form.ShowObject(false);
        // The selection comes last because it works on the items that the listing has just
        // produced.
        selectItems(form, select);
    }

    // Makes the selection exactly the named items, compared with the text of column 0. An empty
    // list clears it, a name that is not listed is passed over, and a name listed for two kinds,
    // such as a key and its index under a schema node, selects both.
    static void selectItems(TfrmObject& form, const QStringList& names)
    {
        TklListView& items = *form.ObjectPane()->lstObject;
        items.clearSelection();
        for (int i = 0; i < items.topLevelItemCount(); ++i)
            items.topLevelItem(i)->setSelected(names.contains(items.topLevelItem(i)->text(0)));
        // The menu is not really opened here, so its click handler is called by hand. The tests
        // read the enabled and visible states of the actions right after this call.
        form.ObjectMenu()->mnuObjectClick();
    }

    // Reads column 0 from top to bottom, so a comparison with a QStringList checks the order of
    // the items as well as their names.
    static QStringList listed(TfrmObject& form)
    {
        QStringList names;
        TklListView& items = *form.ObjectPane()->lstObject;
        for (int i = 0; i < items.topLevelItemCount(); ++i)
            names.append(items.topLevelItem(i)->text(0));
        return names;
    }

    // Gives the first item of that name, or nullptr, which the tests use to check that an object
    // has left the list. The list owns the item, so the tests look it up again after a command
    // instead of keeping the pointer.
    static QTreeWidgetItem* item(TfrmObject& form, const QString& name)
    {
        TklListView& items = *form.ObjectPane()->lstObject;
        for (int i = 0; i < items.topLevelItemCount(); ++i) {
            if (items.topLevelItem(i)->text(0) == name)
                return items.topLevelItem(i);
        }
        return nullptr;
    }

    static QString value(TfrmObject& form, const QString& sql, const QStringList& params = {})
    {
        platform::db::Query& query = form.OpenSQL(sql, params);
        const QString text = query.eof() ? QStringLiteral("<none>") : query.field(0).asString();
        query.close();
        return text;
    }

    // Sends the key press straight to the list and returns when it has been handled. It needs
    // neither focus nor an active window, unlike testsupport::pressKey, which the tests use after
    // focusWidget.
    static void key(TfrmObject& form, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(form.ObjectPane()->lstObject, &press);
    }

    // The open requests in the order they came, filled by the stubs of SetUp. GoogleTest makes a
    // new fixture for each test, so the list starts empty there; a test that loops over cases must
    // clear it itself.
    QList<TOpenArgs> opened;
};

// Compares the whole menu as one list, so a moved, added or missing entry shows up in the failure
// text at its place.
TEST_F(ObjectMenuTest, MenuHoldsEveryCommandInItsOrder)
{
    TfrmObject* form = scott();
    TObjectMenu& menu = *form->ObjectMenu();
    QMenuBar* bar = form->findChild<QMenuBar*>("mnuMain");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().value(0)->text(), "オブジェクトリスト(&O)");
    QStringList names;
    // A separator becomes "-", a submenu gives the name of its QMenu, and a plain command gives
    // its own name. The submenu test must precede the plain name, because a submenu's entry is
    // itself a QAction.
    for (QAction* entry : menu.mnuObject->actions())
        names.append(entry->isSeparator() ? "-" : entry->menu() ? entry->menu()->objectName() : entry->objectName());
    EXPECT_EQ(names,
        QStringList({ "mnuNew1", "actNew", "actCopy", "actPaste", "actDelete", "actRename", "-", "actOpenDefine",
            "actOpenData", "actOpenDataTop", "actOpenSource", "actIndexFragment", "-", "actScript", "mnuReport",
            "actPrint", "actExport", "actExportdp", "actLoad", "-", "actViewField", "actGrant", "actCross", "actMatrix",
            "actAnalyze", "actComment", "mnuCommand", "-", "actExec", "actCompile", "actIndexMonitoring",
            "actIndexNoMonitoring", "actConstEnable", "actConstDisable", "actSynonym", "actGrep", "actAddWorkSpace" }));
    EXPECT_EQ(menu.mnuNew1->actions().size(), 22);
    EXPECT_EQ(menu.mnuNew1->actions().first()->objectName(), "actNewTable");
    EXPECT_EQ(menu.mnuNew1->actions().last()->objectName(), "actNewConst");
}

TEST_F(ObjectMenuTest, EnablingRulesFollowTheSelectionAndTheNode)
{
    // An empty hook takes the place of the program runner, so nothing real can be started. actExec
    // is among the actions expected to be enabled with a selection.
    shellHooks().runStoredProgram = [](QWidget*, const TklWorkSpace&) {};
    TfrmObject* form = scott();
    TObjectMenu& m = *form->ObjectMenu();
    form->ExecuteSQL("CREATE SEQUENCE MENU_SEQ");

    // One row of the table: a tree path, the items to select, and the states expected afterwards.
    // An action named in none of the four lists is not checked for that row.
    struct Case
    {
        QStringList path;
        QStringList select;
        QList<QAction*> enabled;
        QList<QAction*> disabled;
        QList<QAction*> visible;
        QList<QAction*> hidden;
    };
    // This group is used both ways: the schema row without a selection expects all of it disabled,
    // and the row with EMP selected expects all of it enabled.
    const QList<QAction*> withSelection = { m.actOpen, m.actOpenDefine, m.actOpenData, m.actOpenDataTop, m.actCompile,
        m.actScript, m.actPrint, m.actCopy, m.actDelete, m.actAddWorkSpace, m.actExec, m.actCross, m.actMatrix };
    // windows of other parts of the program are not registered in this test
    const QList<QAction*> unregistered
        = { m.actSynonym, m.actGrant, m.actAnalyze, m.actExport, m.actExportdp, m.actLoad, m.actComment };
    // The rows hold pointers to the actions of this window, so the table can only be built once
    // the window exists. The first two rows are opposites: a schema node offers the New submenu,
    // while a kind node offers the single actNew.
    const Case cases[] = {
        { { "SCOTT" }, {}, {}, withSelection + unregistered + QList<QAction*> { m.actPaste, m.actRename },
            { m.mnuNew1->menuAction() }, { m.actNew, m.actConstEnable, m.actIndexMonitoring } },
        { { "SCOTT", "TABLE" }, { "EMP" }, withSelection + QList<QAction*> { m.actRename }, unregistered, { m.actNew },
            { m.mnuNew1->menuAction(), m.actConstEnable, m.actIndexMonitoring } },
        { { "SCOTT", "SEQUENCE" }, { "MENU_SEQ" }, { m.actRename }, {}, {}, {} },
        { { "SCOTT", "INDEX" }, { "PK_EMP" }, { m.actShowFragment }, { m.actRename, m.actIndexFragment },
            { m.actIndexMonitoring, m.actIndexNoMonitoring }, { m.actConstEnable } },
        { { "SCOTT", "CONSTRAINT" }, { "PK_EMP" }, {}, { m.actRename }, { m.actConstEnable, m.actConstDisable },
            { m.actIndexMonitoring } },
        // another user's table cannot be renamed
        { { "SALES", "TABLE" }, { "ORDERS" }, { m.actDelete }, { m.actRename, m.actShowFragment }, {}, {} },
    };
    // All rows run in the same window, so a row also checks that the state of the one before is
    // undone. The INDEX row expects actIndexMonitoring visible, for example, and the CONSTRAINT
    // row after it expects it hidden.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString() + " " + c.select.join(',').toStdString());
        list(*form, c.path, c.select);
        for (QAction* a : c.enabled)
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        for (QAction* a : c.disabled)
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        for (QAction* a : c.visible)
            EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        for (QAction* a : c.hidden)
            EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    }
    // a kind node's new-object command creates that kind
    list(*form, { "SCOTT", "TABLE" });
    // The action carries the kind number of the current node in its data. For the TABLE node this
    // is 45, and the same number must arrive as ObjectType in the open request.
    EXPECT_EQ(m.actNew->data().toInt(), 45);
    m.actNew->trigger();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].ObjectType, 45);
    // An empty name is what tells a request for a new object from one that opens an existing
    // object.
    EXPECT_TRUE(opened[0].ObjectName.isEmpty());
}

TEST_F(ObjectMenuTest, AListingAlreadyShownIsNotReplacedByTheDelayedOneOfItsNode)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" });
    // the user picks a node and lists it at once (Enter, the find button): the node's delayed listing must not come
    // afterwards and take the selection made in the meantime
    QTreeWidgetItem* indexes = nullptr;
    QTreeWidgetItem* schema = form->ObjectPane()->lstTree->currentItem()->parent();
    // There is no break: a child that does not match leaves the pointer as it is, so the match
    // survives the rest of the loop.
    for (int i = 0; i < schema->childCount(); ++i)
        indexes = schema->child(i)->text(0) == u"INDEX" ? schema->child(i) : indexes;
    ASSERT_NE(indexes, nullptr);
    // Unlike in list(), the signals are not blocked here, because the delayed listing of the node
    // has to be started for this test.
    form->ObjectPane()->lstTree->setCurrentItem(indexes);
    form->ShowObject(false);
    selectItems(*form, { "PK_EMP" });
    // Gives the delayed listing time to run, if it is still pending. Without the wait the test
    // would pass before the unwanted listing could do its harm.
    QTest::qWait(400);
    ASSERT_NE(item(*form, "PK_EMP"), nullptr);
    EXPECT_TRUE(item(*form, "PK_EMP")->isSelected());
}

TEST_F(ObjectMenuTest, ContextMenuOfTheListIsTheObjectMenu)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" }, { "EMP" });
    TklListView& items = *form->ObjectPane()->lstObject;
    // The signal is emitted by hand at the middle of EMP's row, in viewport coordinates. The emit
    // returns while the menu is open, so the checks below can look at it.
    emit items.customContextMenuRequested(items.visualItemRect(item(*form, "EMP")).center());
    EXPECT_TRUE(form->ObjectMenu()->mnuObject->isVisible());
    EXPECT_TRUE(form->ObjectMenu()->actOpen->isEnabled());
    // Closes the popup, which would otherwise stay open and keep grabbing the input.
    form->ObjectMenu()->mnuObject->hide();
}

TEST_F(ObjectMenuTest, EnterOpensTheSelectedObjects)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" }, { "EMP", "DEPT" });
    key(*form, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2);
    // DEPT comes first although the test names EMP first: the objects open in the order of the
    // list.
    EXPECT_EQ(opened[0].ObjectName, "DEPT");
    EXPECT_EQ(opened[1].ObjectName, "EMP");
    EXPECT_EQ(form->SelectedObjectCount(), 0) << "each opened object is deselected";
}

// The in-place rename as the user gives it: F2, the new name typed, and Enter or Esc. Enter only ends the edit (it
// opens nothing); a failing rename shows its error once, in a box that its answer closes, and keeps the name.
TEST_F(ObjectMenuTest, F2RenamesInPlaceAndEnterOnlyEndsTheEdit)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE RENAME_ME (N NUMBER)");
    TklListView& items = *form->ObjectPane()->lstObject;
    // The rows share one table and run in this order. The first two must leave the name RENAME_ME
    // as it was, because the next row selects it again; the rename that succeeds therefore has to
    // be the last one. The typed names are in lower case and the expected captions in upper case.
    const struct
    {
        const char* what;
        QString typed;
        int endKey;
        QString caption; // afterwards
        QString box; // the text of the one box shown, if any
    } cases[] = {
        { "a name in use", "dept", Qt::Key_Return, "RENAME_ME", "ORA-00955" },
        { "Esc", "other", Qt::Key_Escape, "RENAME_ME", {} },
        { "a free name", "renamed_one", Qt::Key_Return, "RENAMED_ONE", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list(*form, { "SCOTT", "TABLE" }, { "RENAME_ME" });
        ASSERT_TRUE(testsupport::focusWidget(items));
        testsupport::pressKey(Qt::Key_F2);
        ASSERT_TRUE(items.IsEditing()) << "F2 starts the in-place edit";
        // End followed by Shift+Home selects the whole text in the editor, so that typing replaces
        // the old name instead of adding to it.
        testsupport::pressKey(Qt::Key_End);
        testsupport::pressKey(Qt::Key_Home, Qt::ShiftModifier);
        testsupport::typeText(c.typed);
        // Must exist before the key that ends the edit, because a failing rename shows its error
        // box from there. The handler answers a box with Enter, and shown() collects the texts.
        testsupport::RealDialogs dialogs([](QWidget&) { testsupport::pressKey(Qt::Key_Return); });
        testsupport::pressKey(c.endKey);
        // Waits for both conditions, since the end of the edit alone does not show that the
        // caption has its final text. In the two rows that keep the name, the caption is the old
        // one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !items.IsEditing() && item(*form, c.caption); }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
        EXPECT_EQ(dialogs.shown().size(), c.box.isEmpty() ? 0 : 1) << dialogs.shown().join('|').toStdString();
        // The count above is a non-fatal check, so the list may still be empty here, and first()
        // must not be called on an empty list.
        if (!c.box.isEmpty() && !dialogs.shown().isEmpty())
            EXPECT_TRUE(dialogs.shown().first().contains(c.box)) << dialogs.shown().first().toStdString();
        EXPECT_TRUE(opened.isEmpty()) << "the Enter that ends the edit opens nothing";
    }
    // Asks the database as well, because a changed caption in the list would not prove that the
    // object was renamed.
    EXPECT_EQ(value(*form, "SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'RENAMED_ONE'"), "RENAMED_ONE");

    // an index or another user's table is not editable
    list(*form, { "SCOTT", "INDEX" }, { "PK_EMP" });
    ASSERT_TRUE(testsupport::focusWidget(items));
    testsupport::pressKey(Qt::Key_F2);
    EXPECT_FALSE(items.IsEditing());
}

TEST_F(ObjectMenuTest, KeysTheOptionsGiveObjectCommandsRunThemInTheList)
{
    // One row: the command, the key the options give it, what is selected, and the question
    // expected, if any.
    struct Case
    {
        const char* command;
        QKeySequence key;
        QStringList select;
        QString question; // the command's question, answered No; empty: the command opens the selection
    };
    const Case cases[] = {
        { "actCompile", QKeySequence(Qt::Key_F9), { "KEY_P" }, "オブジェクトを再コンパイルしますか？" },
        { "actDelete", QKeySequence(Qt::CTRL | Qt::Key_D), { "KEY_P" },
            "オブジェクトを削除しますか？\r\n\r\nSCOTT.KEY_P" },
        { "actOpenDefine", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), { "KEY_P" }, {} },
        // a command that is disabled without a selection does nothing
        { "actCompile", QKeySequence(Qt::Key_F9), {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.key.toString().toStdString());
        // The shortcut table is shared by the whole process, so the key found here is put back at
        // the end of the pass.
        const QKeySequence designed = GlobalShortcutKeys().shortcut(c.command);
        GlobalShortcutKeys().setShortcut(c.command, c.key);
        // the window takes the keys of the options when it is made
        TfrmObject* form = scott();
        form->ExecuteSQL("CREATE OR REPLACE PROCEDURE KEY_P IS BEGIN NULL; END;");
        list(*form, { "SCOTT", "PROCEDURE" }, c.select);
        QAction* command = form->ObjectMenu()->findChild<QAction*>(c.command);
        EXPECT_EQ(command->shortcut(), c.key) << "the menu shows the key";
        TklListView* items = form->ObjectPane()->lstObject;
        items->setFocus();
        // The requests of an earlier pass would otherwise be counted in this one.
        opened.clear();
        {
            testsupport::DialogScript script;
            if (!c.question.isEmpty())
                script.message(c.question, IDNO);
            // The key goes to the list rather than to the menu, so the pass covers the way from a
            // pressed key to the command.
            QTest::keySequence(items, c.key);
            EXPECT_TRUE(script.done());
        }
        // Only the third row opens something. The first two end at a question answered No, and the
        // last has no selection, which leaves actCompile disabled.
        const bool opens = c.question.isEmpty() && !c.select.isEmpty();
        ASSERT_EQ(opened.size(), opens ? 1 : 0);
        if (opens)
            EXPECT_EQ(opened[0].OpenMode, omDefine);
        GlobalShortcutKeys().setShortcut(c.command, designed);
        // The next row needs a window made after its own key was set, so this one is closed first.
        closeWindow(form);
    }
}

TEST_F(ObjectMenuTest, DeleteRetriesWhatDependenciesKeptAndCountsWhatIsLeft)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE DEL_A (ID NUMBER PRIMARY KEY)");
    // The foreign key makes DEL_A impossible to drop while DEL_B exists. DEL_A also comes first in
    // the list, so the first attempt on it has to fail.
    form->ExecuteSQL("CREATE TABLE DEL_B (ID NUMBER REFERENCES DEL_A)");
    list(*form, { "SCOTT", "TABLE" }, { "DEL_A", "DEL_B" });
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        // ignore errors, CASCADE CONSTRAINTS off, PURGE off
        script.message("オブジェクトを削除しますか？", IDYES, QList<bool> { true, false, false });
        script.message("オブジェクトが削除されました。", IDOK);
        key(*form, Qt::Key_Delete);
        EXPECT_TRUE(script.done());
    }
    // The first DROP of DEL_A fails because of the reference, DEL_B is dropped, and a second try
    // at DEL_A then succeeds. That makes three statements for two tables.
    EXPECT_EQ(log.texts().filter("DROP TABLE"),
        QStringList({ "DROP TABLE SCOTT.DEL_A", "DROP TABLE SCOTT.DEL_B", "DROP TABLE SCOTT.DEL_A" }));
    EXPECT_EQ(item(*form, "DEL_A"), nullptr);
    EXPECT_EQ(item(*form, "DEL_B"), nullptr);
    EXPECT_TRUE(GlobalOption.DelErr) << "the choice is kept";

    // what cannot be dropped is counted in the end message
    form->ExecuteSQL("CREATE TABLE DEL_KEEP (ID NUMBER PRIMARY KEY)");
    form->ExecuteSQL("CREATE TABLE DEL_KEEP2 (ID NUMBER PRIMARY KEY)");
    // KEEPER is not part of the selection, so its two references outlive every retry and hold
    // DEL_KEEP and DEL_KEEP2.
    form->ExecuteSQL("CREATE TABLE KEEPER (ID NUMBER REFERENCES DEL_KEEP, ID2 NUMBER REFERENCES DEL_KEEP2)");
    form->ExecuteSQL("CREATE TABLE DEL_GONE (ID NUMBER)");
    form->ExecuteSQL("CREATE SEQUENCE DEL_SEQ");
    list(*form, { "SCOTT" }, { "DEL_KEEP", "DEL_KEEP2", "DEL_GONE", "DEL_SEQ" });
    // Dropped after the listing, so the list still shows and selects a table that the database no
    // longer has.
    form->ExecuteSQL("DROP TABLE DEL_GONE");
    {
        testsupport::DialogScript script;
        script.message("オブジェクトを削除しますか？", IDYES, QList<bool> { true, false, false });
        // Four objects are selected and two are counted: DEL_KEEP and DEL_KEEP2. DEL_SEQ is
        // dropped, and DEL_GONE is not counted although its DROP finds no table.
        script.message("2 個のオブジェクトは削除されませんでした。", IDOK);
        form->ObjectMenu()->actDelete->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_NE(item(*form, "DEL_KEEP"), nullptr);
    EXPECT_NE(item(*form, "DEL_KEEP2"), nullptr);
    EXPECT_EQ(item(*form, "DEL_GONE"), nullptr) << "ORA-00942: already gone";
    EXPECT_EQ(item(*form, "DEL_SEQ"), nullptr);
}

TEST_F(ObjectMenuTest, DeletingOneObjectThatFailsShowsTheErrorOnly)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" }, { "DEPT" });
    testsupport::DialogScript script;
    script.message("オブジェクトを削除しますか？", IDYES);
    // DEPT's key is referenced by EMP, so the DROP is refused with this error. The script has no
    // end message after it, since the error is all that the user should see for a single object.
    script.message("ORA-02449", IDOK);
    form->ObjectMenu()->actDelete->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_NE(item(*form, "DEPT"), nullptr);
}

TEST_F(ObjectMenuTest, RecompileMakesInvalidObjectsValid)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE RC_T (N NUMBER)");
    form->ExecuteSQL("CREATE OR REPLACE PROCEDURE RC_P IS V NUMBER; BEGIN SELECT COUNT(*) INTO V FROM RC_T; END;");
    // Dropping the table makes the procedure that reads it invalid. Creating the table again does
    // not make it valid by itself; it stays invalid until it is compiled, by a command or by its
    // next use.
    form->ExecuteSQL("DROP TABLE RC_T");
    form->ExecuteSQL("CREATE TABLE RC_T (N NUMBER)");
    const QString status = "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'RC_P'";
    ASSERT_EQ(value(*form, status), "INVALID");
    // EMP is selected along with the procedure to show that a table in the selection gets no
    // statement.
    list(*form, { "SCOTT" }, { "RC_P", "EMP" });
    // Column 3 marks an invalid object with an asterisk.
    EXPECT_EQ(item(*form, "RC_P")->text(3), "*");
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("オブジェクトを再コンパイルしますか？", IDYES);
    script.message("オブジェクトが再コンパイルされました。", IDOK);
    form->ObjectMenu()->actCompile->trigger();
    EXPECT_TRUE(script.done());
    // The filter keeps every ALTER that ran, so the single entry proves both that RC_P was
    // compiled once and that nothing was sent for EMP.
    EXPECT_EQ(log.texts().filter("ALTER "), QStringList { "ALTER PROCEDURE SCOTT.RC_P COMPILE" });
    EXPECT_EQ(value(*form, status), "VALID");
}

// The row count asked, the data opens in front of the connection window, also once the main window is active again.
TEST_F(ObjectMenuTest, DataOpenedWithARowCountComesInFrontOfTheConnectionWindow)
{
    // A QPointer becomes null when its widget is destroyed, so the check after the command covers
    // an editor that was not opened as well as one that is already gone.
    QPointer<QWidget> shown;
    // Replaces the recording stub for tables with an editor that makes a real MDI child and brings
    // it to the front. It captures a local variable by reference, so it may be called only while
    // this test runs.
    connectionsHooks().editors[45] = { [&shown](TfrmObject&, const TOpenArgs&) -> QWidget* {
                                          auto* editor = new QWidget;
                                          frmMain->AddMdiChild(editor, [] {})->show();
                                          frmMain->ShowChildWindow(editor);
                                          shown = editor;
                                          return editor;
                                      },
        {} };
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" }, { "EMP" });
    ASSERT_TRUE(testsupport::focusWidget(*form->ObjectPane()->lstObject));
    // the dialog's OK clicked, as the user does
    testsupport::RealDialogs dialogs([](QWidget& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().contains("OK")) {
                testsupport::click(*button);
                // Returns right after the click, because the click may close the dialog and the
                // remaining buttons need not be looked at.
                return;
            }
        }
        ADD_FAILURE() << "no OK button";
    });
    form->ObjectMenu()->actOpenDataTop->trigger();
    ASSERT_FALSE(shown.isNull());
    // QMdiArea has no active subwindow while another window has the activation. After the dialog
    // has closed, the main window must be active again before the question makes sense.
    ASSERT_TRUE(QTest::qWaitFor([] { return frmMain->isActiveWindow(); }, testsupport::kWindowWaitMs));
    QCoreApplication::processEvents();
    ASSERT_NE(frmMain->mdiArea->activeSubWindow(), nullptr);
    EXPECT_EQ(frmMain->mdiArea->activeSubWindow()->widget(), shown.data());
    // In stacking order the last subwindow is the topmost one, so this checks what the user sees
    // in front, apart from which window is active.
    EXPECT_EQ(frmMain->mdiArea->subWindowList(QMdiArea::StackingOrder).last()->widget(), shown.data());
}

// What the user is asked names the object, and a command that cannot act on an object does not report it done.
TEST_F(ObjectMenuTest, TheDeleteQuestionNamesTheObjectAndASequenceIsNotReportedRecompiled)
{
    // The window takes its keys when it is made, so F9 has to be in the table only while scott()
    // runs. The former key is put back directly afterwards.
    const QKeySequence designed = GlobalShortcutKeys().shortcut("actCompile");
    GlobalShortcutKeys().setShortcut("actCompile", QKeySequence(Qt::Key_F9));
    TfrmObject* form = scott();
    GlobalShortcutKeys().setShortcut("actCompile", designed);
    form->ExecuteSQL("CREATE SEQUENCE RC_SEQ");
    list(*form, { "SCOTT", "SEQUENCE" }, { "RC_SEQ" });
    ASSERT_TRUE(testsupport::focusWidget(*form->ObjectPane()->lstObject));
    // Enter takes each box's default button: No for the delete question, Yes for the recompile one
    testsupport::RealDialogs dialogs([](QWidget&) { testsupport::pressKey(Qt::Key_Return); });

    testsupport::pressKey(Qt::Key_Delete);
    // One box only: the default answer No ends the command, so neither an error nor an end message
    // follows, and the sequence is still listed.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].contains("オブジェクトを削除しますか？")) << dialogs.shown()[0].toStdString();
    EXPECT_TRUE(dialogs.shown()[0].contains("SCOTT.RC_SEQ")) << dialogs.shown()[0].toStdString();
    EXPECT_NE(item(*form, "RC_SEQ"), nullptr);

    list(*form, { "SCOTT", "SEQUENCE" }, { "RC_SEQ" });
    ASSERT_TRUE(testsupport::focusWidget(*form->ObjectPane()->lstObject));
    testsupport::pressKey(Qt::Key_F9);
    // shown() keeps counting over both commands. Entry 0 is the delete question, entry 1 the
    // recompile question, and entry 2 the box that follows the Yes.
    ASSERT_EQ(dialogs.shown().size(), 3) << dialogs.shown().join('|').toStdString();
    EXPECT_FALSE(dialogs.shown()[2].contains("オブジェクトが再コンパイルされました。"))
        << dialogs.shown()[2].toStdString();
    EXPECT_TRUE(dialogs.shown()[2].contains("SCOTT.RC_SEQ")) << dialogs.shown()[2].toStdString();
}

TEST_F(ObjectMenuTest, MonitoringAndConstraintsSwitch)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "INDEX" }, { "PK_EMP", "PK_DEPT" });
    {
        testsupport::DialogScript script;
        script.message("インデックスの監視を開始しますか？", IDYES);
        script.message("インデックスの監視を開始しました。", IDOK);
        form->ObjectMenu()->actIndexMonitoring->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(value(*form, "SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = 'PK_EMP'"), "YES");
    // the second time only the index not monitored yet gets a statement
    form->ExecuteSQL("ALTER INDEX PK_DEPT NOMONITORING USAGE");
    // The ALTER above went past the list, so the indexes are listed again to bring in the changed
    // state before the command looks at it.
    list(*form, { "SCOTT", "INDEX" }, { "PK_EMP", "PK_DEPT" });
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("インデックスの監視を開始しますか？", IDYES);
        script.message("インデックスの監視を開始しました。", IDOK);
        form->ObjectMenu()->actIndexMonitoring->trigger();
    }
    // PK_EMP is still monitored from the first round, so only PK_DEPT gets a statement although
    // both are selected.
    EXPECT_EQ(log.texts().filter("ALTER INDEX"), QStringList { "ALTER INDEX SCOTT.PK_DEPT MONITORING USAGE" });

    // A name in mixed case exists in Oracle only in quotes, so the generated statement has to
    // quote it. The plain upper-case names in the same statement stay unquoted.
    form->ExecuteSQL("CREATE TABLE CONS_T (N NUMBER CONSTRAINT \"Mixed Case\" CHECK (N > 0))");
    list(*form, { "SCOTT", "CONSTRAINT" }, { "Mixed Case" });
    // Drops the index statements and the CREATE TABLE from the log, so the filter below sees only
    // the command's own ALTER TABLE.
    log.clear();
    {
        testsupport::DialogScript script;
        script.message("制約を無効にしますか？", IDYES, QList<bool> { false });
        script.message("制約を無効にしました。", IDOK);
        form->ObjectMenu()->actConstDisable->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(log.texts().filter("ALTER TABLE"),
        QStringList { "ALTER TABLE SCOTT.CONS_T DISABLE CONSTRAINT \"Mixed Case\"" });
    // Column 5 shows the new state without the test listing the node again.
    EXPECT_EQ(item(*form, "Mixed Case")->text(5), "DISABLED");
}

TEST_F(ObjectMenuTest, FragmentationIsReadForTheSelectedIndexesAfterAWarning)
{
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "INDEX" }, { "PK_EMP" });
    form->ObjectPane()->btnShowFragment->setChecked(true);
    // The index is selected anew after the button was switched, which also refreshes the state of
    // the menu's actions before the trigger.
    selectItems(*form, { "PK_EMP" });
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.message("VALIDATE STRUCTURE", IDYES);
    form->ObjectMenu()->actShowFragment->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(log.texts().filter("ANALYZE"), QStringList { "ANALYZE INDEX SCOTT.PK_EMP VALIDATE STRUCTURE" });
    // Confirms that column 3 really is the fragmentation column before its texts are read. It is
    // fatal because the two checks below would otherwise compare some other column.
    ASSERT_EQ(form->ObjectPane()->lstObject->headerItem()->text(3), "断片化割合");
    EXPECT_EQ(item(*form, "PK_EMP")->text(3), "0%");
    EXPECT_EQ(item(*form, "PK_DEPT")->text(3), "") << "only the selected index is validated";
}

// Generators that write one line naming the object, so that the tests see which object went where.
void registerNamingGenerators()
{
    for (int kind : { 45, 46, 47, 51, 53, 54, 66 }) {
        connectionsHooks().scriptGenerators[kind] = [](TfrmObject&, const TScriptRequest& r) {
            // An object of this name takes the failure path, so a test can check that the other
            // objects of the run are still written.
            if (r.ObjectName == "BROKEN")
                throw std::runtime_error("generator failed");
            // Without a new name the object is written as its schema and name, for example
            // SCOTT.EMP; with one, as the new schema and new name. The trailing remark keeps the
            // source name in both cases.
            const QString name
                = r.NewObjectName.isEmpty() ? r.Schema + "." + r.ObjectName : r.NewSchema + "." + r.NewObjectName;
            return QStringList { "CREATE " + ObjectTypeName(r.ObjectType) + " " + name + " -- ddl of " + r.ObjectName };
        };
    }
}

// A file that cannot be opened gives "<missing>", which then appears in the failure text of the
// comparison. The file is read without text translation, so its \r\n line ends stay visible to the
// tests.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

TEST_F(ObjectMenuTest, ScriptOutputWritesAFilePerObjectInKindFolders)
{
    registerNamingGenerators();
    GlobalScriptOption.OneScript = false;
    GlobalScriptOption.Dir = true;
    GlobalScriptOption.Grant = false;
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE TABLE BROKEN (N NUMBER)");
    // PK_EMP and FK_DEPTNO belong to EMP, which is selected too, so they come with the table's
    // script. SALGRADE is not selected, so its key has to be written on its own.
    list(*form, { "SCOTT" }, { "EMP", "PK_EMP", "IX_EMP_ENAME", "BROKEN", "FK_DEPTNO", "PK_SALGRADE" });
    QTemporaryDir dir;
    testsupport::DialogScript script;
    script.window("frmScriptOption", [&](QDialog& shown) {
        // The script picks the window by its name, and this cast relies on that name belonging to
        // a TfrmScriptOption.
        auto& dialog = static_cast<TfrmScriptOption&>(shown);
        dialog.txtDir->setText(dir.path() + "/");
        return dialog.btnOKClick() ? QDialog::Accepted : QDialog::Rejected;
    });
    // The failing object is reported by name, and the run goes on: the files and the master script
    // below are still expected.
    script.message("BROKEN: generator failed", IDOK);
    form->ObjectMenu()->actScript->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(fileText(dir.filePath("SCOTT/TABLE/EMP.SQL")).contains("ddl of EMP"));
    EXPECT_TRUE(fileText(dir.filePath("SCOTT/INDEX/IX_EMP_ENAME.SQL")).contains("ddl of IX_EMP_ENAME"));
    EXPECT_FALSE(QFile::exists(dir.filePath("SCOTT/INDEX/PK_EMP.SQL"))) << "a key's index comes with its table";
    EXPECT_FALSE(QFile::exists(dir.filePath("SCOTT/CONSTRAINT/FK_DEPTNO.SQL"))) << "a constraint comes with its table";
    EXPECT_TRUE(fileText(dir.filePath("SCOTT/CONSTRAINT/PK_SALGRADE.SQL")).contains("ddl of PK_SALGRADE"))
        << "its table is not written here";
    // The master script calls the files in the order table, constraint, index, whatever the order
    // of the selection, so that a constraint or an index finds its table. BROKEN produced no
    // script and has no line.
    EXPECT_EQ(fileText(dir.filePath("_MASTER.SQL")),
        "@@SCOTT/TABLE/EMP.SQL\r\n@@SCOTT/CONSTRAINT/PK_SALGRADE.SQL\r\n@@SCOTT/INDEX/IX_EMP_ENAME.SQL\r\n");
}

// One file for all objects needs a file name: a folder there is refused before anything is written.
TEST_F(ObjectMenuTest, ScriptOutputToOneFileRefusesAFolder)
{
    registerNamingGenerators();
    GlobalScriptOption.OneScript = true;
    GlobalScriptOption.Grant = false;
    TfrmObject* form = scott();
    list(*form, { "SCOTT" }, { "EMP" });
    QTemporaryDir dir;
    // A folder is tried with and without the closing slash, since it has to be recognized in both
    // spellings.
    for (const QString& folder : { dir.path() + "/", dir.path() }) {
        testsupport::DialogScript script;
        script.window("frmScriptOption", [&](QDialog& shown) {
            auto& dialog = static_cast<TfrmScriptOption&>(shown);
            dialog.txtDir->setText(folder);
            return dialog.btnOKClick() ? QDialog::Accepted : QDialog::Rejected;
        });
        script.message("出力先にファイル名を指定して下さい（フォルダが指定されています）: " + folder, IDOK);
        form->ObjectMenu()->actScript->trigger();
        EXPECT_TRUE(script.done()) << folder.toStdString();
        // Hidden entries are included, so even a leftover temporary file in the folder would fail
        // the check.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(ObjectMenuTest, FullTextSearchKeepsTheObjectsWhoseDDLHoldsTheText)
{
    registerNamingGenerators();
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" });
    // Taken before the search and checked to be more than one, as otherwise a result of one object
    // would not prove that the list was narrowed.
    const int listedBefore = form->ObjectCount();
    testsupport::DialogScript script;
    script.window("frmGrep", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmGrep&>(shown);
        EXPECT_TRUE(dialog.rdoObject->button(TfrmGrep::scListed)->isChecked()) << "nothing selected: the listed";
        // The generated text holds "ddl of EMP" and the search asks for "ddl of e", so a hit also
        // shows that case is ignored. EMP is the only listed table whose name matches.
        dialog.txtGrepWord->setText("ddl of e");
        return QDialog::Accepted;
    });
    script.message("検索を完了しました。", IDOK);
    form->ObjectMenu()->actGrep->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_GT(listedBefore, 1);
    EXPECT_EQ(listed(*form), QStringList { "EMP" });
}

// The search's end message comes with the object count in the status bar, not with the last progress text.
TEST_F(ObjectMenuTest, FullTextSearchEndsItsProgressBeforeItsEndMessage)
{
    registerNamingGenerators();
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" });
    QStringList statusWithBox;
    // The handler runs for both windows of the command. The cast tells them apart: the search
    // dialog gets its text, and for the end message the status bar is read while the box is still
    // open. Enter then closes either.
    testsupport::RealDialogs dialogs([&](QWidget& dialog) {
        if (auto* grep = qobject_cast<TfrmGrep*>(&dialog)) {
            ASSERT_TRUE(testsupport::focusWidget(*grep->txtGrepWord));
            testsupport::typeText("ddl of emp");
        } else {
            statusWithBox << frmMain->StatusPanel(2)->text();
        }
        testsupport::pressKey(Qt::Key_Return);
    });
    form->ObjectMenu()->actGrep->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[1].contains("検索を完了しました。")) << dialogs.shown()[1].toStdString();
    EXPECT_EQ(listed(*form), QStringList { "EMP" });
    // One entry, because only one box other than the search dialog appeared. Its text is the count
    // after the search, which left one object.
    EXPECT_EQ(statusWithBox, QStringList { "1個のオブジェクトがあります。" });
}

TEST_F(ObjectMenuTest, PastedTableIsCreatedInTheSchemaOfTheTreeNode)
{
    registerNamingGenerators();
    // A statement over several lines with a closing slash replaces the one-line generator, since a
    // paste really runs what it gets. The new schema and name are used, so the log shows where the
    // table goes.
    connectionsHooks().scriptGenerators[45] = [](TfrmObject&, const TScriptRequest& r) {
        return QStringList { "CREATE TABLE " + r.NewSchema + "." + r.NewObjectName, "(", "  N NUMBER", ")", "/" };
    };
    GlobalOption.CloseDDL = true;
    GlobalOption.ShowDDL = false;
    TfrmObject* scottWindow = scott();
    list(*scottWindow, { "SCOTT", "TABLE" }, { "EMP", "DEPT" });
    scottWindow->ObjectMenu()->actCopy->trigger();
    // The copied objects are kept outside the window, which is what lets another connection's
    // window paste them. The clipboard gets only the names, in the order of the list.
    EXPECT_EQ(ObjectCopyList().size(), 2);
    EXPECT_EQ(QApplication::clipboard()->text(), "DEPT\r\nEMP");

    TfrmObject* salesWindow = open("SALES", "sales");
    list(*salesWindow, { "SALES" });
    EXPECT_TRUE(salesWindow->ObjectMenu()->actPaste->isEnabled());

    platform::db::StatementLog log;
    testsupport::DialogScript script;
    // DEPT: no rows, no indexes, a new name; EMP: cancelled, which ends the paste
    script.input("新規オブジェクト名", QString("DEPT_COPY"), QList<bool> { false, false });
    script.input("新規オブジェクト名", std::nullopt);
    salesWindow->ObjectMenu()->actPaste->trigger();
    EXPECT_TRUE(script.done());
    // simplified() turns line breaks and runs of blanks into single blanks, so the four lines
    // compare as one text. The closing slash only ends the statement and is not sent. value(0)
    // gives an empty text if nothing was logged, and the check then fails cleanly.
    EXPECT_EQ(log.texts().filter("CREATE TABLE").value(0).simplified(), "CREATE TABLE SALES.DEPT_COPY ( N NUMBER )");
    EXPECT_EQ(value(*salesWindow, "SELECT OWNER FROM ALL_TABLES WHERE TABLE_NAME = 'DEPT_COPY'"), "SALES");
}

TEST_F(ObjectMenuTest, APastedCheckConstraintGoesToTheTableOfItsNameInTheTargetSchemaOrIsRefused)
{
    // the constraint generator's form: the table's owner is always written during a paste
    connectionsHooks().scriptGenerators[66] = [](TfrmObject&, const TScriptRequest& r) {
        EXPECT_EQ(GlobalScriptOption.Owner, 0);
        return QStringList { "ALTER TABLE " + r.Schema + ".EMP ADD CONSTRAINT " + r.ObjectName, "CHECK (SAL > 0)",
            "ENABLE", "/" };
    };
    GlobalOption.CloseDDL = true;
    GlobalOption.ShowDDL = false;
    // An administrator's window is used because the test copies from SCOTT and creates objects in
    // SALES through one connection.
    TfrmObject* admin = kladmin();
    list(*admin, { "SCOTT", "CONSTRAINT" }, { "CK_EMP_SAL" });
    admin->ObjectMenu()->actCopy->trigger();
    ASSERT_EQ(ObjectCopyList().size(), 1);
    const QString onEmp = "SELECT OWNER FROM ALL_CONSTRAINTS WHERE TABLE_NAME = 'EMP' AND CONSTRAINT_NAME = :1";

    list(*admin, { "SALES" });
    {
        platform::db::StatementLog log;
        testsupport::DialogScript script;
        // The target is the table of the same name in the schema of the tree node. SALES has no
        // EMP yet, so the paste is refused, and the log confirms that no ALTER TABLE was tried.
        script.message("スキーマ SALES にテーブル EMP がないため、制約 CK_EMP_SAL は貼り付けられません。", IDOK);
        admin->ObjectMenu()->actPaste->trigger();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(log.texts().filter("ALTER TABLE").isEmpty());
    }

    // With this table in place the same copied constraint is pasted again, without a new copy. The
    // SALES node is still current, so the target schema is unchanged.
    admin->ExecuteSQL("CREATE TABLE SALES.EMP (EMPNO NUMBER(4), SAL NUMBER(7,2))");
    testsupport::DialogScript script;
    script.input("新規オブジェクト名", QString("CK_SALES_EMP_SAL"));
    admin->ObjectMenu()->actPaste->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(value(*admin, onEmp, { "CK_SALES_EMP_SAL" }), "SALES");
    // SCOTT's EMP must keep its one check constraint. A second one would mean that the statement
    // had reached the source table instead of the one in SALES.
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM ALL_CONSTRAINTS WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'EMP' "
                  "AND CONSTRAINT_TYPE = 'C'"),
        "1");
}

TEST_F(ObjectMenuTest, AfterAPasteTheListIsListedAnewAndTheCommandsFollowIt)
{
    registerNamingGenerators();
    connectionsHooks().scriptGenerators[45] = [](TfrmObject&, const TScriptRequest& r) {
        return QStringList { "CREATE TABLE " + r.NewSchema + "." + r.NewObjectName, "(", "  N NUMBER", ")", "/" };
    };
    GlobalOption.CloseDDL = true;
    GlobalOption.ShowDDL = false;
    TfrmObject* form = scott();
    list(*form, { "SCOTT", "TABLE" }, { "DEPT" });
    form->ObjectMenu()->actCopy->trigger();
    // Another table is selected before the paste, so actDelete is enabled at first. The check
    // after the paste can then show that the command follows the emptied selection.
    list(*form, { "SCOTT", "TABLE" }, { "EMP" });
    ASSERT_TRUE(form->ObjectMenu()->actDelete->isEnabled());
    testsupport::DialogScript script;
    script.input("新規オブジェクト名", QString("DEPT_PASTED"), QList<bool> { false, false });
    form->ObjectMenu()->actPaste->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_NE(item(*form, "DEPT_PASTED"), nullptr) << "the list is listed anew";
    EXPECT_EQ(form->SelectedObjectCount(), 0);
    EXPECT_FALSE(form->ObjectMenu()->actDelete->isEnabled()) << "nothing selected, nothing to delete";
    EXPECT_TRUE(form->ObjectMenu()->actPaste->isEnabled());
}

TEST_F(ObjectMenuTest, MatrixShowsWhatTheSelectionRefersToAndItsColumns)
{
    TfrmObject* form = scott();
    form->ExecuteSQL("CREATE VIEW EMP_DEPT AS SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
    list(*form, { "SCOTT", "VIEW" }, { "EMP_DEPT" });
    platform::db::StatementLog log;
    form->ObjectMenu()->actMatrix->trigger();
    const QList<TfrmMatrix*> windows = main->findChildren<TfrmMatrix*>();
    ASSERT_EQ(windows.size(), 1);
    TfrmMatrix& matrix = *windows.first();
    // The matrix first probes whether the connection may read the DBA view; the query asks for a
    // single row because only success or failure matters.
    EXPECT_TRUE(log.texts().contains("SELECT 1 FROM DBA_DEPENDENCIES WHERE ROWNUM = 1"));
    EXPECT_EQ(matrix.windowTitle(), "マトリックス表 - SCOTT @ KLDEMO");
    // nothing refers to the view
    EXPECT_EQ(matrix.pagMatrix->currentWidget(), matrix.tabObject2);
    // Rows 0 and 1 are headings for schema and object name, so row 2 is the first selected object.
    // Its name and schema are followed by an empty cell, as nothing refers to it.
    EXPECT_EQ(matrix.Matrix().RowText(2, u','), "EMP_DEPT,SCOTT,");

    // Reads the matrix afresh at each call, so the same lambda serves after every change of tab.
    // Cells are joined with commas, and an empty cell shows as two commas in a row.
    const auto lines = [&matrix] {
        QStringList texts;
        for (int row = 0; row < matrix.Matrix().RowCount(); ++row)
            texts.append(matrix.Matrix().RowText(row, u','));
        return texts;
    };
    matrix.pagMatrix->setCurrentWidget(matrix.tabObject1);
    EXPECT_EQ(lines(), QStringList({ ",,SCOTT,SCOTT", ",,DEPT,EMP", "EMP_DEPT,SCOTT,○,○" }));
    // The tabs share one grid, which moves to the tab that is shown.
    EXPECT_EQ(matrix.grdMatrix->parentWidget(), matrix.tabObject1);
    EXPECT_EQ(matrix.grdMatrix->item(1, 3)->text(), "EMP");
    // Heading cells and row names carry the kind number of their object as user data: 45 for the
    // table EMP here, and 47 for the view in the next check.
    EXPECT_EQ(matrix.grdMatrix->item(1, 3)->data(Qt::UserRole).toInt(), 45);
    EXPECT_EQ(matrix.grdMatrix->item(2, 0)->data(Qt::UserRole).toInt(), 47);

    list(*form, { "SCOTT", "TABLE" }, { "DEPT", "EMP" });
    // The switch of tab makes the open matrix take up the new selection in the connection window.
    // Key columns are marked ◎ and other columns ○, so DEPTNO, the key of DEPT but a plain column
    // of EMP, gives "DEPTNO,NUMBER(2,0),◎,○".
    matrix.pagMatrix->setCurrentWidget(matrix.tabField);
    // the key columns from the constraints; a column of one name and type shares its row
    EXPECT_EQ(lines(),
        QStringList({ ",,SCOTT,SCOTT", ",,DEPT,EMP", "COMM,NUMBER(7,2),,○", "DEPTNO,NUMBER(2,0),◎,○",
            "DNAME,VARCHAR2(14),○,", "EMPNO,NUMBER(4,0),,◎", "ENAME,VARCHAR2(10),,○", "HIREDATE,DATE,,○",
            "JOB,VARCHAR2(9),,○", "LOC,VARCHAR2(13),○,", "MGR,NUMBER(4,0),,○", "SAL,NUMBER(7,2),,○" }));

    GlobalOption.PasteDialog = true;
    // Starts at 0 so that the ticked box in the copy question has something to change; the check
    // further down expects 1.
    GlobalOption.PasteColumn = 0;
    QTemporaryDir dir;
    GlobalOption.ExcelDir = dir.path() + "/";
    GlobalOption.ExcelExt = ".xlsx";
    {
        testsupport::DialogScript script;
        script.message("結果をクリップボードにコピーしますか？", IDYES, QList<bool> { true });
        script.message("クリップボードに出力しました。", IDOK);
        // The name is given without an extension. The workbook is read back as matrix.xlsx, so the
        // extension comes from the options.
        script.saveFile("名前を付けて保存", dir.filePath("matrix"));
        script.message("ファイルが出力されました。", IDOK);
        matrix.actCopy->trigger();
        matrix.actExcel->trigger();
    }
    EXPECT_EQ(GlobalOption.PasteColumn, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(",,SCOTT,SCOTT\r\n,,DEPT,EMP\r\n"));
    const QJsonObject book = testsupport::ReadWorkbook(dir.filePath("matrix.xlsx"));
    // The workbook has a caption in its first cell, where the copied text has an empty one. D2 is
    // row 1, column 3 of the grid counted from zero, which is the EMP heading checked above.
    EXPECT_EQ(testsupport::SheetCell(book, "Sheet1", "A1").value("value").toString(), "項目＼表");
    EXPECT_EQ(testsupport::SheetCell(book, "Sheet1", "D2").value("value").toString(), "EMP");
}

// A DBA's matrix reads every schema's dependencies from the dictionary's view, which holds what a synonym names.
TEST_F(ObjectMenuTest, MatrixOfADbaShowsWhatASynonymNames)
{
    TfrmObject* form = kladmin();
    ASSERT_TRUE(form->DBAMODE);
    list(*form, { "SCOTT", "SYNONYM" }, { "EMPLOYEES_OF_SCOTT" });
    form->ObjectMenu()->actMatrix->trigger();
    const QList<TfrmMatrix*> windows = main->findChildren<TfrmMatrix*>();
    ASSERT_EQ(windows.size(), 1);
    TfrmMatrix& matrix = *windows.first();
    // This flag tells that the DBA view is in use, the condition for the result below.
    ASSERT_TRUE(matrix.L_bAccessDbaTable);
    matrix.pagMatrix->setCurrentWidget(matrix.tabObject1);
    QStringList lines;
    for (int row = 0; row < matrix.Matrix().RowCount(); ++row)
        lines.append(matrix.Matrix().RowText(row, u','));
    // One column for SCOTT's EMP and one row for the synonym, marked as referring to it. The first
    // two lines are again the schema and name headings.
    EXPECT_EQ(lines, QStringList({ ",,SCOTT", ",,EMP", "EMPLOYEES_OF_SCOTT,SCOTT,○" }));
}

} // namespace
