#include "platform/editorkit/editor.h"
#include "platform/editorkit/editorruler.h"
#include "platform/editorkit/syntaxlexer.h"
#include "support/qtprinters.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::editorkit;

namespace {

// An editor with a text, shown so that it takes keys and draws.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(600, 300);
        editor.show();
        editor.setFocus();
    }

    void SetText(const QStringList& lines) { editor.SetText(lines.join(QStringLiteral("\r\n"))); }

    void SelectRange(int fromRow, int fromIndex, int toRow, int toIndex)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, long(editor.PositionOf(fromRow, fromIndex)),
            long(editor.PositionOf(toRow, toIndex)));
    }

    int StyleAt(int row, int index)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, long(editor.PositionOf(row, index))));
    }

    TEditor editor;
};

TEST_F(EditorTest, LineCommentToggleInStreamModeWorksOnWholeRows)
{
    struct Case
    {
        QStringList text;
        int fromRow, fromIndex, toRow, toIndex;
        QStringList expected;
    };
    const Case cases[] = {
        // one row without a comment, so every row gets "--" at its very start
        { { "a", "  --b", "--c" }, 0, 0, 2, 1, { "--a", "--  --b", "----c" } },
        // every row commented: the first "--" of each goes
        { { "--a", "  --b", "----c" }, 0, 1, 2, 2, { "a", "  b", "--c" } },
        // a selection ending at the very start of a row leaves that row out
        { { "r1", "r2", "r3", "r4", "r5" }, 2, 0, 4, 0, { "r1", "r2", "--r3", "--r4", "r5" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.join(u'|').toStdString());
        SetText(c.text);
        SelectRange(c.fromRow, c.fromIndex, c.toRow, c.toIndex);
        editor.SelCommentOut();
        EXPECT_EQ(editor.Lines(), c.expected);
        EXPECT_TRUE(editor.Selected());
        editor.Undo();
        EXPECT_EQ(editor.Lines(), c.text) << "one undo step";
    }
}

TEST_F(EditorTest, LineCommentToggleWithoutSelectionTakesTheCaretRowAndLeavesNoSelection)
{
    SetText({ "select 1", "from dual" });
    editor.SetCaretCharIndex(1, 3);
    editor.SelCommentOut();
    EXPECT_EQ(editor.Lines(), (QStringList { "select 1", "--from dual" }));
    EXPECT_FALSE(editor.Selected());
    editor.SelCommentOut();
    EXPECT_EQ(editor.Lines(), (QStringList { "select 1", "from dual" }));
}

TEST_F(EditorTest, LineCommentToggleInBoxModeInsertsAtTheLeftEdgeAndSkipsShortRows)
{
    SetText({ "ab  x", "a", "abcdef" });
    editor.SetSelectionMode(smBox);
    editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, long(editor.PositionOf(0, 2)));
    editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, long(editor.PositionOf(2, 4)));
    editor.SelCommentOut();
    EXPECT_EQ(editor.Lines(), (QStringList { "ab--  x", "a", "ab--cdef" }));
}

TEST_F(EditorTest, WrappedLinesAreNotToggled)
{
    EditorProp prop;
    prop.wordWrap = true;
    prop.wrapOption.wrapByte = 200;
    editor.ApplyProp(prop);
    editor.resize(200, 300);
    SetText({ QString(200, u'x'), "short" });
    QApplication::processEvents();
    SelectRange(0, 0, 1, 2);
    editor.SelCommentOut();
    EXPECT_EQ(editor.Lines(), (QStringList { QString(200, u'x'), "--short" }));
}

TEST_F(EditorTest, OffsetsCountEveryCharacterAndALineBreakAsTwo)
{
    SetText({ "あいう", "SELECT" });
    SelectRange(0, 1, 1, 3);
    EXPECT_EQ(editor.SelStart(), 1);
    EXPECT_EQ(editor.SelLength(), 2 + 2 + 3);
    EXPECT_EQ(editor.SelText(), QStringLiteral("いう\r\nSEL"));
    editor.SetSelStart(5);
    editor.SetSelLength(3);
    EXPECT_EQ(editor.SelText(), QStringLiteral("SEL"));
    EXPECT_EQ(editor.Row(), 1);
    EXPECT_EQ(editor.Col(), 3) << "the caret stands at the selection's end";
}

