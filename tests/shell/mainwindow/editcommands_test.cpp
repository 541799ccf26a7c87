#include "platform/editorkit/editor.h"
#include "shell/forms/klmessage.h"
#include "shell/klsub.h"
#include "shell/mainwindow/editcommands.h"
#include "shell/shellhooks.h"
#include "support/dialogscript.h"
#include "support/qtprinters.h"
#include "support/realinput.h"
#include "support/scopedoverride.h"
#include "support/standinmainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::editorkit::smBox;
using platform::editorkit::smLine;
using platform::editorkit::TEditor;
using testsupport::DialogScript;

namespace {

// A main window with the edit commands and a central widget holding an editor and a plain edit.
class EditCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        editor = new TEditor(central);
        edit = new QLineEdit(central);
        layout->addWidget(editor);
        layout->addWidget(edit);
        window.setCentralWidget(central);
        commands = new TklEditCommands(&window);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void Focus(QWidget* widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    QMainWindow window;
    TEditor* editor = nullptr;
    QLineEdit* edit = nullptr;
    TklEditCommands* commands = nullptr;
};

TEST_F(EditCommandsTest, EditMenuHoldsTheCommandsInGroups)
{
    QMenu* menu = window.menuBar()->findChild<QMenu*>("mnuEdit");
    ASSERT_TRUE(menu);
    QStringList names;
    for (QAction* action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(names.join(' ').toStdString(),
        "actEditUndo actEditRedo - actEditCut actEditCopy actEditPaste actEditDelete actEditSelectAll "
        "actEditSelectMode - actEditFind actEditFindNext actEditFindPrev actEditReplace actEditFindClear actEditJump "
        "- actEditUpperCase actEditLowerCase actEditHanToZen actEditZenToHan - actEditIndentF actEditIndentR "
        "actEditComment actEditFormat - actEditMacroRec actEditMacroExec actEditMacroSave actEditMacroLoad - "
        "actEditJumpDefine");
    EXPECT_EQ(commands->actEditFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(commands->actEditComment->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_TRUE(window.menuBar()->findChild<QMenu*>("mnuTool")->actions().contains(commands->actToolEditorOption));
}

TEST_F(EditCommandsTest, WidthConversionSelectsTheNewText)
{
    editor->SetText(QStringLiteral("x ｶﾞｷ y"));
    Focus(editor);
    editor->SendScintilla(
        QsciScintillaBase::SCI_SETSEL, long(editor->PositionOf(0, 2)), long(editor->PositionOf(0, 5)));
    commands->actEditHanToZenExecute();
    EXPECT_EQ(editor->Text(), QStringLiteral("x ガキ y"));
    EXPECT_EQ(editor->SelText(), QStringLiteral("ガキ"));
    commands->actEditZenToHanExecute();
    EXPECT_EQ(editor->SelText(), QStringLiteral("ｶﾞｷ"));

    edit->setText(QStringLiteral("abc ｶﾞ"));
    Focus(edit);
    edit->setSelection(4, 2);
    commands->actEditHanToZenExecute();
    EXPECT_EQ(edit->text(), QStringLiteral("abc ガ"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ガ"));
}

TEST_F(EditCommandsTest, CaseConversionRefusesBoxModeAndLongSelections)
{
    editor->SetText(QString(100001, u'a'));
    Focus(editor);
    editor->SelectAll();
    {
        DialogScript script;
        script.message(QStringLiteral("変換する文字列は100000文字以内にしてください。"), IDOK);
        commands->actEditUpperCaseExecute();
    }
    EXPECT_FALSE(editor->Text().contains(u'A'));

    editor->SetText(QStringLiteral("ab\r\ncd"));
    editor->SetSelectionMode(smBox);
    editor->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, long(editor->PositionOf(1, 1)));
    commands->actEditUpperCaseExecute();
    EXPECT_EQ(editor->Text(), QStringLiteral("ab\r\ncd"));
}

TEST_F(EditCommandsTest, BoxModeCommandTogglesModeAndFlag)
{
    Focus(editor);
    commands->actEditSelectModeExecute();
    EXPECT_EQ(editor->SelectionMode(), smBox);
    EXPECT_TRUE(editor->KeyDownAltKey);
    EXPECT_TRUE(commands->actEditSelectMode->isChecked());
    commands->actEditSelectModeExecute();
    EXPECT_EQ(editor->SelectionMode(), smLine);
    EXPECT_FALSE(editor->KeyDownAltKey);
}

// A long line scrolled the view to the right; the formatted text is shown from its left edge again.
TEST_F(EditCommandsTest, FormattingScrollsTheViewBackToTheLeft)
{
    testsupport::ScopedOverride<ShellHooks> hooks(shellHooks(), {});
    shellHooks().formatSQL = [](const QString&) { return QStringLiteral("SELECT A,\r\n       B\r\n  FROM T"); };
    window.resize(400, 300);
    editor->SetText(QStringLiteral("select a, b from t where ") + QString(300, u'x'));
    Focus(editor);
    editor->SetCaretCharIndex(0, 320);
    ASSERT_GT(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    commands->actEditFormatExecute();
    EXPECT_EQ(editor->Text(), QStringLiteral("SELECT A,\r\n       B\r\n  FROM T"));
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
}

TEST_F(EditCommandsTest, EnablingFollowsTheFocusedControl)
{
    Focus(edit);
    EXPECT_FALSE(commands->actEditFind->isEnabled()) << "not an SQL editor";
    EXPECT_TRUE(commands->actEditUpperCase->isEnabled());
    editor->SetText(QStringLiteral("select 1"));
    editor->setReadOnly(true);
    Focus(editor);
    EXPECT_FALSE(commands->actEditUndo->isEnabled());
    EXPECT_FALSE(commands->actEditFormat->isEnabled());
    EXPECT_TRUE(commands->actEditCopy->isEnabled());

    editor->setReadOnly(false);
    for (const auto& [text, formattable] : { std::pair(" \t\r\n\u3000", false), std::pair("\u3000 x", true) }) {
        editor->SetText(QString::fromUtf8(text));
        EXPECT_EQ(commands->actEditFormat->isEnabled(), formattable) << text;
    }
}

// The edit menu opened by its letter acts on the control the caret was in, although the menu bar holds the focus
// while its keys are used.
TEST_F(EditCommandsTest, EditMenuOpenedByItsLetterFollowsTheEditor)
{
    editor->SetText(QStringLiteral("select 1\nfrom dual"));
    ASSERT_TRUE(testsupport::focusWidget(*editor));
    testsupport::pressKey(Qt::Key_E, Qt::AltModifier);
    QElapsedTimer clock;
    clock.start();
    while (!commands->mnuEdit->isVisible() && clock.elapsed() < testsupport::kWindowWaitMs)
        QApplication::processEvents();
    ASSERT_TRUE(commands->mnuEdit->isVisible());
    EXPECT_TRUE(commands->actEditIndentF->isEnabled());
    EXPECT_TRUE(commands->actEditSelectMode->isEnabled());
    testsupport::pressKey(Qt::Key_B);
    clock.restart();
    while (editor->SelectionMode() != smBox && clock.elapsed() < testsupport::kWindowWaitMs)
        QApplication::processEvents();
    EXPECT_EQ(editor->SelectionMode(), smBox) << "矩形選択モード(B) reached the editor";
}

TEST_F(EditCommandsTest, PasteFollowsTheClipboardOnceTheWindowHasBeenDrawn)
{
    QApplication::clipboard()->setText(QStringLiteral("select 1"));
    commands->UpdateActions();
    EXPECT_FALSE(commands->actEditPaste->isEnabled()) << "the clipboard is not asked before the first picture";
    QElapsedTimer clock;
    clock.start();
    while (!commands->actEditPaste->isEnabled() && clock.elapsed() < 5000)
        QApplication::processEvents();
    EXPECT_TRUE(commands->actEditPaste->isEnabled());

    QApplication::clipboard()->clear();
    Focus(edit);
    EXPECT_FALSE(commands->actEditPaste->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("x"));
    editor->setReadOnly(true);
    Focus(editor);
    EXPECT_FALSE(commands->actEditPaste->isEnabled()) << "a read-only editor takes no text";
}

} // namespace

namespace {

TEST(EditorOptionCommand, ConfirmedDialogGivesTheSettingsToEverySqlEditorOfEveryWindow)
{
    testsupport::StandInMainWindow main;
    testsupport::ScopedMainWindow scoped(&main);
    auto* first = new QWidget;
    auto* nested = new TEditor(new QWidget(first));
    auto* plain = new QLineEdit(first);
    auto* second = new TEditor;
    main.AddMdiChild(first, [] {});
    main.AddMdiChild(second, [] {});

    bool confirm = false;
    QList<QWidget*> applied;
    QObject* appliedSender = nullptr;
    testsupport::ScopedOverride<ShellHooks> hooks(shellHooks(), {});
    shellHooks().editorOptionDialog = [&] { return confirm; };
    shellHooks().editorOptions[TEditorControlKind::SqlEditor]
        = EditorOptionsApplierFor<TEditor>([&](TEditor& editor) { applied << &editor; });
    shellHooks().editorOptionsApplied = [&](QObject* sender) { appliedSender = sender; };

    QMainWindow window;
    TklEditCommands commands(&window);
    QObject sender;
    commands.actToolEditorOptionExecute(&sender);
    EXPECT_TRUE(applied.isEmpty()) << "a cancelled dialog changes nothing";
    EXPECT_EQ(appliedSender, nullptr);

    confirm = true;
    commands.actToolEditorOptionExecute(&sender);
    EXPECT_EQ(applied.size(), 2);
    EXPECT_TRUE(applied.contains(nested));
    EXPECT_TRUE(applied.contains(second));
    EXPECT_FALSE(applied.contains(plain));
    EXPECT_EQ(appliedSender, &sender);
}

} // namespace
