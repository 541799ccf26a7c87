/*
 * Drives the object comparison window against the demo database: a test creates schemas with known
 * objects, picks the two sides, starts a run and reads the result list back. The script generators
 * and CompOption are global, so the fixture saves and restores the generators, and a test sets
 * CompOption before it creates the window. Message boxes are answered by a helper that has to be
 * in place before the run starts.
 */
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "tuning/compare/fcomp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

// The tables' script generator registered; views have none here.
class CompWindowTest : public ConnectionWindowTest
{
protected:
    // The base set-up comes first, then the generators are saved, emptied and filled with the
    // tables' own. Emptying them is what makes a view not comparable, whatever was registered
    // before.
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        m_generators = connectionsHooks().scriptGenerators;
        connectionsHooks().scriptGenerators.clear();
        RegisterTableScriptGenerators(connectionsHooks());
    }
    void TearDown() override
    {
        // Put back before the base class tears down; otherwise later tests in the same process
        // would go on with the tables' generators alone, or with a generator a test has wrapped.
        connectionsHooks().scriptGenerators = m_generators;
        ConnectionWindowTest::TearDown();
    }
    std::map<int, TScriptGenerator> m_generators;

    // Reads the list into a hash so that tests need not know the row order. Columns 2 and 0 form
    // the key, columns 1 and 3 the value, as in "TABLE SAME" giving "COMPA 内容一致". Two rows of the
    // same kind and name would fall together, the later one winning; a matched pair makes one row,
    // shown with the first side's owner.
    static QHash<QString, QString> results(const TfrmComp& window)
    {
        QHash<QString, QString> found;
        for (int i = 0; i < window.lstComp->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = window.lstComp->topLevelItem(i);
            found.insert(row->text(2) + " " + row->text(0), row->text(1) + " " + row->text(3));
        }
        return found;
    }
};

TEST_F(CompWindowTest, TwoSchemasCompareTheirObjectsByScriptWithoutTheSchemaName)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE USER COMPA IDENTIFIED BY compa");
    admin->ExecuteSQL("CREATE USER COMPB IDENTIFIED BY compb");
    // Both schemas get the same statements, so these objects differ in nothing but the schema's
    // name and the names the database makes up itself.
    for (const QString& schema : { QStringLiteral("COMPA"), QStringLiteral("COMPB") }) {
        admin->ExecuteSQL("CREATE TABLE " + schema + ".SAME (ID NUMBER, NAME VARCHAR2(10))");
        admin->ExecuteSQL("CREATE VIEW " + schema + ".SAME_V AS SELECT ID FROM " + schema + ".SAME");
        // The key's name (and its index's) is the database's own, different on each side.
        admin->ExecuteSQL("CREATE TABLE " + schema + ".KEYED (ID NUMBER PRIMARY KEY, CODE VARCHAR2(5) UNIQUE)");
    }
    admin->ExecuteSQL("CREATE TABLE COMPA.CHANGED (ID NUMBER)");
    admin->ExecuteSQL("CREATE TABLE COMPB.CHANGED (ID NUMBER, EXTRA DATE)");
    admin->ExecuteSQL("CREATE SEQUENCE COMPA.ONLY_A");
    admin->ExecuteSQL("CREATE TABLE COMPB.ONLY_B (ID NUMBER)");

    // Set afresh because the options outlive a window: this very test ends with choices switched
    // off.
    CompOption = { true, true, true, true };
    auto* window = TklForm::Create<TfrmComp>(admin);
    EXPECT_EQ(window->windowTitle(), "オブジェクト比較");
    EXPECT_EQ(window->cmbDBName1->currentText(), "KLADMIN @ KLDEMO");
    EXPECT_EQ(window->cmbSchema2->currentText(), "(全て)");

    {
        // Both sides still name the same connection and all schemas, so the run is refused before
        // anything is compared.
        testsupport::DialogScript script;
        script.message("比較先が同一の場所を示しています。", IDOK);
        window->btnExecClick();
    }
    window->cmbSchema1->setEditText("COMPA");
    window->cmbSchema2->setEditText("COMPB");
    {
        testsupport::DialogScript script;
        script.message("オブジェクト比較を終了しました。", IDOK);
        window->btnExecClick();
    }
    const QHash<QString, QString> found = results(*window);
    EXPECT_EQ(found.value("TABLE SAME"), "COMPA 内容一致");
    EXPECT_EQ(found.value("VIEW SAME_V"), "COMPA 比較不可") << "a kind without a script generator is never equal";
    EXPECT_EQ(found.value("TABLE CHANGED"), "COMPA 内容不一致");
    EXPECT_EQ(found.value("TABLE KEYED"), "COMPA 内容一致") << "system-named keys compare by their definition";
    // Rows with a system-made name need not be there, but those that are must be equal. "内容不一致"
    // does not pass for "内容一致" here, because the 不 stands inside the text the ending is compared
    // with.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        EXPECT_FALSE(it.key().contains("SYS_C") && !it.value().endsWith("内容一致")) << it.key().toStdString();
    EXPECT_EQ(found.value("SEQUENCE ONLY_A"), "COMPA 比較先１にのみ存在");
    EXPECT_EQ(found.value("TABLE ONLY_B"), "COMPB 比較先２にのみ存在");
    EXPECT_TRUE(window->actExcel->isEnabled());
    EXPECT_EQ(GlobalScriptOption.Index, false) << "the script options are restored";

    // Only the tables, and only what differs.
    window->KindButtons[0]->setChecked(true);
    window->chkEqurl->setChecked(false);
    window->chkOnly1->setChecked(false);
    window->chkOnly2->setChecked(false);
    {
        testsupport::DialogScript script;
        script.message("オブジェクト比較を終了しました。", IDOK);
        window->btnExecClick();
    }
    EXPECT_EQ(results(*window).keys(), QStringList { "TABLE CHANGED" }) << "the views are left out";
    EXPECT_FALSE(CompOption.Equrl) << "the choices are kept in the options";

    // This was the last result still switched on; with none left there would be nothing to show,
    // and the run is refused.
    window->chkNotEqurl->setChecked(false);
    testsupport::DialogScript script;
    script.message("表示するオブジェクト条件を指定して下さい。", IDOK);
    window->btnExecClick();
}