TEST_F(EditorTest, DisplayColumnsExpandTabsAndCountDoubleByteCharactersTwice)
{
    SetText({ "\tあa" });
    EXPECT_EQ(editor.CharToCol(0, 1), 4);
    EXPECT_EQ(editor.CharToCol(0, 2), 6);
    EXPECT_EQ(editor.ColToChar(0, 5), 1);
    EXPECT_EQ(editor.ColToChar(0, 6), 2);
    editor.SetRowCol(99, 99999);
    EXPECT_EQ(editor.Row(), 0);
    EXPECT_EQ(editor.CaretCharIndex(), 3);
}

TEST_F(EditorTest, RulerStandsAboveTheTextAndMarksTheCaretColumn)
{
    EditorProp prop;
    prop.font.name = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    prop.font.fixedPitch = true;
    prop.margin.top = 5;
    prop.ruler.visible = true;
    editor.ApplyProp(prop);
    SetText({ QStringLiteral("\tab") + QString(300, u'x') });
    const EditorRuler* ruler = editor.RulerBar();
    ASSERT_TRUE(ruler->isVisible());
    EXPECT_EQ(editor.viewport()->y(), ruler->geometry().bottom() + 1 + prop.margin.top);

    for (const int charIndex : { 0, 2, 3, 250 }) {
        editor.SetCaretCharIndex(0, charIndex);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ruler->MarkColumn() == editor.Col(); })) << charIndex;
        EXPECT_EQ(ruler->MarkColumn(), editor.Col()) << charIndex;
        const long caretX = editor.SendScintilla(
            QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, long(editor.PositionOf(0, charIndex)));
        EXPECT_NEAR(ruler->ColumnX(ruler->MarkColumn()), caretX, 1) << charIndex;
    }

    prop.ruler.visible = false;
    editor.ApplyProp(prop);
    EXPECT_FALSE(ruler->isVisible());
    EXPECT_EQ(editor.viewport()->y(), editor.frameWidth() + prop.margin.top);
}

TEST_F(EditorTest, RulerColumnsMatchTheTextFarOutInALongRow)
{
    // A row of 200,000 characters of one letter, and a row of statements with tabs and Japanese literals,
    // coloured, so that reserved words are drawn bold, in the program's default font and in a fixed-pitch font
    // whose Japanese characters, taken from another font, are not two columns wide; in the statements every
    // character shown of the 45 on either side of the caret is checked.
    const QString statement = QStringLiteral("SELECT\tE.ENAME, 'テスト' AS NOTE FROM EMP E; ");
    struct Case
    {
        const char* name;
        QString font;
        QString row;
        QList<int> carets;
        int step;
    };
    const Case cases[] = {
        { "letters", QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
            QStringLiteral("\tab") + QString(200000, u'x'), { 250, 150000, 199990 }, 45 },
        { "statements", QStringLiteral("ＭＳ ゴシック"), statement.repeated(60), { 250, 2250 }, 1 },
        { "statements in a font without Japanese", QFontDatabase::systemFont(QFontDatabase::FixedFont).family(),
            statement.repeated(60), { 250, 2250 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorProp prop;
        prop.font.name = c.font;
        prop.font.fixedPitch = true;
        prop.ruler.visible = true;
        prop.reserveWordList = QStringList { QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("AS") };
        prop.view.colors.reserve.visible = true;
        prop.view.colors.reserve.style = TextStyle::Bold;
        editor.ApplyProp(prop);
        SetText({ c.row });
        const EditorRuler* ruler = editor.RulerBar();
        long textLeft = editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT);
        for (int margin = 0; margin < kMarginCount; ++margin)
            textLeft += editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, long(margin));
        for (const int charIndex : c.carets) {
            editor.SetCaretCharIndex(0, charIndex);
            QApplication::processEvents();
            EXPECT_EQ(ruler->MarkColumn(), editor.Col()) << charIndex;
            int shown = 0;
            for (int other = charIndex - 45; other < std::min(charIndex + 45, int(c.row.size())); other += c.step) {
                const long otherX = editor.SendScintilla(
                    QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, long(editor.PositionOf(0, other)));
                if (otherX < textLeft || otherX >= editor.viewport()->width())
                    continue; // scrolled out of the text area
                ++shown;
                EXPECT_EQ(ruler->ColumnAt(int(otherX)), editor.CharToCol(0, other)) << charIndex << " " << other;
                EXPECT_NEAR(ruler->ColumnX(editor.CharToCol(0, other)), otherX, 1) << charIndex << " " << other;
            }
            EXPECT_GT(shown, 0) << charIndex;
        }
    }
}

