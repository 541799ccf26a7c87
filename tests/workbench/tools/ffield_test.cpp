// The tables-and-columns browser.
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/sqlformatter.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "workbench/tools/ffield.h"
#include "workbench/tools/workbenchtools.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QSplitter>

namespace {

class FieldBrowserTest : public ConnectionWindowTest
{
protected:
    static QStringList columns(const TfrmField& window)
    {
        QStringList rows;
        for (int i = 0; i < window.lstColumn->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window.lstColumn->topLevelItem(i);
            rows.append(item->text(0) + u'|' + item->text(1) + (item->icon(0).isNull() ? "" : "|key"));
        }
        return rows;
    }

    static void selectTables(TfrmField& window, const QStringList& names)
    {
        for (int i = 0; i < window.lstTable->count(); ++i)
            window.lstTable->item(i)->setSelected(names.contains(window.lstTable->item(i)->text()));
    }

    static void selectColumns(TfrmField& window, const QStringList& captions)
    {
        for (int i = 0; i < window.lstColumn->topLevelItemCount(); ++i)
            window.lstColumn->topLevelItem(i)->setSelected(
                captions.contains(window.lstColumn->topLevelItem(i)->text(0)));
    }
};

TEST_F(FieldBrowserTest, ATableNamedOnOpeningIsChosenWithItsColumnsTypesAndKey)
{
    TfrmObject* form = scott();
    TfrmField* window = TfrmField::ShowWindow(form, "SCOTT", "emp");
    EXPECT_EQ(form->FieldWindow.data(), window);
    EXPECT_EQ(window->windowTitle(), "表・列 - SCOTT @ KLDEMO");
    EXPECT_EQ(window->cmbOwner->currentText(), "SCOTT");
    ASSERT_NE(window->lstTable->currentItem(), nullptr);
    EXPECT_EQ(window->lstTable->currentItem()->text(), "EMP");
    EXPECT_EQ(columns(*window),
        QStringList({ "EMPNO|NUMBER(4,0)|key", "ENAME|VARCHAR2(10)", "JOB|VARCHAR2(9)", "MGR|NUMBER(4,0)",
            "HIREDATE|DATE", "SAL|NUMBER(7,2)", "COMM|NUMBER(7,2)", "DEPTNO|NUMBER(2,0)" }));
    // a second opening keeps the one browser
    EXPECT_EQ(TfrmField::ShowWindow(form, QString(), QString()), window);
}

TEST_F(FieldBrowserTest, ANameOnlyAPublicSynonymHasSwitchesToPublicAndListsTheTargetsColumns)
{
    TfrmObject* form = scott();
    TfrmField* window = TfrmField::ShowWindow(form, "SCOTT", "SALES_PRODUCTS");
    EXPECT_EQ(window->cmbOwner->currentText(), "PUBLIC");
    ASSERT_NE(window->lstTable->currentItem(), nullptr);
    EXPECT_EQ(window->lstTable->currentItem()->text(), "SALES_PRODUCTS");
    EXPECT_FALSE(columns(*window).isEmpty());

    TfrmField::ShowWindow(form, "SCOTT", "NO_SUCH_TABLE");
    EXPECT_EQ(window->cmbOwner->currentText(), "SCOTT");
    EXPECT_EQ(window->lstTable->selectedItems().size(), 0);
}

TEST_F(FieldBrowserTest, SeveralTablesGiveQualifiedCaptionsAndAliasedSkeletons)
{
    TfrmObject* form = scott();
    TfrmField* window = TfrmField::ShowWindow(form, "SCOTT", "DEPT");
    selectTables(*window, { "DEPT", "EMP" });
    window->FillColumnList();
    const QStringList listed = columns(*window);
    EXPECT_TRUE(listed.contains("DEPT.DEPTNO|NUMBER(2,0)|key"));
    EXPECT_TRUE(listed.contains("EMP.DEPTNO|NUMBER(2,0)"));
    EXPECT_FALSE(window->mnuCopyInsert->isEnabled());
    selectColumns(*window, { "DEPT.DNAME", "EMP.ENAME" });
    {
        testsupport::DialogScript script;
        script.input("DEPT の別名を指定して下さい。", "d ");
        script.input("EMP の別名を指定して下さい。", "\te\r\n");
        window->mnuCopySelectClick();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), FormatSQL("SELECT d.DNAME,e.ENAME FROM DEPT d,EMP e"));

