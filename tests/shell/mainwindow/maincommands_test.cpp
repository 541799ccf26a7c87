#include "shell/windowfixture.h"

#include "shell/mainwindow/maincommands.h"
#include "support/dialogscript.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

bool enabled(TfrmMain& window, const char* name)
{
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action && action->isEnabled();
}

} // namespace

class MainCommandsTest : public MainWindowFixture
{
protected:
    TklMainCommands& commands() { return *window->findChild<TklMainCommands*>(); }
    // Registers a window for a command; the states follow at the next recomputation.
    void registerWindow(const QString& name)
    {
        shellHooks().windowOpeners[name] = [this, name](QWidget* form, const QStringList& args) {
            opened << name + (form ? QStringLiteral("@") + form->windowTitle() : QString()) + args.join(u',');
        };
    }
    QStringList opened;
};

TEST_F(MainCommandsTest, WithoutAConnectionTheConnectionCommandsAreOffAndTheJobCommandHidden)
{
    for (const char* name : { "actDBCommit", "actDBRollback", "actViewSQL", "actAdminUser", "actAdminStatsPack" })
        EXPECT_FALSE(enabled(*window, name)) << name;
    EXPECT_FALSE(window->findChild<QAction*>("actAdminJob")->isVisible());
    for (QAction* button : commands().NewObjectButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(commands().NewObjectButtons().size(), 22);
    EXPECT_TRUE(enabled(*window, "actHelpAbout"));
    EXPECT_TRUE(enabled(*window, "actWindowCascade"));
}

TEST_F(MainCommandsTest, ACommandOpensItsRegisteredWindowAndStaysOffWithoutOne)
{
    registerWindow("actViewSQL");
    FakeConnectionWindow* scott = addConnection("SCOTT", "KLDEMO");
    window->cmbDBName->setCurrentIndex(0);
    window->cmbDBNameChange();
    EXPECT_TRUE(enabled(*window, "actViewSQL"));
    EXPECT_FALSE(enabled(*window, "actViewScript")) << "no batch runner registered";
    EXPECT_TRUE(enabled(*window, "actDBCommit"));
    window->findChild<QAction*>("actViewSQL")->trigger();
    EXPECT_EQ(opened, QStringList { "actViewSQL@" + scott->windowTitle() });
}

TEST_F(MainCommandsTest, DatabaseVersionsDecideTheVersionBoundCommands)
{
    for (const char* name : { "actAdminDustBox", "actAdminCDB", "actAdminInMemory", "actAdminExportdp",
             "actAdminImportdp", "actAdminStatsPack", "actViewSQLCatch", "actNew" })
        registerWindow(QString::fromLatin1(name));
    shellHooks().canCreateObject = [](int) { return true; };
    FakeConnectionWindow* db = addConnection("SCOTT", "KLDEMO");
    window->cmbDBName->setCurrentIndex(0);
    struct Case
    {
        TServerTraits traits;
        bool dustBox, cdb, inMemory, statsPack, sqlCatch, java, type;
    };
    const Case cases[] = {
        { { 90200, 9020000, false, false }, false, false, false, true, true, true, true },
        { { 80005, 8000500, false, false }, false, false, false, false, true, false, true },
        { { 120100, 12010001, true, false }, true, true, false, true, true, true, true },
        { { 120100, 12010002, false, true }, true, false, true, true, false, true, true },
    };
    for (const Case& c : cases) {
        db->traits = c.traits;
        window->cmbDBNameChange();
        const std::string at = std::to_string(c.traits.DBVerEx);
        EXPECT_EQ(enabled(*window, "actAdminDustBox"), c.dustBox) << at;
        EXPECT_EQ(enabled(*window, "actAdminExportdp"), c.dustBox) << at;
        EXPECT_EQ(enabled(*window, "actAdminCDB"), c.cdb) << at;
        EXPECT_EQ(enabled(*window, "actAdminInMemory"), c.inMemory) << at;
        window->findChild<QMenu*>("mnuAdmin")->aboutToShow();
        EXPECT_EQ(enabled(*window, "actAdminStatsPack"), c.statsPack) << at;
        EXPECT_EQ(enabled(*window, "actViewSQLCatch"), c.sqlCatch) << at;
        EXPECT_EQ(enabled(*window, "btnNewJavaS"), c.java) << at;
        EXPECT_EQ(enabled(*window, "btnNewType"), c.type) << at;
        EXPECT_EQ(enabled(*window, "btnNewLibrary"), c.type) << at;
        EXPECT_TRUE(enabled(*window, "btnNewTable")) << at;
    }
    window->findChild<QAction*>("btnNewView")->trigger();
    EXPECT_EQ(opened.value(0), "actNew@" + db->windowTitle() + "47");
}

TEST_F(MainCommandsTest, ANewObjectButtonIsOnOnlyForAKindWithAnEditor)
{
    registerWindow("actNew");
    shellHooks().canCreateObject = [](int kind) { return kind == 46 || kind == 64; };
    addConnection("SCOTT", "KLDEMO");
    window->cmbDBName->setCurrentIndex(0);
    window->cmbDBNameChange();
    EXPECT_TRUE(enabled(*window, "btnNewIndex"));
    EXPECT_TRUE(enabled(*window, "btnNewDBLink"));
    EXPECT_FALSE(enabled(*window, "btnNewTable"));
    EXPECT_FALSE(enabled(*window, "btnNewView"));
}

TEST_F(MainCommandsTest, MenusHoldTheCommandsInTheirOrder)
{
    QStringList titles;
    for (QAction* item : window->menuBar()->actions())
        titles << item->text();
    EXPECT_EQ(titles.mid(0, 2), (QStringList { "ファイル(&F)", "編集(&E)" }));
    EXPECT_TRUE(titles.indexOf("管理(&A)") > titles.indexOf("表示(&V)"));
    EXPECT_TRUE(titles.indexOf("ツール(&T)") > titles.indexOf("管理(&A)"));
    EXPECT_TRUE(titles.indexOf("ウィンドウ(&W)") > titles.indexOf("ツール(&T)"));
    EXPECT_EQ(titles.mid(titles.indexOf("ヘルプ(&H)")), (QStringList { "ヘルプ(&H)", "新機能(&N)", "KLトコ(&I)" }));
    EXPECT_EQ(window->mnuDisplay->actions().value(0)->objectName(), "actViewSQL");
    EXPECT_EQ(window->findChild<QAction*>("actViewSQL")->shortcut(), QKeySequence("Ctrl+S"));
}

TEST_F(MainCommandsTest, TheVersionDialogShowsTheProgram)
{
    testsupport::DialogScript script;
    script.window("QDialog", [](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "frmAbout");
        return int(QDialog::Accepted);
    });
    commands().actHelpAboutExecute();
}