// The wrapper's setWrapMode keeps only the caret's row laid out, so that a long row elsewhere on the page was
// measured anew at every blink of the caret.
TEST_F(EditorTest, SettingsKeepTheRowsOfThePageLaidOut)
{
    for (const bool wrap : { false, true, false }) {
        EditorProp prop;
        prop.wordWrap = wrap;
        editor.ApplyProp(prop);
        EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
            wrap ? QsciScintillaBase::SC_CACHE_DOCUMENT : QsciScintillaBase::SC_CACHE_PAGE);
        EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE),
            wrap ? QsciScintillaBase::SC_WRAP_CHAR : QsciScintillaBase::SC_WRAP_NONE);
    }
}

TEST_F(EditorTest, ANewTextIsShownFromItsLeftEdge)
{
    SetText({ QString(2000, u'x') });
    editor.SetCaretCharIndex(0, 2000);
    editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    ASSERT_GT(editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    SetText({ QString(2000, u'y') });
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
}

TEST_F(EditorTest, LineCountsFollowTheFinalLineBreak)
{
    struct Case
    {
        QString text;
        int lines;
        int numbered;
    };
    for (const Case& c : { Case { "", 0, 1 }, Case { "a", 1, 1 }, Case { "a\r\n", 1, 2 }, Case { "a\nb", 2, 2 } }) {
        editor.SetText(c.text);
        EXPECT_EQ(editor.LineCount(), c.lines) << c.text.toStdString();
        EXPECT_EQ(editor.GetLineNumberCount(), c.numbered) << c.text.toStdString();
    }
    EXPECT_EQ(editor.Text(), QStringLiteral("a\r\nb"));
}

TEST_F(EditorTest, RowMarksAreKeptPerRowAsOneSet)
{
    SetText({ "a", "b", "c" });
    editor.SetListRowMarks(1, TRowMarks(0b1000'0000'0000'0101));
    EXPECT_EQ(editor.GetListRowMarks(1), TRowMarks(0b1000'0000'0000'0101));
    EXPECT_EQ(editor.GetListRowMarks(0), TRowMarks(0));
    editor.SetListRowMarks(1, TRowMarks(0b100));
    EXPECT_EQ(editor.GetListRowMarks(1), TRowMarks(0b100));
}

TEST_F(EditorTest, TextIsDrawnInAFixedPitchFontUnderTheWindowsNamesOfTheSettings)
{
    const auto widthOf = [](TEditor& target, const char* text) {
        return target.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, 0UL, text);
    };
    EXPECT_EQ(widthOf(editor, "iiiiii"), widthOf(editor, "WWWWWW")) << "a new editor starts in the editor font";
    for (const QString& name : { QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic") }) {
        EditorProp prop;
        prop.font.name = name;
        editor.ApplyProp(prop);
        EXPECT_EQ(widthOf(editor, "iiiiii"), widthOf(editor, "WWWWWW")) << name.toStdString();
    }
}

TEST_F(EditorTest, BoxSelectionTravelsThroughTheClipboardInItsOwnFormat)
{
    SetText({ "abcd", "efgh" });
    editor.SetSelectionMode(smBox);
    editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, long(editor.PositionOf(0, 1)));
    editor.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, long(editor.PositionOf(1, 3)));
    editor.copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(kBoxClipboardFormat));

    TEditor target;
    target.SetText(QStringLiteral("1234\r\n5678"));
    target.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, long(target.PositionOf(0, 2)));
    target.paste();
    EXPECT_EQ(target.Lines(), (QStringList { "12bc34", "56fg78" }));
}

TEST_F(EditorTest, HeldAltMakesTheNextSelectionUseTheOtherMode)
{
    SetText({ "abcd", "efgh" });
    editor.KeyDownAltKey = true;
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.SelectionMode(), smBox);
    EXPECT_TRUE(editor.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));

    editor.CleanSelection();
    EXPECT_FALSE(editor.KeyDownAltKey);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.SelectionMode(), smLine);
    EXPECT_FALSE(editor.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
}

