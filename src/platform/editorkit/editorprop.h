#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::editorkit {

// A colour as 0x00BBGGRR (blue, green, red bytes).
using ColorValue = quint32;
// Leaves the control's own colour in place.
inline constexpr ColorValue noColor = 0x1FFFFFFF;

// The colour for Qt; an invalid QColor for noColor.
QColor toQColor(ColorValue value);

struct FontSpec
{
    QString name;
    int size = 10; // points
    ColorValue color = 0;
    bool fixedPitch = false;
    bool operator==(const FontSpec&) const = default;
};

// The editors' font until their settings name another.
inline constexpr char16_t kDefaultEditorFontName[] = u"ＭＳ ゴシック";

// Family, point size and pitch; the colour is not part of a QFont.
QFont toQFont(const FontSpec& spec);

struct Margins
{
    int top = 0;
    int left = 0;
    int character = 0; // between characters
    int line = 0; // between lines
    bool operator==(const Margins&) const = default;
};

enum class NumberMode { Row, Line };

// The line-number bar on the left.
struct LeftBar
{
    bool visible = false;
    bool zeroBase = false; // numbers start at 0
    bool zeroLead = false; // numbers padded with leading zeros
    ColorValue color = 0;
    ColorValue bkColor = noColor;
    NumberMode showNumberMode = NumberMode::Line;
    int leftMargin = 0;
    int rightMargin = 0;
    int column = 0; // digits
    bool operator==(const LeftBar&) const = default;
};

struct Ruler
{
    bool visible = false;
    ColorValue color = 0;
    ColorValue bkColor = noColor;
    ColorValue markColor = 0;
    int gaugeRange = 10;
    bool operator==(const Ruler&) const = default;
};

// The bar of row marks between the line numbers and the text.
struct ImageBar
{
    bool visible = false;
    int leftMargin = 0;
    int digitWidth = 0;
    int markWidth = 0;
    int rightMargin = 0;
    bool operator==(const ImageBar&) const = default;
};

enum class ScrollBars { None, Horizontal, Vertical, Both };

struct CaretOptions
{
    bool autoCursor = false;
    bool autoIndent = false;
    bool backSpaceUnIndent = false;
    bool freeCaret = false; // the caret may stand beyond the end of a line
    bool inTab = false;
    bool keepCaret = false;
    bool lockScroll = false;
    bool nextLine = false;
    bool selMove = false; // a selection can be dragged
    bool softTab = false;
    bool tabIndent = false;
    int tabSpaceCount = 4;
    bool operator==(const CaretOptions&) const = default;
};

// One visible mark for an invisible character or the end of the text.
struct Mark
{
    ColorValue color = 0;
    bool visible = false;
    bool operator==(const Mark&) const = default;
};

struct Marks
{
    Mark eofMark;
    Mark retMark;
    Mark underline; // the caret row's underline
    Mark tabMark;
    Mark semiSpaceMark; // half-width blank
    Mark spaceMark; // full-width blank
    bool operator==(const Marks&) const = default;
};

enum class TextStyle : quint8 { Bold = 0x1, Underline = 0x2 };
Q_DECLARE_FLAGS(TextStyles, TextStyle)

// How one kind of text is coloured.
struct ColorGroup
{
    bool visible = true;
    ColorValue color = noColor;
    ColorValue bkColor = noColor;
    TextStyles style;
    bool operator==(const ColorGroup&) const = default;
};

struct ViewColors
{
    ColorGroup comment;
    ColorGroup str;
    ColorGroup symbol;
    ColorGroup number;
    ColorGroup reserve; // reserved words
    ColorGroup hit; // search hits
    ColorGroup select; // the selection
    bool operator==(const ViewColors&) const = default;
};

// A pair of delimiters whose enclosed text (across lines) is coloured as one.
struct Bracket
{
    QString left;
    QString right;
    ColorValue color = noColor;
    ColorValue bkColor = noColor;
    bool operator==(const Bracket&) const = default;
};

struct ViewSettings
{
    QString commenter; // starts a comment up to the end of the line
    QString quotation;
    QString doubleQuotation;
    QList<Bracket> brackets;
    ViewColors colors;
    bool operator==(const ViewSettings&) const = default;
};

struct WrapOptions
{
    int wrapByte = 80; // wrap width in half-width characters
    bool operator==(const WrapOptions&) const = default;
};

// The persistent settings of a text editor control, kept apart from any control so that one set can be
// edited and then handed to many editors.
struct EditorProp
{
    FontSpec font { QString::fromUtf16(kDefaultEditorFontName), 10, 0, true };
    ColorValue color = noColor; // the text area's background
    Margins margin;
    LeftBar leftbar;
    Ruler ruler;
    ImageBar imagebar;
    ScrollBars scrollBars = ScrollBars::Both;
    CaretOptions caret;
    Marks marks;
    ViewSettings view;
    QStringList reserveWordList;
    bool wordWrap = false;
    WrapOptions wrapOption;
    bool operator==(const EditorProp&) const = default;
};

} // namespace platform::editorkit

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::editorkit::TextStyles)
