#include "shell/windowfixture.h"
#include "support/dialogscript.h"
#include "support/realinput.h"

#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kTestFormKey = QStringLiteral("\\Software\\Zentravik\\KL13\\GUI\\TESTFORM");

// An editor control of the kind that holds box selection while Alt is down.
class BoxSelectionEditor : public QLineEdit, public TklAltBoxSelection
{
public:
    using QLineEdit::QLineEdit;
    void SetAltBoxSelection(bool held) override { boxSelection = held; }
    bool boxSelection = false;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append(event->key());
        QLineEdit::keyPressEvent(event);
    }
};

// A window with a query of its own, a frame holding another query, and a page control of some pages.
class TestForm : public TklForm
{
public:
    explicit TestForm(QWidget* owner, const QString& caption = "TABLE - SCOTT.EMP @ KLDEMO", int pages = 3)
        : TklForm(owner)
    {
        setWindowTitle(caption);
        qryExec = new TklQuery(this);
        qryExec->setParamCreation(true);
        auto* column = new QVBoxLayout(this);
        auto* fraData = new QWidget(this);
        qryData = new TklQuery(fraData);
        column->addWidget(fraData);
        txtName = new BoxSelectionEditor(this);
        column->addWidget(txtName);
        pagMain = new QTabWidget(this);
        for (int i = 0; i < pages; ++i)
            pagMain->addTab(new QLineEdit, QString("page%1").arg(i));
        column->addWidget(pagMain);
    }

    void Compile(QObject* sender) override
    {
        compileSenders.append(sender);
        if (compileApplies)
            SetModified(false);
    }
    void Reload(QObject* sender) override { reloadSenders.append(sender); }
    void DBChange(QObject* sender) override { dbChangeSenders.append(sender); }
    void ChangedIsNew() override { ++isNewChanges; }
    void LoadFormSettings() override
    {
        TklRegistry reg;
        if (reg.openKey(FormSettingsKey("TESTFORM"), true))
            ReadFormSize(reg);
    }
    void SaveFormSettings() override
    {
        ++settingsSaves;
        TklRegistry reg;
        if (reg.openKey(FormSettingsKey("TESTFORM"), true))
            WriteFormSize(reg);
    }

    TklQuery* qryExec = nullptr;
    TklQuery* qryData = nullptr;
    BoxSelectionEditor* txtName = nullptr;
    QTabWidget* pagMain = nullptr;
    bool allowClose = true;
    bool compileApplies = false;
    QObjectList compileSenders;
    QObjectList reloadSenders;
    QObjectList dbChangeSenders;
    int isNewChanges = 0;
    int settingsSaves = 0;
    QPoint codeAssistAt;

protected:
    void FormCreate() override
    {
        if (SourceMode == smShow) {
            CreateTaskButton();
            SetTaskCaption(windowTitle());
        }
    }
    bool FormCloseQuery() override { return allowClose; }
    void WMCodeAssist(int x, int y) override { codeAssistAt = QPoint(x, y); }
};

// A hidden instance that only generates DDL text.
struct Generator : TestForm
{
    explicit Generator(QWidget* owner)
        : TestForm(owner)
    {
        SourceMode = smText;
    }
};

class WindowBaseTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        GlobalOption.UseLowerName = false;
        GlobalScriptOption.Owner = 0;
        MainWindowFixture::TearDown();
    }

    TestForm* open(QWidget* owner, const QString& caption = "TABLE - SCOTT.EMP @ KLDEMO", int pages = 3)
    {
        return TklForm::Create<TestForm>(owner, caption, pages);
    }

    static bool isOpen(const QPointer<TestForm>& form) { return form && form->isVisible(); }

    // Closes the window through its frame, as its close box does.
    bool closeByFrame(TestForm* form)
    {
        const bool closed = form->FormFrame()->close();
        flushDeletes();
        return closed;
    }

    static void expectBoundTo(TestForm* form, platform::db::Connection* connection)
    {
        for (TklQuery* query : { form->qryExec, form->qryData }) {
            EXPECT_EQ(query->connection(), connection);
            EXPECT_FALSE(query->paramCreation());
        }
    }

    // The task bar's buttons in their order on the bar.
    QList<TklTaskButton*> taskButtons() const
    {
        QList<TklTaskButton*> buttons;
        const auto items = window->tolTask->actions();
        for (QAction* item : items) {
            if (auto* button = qobject_cast<TklTaskButton*>(window->tolTask->widgetForAction(item)))
                buttons.append(button);
        }
        return buttons;
    }
};