TEST_F(EditorTest, EditingKeysActAndStrayControlCharactersAreNotTyped)
{
    // Each key is sent with the text a desktop sends for it: Backspace arrives as "\b".
    struct Case
    {
        const char* name;
        int key;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        { "backspace", Qt::Key_Backspace, QStringLiteral("\b"), QStringLiteral("ac") },
        { "delete", Qt::Key_Delete, QStringLiteral("\x7f"), QStringLiteral("ab") },
        { "return", Qt::Key_Return, QStringLiteral("\r"), QStringLiteral("ab\r\nc") },
        { "tab", Qt::Key_Tab, QStringLiteral("\t"), QStringLiteral("ab\tc") },
        { "letter", Qt::Key_X, QStringLiteral("x"), QStringLiteral("abxc") },
        { "stray control character", Qt::Key_unknown, QStringLiteral("\x01"), QStringLiteral("abc") },
        { "stray backspace character", Qt::Key_unknown, QStringLiteral("\b"), QStringLiteral("abc") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText({ "abc" });
        editor.SetCaretCharIndex(0, 2);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        QApplication::sendEvent(&editor, &press);
        EXPECT_EQ(editor.Text(), c.expected);
    }
}

TEST_F(EditorTest, CompletionRequestsOnDotControlSpaceAndF6)
{
    QSignalSpy requests(&editor, &TEditor::codeAssistRequested);
    editor.CodeAssistCallOfDot = true;
    QTest::keyClicks(&editor, QStringLiteral("E."));
    EXPECT_EQ(editor.Text(), QStringLiteral("E."));
    EXPECT_EQ(requests.count(), 1);

    editor.CodeAssistCallOfDot = false;
    QTest::keyClicks(&editor, QStringLiteral("."));
    EXPECT_EQ(requests.count(), 1);
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(editor.Text(), QStringLiteral("E..")) << "no blank is typed";

    editor.setReadOnly(true);
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(requests.count(), 2);
    QTest::keyClick(&editor, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(requests.count(), 3);
}

TEST_F(EditorTest, CompletionDelayIsCancelledWhenTheCaretMoves)
{
    editor.CodeAssistCallOfDot = true;
    editor.CodeAssistDelayShow = true;
    editor.CodeAssistDelayTime = 300;
    QSignalSpy requests(&editor, &TEditor::codeAssistRequested);
    QTimer::singleShot(50, &editor, [this] { editor.PutStringToLine(QStringLiteral("X")); });
    QTest::keyClicks(&editor, QStringLiteral("."));
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(editor.Text(), QStringLiteral(".X"));

    QTest::keyClicks(&editor, QStringLiteral("."));
    EXPECT_EQ(requests.count(), 1) << "the caret rested for the delay";

    editor.CodeAssistDelayTime = -1;
    EXPECT_FALSE(editor.WaitCodeAssistDelay());
}

TEST_F(EditorTest, ColouringFollowsTheViewSettingsAndTheReservedWords)
{
    EditorProp prop;
    prop.view.commenter = "--";
    prop.view.quotation = "'";
    prop.view.doubleQuotation = "'";
    prop.view.brackets = { Bracket { "/*", "*/" } };
    prop.reserveWordList = { "FROM", "SELECT" };
    editor.ApplyProp(prop);
    SetText({ "select 'a--b' from t -- note", "/* one", "two */ 12 + x" });
    EXPECT_EQ(StyleAt(0, 0), SyntaxLexer::Reserve);
    EXPECT_EQ(StyleAt(0, 9), SyntaxLexer::Str);
    EXPECT_EQ(StyleAt(0, 14), SyntaxLexer::Reserve);
    EXPECT_EQ(StyleAt(0, 19), SyntaxLexer::Default);
    EXPECT_EQ(StyleAt(0, 24), SyntaxLexer::Comment);
    EXPECT_EQ(StyleAt(2, 1), SyntaxLexer::BracketComment) << "the bracket carries over the line break";
    EXPECT_EQ(StyleAt(2, 7), SyntaxLexer::Number);
    EXPECT_EQ(StyleAt(2, 10), SyntaxLexer::Symbol);
    EXPECT_EQ(StyleAt(2, 12), SyntaxLexer::Default);

    prop.view.colors.reserve.visible = false;
    editor.ApplyProp(prop);
    EXPECT_EQ(StyleAt(0, 0), SyntaxLexer::Default) << "a hidden group is drawn as plain text";
}

TEST(SyntaxLexerReportMode, ColoursOnlyTheHeadingsOfTheList)
{
    SyntaxLexer lexer;
    lexer.SetReserveWords({ "KLSTSLoad Profile", "KLSTSTop 5 Timed Events" });
    const QByteArray heading = "Load Profile";
    EXPECT_TRUE(lexer.IsReserved(heading, 0, 4));
    EXPECT_TRUE(lexer.IsReserved(heading, 5, 12));
    const QByteArray longer = "Load Profile x";
    EXPECT_FALSE(lexer.IsReserved(longer, 0, 4)) << "the report text runs on over a single blank";
    const QByteArray other = "Load";
    EXPECT_FALSE(lexer.IsReserved(other, 0, 4));
    const QByteArray timed = "Top 5 Timed Events";
    EXPECT_TRUE(lexer.IsReserved(timed, 6, 11));

    lexer.SetReserveWords({ "FROM", "SELECT" });
    const QByteArray word = "from x";
    EXPECT_TRUE(lexer.IsReserved(word, 0, 4));
    EXPECT_FALSE(lexer.IsReserved(word, 5, 6));
}

} // namespace

namespace {

// How many pixels of the colour lie in the rectangle of the editor's text area.
int PixelsOfColor(TEditor& editor, const QRect& area, const QColor& color)
{
    QApplication::processEvents();
    const QImage image = editor.viewport()->grab().toImage();
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            count += QColor(image.pixel(x, y)).rgb() == color.rgb();
    return count;
}

} // namespace

// The return, end-of-text and caret-row marks are drawn in their own colours, and only when shown; the
// underline follows the caret to another row.
TEST_F(EditorTest, TextMarksAreDrawnInTheirColoursOnlyWhenShown)
{
    const QColor ret(0xFF, 0x00, 0x00);
    const QColor eof(0x00, 0x00, 0xFF);
    const QColor underline(0x00, 0xFF, 0x00);
    SetText({ "abc", "de" });
    const auto lineArea = [&](int row) {
        const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(row));
        const int x = int(editor.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, end));
        const int y = int(editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, end));
        const int height = int(editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, long(row)));
        return QRect(x, y, 80, height);
    };
    const auto rowArea = [&](int row) {
        const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(row));
        const int y = int(editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start));
        const int height = int(editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, long(row)));
        return QRect(0, y, editor.viewport()->width(), height);
    };
    for (const bool shown : { true, false }) {
        EditorProp prop;
        prop.marks.retMark = { 0x0000FF, shown }; // colours are stored as 0x00BBGGRR
        prop.marks.eofMark = { 0xFF0000, shown };
        prop.marks.underline = { 0x00FF00, shown };
        editor.ApplyProp(prop);
        editor.SetCaretCharIndex(0, 0);
        EXPECT_EQ(PixelsOfColor(editor, lineArea(0), ret) > 0, shown);
        EXPECT_EQ(PixelsOfColor(editor, lineArea(1), eof) > 0, shown);
        EXPECT_EQ(PixelsOfColor(editor, lineArea(1), ret), 0) << "the last line has no line break";
        EXPECT_EQ(PixelsOfColor(editor, rowArea(0), underline) > 0, shown);
        editor.SetCaretCharIndex(1, 1);
        EXPECT_EQ(PixelsOfColor(editor, rowArea(0), underline), 0);
        EXPECT_EQ(PixelsOfColor(editor, rowArea(1), underline) > 0, shown);
    }
}

