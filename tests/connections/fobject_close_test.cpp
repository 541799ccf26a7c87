/*
 * Checks what happens when connection windows close: one by one, by logoff, or together with the
 * main window. The windows are opened through the fixture's logon helpers and watched through
 * QPointers, which turn null once a window is destroyed. Qt can defer that destruction, so tests
 * that close through the main window flush pending deletes before looking at the pointers. Closing
 * also writes settings to the registry, which the next window reads back. The last part ends the
 * program while a transaction is open and looks at the result from a second session.
 */
#include "fobjectfixture.h"

#include "connections/objectpane.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "support/realinput.h"

#include <QPointer>
#include <QSplitter>

namespace {

using ConnectionWindowClose = ConnectionWindowTest;

// The window's size and tree width are kept in one place, while Disp has a key ending in the
// database name.
const QString kObjectKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\OBJECT");
const QString kTreeKey = QStringLiteral("\\Software\\Zentravik\\KL13\\OBJECTTREE\\KLDEMO");

// The default for a missing value is a number that no test expects, so an absent key or value
// fails the comparison instead of passing as 0.
qint32 storedInteger(const QString& key, const QString& name, qint32 missing = -12345)
{
    TklRegistry reg;
    if (!reg.openKey(key, false))
        return missing;
    return reg.GetInteger(name, missing);
}

// Has to run before the connection window is opened, because the window takes its tree width from
// the stored value.
void writeTreeWidth(qint32 width)
{
    TklRegistry reg;
    ASSERT_TRUE(reg.openKey(kObjectKey, true));
    reg.writeInteger("TreeWidth", width);
    reg.closeKey();
}

TEST_F(ConnectionWindowClose, ClosingTheLastClearsTheSelectorAndStoresTheSettings)
{
    TfrmObject* form = scott();
    form->Disp = 2;
    // The raw pointer may not be used after the close; the guard tells whether the window is
    // really gone.
    QPointer<TfrmObject> guard(form);
    closeWindow(form);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(frmMain->cmbDBName->count(), 0);
    EXPECT_EQ(frmMain->cmbDBName->currentIndex(), -1);
    EXPECT_EQ(frmMain->CurrentForm(), nullptr);
    EXPECT_TRUE(frmMain->MDIChildren().isEmpty());
    EXPECT_EQ(storedInteger(kTreeKey, "Disp"), 2);
    EXPECT_EQ(storedInteger(kObjectKey, "WindowState"), 0);
    EXPECT_GT(storedInteger(kObjectKey, "Width"), 0);
    EXPECT_GT(storedInteger(kObjectKey, "Height"), 0);
    EXPECT_TRUE(frmMain->StatusPanel(2)->text().isEmpty());
}

// The status bar counts the objects of the connection window in front, whichever way it came to the front.
TEST_F(ConnectionWindowClose, TheStatusBarCountsTheObjectsOfTheConnectionInFront)
{
    TfrmObject* scottWindow = scott();
    selectListed(*scottWindow, QString(), { QStringLiteral("EMP"), QStringLiteral("DEPT") });
    TfrmObject* admin = kladmin();
    // Nothing is selected here, so this connection shows the short text with the total only, while
    // the other shows total and selection.
    selectListed(*admin, QString(), {}, QStringLiteral("KLADMIN"));
    const auto status = [] { return frmMain->StatusPanel(2)->text(); };
    const QString scottCount = QStringLiteral("%1個中 2個のオブジェクトを選択中。").arg(scottWindow->ObjectCount());
    const QString adminCount = QStringLiteral("%1個のオブジェクトがあります。").arg(admin->ObjectCount());
    ASSERT_EQ(scottWindow->SelectedObjectCount(), 2);
    EXPECT_EQ(status(), adminCount);

    testsupport::focusWidget(*frmMain->cmbDBName);
    // SCOTT was opened first and stands above KLADMIN in the selector, so one step up brings its
    // window to the front.
    testsupport::pressKey(Qt::Key_Up);
    ASSERT_EQ(frmMain->CurrentForm(), scottWindow);
    EXPECT_EQ(status(), scottCount) << "chosen in the selector";

    // a point of it that the window in front leaves free
    const QPoint free(admin->width() - 20, admin->height() - 20);
    // Both windows share one parent, so the point is mapped into that parent's coordinates before
    // it is compared. If the other window covered it, the click would land there and prove
    // nothing.
    ASSERT_FALSE(scottWindow->SubWindow()->geometry().contains(admin->mapTo(admin->SubWindow()->parentWidget(), free)));
    testsupport::click(*admin, free);
    ASSERT_EQ(frmMain->CurrentForm(), admin);
    EXPECT_EQ(status(), adminCount) << "brought to the front by a click";
}

TEST_F(ConnectionWindowClose, ClosingAnotherSelectsTheLastItemAndTellsEveryWindow)
{
    auto* tool = TklForm::Create<CountingForm>(frmMain);
    TfrmObject* scottWindow = scott();
    TfrmObject* middle = kladmin();
    TfrmObject* sales = open("SALES", "sales");
    frmMain->cmbDBName->setCurrentIndex(0);
    // Taken after the selector was changed, so that only the notifications from the closings
    // count.
    const int before = tool->changes;

    // The closed window is neither the current one nor the last, yet the selection moves from
    // SCOTT to SALES, the last item left.
    closeWindow(middle);
    EXPECT_EQ(selectorTexts(), QStringList({ "SCOTT @ KLDEMO", "SALES @ KLDEMO" }));
    EXPECT_EQ(frmMain->CurrentForm(), sales);
    EXPECT_EQ(tool->changes, before + 1);

    closeWindow(sales);
    EXPECT_EQ(frmMain->CurrentForm(), scottWindow);
    EXPECT_EQ(tool->changes, before + 2);
}

TEST_F(ConnectionWindowClose, OwnedWindowThatRefusesKeepsTheConnectionOpen)
{
    TfrmObject* form = scott();
    QPointer<CountingForm> owned = TklForm::Create<CountingForm>(form);
    QPointer<CountingForm> unowned = TklForm::Create<CountingForm>(frmMain);
    EXPECT_EQ(owned->OwnerForm(), form);
    // Both windows report the connection as their OwnerForm, but only the one created with it as
    // owner is asked when it closes.
    EXPECT_EQ(unowned->OwnerForm(), form);

    owned->refuseClose = true;
    QPointer<TfrmObject> guard(form);
    closeWindow(form);
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(frmMain->cmbDBName->count(), 1);
    // The refusal must come before the session is ended, otherwise the window would stay without
    // its connection.
    EXPECT_TRUE(form->dbsMain.isOpen());

    owned->refuseClose = false;
    unowned->refuseClose = true; // not owned: not asked, and stays
    closeWindow(form);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(owned.isNull());
    EXPECT_FALSE(unowned.isNull());
}

TEST_F(ConnectionWindowClose, TheMainWindowClosesEveryConnectionWindow)
{
    QPointer<TfrmObject> first = scott();
    QPointer<TfrmObject> second = kladmin();
    frmMain->close();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(frmMain->cmbDBName->count(), 0);
}

TEST_F(ConnectionWindowClose, ProgramEndAsksAChangedWindowOnceAndACancelKeepsEverything)
{
    QPointer<TfrmObject> connection = scott();
    QPointer<CountingForm> changed = TklForm::Create<CountingForm>(connection.data());
    changed->SetModified(true);
    {
        // The block ends the first script before the second one is set up for the next attempt.
        testsupport::DialogScript script;
        script.message("情報が変更されています", IDCANCEL);
        EXPECT_FALSE(frmMain->close());
        EXPECT_TRUE(script.done());
    }
    flushDeletes();
    ASSERT_FALSE(changed.isNull()) << "Cancel keeps the window";
    ASSERT_FALSE(connection.isNull());
    EXPECT_TRUE(connection->dbsMain.isOpen());

    testsupport::DialogScript script;
    script.message("情報が変更されています", IDNO);
    EXPECT_TRUE(frmMain->close());
    flushDeletes();
    // The main window has already asked the changed window, so closing the connection that owns it
    // must not raise the same question twice.
    EXPECT_EQ(script.asked().size(), 1) << "the connection window does not ask its windows again";
    EXPECT_TRUE(connection.isNull());
    EXPECT_TRUE(changed.isNull());
}

TEST_F(ConnectionWindowClose, LogoffClosesTheCurrentConnectionWindow)
{
    QPointer<TfrmObject> first = scott();
    QPointer<TfrmObject> second = kladmin();
    // The window opened last is the current one, so the first logoff closes KLADMIN and the second
    // SCOTT. With none left the action goes off.
    EXPECT_TRUE(frmMain->actDBLogoff->isEnabled());
    frmMain->actDBLogoff->trigger();
    flushDeletes();
    EXPECT_TRUE(second.isNull()) << "the current one";
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(frmMain->CurrentForm(), first);
    frmMain->actDBLogoff->trigger();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(frmMain->actDBLogoff->isEnabled());
}

TEST_F(ConnectionWindowClose, StoredDispIsReadByTheNextLogon)
{
    TfrmObject* form = scott();
    form->Disp = 1;
    closeWindow(form);
    // The second logon goes to the same database and so reads the key that the closing has just
    // written.
    EXPECT_EQ(scott()->Disp, 1);
}

TEST_F(ConnectionWindowClose, SizeAndTreeWidthComeBackFromTheSettings)
{
    TfrmObject* form = scott();
    form->SubWindow()->resize(640, 420);
    // Lets the resize reach the layout first; otherwise the splitter would divide the old width.
    QCoreApplication::processEvents();
    form->ObjectPane()->spl1->setSizes({ 170, 400 });
    // The splitter may share out the space differently from the 170 requested, so the width it
    // really gave is the one to compare.
    const int treeWidth = form->ObjectPane()->pnlTree->width();
    closeWindow(form);
    EXPECT_EQ(storedInteger(kObjectKey, "TreeWidth"), treeWidth);
    TfrmObject* again = scott();
    QCoreApplication::processEvents();
    EXPECT_EQ(again->SubWindow()->size(), QSize(640, 420));
    EXPECT_EQ(again->ObjectPane()->pnlTree->width(), treeWidth);
}

TEST_F(ConnectionWindowClose, StoredTreeWidthNeverGoesBelowTheSplittersMinimum)
{
    // A width of 5 lies below the minimum of 30 and must be raised when the window opens.
    writeTreeWidth(5);
    TfrmObject* form = scott();
    QCoreApplication::processEvents();
    EXPECT_GE(form->ObjectPane()->pnlTree->width(), 30);
}

} // namespace