TEST_F(WindowBaseTest, OwnerFormFollowsTheOwnerAndBindsEveryQueryOfTheWindowAndItsFrames)
{
    FakeConnectionWindow* first = addConnection("SCOTT", "KLDEMO");
    FakeConnectionWindow* second = addConnection("HR", "KLDEMO");

    TestForm* unbound = open(window.get());
    EXPECT_EQ(unbound->OwnerForm(), nullptr);
    EXPECT_EQ(unbound->qryExec->connection(), nullptr);
    EXPECT_TRUE(unbound->qryExec->paramCreation());

    window->cmbDBName->setCurrentIndex(1);
    TestForm* fromMain = open(window.get());
    EXPECT_EQ(fromMain->OwnerForm(), second);
    expectBoundTo(fromMain, &second->dbsMain);

    TestForm* fromConnection = open(first);
    EXPECT_EQ(fromConnection->OwnerForm(), first);
    expectBoundTo(fromConnection, &first->dbsMain);

    TestForm* fromForm = open(fromConnection);
    EXPECT_EQ(fromForm->OwnerForm(), first);
    expectBoundTo(fromForm, &first->dbsMain);

    fromForm->SetOwnerForm(second);
    expectBoundTo(fromForm, &second->dbsMain);
}

TEST_F(WindowBaseTest, AWindowGoesWithTheWindowThatOwnsIt)
{
    FakeConnectionWindow* connection = addConnection("SCOTT", "KLDEMO");
    QPointer<TestForm> editor = open(connection);
    QPointer<TestForm> child = open(editor.data());
    QPointer<TestForm> tool = open(window.get());

    delete connection->parentWidget();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(tool.isNull());
    EXPECT_EQ(taskButtons().size(), 1);
}

TEST_F(WindowBaseTest, NotificationsReachTheirVirtualOperationsWithTheWindowAsSender)
{
    TestForm* form = open(window.get());
    EXPECT_TRUE(SendWindowMessage(form, WM_DBCHANGE));
    EXPECT_TRUE(SendWindowMessage(form, WM_RELOAD));
    EXPECT_TRUE(SendWindowMessage(form, WM_CODEASSIST, 120, 45));
    EXPECT_EQ(form->dbChangeSenders, QObjectList { form });
    EXPECT_EQ(form->reloadSenders, QObjectList { form });
    EXPECT_EQ(form->codeAssistAt, QPoint(120, 45));

    // the view menu's reload (F5) goes to the active window
    TestForm* other = open(window.get(), "VIEW - SCOTT.V @ KLDEMO");
    ASSERT_EQ(activeChild(), other);
    window->mnuReload->trigger();
    EXPECT_EQ(other->reloadSenders, QObjectList { other });
    EXPECT_EQ(form->reloadSenders.size(), 1);
}

TEST_F(WindowBaseTest, IsNewAlwaysCallsChangedIsNewAndObjTypeChoosesThePicture)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    window->imgMain = QList<QIcon>(70);
    window->imgMain[45] = QIcon(red);

    TestForm* form = open(window.get());
    form->SetIsNew(true);
    form->SetIsNew(true);
    EXPECT_EQ(form->isNewChanges, 2);
    EXPECT_TRUE(form->IsNew());

    form->SetObjType(45);
    EXPECT_EQ(form->ObjType(), 45);
    EXPECT_EQ(form->windowIcon().cacheKey(), window->imgMain[45].cacheKey());
    EXPECT_EQ(form->TaskButton()->icon().cacheKey(), window->imgMain[45].cacheKey());
}

struct CloseCase
{
    const char* name;
    int answer;
    bool compileApplies;
    bool closes;
    int compiles;
};