// With the view scrolled right past the ends of short lines, their marks stay out of the line-number margin.
TEST_F(EditorTest, MarksOfLinesScrolledOutStayOutOfTheMargins)
{
    const QColor ret(0xFF, 0x00, 0x00);
    EditorProp prop;
    prop.marks.retMark = { 0x0000FF, true };
    prop.leftbar.visible = true;
    prop.leftbar.column = 4;
    editor.ApplyProp(prop);
    SetText({ "abcdef", "abcdef", QString(400, u'x'), "abcdef" });
    // The ends of the short lines lie a little left of the text's edge, under the margins.
    const QByteArray shortLine("abcdef");
    const long plainStyle = StyleAt(0, 0);
    const long lineWidth = editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, plainStyle, shortLine.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, lineWidth + 10);
    ASSERT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), lineWidth + 10);
    const int margins = int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0L)
        + editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1L));
    ASSERT_GT(margins, 0);
    EXPECT_EQ(PixelsOfColor(editor, QRect(0, 0, margins, editor.viewport()->height()), ret), 0);
}

// An arrow and a circle on one row (the debugger's current line and breakpoint) do not hide each other.
TEST_F(EditorTest, TwoRowMarksOfOneRowAreBothShown)
{
    SetText({ "a", "b", "c" });
    editor.SetListRowMarks(2, TRowMarks((1 << 1) | (1 << 2)));
    const auto drawnInRow0 = [&](TRowMarks marks) {
        editor.SetListRowMarks(0, marks);
        QApplication::processEvents();
        const QImage image = editor.viewport()->grab().toImage();
        const int height = int(editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L));
        const int from = int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0L));
        int right = from;
        for (int margin = 1; margin < kMarginCount; ++margin)
            right += int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, long(margin)));
        // Row 1 has no mark: its left bar is the background the marks are drawn on.
        int drawn = 0;
        for (int y = 0; y < height; ++y)
            for (int x = from; x < right; ++x)
                drawn += image.pixel(x, y) != image.pixel(x, height + y) ? 1 : 0;
        return drawn;
    };
    const int arrow = drawnInRow0(TRowMarks(1 << 1));
    const int circle = drawnInRow0(TRowMarks(1 << 2));
    ASSERT_GT(arrow, 0);
    ASSERT_GT(circle, 0);
    EXPECT_EQ(drawnInRow0(TRowMarks((1 << 1) | (1 << 2))), arrow + circle);
}