TEST_F(CompWindowTest, EscStopsTheRunAndKeepsTheRowsFoundBefore)
{
    TfrmObject* admin = kladmin();
    for (const QString& schema : { QStringLiteral("COMPA"), QStringLiteral("COMPB") }) {
        admin->ExecuteSQL("CREATE USER " + schema + " IDENTIFIED BY comp");
        for (const char* table : { "T1", "T2", "T3" })
            admin->ExecuteSQL("CREATE TABLE " + schema + "." + table + " (ID NUMBER)");
    }
    // Esc is pressed while the second pair's scripts are made: the first pair's row stays, the second's and the
    // third's are not added, and no end message is shown.
    TScriptGenerator& tables = connectionsHooks().scriptGenerators[45];
    int scripts = 0;
    // The capture copies the original generator before the assignment takes effect; captured by
    // reference, the wrapper would end up calling itself without end.
    tables = [&scripts, generate = tables](TfrmObject& owner, const TScriptRequest& request) {
        // A pair needs two scripts, so calls 1 and 2 belong to the first pair and call 3 opens the
        // second.
        if (++scripts == 3) {
            QWidget* active = QApplication::activeWindow();
            // The key is posted, not sent: it waits in the queue until the run next handles
            // events, while this call still returns a normal script. The main window receives it
            // when no window is active.
            QCoreApplication::postEvent(
                active ? active : frmMain, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        return generate(owner, request);
    };
    CompOption = { true, true, true, true };
    auto* window = TklForm::Create<TfrmComp>(admin);
    window->cmbSchema1->setEditText("COMPA");
    window->cmbSchema2->setEditText("COMPB");
    window->KindButtons[0]->setChecked(true);
    {
        // An empty script, since a stopped run is expected to show no message box.
        testsupport::DialogScript script;
        window->btnExecClick();
    }
    // Delivers what may still be queued, so that no late key press arrives after the checks.
    QCoreApplication::sendPostedEvents();
    // The first pair is T3 and not T1 because pairs are taken from the end of the list.
    EXPECT_EQ(results(*window), (QHash<QString, QString> { { "TABLE T3", "COMPA 内容一致" } }));
    EXPECT_TRUE(window->actExcel->isEnabled());
}

// A user without DBA rights sees of another schema only what he may use: an object shown in one schema only may be
// hidden in the other, and the end of the run says so. Tables dropped into the recycle bin are no objects of the
// schema.
TEST_F(CompWindowTest, AnObjectOnlyOneSideShowsMayBeHiddenAndTheRecycleBinIsLeftOut)
{
    TfrmObject* admin = kladmin();
    admin->ExecuteSQL("CREATE USER COMPB IDENTIFIED BY compb");
    admin->ExecuteSQL("CREATE TABLE COMPB.HIDDEN_B (ID NUMBER)");
    TfrmObject* scottWindow = scott();
    // Creating and dropping a table leaves an entry in the recycle bin under a new name that
    // starts with BIN$.
    scottWindow->ExecuteSQL("CREATE TABLE GONE (ID NUMBER)");
    scottWindow->ExecuteSQL("DROP TABLE GONE");
    // The hint in the end message depends on missing DBA rights, so the test makes no sense if the
    // user has them.
    ASSERT_FALSE(scottWindow->DBAMODE);

    // Equal and different pairs are switched off; one-sided objects are what the hint is about.
    CompOption = { false, false, true, true };
    auto* window = TklForm::Create<TfrmComp>(scottWindow);
    window->KindButtons[0]->setChecked(true);
    window->cmbSchema1->setEditText("SCOTT");
    window->cmbSchema2->setEditText("COMPB");
    {
        testsupport::DialogScript script;
        script.message(
            "オブジェクト比較を終了しました。\r\n片方にのみ存在すると表示されたオブジェクトは、もう一方の接続"
            "ユーザーの権限では見えないだけの場合があります。",
            IDOK);
        // Goes through the toolbar button that belongs to the action, so the run starts the way a
        // user starts it.
        testsupport::click(*window->tolCmd->widgetForAction(window->actExec));
        EXPECT_TRUE(script.done());
    }
    const QHash<QString, QString> found = results(*window);
    EXPECT_EQ(found.value("TABLE EMP"), "SCOTT 比較先１にのみ存在");
    for (const QString& key : found.keys())
        EXPECT_FALSE(key.contains("BIN$")) << key.toStdString();
}

// The end message of a run comes with the status bar's default text: "比較中..." does not stay behind the box.
TEST_F(CompWindowTest, TheComparingTextIsGoneWhenTheEndMessageShows)
{
    TfrmObject* form = scott();
    // the window's first listing puts its own text into the status bar when it ends
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->ObjectCount() > 0; }, testsupport::kWindowWaitMs));
    // Read after the wait above, as the listing would otherwise still change the text that serves
    // as the expected value.
    const QString objectCount = frmMain->StatusPanel(2)->text();
    CompOption = { true, true, true, true };
    auto* window = TklForm::Create<TfrmComp>(form);
    window->cmbSchema1->setEditText("SCOTT");
    window->cmbSchema2->setEditText("HR");
    QStringList shownWithBox;
    // Called while the box is open: it notes the status text of that moment, then closes the box
    // with Return. Reading the text after the run would not show what stood behind the box.
    testsupport::RealDialogs dialogs([&](QWidget&) {
        shownWithBox << frmMain->StatusPanel(2)->text();
        testsupport::pressKey(Qt::Key_Return);
    });
    testsupport::click(*window->tolCmd->widgetForAction(window->actExec));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.shown()[0].contains("オブジェクト比較を終了しました。")) << dialogs.shown()[0].toStdString();
    // One entry with the earlier text proves both that a single box came up and that the comparing
    // text had gone by then.
    EXPECT_EQ(shownWithBox, QStringList { objectCount });
    EXPECT_GT(window->lstComp->topLevelItemCount(), 0);
}