class CloseQuestionTest : public WindowBaseTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseQuestionTest, AChangedWindowAsksBeforeItCloses)
{
    const CloseCase& c = GetParam();
    QPointer<TestForm> form = open(window.get());
    form->SetModified(true);
    form->compileApplies = c.compileApplies;
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。コンパイルしますか？", c.answer);
        EXPECT_EQ(closeByFrame(form), c.closes);
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.asked().value(0).flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    EXPECT_EQ(!form.isNull(), !c.closes);
    if (form) {
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->compileSenders.size(), c.compiles);
        EXPECT_EQ(form->settingsSaves, 0);
    }
    EXPECT_EQ(storedValue(kTestFormKey, "Width").has_value(), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestionTest,
    ::testing::Values(CloseCase { "Cancel", IDCANCEL, true, false, 0 },
        CloseCase { "YesStillModified", IDYES, false, false, 1 }, CloseCase { "YesApplied", IDYES, true, true, 1 },
        CloseCase { "No", IDNO, false, true, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// When the program ends with changes in several windows, each asking window comes to the front and its question
// names it, so that the answer is given for the window it concerns.
TEST_F(WindowBaseTest, AtTheProgramsEndEachChangedWindowAsksInFrontNamingItself)
{
    QPointer<TestForm> table = open(window.get(), "テーブル - SCOTT.EMP @ KLDEMO");
    QPointer<TestForm> package = open(window.get(), "パッケージ - SCOTT.PKG @ KLDEMO");
    table->SetModified(true);
    package->SetModified(true);
    ASSERT_EQ(window->mdiArea->activeSubWindow(), package->FormFrame());
    QStringList activeWhenAsked;
    const auto answer = [&](int button) {
        return [&, button](const TModalPrompt&) {
            activeWhenAsked.append(window->mdiArea->activeSubWindow()->widget()->windowTitle());
            return TModalAnswer { button };
        };
    };
    {
        testsupport::DialogScript script;
        script
            .expect(TModalKind::Message,
                "テーブル - SCOTT.EMP @ KLDEMO\r\n情報が変更されています。コンパイルしますか？", answer(IDNO))
            .expect(
                TModalKind::Message, "パッケージ - SCOTT.PKG @ KLDEMO\r\n情報が変更されています。", answer(IDCANCEL));
        // ファイル → 終了
        ASSERT_TRUE(testsupport::activateWindow(*window));
        testsupport::pressKey(Qt::Key_F, Qt::AltModifier);
        testsupport::pressKey(Qt::Key_X);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(activeWhenAsked, (QStringList { "テーブル - SCOTT.EMP @ KLDEMO", "パッケージ - SCOTT.PKG @ KLDEMO" }));
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the program open";
    EXPECT_TRUE(isOpen(package));
}

TEST_F(WindowBaseTest, YesRunsCompileWithTheWindowAsSender)
{
    TestForm* form = open(window.get());
    form->SetModified(true);
    testsupport::DialogScript script;
    script.message("コンパイルしますか", IDYES);
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_EQ(form->compileSenders, QObjectList { form });
}

TEST_F(WindowBaseTest, AWindowThatRefusesToCloseNeitherAsksNorCompiles)
{
    QPointer<TestForm> form = open(window.get());
    form->SetModified(true);
    form->allowClose = false;
    testsupport::DialogScript script;
    EXPECT_FALSE(closeByFrame(form));
    EXPECT_TRUE(script.asked().isEmpty());
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->compileSenders.isEmpty());
    EXPECT_EQ(form->settingsSaves, 0);
}

TEST_F(WindowBaseTest, ClosingTheWindowItselfTakesItsFrameAndTaskButtonAlong)
{
    QPointer<TestForm> form = open(window.get());
    QPointer<QWidget> frame = form->FormFrame();
    ASSERT_NE(frame.data(), form.data());
    ASSERT_EQ(taskButtons().size(), 1);
    EXPECT_TRUE(form->close());
    flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(window->tolTask->actions().isEmpty());
    EXPECT_TRUE(window->mdiArea->subWindowList().isEmpty());
}

TEST_F(WindowBaseTest, ProgramExitAsksTheChangedWindowsFirst)
{
    QPointer<TestForm> form = open(window.get());
    form->SetModified(true);
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。", IDCANCEL);
        EXPECT_FALSE(window->close());
    }
    EXPECT_FALSE(form.isNull());
    {
        testsupport::DialogScript script;
        script.message("情報が変更されています。", IDNO);
        EXPECT_TRUE(window->close());
    }
    EXPECT_TRUE(form->compileSenders.isEmpty());
    EXPECT_TRUE(storedValue(kTestFormKey, "Width"));
}

TEST_F(WindowBaseTest, WindowSizeSurvivesACloseAndAReopen)
{
    TestForm* form = open(window.get());
    form->FormFrame()->resize(420, 260);
    ASSERT_TRUE(closeByFrame(form));
    EXPECT_EQ(storedValue(kTestFormKey, "Width")->number, 420u);

    TestForm* reopened = open(window.get());
    EXPECT_EQ(reopened->FormFrame()->size(), QSize(420, 260));

    // a maximised window keeps the stored size
    reopened->FormFrame()->showMaximized();
    ASSERT_TRUE(closeByFrame(reopened));
    EXPECT_EQ(storedValue(kTestFormKey, "Height")->number, 260u);
}

TEST_F(WindowBaseTest, TaskButtonCaptionIsCutAfterTwelveCharactersAndTheHintFollowsTheCaption)
{
    EXPECT_EQ(TaskButtonCaption("123456789012"), "123456789012");
    EXPECT_EQ(TaskButtonCaption("1234567890123"), QString("123456789012") + QChar(0x2026));
    EXPECT_EQ(
        TaskButtonCaption("表・スクリプトの定義を編集中です"), QString("表・スクリプトの定義を編") + QChar(0x2026));

    TestForm* form = open(window.get(), "TABLE - A&B");
    TklTaskButton* button = form->TaskButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(form->TaskCaption(), "TABLE - A&B");
    EXPECT_EQ(button->text(), "TABLE - A&&B");
    EXPECT_EQ(button->toolTip(), "TABLE - A&B");

    form->SetTaskCaption("ABCDEFGHIJKLM");
    EXPECT_EQ(form->TaskCaption(), QString("ABCDEFGHIJKL") + QChar(0x2026));
    form->setWindowTitle("TABLE - SCOTT.DEPT @ KLDEMO");
    EXPECT_EQ(button->toolTip(), "TABLE - SCOTT.DEPT @ KLDEMO");

    std::unique_ptr<Generator> generator(TklForm::Create<Generator>(window.get()));
    EXPECT_EQ(generator->TaskButton(), nullptr);
    generator->SetTaskCaption("anything");
    EXPECT_EQ(generator->TaskCaption(), "");
}

TEST_F(WindowBaseTest, TaskButtonsFormOneGroupAndBringTheirWindowToTheFront)
{
    TestForm* first = open(window.get(), "first");
    TestForm* second = open(window.get(), "second");
    const QList<TklTaskButton*> buttons = taskButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->Window(), first);
    EXPECT_EQ(buttons[1]->Window(), second);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());

    first->FormFrame()->showMinimized();
    buttons[0]->click();
    EXPECT_EQ(activeChild(), first);
    EXPECT_FALSE(first->FormFrame()->isMinimized());
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
}

