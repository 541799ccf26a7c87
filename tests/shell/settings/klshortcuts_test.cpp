#include "shell/settingsfixture.h"

#include "shell/settings/kloption.h"
#include "shell/settings/klshortcuts.h"

#include <QAction>
#include <QMainWindow>
#include <QSet>

namespace {

const QString kShortcutKey = "\\Software\\Zentravik\\KL13\\SHORTCUT";

class ShortcutKeysTest : public SettingsFixture
{
protected:
    static QString storedText(const QString& name)
    {
        const auto value = storedValue(kShortcutKey, name);
        return value ? value->text : "<missing>";
    }
};

TEST(ShortcutText, KeyCombinationsRoundTripThroughTheirMenuText)
{
    const std::pair<QKeySequence, QString> cases[] = {
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), "Ctrl+Shift+F" },
        { QKeySequence(Qt::Key_F5), "F5" },
        { QKeySequence(Qt::SHIFT | Qt::Key_F3), "Shift+F3" },
        { QKeySequence(Qt::Key_Delete), "Del" },
        { QKeySequence(Qt::CTRL | Qt::Key_Minus), "Ctrl+-" },
        { QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Home), "Ctrl+Alt+Shift+Home" },
        { QKeySequence(Qt::ALT | Qt::Key_Backspace), "Alt+Backspace" },
        { QKeySequence(Qt::CTRL | Qt::Key_Return), "Ctrl+Return" },
        { QKeySequence(Qt::CTRL | Qt::Key_PageDown), "Ctrl+PgDown" },
        { QKeySequence(), "" },
    };
    for (const auto& [shortcut, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ShortCutToText(shortcut), text);
        EXPECT_EQ(TextToShortCut(text), shortcut);
    }
}

TEST(ShortcutText, TextThatIsNotOneKeyCombinationGivesNoShortcut)
{
    for (const QString text : { "Ctrl+Nonsense", "Ctrl+A, Ctrl+B", "Strg+", "?+X" }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(TextToShortCut(text).isEmpty());
    }
}

TEST(ShortcutTable, HoldsEachActionOnceWithConvertibleDesignShortcuts)
{
    const auto table = ShortcutTable();
    ASSERT_EQ(table.size(), 83u);
    QSet<QString> values;
    QSet<QString> actions;
    for (const TShortcutEntry& entry : table) {
        SCOPED_TRACE(entry.valueName);
        values.insert(QString(entry.valueName).toUpper());
        actions.insert(entry.actionName);
        EXPECT_EQ(ShortCutToText(TextToShortCut(entry.designShortcut)), entry.designShortcut);
    }
    EXPECT_EQ(values.size(), 83);
    EXPECT_EQ(actions.size(), 83);

    TklShortcutKeys keys;
    EXPECT_EQ(keys.shortcut("actEditComment"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(keys.shortcut("actDelete"), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(keys.shortcut("actEditFindPrev"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    EXPECT_TRUE(keys.shortcut("actDBCommit").isEmpty());
}

TEST_F(ShortcutKeysTest, StoredTextsReplaceTheDesignAndOnlyMissingEmptyOrUnreadableValuesKeepIt)
{
    for (const auto& [name, text] :
        { std::pair { "EditUndo", "" }, std::pair { "EditCut", "NONE" }, std::pair { "EditRedo", "Ctrl+Shift+Z" },
            std::pair { "EditOpen", "F12" }, std::pair { "ObjectOpenDataTop", "Ctrl+Alt+D" },
            std::pair { "AdminContainer", "Shift+F9" }, std::pair { "EditFind", "Ctrl+Nonsense" } })
        writeString(kShortcutKey, name, text);
    writeInteger(kShortcutKey, "EditCopy", 67);
    TklShortcutKeys keys;
    keys.Load(GlobalRegistry());

    const std::pair<const char*, QString> expected[] = {
        { "actEditUndo", "Ctrl+Z" },
        { "actEditRedo", "Ctrl+Shift+Z" },
        { "actEditJumpDefine", "F12" },
        { "actOpenDataTop", "Ctrl+Alt+D" },
        { "actAdminCDB", "Shift+F9" },
        { "actEditFind", "" },
        { "actEditCopy", "Ctrl+C" },
        { "actEditCut", "" },
    };
    for (const auto& [action, text] : expected) {
        SCOPED_TRACE(action);
        EXPECT_EQ(ShortCutToText(keys.shortcut(action)), text);
    }
}

TEST_F(ShortcutKeysTest, RemovedShortcutStaysRemovedAfterRestart)
{
    {
        TklShortcutKeys keys;
        keys.setShortcut("actEditUndo", {});
        keys.setShortcut("actViewSQL", QKeySequence(Qt::Key_F9));
        keys.Save(GlobalRegistry());
    }
    EXPECT_EQ(storedText("EditUndo"), "none");
    EXPECT_EQ(storedText("ViewSQL"), "F9");
    EXPECT_EQ(storedText("DBCommit"), "none");
    EXPECT_EQ(storedText("EditRedo"), "Ctrl+Y");

    platform::registry::dropHives();
    TklShortcutKeys keys;
    keys.Load(GlobalRegistry());
    EXPECT_TRUE(keys.shortcut("actEditUndo").isEmpty());
    EXPECT_EQ(keys.shortcut("actViewSQL"), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(keys.shortcut("actEditRedo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
}

TEST_F(ShortcutKeysTest, ActionsOfTheMainWindowTakeAndGiveTheShortcuts)
{
    QMainWindow window;
    const auto addAction = [&](const QString& name) {
        auto* action = new QAction(name, &window);
        action->setObjectName(name);
        return action;
    };
    QAction* undo = addAction("actEditUndo");
    QAction* container = addAction("actAdminCDB");
    QAction* deleteObject = addAction("actDelete");
    QAction* unrelated = addAction("actWindowClose");
    unrelated->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));

    writeString(kShortcutKey, "AdminContainer", "Ctrl+Shift+D");
    TklShortcutKeys keys;
    TklRegistry& registry = GlobalRegistry();
    keys.Load(registry);
    keys.applyTo(&window);
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(container->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    EXPECT_EQ(deleteObject->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(unrelated->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));

    undo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace));
    keys.setShortcut("actDelete", {});
    EXPECT_TRUE(deleteObject->shortcut().isEmpty());
    EXPECT_EQ(keys.shortcut("actEditUndo"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    keys.Save(registry);
    EXPECT_EQ(storedText("EditUndo"), "Alt+Backspace");
    EXPECT_EQ(storedText("ObjectDelete"), "none");
    EXPECT_EQ(storedText("AdminContainer"), "Ctrl+Shift+D");

    writeString(kShortcutKey, "AdminContainer", "F7");
    keys.Load(registry);
    EXPECT_EQ(container->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
}

} // namespace
