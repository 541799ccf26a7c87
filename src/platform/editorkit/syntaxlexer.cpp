/*
 * Colours an editor's text by scanning its bytes once from left to right. SetView and
 * SetReserveWords store the delimiters, words and colours; styleText then cuts the text into
 * comments, bracketed and quoted runs, numbers, words and symbols, and hands each run of one style
 * to the control. Brackets and quotes may stay open across lines, so the scan's state at each line
 * end is saved as the control's line state, and a later call resumes from it: 0 for nothing open,
 * the bracket pair's index plus one, or one of the two quote states.
 */
#include "platform/editorkit/syntaxlexer.h"

#include <Qsci/qsciscintilla.h>

#include <cstring>

namespace platform::editorkit {

namespace {

constexpr int kQuoteState = 64;
constexpr int kDoubleQuoteState = 65;
const QString kReportPrefix = QStringLiteral("KLSTS");

bool IsWordByte(unsigned char c)
{
    // Every byte of a non-ASCII character in UTF-8 is 0x80 or more, so such characters count as
    // word characters and are never split.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'
        || c == '#' || c >= 0x80;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWith(const char* text, int pos, int end, const QByteArray& token)
{
    // An empty token never matches, which turns off a delimiter left blank in the settings; a
    // match of no length would also keep the scan from advancing.
    return !token.isEmpty() && end - pos >= token.size()
        && std::memcmp(text + pos, token.constData(), token.size()) == 0;
}

// A character that continues a report heading: "(", ")", "-", a digit from 1 to 9 or an ASCII letter.
bool ContinuesHeading(unsigned char c)
{
    return c == '(' || c == ')' || c == '-' || (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z')
        || (c >= 'a' && c <= 'z');
}

} // namespace

SyntaxLexer::SyntaxLexer(QObject* parent)
    : QsciLexerCustom(parent)
{
}

QString SyntaxLexer::description(int style) const
{
    // QScintilla takes an empty description to mean that the style number is not in use.
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case BracketComment:
        return QStringLiteral("Bracketed comment");
    case Str:
        return QStringLiteral("String");
    case Number:
        return QStringLiteral("Number");
    case Reserve:
        return QStringLiteral("Reserved word");
    case Symbol:
        return QStringLiteral("Symbol");
    default:
        return {};
    }
}

void SyntaxLexer::SetView(const ViewSettings& view, const FontSpec& font, ColorValue background)
{
    m_view = view;
    const QFont baseFont = toQFont(font);
    QColor baseColor = toQColor(font.color);
    if (!baseColor.isValid())
        baseColor = Qt::black;
    QColor basePaper = toQColor(background);
    if (!basePaper.isValid())
        basePaper = Qt::white;
    setDefaultFont(baseFont);
    setDefaultColor(baseColor);
    setDefaultPaper(basePaper);

    // A colour that is not set falls back to the base text or background colour, and a hidden
    // group lends neither bold nor underline.
    const auto apply = [&](Style style, const ColorGroup* group, ColorValue color, ColorValue bkColor) {
        QFont styleFont = baseFont;
        if (group && group->visible) {
            styleFont.setBold(group->style.testFlag(TextStyle::Bold));
            styleFont.setUnderline(group->style.testFlag(TextStyle::Underline));
        }
        const QColor fore = toQColor(color);
        const QColor back = toQColor(bkColor);
        setFont(styleFont, style);
        setColor(fore.isValid() ? fore : baseColor, style);
        setPaper(back.isValid() ? back : basePaper, style);
    };
    const ViewColors& colors = view.colors;
    apply(Default, nullptr, font.color, background);
    apply(Comment, &colors.comment, colors.comment.color, colors.comment.bkColor);
    // All bracket pairs share one style, so the colours of the first pair serve for every pair,
    // while bold and underline come from the comment group.
    if (!view.brackets.isEmpty())
        apply(BracketComment, &colors.comment, view.brackets.front().color, view.brackets.front().bkColor);
    else
        apply(BracketComment, &colors.comment, colors.comment.color, colors.comment.bkColor);
    apply(Str, &colors.str, colors.str.color, colors.str.bkColor);
    apply(Number, &colors.number, colors.number.color, colors.number.bkColor);
    apply(Reserve, &colors.reserve, colors.reserve.color, colors.reserve.bkColor);
    apply(Symbol, &colors.symbol, colors.symbol.color, colors.symbol.bkColor);
}

void SyntaxLexer::SetReserveWords(const QStringList& words)
{
    m_wordList = words;
    m_words.clear();
    m_headings.clear();
    // The first word alone decides between the two modes. Report headings are kept exactly as
    // given; ordinary words are stored in upper case, so that "select" in the text matches
    // "Select" in the list.
    m_reportMode = !words.isEmpty() && words.front().contains(kReportPrefix);
    if (m_reportMode) {
        m_headings = QSet<QString>(words.cbegin(), words.cend());
        return;
    }
    m_words.reserve(words.size());
    for (const QString& word : words)
        m_words.insert(word.toUpper().toUtf8());
}

int SyntaxLexer::StyleOf(Style style) const
{
    const ViewColors& colors = m_view.colors;
    const ColorGroup* group = nullptr;
    switch (style) {
    case Comment:
    case BracketComment:
        group = &colors.comment;
        break;
    case Str:
        group = &colors.str;
        break;
    case Number:
        group = &colors.number;
        break;
    case Reserve:
        group = &colors.reserve;
        break;
    case Symbol:
        group = &colors.symbol;
        break;
    default:
        break;
    }
    // A hidden group changes only the style handed to the control; the scan still recognises its
    // text, so a quote inside a hidden comment opens nothing.
    return group && !group->visible ? Default : style;
}

// In report mode the lookup key is the prefix plus the row from its very start to the end of the
// heading around the word. In the row "TOTAL AMOUNT  10" both words extend to "TOTAL AMOUNT", so
// both are looked up as "KLSTSTOTAL AMOUNT" and coloured alike.
bool SyntaxLexer::IsReserved(const QByteArray& row, int begin, int end) const
{
    if (!m_reportMode)
        return m_words.contains(row.mid(begin, end - begin).toUpper());
    int last = end;
    const auto at = [&row](int i) { return static_cast<unsigned char>(row.at(i)); };
    while (last < row.size()) {
        if (ContinuesHeading(at(last))) {
            ++last;
        } else if (at(last) == ' ' && last + 1 < row.size() && ContinuesHeading(at(last + 1))) {
            // One blank followed by a heading character belongs to the heading; two blanks in a
            // row end it.
            last += 2;
        } else {
            break;
        }
    }
    return m_headings.contains(kReportPrefix + QString::fromUtf8(row.left(last)));
}

void SyntaxLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || end <= start)
        return;
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    // States are saved for line ends only, so the scan has to go back to the start of the line and
    // take up the state the line before it ended with.
    start = int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    int state = line > 0 ? int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line - 1)) : 0;
    const int n = end - start;
    // The pointer leads into the control's own buffer, so the text must not change while the scan
    // reads it.
    const char* text
        = reinterpret_cast<const char*>(ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, start, long(n)));
    if (!text)
        return;

    // The text is compared byte by byte, so the delimiters are needed in UTF-8 as well.
    const QByteArray commenter = m_view.commenter.toUtf8();
    const QByteArray quote = m_view.quotation.toUtf8();
    const QByteArray doubleQuote = m_view.doubleQuotation.toUtf8();
    QList<QByteArray> lefts;
    QList<QByteArray> rights;
    for (const Bracket& bracket : m_view.brackets) {
        lefts.append(bracket.left.toUtf8());
        rights.append(bracket.right.toUtf8());
    }

    startStyling(start);
    Style current = Default;
    int runStart = 0;
    // Takes the start and style of the next token and hands over the run before it only when the
    // style changes, so equal neighbours merge. For "12 ab" with no reserved word, 2 bytes go out
    // as Number when the blank arrives, and the last 3 as Default after the loop.
    const auto put = [&](int from, Style style) {
        if (style == current)
            return;
        if (from > runStart)
            setStyling(from - runStart, StyleOf(current));
        runStart = from;
        current = style;
    };
    // A line break inside an open bracket or quote takes that run's style, so the run goes on
    // unbroken into the next line.
    const auto stateStyle = [&]() {
        if (state == kQuoteState || state == kDoubleQuoteState)
            return Str;
        return state > 0 ? BracketComment : Default;
    };

    int rowStart = 0;
    int i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            put(i, stateStyle());
            ++i;
            // Only "\n" finishes a line, so "\r\n" saves the state and advances the line number
            // once.
            if (c == '\n') {
                ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line++, long(state));
                rowStart = i;
            }
            continue;
        }
        // State 1 stands for the first pair, hence the index less one. The upper bound keeps a
        // state saved under a longer bracket list from reaching past the end.
        if (state > 0 && state <= lefts.size()) {
            const QByteArray& right = rights[state - 1];
            // Without the closing delimiter in this row the scan stops at the line break with the
            // state still open, and the next row comes back to this branch.
            int j = i;
            while (j < n && text[j] != '\n' && text[j] != '\r' && !StartsWith(text, j, n, right))
                ++j;
            if (StartsWith(text, j, n, right)) {
                j += right.size();
                state = 0;
            }
            put(i, BracketComment);
            i = j;
            continue;
        }
        if (state == kQuoteState || state == kDoubleQuoteState) {
            const QByteArray& q = state == kQuoteState ? quote : doubleQuote;
            int j = i;
            while (j < n && text[j] != '\n' && text[j] != '\r') {
                if (StartsWith(text, j, n, q)) {
                    // A doubled delimiter stands for itself and does not close the string: in
                    // 'it''s' the pair in the middle is skipped as two, and only the last quote
                    // sets the state to 0.
                    if (StartsWith(text, j + q.size(), n, q)) {
                        j += 2 * q.size();
                        continue;
                    }
                    j += q.size();
                    state = 0;
                    break;
                }
                ++j;
            }
            put(i, Str);
            i = j;
            continue;
        }
        // The order of the tests decides between delimiters that begin alike: the line comment
        // comes before the brackets, and these before the quotes. With the commenter "--" a
        // bracket "--[" would never open.
        if (StartsWith(text, i, n, commenter)) {
            int j = i;
            while (j < n && text[j] != '\n' && text[j] != '\r')
                ++j;
            put(i, Comment);
            i = j;
            continue;
        }
        bool opened = false;
        // The first matching pair in the list wins, so a pair opening with "(*" has to stand
        // before one opening with "(".
        for (int k = 0; k < lefts.size() && !opened; ++k) {
            if (StartsWith(text, i, n, lefts[k])) {
                state = k + 1;
                put(i, BracketComment);
                // Only the opening delimiter is passed here; the next round finds the state set
                // and looks for the closing one behind it.
                i += lefts[k].size();
                opened = true;
            }
        }
        if (opened)
            continue;
        if (StartsWith(text, i, n, quote) || StartsWith(text, i, n, doubleQuote)) {
            // When both quote settings match here, the first one is taken, and its state picks the
            // delimiter that closes the string.
            const bool single = StartsWith(text, i, n, quote);
            state = single ? kQuoteState : kDoubleQuoteState;
            put(i, Str);
            i += single ? quote.size() : doubleQuote.size();
            continue;
        }
        if (c == ' ' || c == '\t') {
            put(i, Default);
            ++i;
            continue;
        }
        if (IsWordByte(c)) {
            int j = i;
            // A word that starts with a digit is a number as a whole, so "0x1F" is one token. A
            // point belongs to it only before another digit: "3.14" stays together, while "3.x"
            // ends after the 3.
            const bool number = IsDigit(c);
            while (j < n
                && (IsWordByte(static_cast<unsigned char>(text[j]))
                    || (number && text[j] == '.' && j + 1 < n && IsDigit(static_cast<unsigned char>(text[j + 1])))))
                ++j;
            Style style = Default;
            if (number) {
                style = Number;
            } else if (!m_reportMode) {
                if (m_words.contains(QByteArray::fromRawData(text + i, j - i).toUpper()))
                    style = Reserve;
            } else {
                // A heading is judged by the text before and after the word, so the row is taken
                // from its start to its line break or the end of the scanned range.
                int rowEnd = j;
                while (rowEnd < n && text[rowEnd] != '\n' && text[rowEnd] != '\r')
                    ++rowEnd;
                const QByteArray row = QByteArray::fromRawData(text + rowStart, rowEnd - rowStart);
                if (IsReserved(row, i - rowStart, j - rowStart))
                    style = Reserve;
            }
            put(i, style);
            i = j;
            continue;
        }
        // Any other byte is a symbol of its own; put joins adjoining ones into one run.
        put(i, Symbol);
        ++i;
    }
    // put hands over a run only when another style follows, so the last one is still due.
    if (n > runStart)
        setStyling(n - runStart, StyleOf(current));
}

} // namespace platform::editorkit