TEST_F(WindowBaseTest, ActivatingAWindowSelectsItsConnectionWithoutTheChangeHandler)
{
    int changes = 0;
    shellHooks().objectFrontShow = [&](TfrmMain&, QWidget*) { ++changes; };
    TestForm* unbound = open(window.get(), "unbound");
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    FakeConnectionWindow* hr = addConnection("HR", "KLDEMO");
    TestForm* scottEditor = open(scott, "scott");
    TestForm* hrEditor = open(hr, "hr");

    window->ShowChildWindow(hrEditor);
    EXPECT_EQ(window->CurrentForm(), hr);
    window->ShowChildWindow(scottEditor);
    EXPECT_EQ(window->CurrentForm(), scott);
    EXPECT_EQ(changes, 0);

    // a connection that has left the selector leaves nothing selected
    window->cmbDBName->removeItem(1);
    window->ShowChildWindow(hrEditor);
    EXPECT_EQ(window->cmbDBName->currentIndex(), -1);
    // a window without a connection leaves the selection alone
    window->cmbDBName->setCurrentIndex(0);
    window->ShowChildWindow(unbound);
    EXPECT_EQ(window->CurrentForm(), scott);
    EXPECT_EQ(changes, 0);
}

TEST_F(WindowBaseTest, CtrlPageKeysSwitchTheFirstPageControlAndNeverReachTheFocusedControl)
{
    TestForm* form = open(window.get());
    QApplication::setActiveWindow(window.get());
    form->txtName->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->txtName);

    QTest::keyClick(form->txtName, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->pagMain->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form->pagMain->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form->pagMain->currentIndex(), 1);
    EXPECT_FALSE(form->txtName->keys.contains(Qt::Key_PageDown));

    TestForm* single = open(window.get(), "single", 1);
    single->txtName->setFocus();
    QTest::keyClick(single->txtName, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(single->pagMain->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), single->txtName);
    QTest::keyClick(single->txtName, Qt::Key_PageDown);
    EXPECT_EQ(single->txtName->keys, QList<int>({ Qt::Key_Control, Qt::Key_PageDown }));
}