    QApplication::clipboard()->setText("before");
    {
        testsupport::DialogScript script;
        script.input("DEPT の別名を指定して下さい。", std::nullopt);
        window->mnuCopySelectClick();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(FieldBrowserTest, TheListOfAnotherOwnerCarriesItsPrefixAndInsertAndUpdateTakeTheChosenColumns)
{
    TfrmObject* form = scott();
    TfrmField* window = TfrmField::ShowWindow(form, "SALES", "PRODUCTS");
    ASSERT_EQ(window->cmbOwner->currentText(), "SALES");
    window->mnuCopySelectClick();
    EXPECT_EQ(QApplication::clipboard()->text(), FormatSQL("SELECT * FROM SALES.PRODUCTS"));
    EXPECT_TRUE(window->mnuCopyInsert->isEnabled());
    window->mnuCopyInsertClick();
    EXPECT_EQ(QApplication::clipboard()->text(), FormatSQL("INSERT INTO SALES.PRODUCTS VALUES()"));
}

TEST_F(FieldBrowserTest, TheEditorLeavesTheKeysOfTheEnabledToolCommandsToTheMainWindow)
{
    TklMemo memo(main.get());
    const auto overridden = [&memo] {
        QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_T, Qt::ControlModifier);
        QApplication::sendEvent(&memo, &key);
        return key.isAccepted();
    };
    // without a connection the command is off and the editor keeps its own binding
    EXPECT_TRUE(overridden());
    RegisterWorkbenchTools(shellHooks(), connectionsHooks());
    scott();
    EXPECT_FALSE(overridden());
}

// The table list comes back as wide as the user left it, also after a browser that went before it was ever laid
// out (as at an abnormal end of the program).
TEST_F(FieldBrowserTest, TheTableListComesBackAsWideAsTheUserLeftIt)
{
    TfrmObject* form = scott();
    const auto storedWidth = [] {
        TklRegistry registry;
        const bool opened = registry.openKey("\\Software\\Zentravik\\KL13\\GUI\\FIELD", false);
        return opened ? registry.GetInteger("TableWidth", -1) : -1;
    };
    TfrmField* window = TfrmField::ShowWindow(form, "SCOTT", "emp");
    ASSERT_TRUE(testsupport::activateWindow(*window));
    QSplitterHandle* handle = window->spl1->handle(1);
    const QPoint grip = handle->rect().center();
    testsupport::drag(*handle, grip, grip + QPoint(160 - window->lstTable->width(), 0));
    const int chosen = window->lstTable->width();
    EXPECT_GT(chosen, 100);
    delete window;
    EXPECT_EQ(storedWidth(), chosen);
    delete new TfrmField(form);
    EXPECT_EQ(storedWidth(), chosen) << "a browser never laid out keeps the width";
    TfrmField* again = TfrmField::ShowWindow(form, QString(), QString());
    ASSERT_TRUE(testsupport::activateWindow(*again));
    EXPECT_NEAR(again->lstTable->width(), chosen, 5) << "the splitter's handle may shift it by a few pixels";
    delete again;
}

TEST(FieldSkeletonTest, SkeletonsQuoteNamesAndFollowTheirForms)
{
    EXPECT_EQ(InsertSkeleton({}, "T", {}), "INSERT INTO T VALUES()");
    EXPECT_EQ(InsertSkeleton("\"my\".", "T", { "A", "b" }), "INSERT INTO \"my\".T (A,\"b\") VALUES()");
    EXPECT_EQ(UpdateSkeleton({}, "T", { "A", "B" }), "UPDATE T SET\nA= ,\nB= ");
    EXPECT_EQ(SelectSkeleton({}, { { "T", {} } }, {}), "SELECT * FROM T");
    EXPECT_EQ(SelectSkeleton({}, { { "A", "x" }, { "B", "" } },
                  FieldColumnEntries({ "A.C1", "B.C2" }, { { "A", "x" }, { "B", "" } })),
        "SELECT x.C1,C2 FROM A x,B ");
    EXPECT_EQ(FieldColumnEntries({ "名前" }, {}), QStringList({ "\"名前\"" }));
}

} // namespace