namespace {

// One answer to the question about uncommitted work, with what must follow from it. The row count
// is text because the query helper's result is compared as text.
struct OpenTransactionAnswer
{
    const char* label;
    int answer;
    bool programEnds;
    const char* rowsAfter; // DEPT 77 as another session sees it afterwards
};

class ProgramEndWithOpenTransaction : public ConnectionWindowTest,
                                      public ::testing::WithParamInterface<OpenTransactionAnswer>
{
};

TEST_P(ProgramEndWithOpenTransaction, OnlyTheConnectionHoldingChangesAsksAndItsAnswerIsCarriedOut)
{
    QPointer<TfrmObject> changed = scott();
    QPointer<TfrmObject> idle = kladmin();
    // Only this session has uncommitted work; the other connection is idle and must not raise a
    // question.
    exec(changed->dbsMain, "INSERT INTO DEPT (DEPTNO, DNAME) VALUES (77, 'NEW')");
    {
        testsupport::DialogScript script;
        script.message("未コミットのトランザクションがあります。", GetParam().answer);
        EXPECT_EQ(frmMain->close(), GetParam().programEnds);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.asked().size(), 1);
        // With several connections open, the message has to say which one holds the changes.
        EXPECT_TRUE(script.asked().value(0).text.contains("SCOTT @ KLDEMO"));
    }
    flushDeletes();
    EXPECT_EQ(changed.isNull(), GetParam().programEnds);
    EXPECT_EQ(idle.isNull(), GetParam().programEnds) << "a cancel keeps everything open";
    if (changed)
        EXPECT_TRUE(changed->dbsMain.inTransaction()) << "and the work uncommitted";
    // A separate session sees committed rows only. After a commit it counts 1; after a rollback 0;
    // after a cancel also 0, since the row still waits in the open transaction.
    const auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 77"), GetParam().rowsAfter);
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, ProgramEndWithOpenTransaction,
    ::testing::Values(OpenTransactionAnswer { "commit", IDYES, true, "1" },
        OpenTransactionAnswer { "rollback", IDNO, true, "0" },
        OpenTransactionAnswer { "cancel", IDCANCEL, false, "0" }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