TEST_F(WindowBaseTest, AltHoldsBoxSelectionInTheFocusedEditor)
{
    TestForm* form = open(window.get());
    QApplication::setActiveWindow(window.get());
    form->txtName->setFocus();
    QTest::keyPress(form->txtName, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(form->txtName->boxSelection);
    QTest::keyRelease(form->txtName, Qt::Key_Alt);
    EXPECT_FALSE(form->txtName->boxSelection);
}

TEST_F(WindowBaseTest, ComponentWalkAppliesEditorSettingsAndLowerCaseNames)
{
    QList<QWidget*> editors;
    QList<QWidget*> normalCase;
    shellHooks().editorOptions[TEditorControlKind::SqlEditor] = [&](QWidget* control) {
        if (!dynamic_cast<TklAltBoxSelection*>(control))
            return false;
        editors.append(control);
        return true;
    };
    shellHooks().normalCharCase = [&](QWidget* control) { normalCase.append(control); };

    TestForm* upper = open(window.get());
    EXPECT_EQ(editors, QList<QWidget*> { upper->txtName });
    EXPECT_FALSE(upper->UseLowerName());
    EXPECT_TRUE(normalCase.isEmpty());

    GlobalOption.UseLowerName = true;
    TestForm* lower = open(window.get());
    EXPECT_TRUE(lower->UseLowerName());
    EXPECT_TRUE(normalCase.contains(lower->txtName));
    EXPECT_TRUE(normalCase.contains(lower->pagMain->widget(2)));
}

struct PrefixCase
{
    const char* schema;
    const char* reference;
    TSourceMode mode;
    int owner;
    const char* expected;
};

class SchemaPrefixTest : public ::testing::TestWithParam<PrefixCase>
{
};

TEST_P(SchemaPrefixTest, PrefixFollowsTheSourceModeAndTheOwnerOption)
{
    const PrefixCase& c = GetParam();
    EXPECT_EQ(SchemaPrefix(c.schema, c.reference, c.mode, c.owner, "SCOTT"), QString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, SchemaPrefixTest,
    ::testing::Values(PrefixCase { "SCOTT", "SCOTT", smShow, 3, "SCOTT." },
        PrefixCase { "Mixed", "HR", smShow, 0, "\"Mixed\"." }, PrefixCase { "  ", "HR", smShow, 0, "" },
        PrefixCase { "SCOTT", "SCOTT", smText, 0, "SCOTT." }, PrefixCase { "SCOTT", "HR", smText, 1, "" },
        PrefixCase { " SCOTT\t", "HR", smText, 1, "" }, PrefixCase { "HR", "HR", smText, 1, "HR." },
        PrefixCase { "scott", "HR", smText, 1, "\"scott\"." }, PrefixCase { "HR", " HR ", smText, 2, "" },
        PrefixCase { "HR", "SCOTT", smText, 2, "HR." }, PrefixCase { "", "SCOTT", smText, 2, "" },
        PrefixCase { "HR", "SCOTT", smText, 3, "" }, PrefixCase { "HR", "SCOTT", smText, -1, "" }));

TEST_F(WindowBaseTest, SchemaPrefixOfAWindowUsesItsLoginUserAndTheScriptOption)
{
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    TestForm* form = open(scott);
    GlobalScriptOption.Owner = 1;
    EXPECT_EQ(form->GetSchemaPrefix("SCOTT"), "SCOTT.");
    form->SourceMode = smText;
    EXPECT_EQ(form->GetSchemaPrefix("SCOTT"), "");
    EXPECT_EQ(form->GetSchemaPrefix("HR"), "HR.");
    GlobalScriptOption.Owner = 2;
    EXPECT_EQ(form->GetSchemaPrefix("HR"), "");
    EXPECT_EQ(form->GetSchemaPrefix("HR", "SCOTT"), "HR.");
}

TEST_F(WindowBaseTest, AHiddenDdlGeneratorStaysOutOfTheMainWindow)
{
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    const auto before = window->mdiArea->subWindowList().size();
    std::unique_ptr<Generator> generator(TklForm::Create<Generator>(scott));
    EXPECT_EQ(window->mdiArea->subWindowList().size(), before);
    EXPECT_FALSE(generator->isVisible());
    EXPECT_EQ(generator->OwnerForm(), scott);
    expectBoundTo(generator.get(), &scott->dbsMain);
}

} // namespace
