/*
 * Tests how the editor settings are loaded from and saved to the EDITOR key, first through
 * TklEditorSettingsSection with local structures, then through LoadSettings and SaveSettings with
 * the global ones. A load mixes stored values with defaults and with settings that are fixed and
 * never stored. The value CodeAssistCallOfDot acts as a marker: without it the rest of the key is
 * discarded, so tests that store single values write it too. Shortcuts are covered at the end,
 * where they pass between the registry and the actions of a window.
 */
#include "shell/settingsfixture.h"

#include "shell/settings/kleditorsettings.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klshortcuts.h"

#include <QAction>
#include <QMainWindow>

using namespace platform::editorkit;

namespace {

const QString kEditorKey = "\\Software\\Zentravik\\KL13\\EDITOR";

class EditorSettingsTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        // Loading copies this global list into the editor properties, so words left here would
        // turn up in later tests.
        ReserveWords.clear();
        SettingsFixture::TearDown();
    }

    static std::optional<platform::registry::Value> stored(const QString& name)
    {
        return storedValue(kEditorKey, name);
    }

    static void load(TklMemoProp& prop, TEditorOption& option)
    {
        // The section works on the structures passed in, so these tests leave the global editor
        // properties and options untouched.
        TklEditorSettingsSection(prop, option).Load(GlobalRegistry());
    }

    static void save(TklMemoProp& prop, TEditorOption& option)
    {
        TklEditorSettingsSection(prop, option).Save(GlobalRegistry());
    }
};

TEST_F(EditorSettingsTest, EmptyHiveGivesDefaultsAndFixedSettings)
{
    TklMemoProp prop;
    // Each field starts with something other than its default, so the check at the end proves that
    // load sets all four.
    TEditorOption option { false, false, 0, false };
    // Has to be filled before the load, which takes the word list from here and not from the
    // EDITOR key.
    ReserveWords = QStringList { "ABS", "ZONE" };
    load(prop, option);

    EXPECT_EQ(prop.font, (FontSpec { "ＭＳ ゴシック", 10, 0x000000, true }));
    EXPECT_EQ(prop.color, 0xFFFFFFu);
    EXPECT_EQ(prop.margin, (Margins { 2, 2, 1, 0 }));
    EXPECT_EQ(prop.leftbar, (LeftBar { true, false, false, 0x000000, 0xE6E6E6, NumberMode::Line, 2, 2, 4 }));
    EXPECT_EQ(prop.ruler, (Ruler { true, 0x000000, 0xE6E6E6, 0x800080, 10 }));
    EXPECT_EQ(prop.imagebar, (ImageBar { false, 0, 0, 0, 0 }));
    EXPECT_EQ(prop.scrollBars, ScrollBars::Both);
    const CaretOptions caret { .autoCursor = true,
        .autoIndent = true,
        .backSpaceUnIndent = true,
        .freeCaret = false,
        .inTab = false,
        .keepCaret = true,
        .lockScroll = false,
        .nextLine = true,
        .selMove = true,
        .softTab = true,
        .tabIndent = false,
        .tabSpaceCount = 4 };
    EXPECT_EQ(prop.caret, caret);
    EXPECT_EQ(prop.marks,
        (Marks { { 0x808000, true }, { 0x808000, true }, { 0x800080, true }, { 0xC0C0C0, true }, { noColor, false },
            { 0xC0C0C0, true } }));
    EXPECT_EQ(prop.view.commenter, "--");
    EXPECT_EQ(prop.view.quotation, "'");
    EXPECT_EQ(prop.view.doubleQuotation, "'");
    const ViewColors colors { { true, 0x008000, noColor, {} }, { true, 0x0000FF, noColor, {} },
        { true, 0x0063C6, noColor, {} }, { true, 0xFF0000, noColor, {} }, { true, 0x800000, noColor, TextStyle::Bold },
        { true, 0x000000, 0x00FFFF, {} }, { true, 0xFFFFFF, 0x800000, {} } };
    EXPECT_EQ(prop.view.colors, colors);
    // The comment bracket takes the colours of the comment group, here 0x008000 without a
    // background.
    EXPECT_EQ(prop.view.brackets, (QList<Bracket> { { "/*", "*/", 0x008000, noColor } }));
    EXPECT_FALSE(prop.wordWrap);
    EXPECT_EQ(prop.wrapOption.wrapByte, 200);
    EXPECT_EQ(prop.reserveWordList, (QStringList { "ABS", "ZONE" }));
    EXPECT_EQ(option, (TEditorOption { true, true, 800, true }));

    // Starts from properties that already contain the bracket, so a load that appended instead of
    // replacing would leave two.
    TklMemoProp again = prop;
    load(again, option);
    EXPECT_EQ(again, prop) << "a second load adds no second comment bracket";
}