// A text grown to 6-digit line numbers widens the margin so that they are not cut.
TEST_F(EditorTest, TheLineNumberMarginFitsTheLastLinesNumber)
{
    EditorProp prop;
    prop.leftbar.visible = true;
    prop.leftbar.column = 4;
    editor.ApplyProp(prop);
    SetText(QStringList(150000, QStringLiteral("x")));
    const QByteArray number("150000");
    const long needed = editor.SendScintilla(
        QsciScintillaBase::SCI_TEXTWIDTH, long(QsciScintillaBase::STYLE_LINENUMBER), number.constData());
    EXPECT_GT(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0L), needed);
}

// A text over the large-text size: the wrapper's notices after each change, which count the characters from the
// start of the text to the change, stay off; the editor still reports its changes once the event loop is back,
// widens the line numbers' margin and, shrunk again, edits as before.
TEST_F(EditorTest, ALargeTextReportsItsChangesWithoutTheWrappersCountingNotices)
{
    EditorProp prop;
    prop.leftbar.visible = true;
    prop.leftbar.column = 4;
    editor.ApplyProp(prop);
    const auto textInterface = [this] {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
        return accessible ? accessible->textInterface() : nullptr;
    };
    const auto insertNotices = [](const QSignalSpy& notices) {
        return std::count_if(notices.cbegin(), notices.cend(),
            [](const QList<QVariant>& notice) { return notice[1].toInt() & QsciScintillaBase::SC_MOD_INSERTTEXT; });
    };
    EXPECT_NE(textInterface(), nullptr);

    const QStringList rows(99999, QStringLiteral("SELECT 1"));
    ASSERT_GT(rows.join(QStringLiteral("\r\n")).size(), kLargeTextBytes);
    QSignalSpy changes(&editor, &QsciScintilla::textChanged);
    SetText(rows);
    ASSERT_TRUE(editor.LargeText());
    EXPECT_EQ(changes.size(), 1) << "told at once after a new text";
    EXPECT_EQ(textInterface(), nullptr);

    QSignalSpy notices(&editor, &QsciScintillaBase::SCN_MODIFIED);
    QSignalSpy lineChanges(&editor, &QsciScintilla::linesChanged);
    editor.SetCaretCharIndex(99998, 8);
    QTest::keyClick(&editor, Qt::Key_X);
    QTest::keyClick(&editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(insertNotices(notices), 0);
    EXPECT_EQ(editor.Line(99998), QStringLiteral("SELECT 1x"));
    EXPECT_GE(changes.size(), 2);
    EXPECT_EQ(lineChanges.size(), 1);
    const long needed = editor.SendScintilla(
        QsciScintillaBase::SCI_TEXTWIDTH, long(QsciScintillaBase::STYLE_LINENUMBER), QByteArray("100000").constData());
    EXPECT_GT(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0L), needed);

    SetText({ QStringLiteral("SELECT 1") });
    EXPECT_FALSE(editor.LargeText());
    EXPECT_NE(textInterface(), nullptr);
    changes.clear();
    notices.clear();
    QTest::keyClick(&editor, Qt::Key_X);
    EXPECT_EQ(changes.size(), 1) << "told at once in a small text";
    EXPECT_EQ(insertNotices(notices), 1);
}
