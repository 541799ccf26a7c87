// The main window's edit keys and the SQL editor's keys, pressed as the user presses them: through the window
// system to the focused control of the active main window, so that the shortcut map and the focus chain decide.
#include "connections/fobjectfixture.h"

#include "connections/objectpane.h"
#include "controls/kldbgrid.h"
#include "controls/rdata.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "sqleditor/palette/objecttreepalette.h"
#include "sqleditor/palette/refsearchpalette.h"
#include "support/realinput.h"
#include "workbench/fsql.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolBox>
#include <QTreeWidget>

namespace {

class EditKeysTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        form = scott();
        window = TfrmSQL::Open(form);
    }

    QAction* mainCommand(const char* name) const { return main->findChild<QAction*>(QLatin1String(name)); }

    TfrmObject* form = nullptr;
    TfrmSQL* window = nullptr;
};

// Each edit key runs the main window's command at most once, whatever kind of control has the focus: the command
// acts on the control or hands the key to it, and a control that does not take the key leaves it.
TEST_F(EditKeysTest, EditKeysRunTheirCommandAtMostOnceWhateverControlHasTheFocus)
{
    window->txtSQL->SetText("SELECT * FROM DEPT");
    window->actExecExecute();
    ASSERT_TRUE(window->fraData->dataSet().isActive());
    window->fraMemo->actShowPaletteExecute();
    window->fraMemo->ctgToolPalette->setCurrentWidget(window->fraMemo->cpnlRefSearch);
    QApplication::clipboard()->setText(QStringLiteral("10"));

    const std::pair<const char*, QWidget*> controls[] = {
        { "the connection window's tree", form->ObjectPane()->lstTree },
        { "a data grid", &window->fraData->visibleGrid() },
        { "the SQL editor", window->txtSQL },
        { "a line edit", window->fraMemo->cpnlRefSearch->txtListSearch },
        { "the object palette's tree", window->fraMemo->cpnlObjTree->trvObject },
    };
    const std::pair<Qt::Key, const char*> keys[] = { { Qt::Key_C, "actEditCopy" }, { Qt::Key_V, "actEditPaste" },
        { Qt::Key_X, "actEditCut" }, { Qt::Key_Z, "actEditUndo" }, { Qt::Key_A, "actEditSelectAll" } };
    for (const auto& [kind, control] : controls) {
        if (control == window->fraMemo->cpnlObjTree->trvObject)
            window->fraMemo->ctgToolPalette->setCurrentWidget(window->fraMemo->cpnlObjTree);
        for (const auto& [key, name] : keys) {
            SCOPED_TRACE(std::string(kind) + ", Ctrl+" + char(key));
            ASSERT_TRUE(testsupport::focusWidget(*control));
            QAction* command = mainCommand(name);
            ASSERT_NE(command, nullptr);
            QSignalSpy runs(command, &QAction::triggered);
            testsupport::pressKey(key, Qt::ControlModifier);
            EXPECT_LE(runs.count(), 1);
        }
    }
}

// The SQL editor control's own key bindings give way to the program's commands on the same keys, also to keys
// the user gave a command, and to a command that cannot run at the moment.
TEST_F(EditKeysTest, TheProgramsCommandsComeBeforeTheEditorsOwnKeys)
{
    TklMemo& editor = *window->txtSQL;
    const QString text = QStringLiteral("    select ename\nfrom emp");
    mainCommand("actEditUpperCase")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    const struct
    {
        const char* what;
        QKeyCombination key;
        const char* command;
        int runs;
        QString after; // the editor's text afterwards, the first line selected before the key
    } cases[] = {
        { "run key macro, none recorded (the editor deletes the line)", Qt::CTRL | Qt::SHIFT | Qt::Key_L,
            "actEditMacroExec", 0, text },
        { "unindent (the editor upper-cases)", Qt::CTRL | Qt::SHIFT | Qt::Key_U, "actEditIndentR", 1, text },
        { "comment (the editor zooms out)", Qt::CTRL | Qt::Key_Minus, "actEditComment", 1,
            QStringLiteral("--    select ename\nfrom emp") },
        { "a key the user gave upper case (the editor cuts the line)", Qt::CTRL | Qt::Key_L, "actEditUpperCase", 1,
            QStringLiteral("    SELECT ENAME\nfrom emp") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.SetText(text);
        editor.SendScintilla(QsciScintillaBase::SCI_SETZOOM, 0L);
        ASSERT_TRUE(testsupport::focusWidget(editor));
        editor.setSelection(0, 0, 0, int(text.indexOf(u'\n')));
        QSignalSpy runs(mainCommand(c.command), &QAction::triggered);
        testsupport::pressKey(c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(runs.count(), c.runs);
        EXPECT_EQ(editor.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), c.after);
        EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
    }
}

} // namespace