TEST_F(EditorSettingsTest, SavedSettingsComeBackAfterRestartExceptTheWrapSettings)
{
    TklMemoProp prop;
    TEditorOption option;
    load(prop, option);
    prop.font = { "Noto Sans Mono", 12, 0x102030, true };
    prop.color = 0xF0F0F0;
    prop.margin = { 5, 6, 2, 3 };
    prop.leftbar.visible = false;
    prop.leftbar.zeroBase = true;
    prop.leftbar.bkColor = noColor;
    prop.ruler.gaugeRange = 8;
    prop.caret.freeCaret = true;
    prop.caret.tabSpaceCount = 8;
    prop.marks.semiSpaceMark = { 0x00FF00, true };
    prop.marks.retMark.visible = false;
    prop.view.colors.comment = { true, 0x123456, 0x654321, TextStyle::Underline };
    prop.view.colors.str.style = TextStyle::Bold | TextStyle::Underline;
    prop.view.colors.reserve.style = {};
    prop.view.colors.select.visible = false;
    prop.wordWrap = true;
    prop.wrapOption.wrapByte = 100;
    option = { false, true, 1500, false };
    save(prop, option);

    // Without this the reload could be served from memory and would say nothing about the stored
    // file.
    platform::registry::dropHives();
    TklMemoProp reloaded;
    TEditorOption reloadedOption;
    load(reloaded, reloadedOption);

    // Three things come back differently from what was saved. Word wrap and its width are reset to
    // the fixed false and 200, and the bracket is rebuilt from the changed comment colours.
    TklMemoProp expected = prop;
    expected.wordWrap = false;
    expected.wrapOption.wrapByte = 200;
    expected.view.brackets = { { "/*", "*/", 0x123456, 0x654321 } };
    EXPECT_EQ(reloaded, expected);
    EXPECT_EQ(reloadedOption, option);
    EXPECT_FALSE(stored("WordWrap"));
    EXPECT_FALSE(stored("WrapByte"));
}

TEST_F(EditorSettingsTest, KeyWithoutCodeAssistCallOfDotIsDiscarded)
{
    struct Case
    {
        bool withMarker;
        int fontSize;
    };
    for (const Case& c : { Case { false, 10 }, Case { true, 20 } }) {
        SCOPED_TRACE(c.withMarker);
        // Each case needs a fresh key, or the values written by one would be seen by the next.
        testsupport::resetRegistry();
        writeInteger(kEditorKey, "FontSize", 20);
        writeInteger(kEditorKey, "SelectBold", 1);
        // What counts is that the value exists, not what it says: 0 keeps the key and switches the
        // option off, whereas a missing value discards the key and leaves the default true.
        if (c.withMarker)
            writeInteger(kEditorKey, "CodeAssistCallOfDot", 0);
        TklMemoProp prop;
        TEditorOption option;
        load(prop, option);
        EXPECT_EQ(prop.font.size, c.fontSize);
        EXPECT_EQ(prop.view.colors.select.style.testFlag(TextStyle::Bold), c.withMarker);
        EXPECT_EQ(option.CodeAssistCallOfDot, !c.withMarker);
        // Discarding is more than ignoring: without the marker, the load also removes the stored
        // FontSize.
        EXPECT_EQ(stored("FontSize").has_value(), c.withMarker);
    }

    TklMemoProp prop;
    TEditorOption option;
    load(prop, option);
    save(prop, option);
    EXPECT_TRUE(stored("CodeAssistCallOfDot")) << "the key is written complete";
    EXPECT_TRUE(stored("FontSize"));
}

