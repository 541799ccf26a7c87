#include "shell/kleditorsettings.h"

#include "shell/klkeyscope.h"

using namespace platform::editorkit;

TEditorOption EditorOption;

TklMemoProp& GlobalEditorProp()
{
    static TklMemoProp prpEditor;
    return prpEditor;
}

namespace {

const QString kEditorKey = QStringLiteral("\\Software\\Zentravik\\KL13\\EDITOR");
const QString kVersionMarker = QStringLiteral("CodeAssistCallOfDot");

enum class Saved { Yes, No };

struct GroupDefaults
{
    ColorValue color;
    ColorValue bkColor;
    bool bold;
};

// The stored values of the key in their reading order, with the fixed settings between them. The reader and
// the writer walk this one list.
template <class Visitor>
void visitColorGroup(Visitor& v, const QString& name, ColorGroup& group, const GroupDefaults& defaults)
{
    v.boolean(name + "Visible", group.visible, true);
    v.integer(name + "Color", group.color, defaults.color);
    v.integer(name + "BkColor", group.bkColor, defaults.bkColor);
    v.styleFlag(name + "Bold", group.style, TextStyle::Bold, defaults.bold);
    v.styleFlag(name + "ULine", group.style, TextStyle::Underline, false);
}

template <class Visitor> void visitMark(Visitor& v, const QString& name, Mark& mark, ColorValue color, bool visible)
{
    v.integer(name + "Color", mark.color, color);
    v.boolean(name + "Visible", mark.visible, visible);
}

template <class Visitor> void visitEditorValues(Visitor& v, TklMemoProp& p, TEditorOption& o)
{
    v.text("FontName", p.font.name, "ＭＳ ゴシック");
    v.integer("FontSize", p.font.size, 10);
    v.fixed([&] { p.font.fixedPitch = true; });
    v.integer("FontColor", p.font.color, 0x000000u);
    v.integer("MarginTop", p.margin.top, 2);
    v.integer("MarginLeft", p.margin.left, 2);
    v.integer("MarginChar", p.margin.character, 1);
    v.integer("MarginLine", p.margin.line, 0);
    v.integer("Color", p.color, 0xFFFFFFu);
    v.fixed([&] { p.imagebar = ImageBar { .visible = false }; });
    v.boolean("LBarVisible", p.leftbar.visible, true);
    v.boolean("LBarZeroBase", p.leftbar.zeroBase, false);
    v.boolean("LBarZeroLead", p.leftbar.zeroLead, false);
    v.integer("LBarColor", p.leftbar.color, 0x000000u);
    v.integer("LBarBkColor", p.leftbar.bkColor, 0xE6E6E6u);
    v.fixed([&] {
        p.leftbar.showNumberMode = NumberMode::Line;
        p.leftbar.leftMargin = 2;
        p.leftbar.rightMargin = 2;
        p.leftbar.column = 4;
    });
    v.boolean("RulerVisible", p.ruler.visible, true);
    v.integer("RulerColor", p.ruler.color, 0x000000u);
    v.integer("RulerBkColor", p.ruler.bkColor, 0xE6E6E6u);
    v.integer("RulerMarkColor", p.ruler.markColor, 0x800080u);
    v.integer("RulerSize", p.ruler.gaugeRange, 10);
    v.fixed([&] {
        p.scrollBars = ScrollBars::Both;
        p.caret.autoCursor = true;
    });
    v.boolean("AutoIndent", p.caret.autoIndent, true);
    v.boolean("BackSpaceUnIndent", p.caret.backSpaceUnIndent, true);
    v.boolean("FreeCaret", p.caret.freeCaret, false);
    v.boolean("InTab", p.caret.inTab, false);
    v.fixed([&] { p.caret.lockScroll = false; });
    v.boolean("NextLine", p.caret.nextLine, true);
    v.boolean("TabIndent", p.caret.tabIndent, false);
    v.boolean("SoftTab", p.caret.softTab, true);
    v.integer("TabSize", p.caret.tabSpaceCount, 4);
    v.boolean("SelMove", p.caret.selMove, true);
    v.fixed([&] { p.caret.keepCaret = true; });
    visitMark(v, "EOF", p.marks.eofMark, 0x808000u, true);
    visitMark(v, "CR", p.marks.retMark, 0x808000u, true);
    visitMark(v, "UL", p.marks.underline, 0x800080u, true);
    visitMark(v, "TAB", p.marks.tabMark, 0xC0C0C0u, true);
    visitMark(v, "SemiSpace", p.marks.semiSpaceMark, noColor, false);
    visitMark(v, "Space", p.marks.spaceMark, 0xC0C0C0u, true);
    v.fixed([&] {
        p.view.commenter = "--";
        p.view.quotation = "'";
        p.view.doubleQuotation = "'";
    });
    ViewColors& colors = p.view.colors;
    visitColorGroup(v, "Comment", colors.comment, { 0x008000u, noColor, false });
    v.fixed([&] { p.view.brackets = { Bracket { "/*", "*/", colors.comment.color, colors.comment.bkColor } }; });
    visitColorGroup(v, "Str", colors.str, { 0x0000FFu, noColor, false });
    visitColorGroup(v, "Symbol", colors.symbol, { 0x0063C6u, noColor, false });
    visitColorGroup(v, "Int", colors.number, { 0xFF0000u, noColor, false });
    visitColorGroup(v, "Reserve", colors.reserve, { 0x800000u, noColor, true });
    visitColorGroup(v, "Hit", colors.hit, { 0x000000u, 0x00FFFFu, false });
    visitColorGroup(v, "Select", colors.select, { 0xFFFFFFu, 0x800000u, false });
    v.boolean("WordWrap", p.wordWrap, false, Saved::No);
    v.integer("WrapByte", p.wrapOption.wrapByte, 200, Saved::No);
    v.boolean("CodeAssistCallOfDot", o.CodeAssistCallOfDot, true);
    v.boolean("CodeAssistDelayShow", o.CodeAssistDelayShow, true);
    v.integer("CodeAssistDelayTime", o.CodeAssistDelayTime, 800);
    v.boolean("ShowToolPalette", o.ShowToolPalette, true);
}

class EditorValueReader
{
public:
    explicit EditorValueReader(const TklRegistry& registry)
        : m_registry(registry)
    {
    }
    void text(const QString& name, QString& field, const QString& defaultValue)
    {
        field = m_registry.GetString(name, defaultValue);
    }
    template <class T, class D> void integer(const QString& name, T& field, D defaultValue, Saved = Saved::Yes)
    {
        field = T(m_registry.GetInteger(name, qint32(defaultValue)));
    }
    void boolean(const QString& name, bool& field, bool defaultValue, Saved = Saved::Yes)
    {
        field = m_registry.GetBool(name, defaultValue);
    }
    void styleFlag(const QString& name, TextStyles& style, TextStyle flag, bool defaultValue)
    {
        style.setFlag(flag, m_registry.GetBool(name, defaultValue));
    }
    template <class F> void fixed(F&& set) { set(); }

private:
    const TklRegistry& m_registry;
};

class EditorValueWriter
{
public:
    explicit EditorValueWriter(TklRegistry& registry)
        : m_registry(registry)
    {
    }
    void text(const QString& name, const QString& field, const QString&) { m_registry.writeString(name, field); }
    template <class T, class D> void integer(const QString& name, T field, D, Saved saved = Saved::Yes)
    {
        if (saved == Saved::Yes)
            m_registry.writeInteger(name, qint32(field));
    }
    void boolean(const QString& name, bool field, bool, Saved saved = Saved::Yes)
    {
        if (saved == Saved::Yes)
            m_registry.writeBool(name, field);
    }
    void styleFlag(const QString& name, TextStyles style, TextStyle flag, bool)
    {
        m_registry.writeBool(name, style.testFlag(flag));
    }
    template <class F> void fixed(F&&) { }

private:
    TklRegistry& m_registry;
};

void discardOlderLayout(TklRegistry& registry)
{
    bool current = false;
    {
        OpenKeyScope key(registry, kEditorKey);
        current = registry.valueExists(kVersionMarker);
        key.close();
    }
    if (!current)
        registry.deleteKey(kEditorKey);
}

} // namespace

void LoadEditorSettings(
    TklRegistry& registry, TklMemoProp& prop, TEditorOption& option, const QStringList& reserveWords)
{
    discardOlderLayout(registry);
    OpenKeyScope key(registry, kEditorKey);
    prop.reserveWordList = reserveWords;
    EditorValueReader reader(registry);
    visitEditorValues(reader, prop, option);
    key.close();
}

void SaveEditorSettings(TklRegistry& registry, const TklMemoProp& prop, const TEditorOption& option)
{
    TklMemoProp values = prop;
    TEditorOption options = option;
    OpenKeyScope key(registry, kEditorKey);
    EditorValueWriter writer(registry);
    visitEditorValues(writer, values, options);
    key.close();
}
