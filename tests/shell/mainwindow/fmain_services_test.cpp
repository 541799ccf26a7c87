#include "shell/windowfixture.h"
#include "support/dialogscript.h"

#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/klcontrolbar.h"
#include "shell/mainwindow/kltaskbutton.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A tool window and a window derived from it, both bound to a connection.
class ToolForm : public TklForm
{
public:
    ToolForm(QWidget* owner, const QString& caption)
        : TklForm(owner)
    {
        setWindowTitle(caption);
    }

protected:
    void FormCreate() override
    {
        CreateTaskButton();
        SetTaskCaption(windowTitle());
    }
};

class SessionForm : public ToolForm
{
public:
    using ToolForm::ToolForm;
};

class MainServicesTest : public MainWindowFixture
{
protected:
    QString statusText() const { return window->StatusPanel(2)->text(); }

    template <class Form> Form* open(const QString& caption) { return TklForm::Create<Form>(window.get(), caption); }
};

struct LoopCase
{
    int now;
    int max;
    const char* expected;
};

class LoopMessageTest : public MainServicesTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(LoopMessageTest, ProgressTextCarriesTheEscHint)
{
    const LoopCase& c = GetParam();
    window->SetLoopMessage(c.now, c.max);
    EXPECT_EQ(statusText(), QString::fromUtf8(c.expected));
    EXPECT_EQ(window->StatusPanel(0)->text(), "");
    EXPECT_EQ(window->StatusPanel(1)->text(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, LoopMessageTest,
    ::testing::Values(LoopCase { 0, 0, " [ESC]キーを押すと処理を中断" },
        LoopCase { 5, 0, "5件処理中... [ESC]キーを押すと処理を中断" },
        LoopCase { 5, -3, "5件処理中... [ESC]キーを押すと処理を中断" },
        LoopCase { 0, 7, "0 / 7 [ESC]キーを押すと処理を中断" },
        LoopCase { 5, 20, "5 / 20 [ESC]キーを押すと処理を中断" }));

TEST_F(MainServicesTest, DefaultMessageCountsTheObjectsOfTheCurrentConnection)
{
    window->StatusPanel(2)->setText("before");
    window->SetDefMessage();
    EXPECT_EQ(statusText(), "before");

    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    window->cmbDBName->setCurrentIndex(0);
    scott->objects = 12;
    window->SetDefMessage();
    EXPECT_EQ(statusText(), "12個のオブジェクトがあります。");
    scott->selected = 3;
    window->SetDefMessage();
    EXPECT_EQ(statusText(), "12個中 3個のオブジェクトを選択中。");
}

// A selector text names its own connection window; an item that outlived its window leads to an open window of the
// same text, never to the one that went.
TEST_F(MainServicesTest, GetDBFormFindsTheWindowOfTheSelectorItem)
{
    EXPECT_EQ(window->GetDBForm("SCOTT @ KLDEMO"), nullptr);
    FakeConnectionWindow* first = addConnection("SCOTT", "KLDEMO");
    FakeConnectionWindow* hr = addConnection("HR", "KLDEMO");
    EXPECT_EQ(window->GetDBForm("SCOTT @ KLDEMO"), first);
    EXPECT_EQ(window->GetDBForm("scott @ KLDEMO"), nullptr);
    EXPECT_EQ(window->GetDBForm("HR @ KLDEMO"), hr);

    FakeConnectionWindow* second = addConnection("SCOTT", "KLDEMO");
    delete first->parentWidget();
    EXPECT_EQ(window->GetDBForm("SCOTT @ KLDEMO"), second);
}

TEST_F(MainServicesTest, FindWindowReturnsTheOpenWindowOfTheClassAndBringsItToTheFront)
{
    ToolForm* tool = open<ToolForm>("ツール - SCOTT @ KLDEMO");
    SessionForm* session = open<SessionForm>("セッション - SCOTT @ KLDEMO");
    ASSERT_EQ(activeChild(), session);

    EXPECT_EQ(window->FindWindow<SessionForm>("ツール - SCOTT @ KLDEMO"), nullptr);
    EXPECT_EQ(window->FindWindow<ToolForm>("ツール - scott @ KLDEMO"), nullptr);
    EXPECT_EQ(window->FindWindow<ToolForm>("ツール - SCOTT @ KLDEMO", false), tool);
    EXPECT_EQ(activeChild(), session);

    EXPECT_EQ(window->FindWindow<ToolForm>("ツール - SCOTT @ KLDEMO"), tool);
    EXPECT_EQ(activeChild(), tool);
    EXPECT_EQ(window->FindWindow<ToolForm>("セッション - SCOTT @ KLDEMO"), session);
    EXPECT_EQ(activeChild(), session);
}

TEST_F(MainServicesTest, RightClickOnATaskButtonActivatesItsWindowAndCloseClosesIt)
{
    QPointer<ToolForm> first = open<ToolForm>("first");
    QPointer<ToolForm> second = open<ToolForm>("second");
    ASSERT_EQ(activeChild(), second);
    QCoreApplication::processEvents();

    TklTaskButton* button = first->TaskButton();
    window->popTaskPopup(button->geometry().center());
    EXPECT_EQ(activeChild(), first);
    EXPECT_TRUE(button->isChecked());

    window->mnuCloseWindow->trigger();
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());

    // nothing under the pointer, or no window at all, does nothing
    window->popTaskPopup(QPoint(window->tolTask->width() - 1, 1));
    delete second->FormFrame();
    window->mnuCloseWindowClick();
}

TEST_F(MainServicesTest, ViewMenuFollowsTheFrameAndSwitchesItsParts)
{
    emit window->mnuDisplay->aboutToShow();
    EXPECT_FALSE(window->mnuDispList->isEnabled());
    EXPECT_FALSE(window->mnuDispReport->isEnabled());
    EXPECT_FALSE(window->mnuReload->isEnabled());
    EXPECT_TRUE(window->mnuTool4->isChecked());
    EXPECT_TRUE(window->mnuTaskBar->isChecked());
    EXPECT_TRUE(window->mnuStsbar->isChecked());
    EXPECT_TRUE(window->mnuWorkSpace->isChecked());

    window->mnuTool4->trigger();
    EXPECT_FALSE(window->ctlTop->isBarVisible(window->pnlAdmin));
    window->mnuTool7->trigger();
    EXPECT_FALSE(window->ctlTop->isBarVisible(window->pnlTool2));
    window->mnuTaskBar->trigger();
    EXPECT_TRUE(window->scrTask->isHidden());
    window->mnuStsbar->trigger();
    EXPECT_TRUE(window->stsMain->isHidden());
    window->mnuWorkSpace->trigger();
    EXPECT_FALSE(window->WorkSpaceVisible());

    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    emit window->mnuDisplay->aboutToShow();
    EXPECT_TRUE(window->mnuDispList->isEnabled());
    EXPECT_FALSE(window->mnuTool4->isChecked());
    EXPECT_TRUE(window->mnuTool1->isChecked());
    EXPECT_FALSE(window->mnuTaskBar->isChecked());

    window->mnuDispList->trigger();
    EXPECT_EQ(scott->listReport, false);
    window->mnuDispReport->trigger();
    EXPECT_EQ(scott->listReport, true);
    EXPECT_FALSE(window->mnuDispList->isChecked());
}

TEST_F(MainServicesTest, ToolBarResetAsksFirstAndPutsEveryBarBackInPlace)
{
    const QRect designed = window->ctlTop->barBounds(window->pnlAdmin);
    window->ctlTop->floatBar(window->pnlAdmin, QRect(400, 300, 220, 24));
    window->ctlTop->setBarVisible(window->pnlEdit, false);
    {
        testsupport::DialogScript script;
        script.message("ツールバーの位置を初期化します。よろしいですか？", IDNO);
        window->mnuTool6->trigger();
        EXPECT_EQ(script.asked().value(0).flags, MB_YESNO | MB_ICONINFORMATION);
    }
    EXPECT_TRUE(window->ctlTop->isFloating(window->pnlAdmin));
    {
        testsupport::DialogScript script;
        script.message("ツールバーの位置を初期化します。", IDYES);
        window->mnuTool6->trigger();
    }
    EXPECT_FALSE(window->ctlTop->isFloating(window->pnlAdmin));
    EXPECT_EQ(window->ctlTop->barBounds(window->pnlAdmin), designed);
    EXPECT_EQ(window->ctlTop->barBounds(window->pnlAdmin).topLeft(), QPoint(96, 30));
    EXPECT_TRUE(window->ctlTop->isBarVisible(window->pnlEdit));
}

TEST_F(MainServicesTest, EveryToolBarShowsAllItsButtonsAndNoneCoversAnother)
{
    const QList<QToolBar*> bars
        = { window->pnlDB, window->pnlEdit, window->pnlTool, window->pnlAdmin, window->pnlTool2, window->pnlNewObj };
    const auto check = [&](const char* when) {
        for (QToolBar* bar : bars) {
            SCOPED_TRACE(when + (" " + bar->objectName().toStdString()));
            EXPECT_GE(bar->width(), bar->sizeHint().width());
            const auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_TRUE(!more || more->isHidden()) << "no » button";
            for (QToolBar* other : bars) {
                EXPECT_TRUE(other == bar || !bar->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            }
        }
    };
    check("at the start");
    for (QAction* action : window->pnlEdit->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString() << " has its picture";
    window->ctlTop->dockBar(window->pnlTool2, QRect(90, 30, 50, 24));
    {
        testsupport::DialogScript script;
        script.message("ツールバーの位置を初期化します。", IDYES);
        window->mnuTool6->trigger();
    }
    check("after the reset");
}

TEST_F(MainServicesTest, ATaskButtonIsWideEnoughForItsCaption)
{
    ToolForm* form = open<ToolForm>("SCOTT@KLDEMO");
    open<ToolForm>("x");
    QCoreApplication::processEvents();
    TklTaskButton* button = form->TaskButton();
    EXPECT_GE(button->width(), button->QToolButton::sizeHint().width()) << "the caption is not cut";
}

// Many windows on a narrow screen: every button stays on the bar, its caption cut, and gets its room back.
TEST_F(MainServicesTest, TaskButtonsShareTheBarOnceTheyNoLongerFit)
{
    window->resize(1280, 700);
    QList<ToolForm*> forms;
    for (int i = 0; i < 12; ++i)
        forms.append(open<ToolForm>(QStringLiteral("オブジェクトリスト - KLADMIN @ KLDEMO %1").arg(i)));
    QCoreApplication::processEvents();
    const QRect bar = window->scrTask->viewport()->rect();
    for (ToolForm* form : forms) {
        TklTaskButton* button = form->TaskButton();
        const QRect place(button->mapTo(window->scrTask->viewport(), QPoint()), button->size());
        EXPECT_TRUE(button->isVisible()) << button->Caption().toStdString();
        EXPECT_TRUE(bar.contains(place)) << button->Caption().toStdString() << " at " << place.x() << "+"
                                         << place.width() << " of " << bar.width();
        EXPECT_TRUE(button->text().endsWith(u'…')) << button->text().toStdString();
    }
    while (forms.size() > 2)
        forms.takeLast()->FormFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms[0]->TaskButton()->text(), forms[0]->TaskButton()->Caption()) << "room for the whole caption again";
}

// Whatever the width of the main window, no task button of ten windows goes behind the bar's extension mark.
TEST_F(MainServicesTest, NoTaskButtonIsHiddenAtAnyWidthOfTheBar)
{
    QList<ToolForm*> forms;
    for (int i = 0; i < 10; ++i)
        forms.append(open<ToolForm>(QStringLiteral("SQL 実行 - SCOTT @ KLDEMO %1").arg(i)));
    for (int width = 700; width <= 1900; width += 23) {
        window->resize(width, 700);
        QCoreApplication::processEvents();
        const QRect bar = window->scrTask->viewport()->rect();
        for (ToolForm* form : forms) {
            TklTaskButton* button = form->TaskButton();
            const QRect place(button->mapTo(window->scrTask->viewport(), QPoint()), button->size());
            EXPECT_TRUE(button->isVisible() && bar.contains(place))
                << "width " << width << ": " << button->Caption().toStdString() << " at " << place.x() << "+"
                << place.width() << " of " << bar.width();
        }
    }
}

TEST_F(MainServicesTest, WindowMenuListsTheWindowsWithTheActiveOneChecked)
{
    open<ToolForm>("first");
    open<ToolForm>("A&B");
    emit window->mnuWindow->aboutToShow();
    QStringList captions;
    QList<bool> checks;
    QList<QAction*> windowItems;
    for (QAction* item : window->mnuWindow->actions()) {
        // The window commands stand above the list.
        if (item->isSeparator() || item->objectName().startsWith(QLatin1String("act")))
            continue;
        windowItems.append(item);
        captions.append(item->text());
        checks.append(item->isChecked());
    }
    EXPECT_EQ(captions, QStringList({ "&1 first", "&2 A&&B" }));
    EXPECT_EQ(checks, QList<bool>({ false, true }));

    windowItems.value(0)->trigger();
    EXPECT_EQ(activeChild()->windowTitle(), "first");
    emit window->mnuWindow->aboutToShow();
    const auto listed = window->mnuWindow->actions();
    EXPECT_EQ(std::count_if(listed.cbegin(), listed.cend(),
                  [](const QAction* item) {
                      return !item->isSeparator() && !item->objectName().startsWith(QLatin1String("act"));
                  }),
        2);
}

} // namespace

namespace {

TEST_F(MainServicesTest, HintsOfMenusAndButtonsLeaveTheStatusPanels)
{
    window->SetStatusText("3個のオブジェクトがあります。");
    auto* commit = window->findChild<QAction*>("actDBCommit");
    ASSERT_TRUE(commit);
    ASSERT_FALSE(commit->statusTip().isEmpty());
    commit->showStatusText(window.get());
    QStatusTipEvent hint("hint of a button");
    QApplication::sendEvent(window->mdiArea, &hint);
    EXPECT_EQ(statusText(), "3個のオブジェクトがあります。");
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
}

} // namespace