TEST_F(EditorSettingsTest, BoldAndUnderlineValuesSetTheGroupStyles)
{
    // The marker comes along because the three style values would otherwise be thrown away with
    // the key. ReserveBold is stored as 0 to show that an explicit zero gives a plain style.
    for (const auto& [name, flag] : { std::pair { "CodeAssistCallOfDot", 1 }, std::pair { "SelectBold", 1 },
             std::pair { "HitULine", 1 }, std::pair { "ReserveBold", 0 } })
        writeInteger(kEditorKey, name, flag);
    TklMemoProp prop;
    TEditorOption option;
    load(prop, option);
    const ViewColors& colors = prop.view.colors;
    EXPECT_EQ(colors.select.style, TextStyles(TextStyle::Bold));
    // Only the style was stored, so the colours of the group keep their defaults.
    EXPECT_EQ(colors.select.color, 0xFFFFFFu);
    EXPECT_EQ(colors.select.bkColor, 0x800000u);
    EXPECT_EQ(colors.hit.style, TextStyles(TextStyle::Underline));
    EXPECT_EQ(colors.reserve.style, TextStyles());

    prop.view.colors.str.style = TextStyle::Underline;
    save(prop, option);
    // Each style is split into a Bold and a ULine number. Cleared flags are written as 0 and not
    // left out, so a default style cannot return on the next load.
    const std::pair<const char*, quint32> written[] = { { "SelectBold", 1 }, { "SelectULine", 0 }, { "HitBold", 0 },
        { "HitULine", 1 }, { "ReserveBold", 0 }, { "StrBold", 0 }, { "StrULine", 1 } };
    for (const auto& [name, value] : written) {
        SCOPED_TRACE(name);
        const auto v = stored(name);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, int(platform::registry::ValueType::Dword));
        EXPECT_EQ(v->number, value);
    }
}

// These tests go through the global structures, which are put back to freshly constructed ones so
// that nothing leaks into other tests.
class ProgramSettingsTest : public SettingsFixture
{
protected:
    void TearDown() override
    {
        GlobalEditorProp() = TklMemoProp {};
        EditorOption = TEditorOption {};
        GlobalShortcutKeys() = TklShortcutKeys {};
        SettingsFixture::TearDown();
    }
};

TEST_F(ProgramSettingsTest, LoadAndSaveSettingsCarryTheEditorAndShortcutKeys)
{
    const QString shortcutKey = "\\Software\\Zentravik\\KL13\\SHORTCUT";
    writeInteger(kEditorKey, "CodeAssistCallOfDot", 1);
    writeInteger(kEditorKey, "FontSize", 16);
    writeInteger(kEditorKey, "CodeAssistDelayTime", 300);
    // "none" means deliberately without a key, which differs from a missing value: that one leaves
    // the default in force, as with EditRedo below.
    writeString(shortcutKey, "EditUndo", "none");
    LoadSettings();
    EXPECT_EQ(GlobalEditorProp().font.size, 16);
    EXPECT_EQ(GlobalEditorProp().view.brackets.size(), 1);
    EXPECT_EQ(EditorOption.CodeAssistDelayTime, 300);

    QMainWindow window;
    auto* undo = new QAction(&window);
    // The value name is the object name without "act", so actEditUndo belongs to EditUndo. An
    // action with another object name would not be matched.
    undo->setObjectName("actEditUndo");
    auto* redo = new QAction(&window);
    redo->setObjectName("actEditRedo");
    ApplyShortcuts(&window);
    EXPECT_TRUE(undo->shortcut().isEmpty());
    EXPECT_EQ(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));

    GlobalEditorProp().font.size = 11;
    // The key is changed on the action itself and handed to no settings function; SaveSettings
    // still has to find and store it.
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(storedValue(kEditorKey, "FontSize")->number, 11u);
    EXPECT_EQ(storedValue(shortcutKey, "EditRedo")->text, "Ctrl+Shift+Z");
    // An empty shortcut goes back as "none"; if it were left out, the default key would return at
    // the next start.
    EXPECT_EQ(storedValue(shortcutKey, "EditUndo")->text, "none");
}

} // namespace
