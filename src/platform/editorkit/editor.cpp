#include "platform/editorkit/editor.h"

#include "platform/editorkit/editorruler.h"
#include "platform/editorkit/syntaxlexer.h"
#include "platform/win/fontnames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <utility>

namespace platform::editorkit {

namespace {

using Sci = QsciScintillaBase;

constexpr int kLineNumberMargin = 0;
// Row marks with even numbers (circles) and odd numbers (arrows) have a margin each, so that two marks of a row
// are both seen.
constexpr int kMarkMargin = 1;
constexpr int kArrowMargin = 2;
constexpr int kMarkMask = 0x5555;
constexpr int kArrowMask = 0xAAAA;
constexpr int kMarkWidth = 14;
constexpr std::pair<int, int> kMarkMargins[] = { { kMarkMargin, kMarkMask }, { kArrowMargin, kArrowMask } };
constexpr int kHitIndicator = 8;
constexpr int kSpaceIndicator = 9;
constexpr int kMarkCount = 16;
constexpr int kCodeAssistWaitCap = 10000; // milliseconds
const QChar kFullWidthSpace(0x3000);

// A character that takes two bytes in code page 932: everything beyond ASCII except half-width katakana.
bool IsDoubleWidth(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 && !(u >= 0xFF61 && u <= 0xFF9F);
}

// Every line break as CR LF; the text is copied only when it holds another kind of break.
QString WithCrLf(const QString& text)
{
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        if (text[i] == u'\r')
            clean = i + 1 < text.size() && text[i + 1] == u'\n' && (++i, true);
        else if (text[i] == u'\n')
            clean = false;
    }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            result += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A control character typed by a key that is no editing key of its own; the editor never inserts it. Backspace
// arrives as "\b", Tab, Enter and Esc as their own characters, and the editor acts on their keys.
bool IsStrayControlCharacter(int key, QChar typed)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        return typed.unicode() >= 1 && typed.unicode() <= 31 && typed != u'\n' && typed != u'\r';
    }
}

// A row with its leading blanks and control characters removed.
QStringView TrimLeadingControls(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ')
        ++i;
    return text.sliced(i);
}

} // namespace

TEditor::TEditor(QWidget* parent)
    : QsciScintilla(parent)
    , m_lexer(new SyntaxLexer(this))
    , m_ruler(new EditorRuler(*this))
    , m_marks(*this)
{
    platform::win::installFontSubstitutes();
    setUtf8(true);
    setEolMode(EolWindows);
    setLexer(m_lexer);
    SendScintilla(SCI_SETRECTANGULARSELECTIONMODIFIER, long(SCMOD_ALT));
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 1L);
    SendScintilla(SCI_SETMULTIPASTE, long(SC_MULTIPASTE_EACH));
    for (const auto& [margin, mask] : kMarkMargins) {
        setMarginType(margin, SymbolMargin);
        setMarginWidth(margin, 0);
        setMarginMarkerMask(margin, mask);
    }
    setMarginMarkerMask(kLineNumberMargin, 0);
    for (int mark = 0; mark < kMarkCount; ++mark)
        markerDefine(mark % 2 ? QsciScintilla::RightArrow : QsciScintilla::Circle, mark);
    SendScintilla(SCI_INDICSETSTYLE, kHitIndicator, long(INDIC_FULLBOX));
    SendScintilla(SCI_INDICSETALPHA, kHitIndicator, 160L);
    SendScintilla(SCI_INDICSETUNDER, kHitIndicator, 1L);
    SendScintilla(SCI_INDICSETSTYLE, kSpaceIndicator, long(INDIC_BOX));
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) {
        UpdateVisibleDecorations();
        m_ruler->Follow();
        m_marks.FollowCaret();
    });
    // The line numbers' margin widens as the text gets more lines than its digits show.
    connect(this, &QsciScintilla::linesChanged, this, [this] {
        if (m_prop.leftbar.visible && QString::number(QsciScintilla::lines()).size() > m_lineNumberDigits)
            ApplyLeftBar();
    });
    ApplyProp(m_prop);
    DefaultSelectMode = m_selectionMode;
    DefaultCaretFreeCaret = m_freeCaret;
}

TEditor::~TEditor() = default;

void TEditor::resizeEvent(QResizeEvent* event)
{
    QsciScintilla::resizeEvent(event);
    m_ruler->Place();
}

void TEditor::paintEvent(QPaintEvent* event)
{
    QsciScintilla::paintEvent(event);
    if (!m_marks.Any())
        return;
    QPainter painter(viewport());
    m_marks.Paint(painter, event->rect());
}

QObject* TEditor::Owner() const
{
    return m_owner ? m_owner.data() : parent();
}

// ---- text

QString TEditor::Text() const
{
    return text();
}

void TEditor::SetText(const QString& text)
{
    m_largeText.Prepare(text.size());
    setText(WithCrLf(text));
    // A new text is shown from its left edge, however far the old one had scrolled the view.
    SendScintilla(SCI_SETXOFFSET, 0L);
    m_largeText.Flush();
}

QStringList TEditor::Lines() const
{
    QStringList lines;
    const int count = LineCount();
    lines.reserve(count);
    for (int row = 0; row < count; ++row)
        lines.append(Line(row));
    return lines;
}

void TEditor::SetLines(const QStringList& lines)
{
    SetText(lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

int TEditor::LineCount() const
{
    const int lines = QsciScintilla::lines();
    return LineStart(lines - 1) == length() ? lines - 1 : lines;
}

QString TEditor::Line(int row) const
{
    if (row < 0 || row >= QsciScintilla::lines())
        return {};
    const int start = LineStart(row);
    const int end = LineEndPosition(row);
    return text(start, end);
}

int TEditor::GetLineNumberCount() const
{
    return QsciScintilla::lines();
}

int TEditor::LineStart(int row) const
{
    return int(SendScintilla(SCI_POSITIONFROMLINE, long(row)));
}

int TEditor::LineEndPosition(int row) const
{
    return int(SendScintilla(SCI_GETLINEENDPOSITION, long(row)));
}

// ---- caret and columns

int TEditor::Row() const
{
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
}

int TEditor::CaretCharIndex() const
{
    const int row = Row();
    const int position = int(SendScintilla(SCI_GETCURRENTPOS));
    return int(SendScintilla(SCI_COUNTCODEUNITS, long(LineStart(row)), long(position)));
}

int TEditor::Col() const
{
    const int virtualSpace
        = int(SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SCI_GETMAINSELECTION)));
    return CharToCol(Row(), CaretCharIndex()) + virtualSpace;
}

void TEditor::SetRow(int row)
{
    SetRowCol(row, Col());
}

void TEditor::SetCol(int col)
{
    SetRowCol(Row(), col);
}

void TEditor::SetRowCol(int row, int col)
{
    const int lastRow = QsciScintilla::lines() - 1;
    row = std::clamp(row, 0, lastRow);
    col = std::max(col, 0);
    const int charIndex = ColToChar(row, col);
    const int position = PositionOf(row, charIndex);
    const int beyond = m_freeCaret ? std::max(0, col - CharToCol(row, charIndex)) : 0;
    SendScintilla(SCI_SETEMPTYSELECTION, long(position));
    if (beyond > 0) {
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0L, long(beyond));
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0L, long(beyond));
    }
    ScrollCaret();
}

void TEditor::SetCaretCharIndex(int row, int charIndex)
{
    row = std::clamp(row, 0, QsciScintilla::lines() - 1);
    SendScintilla(SCI_SETEMPTYSELECTION, long(PositionOf(row, std::max(charIndex, 0))));
    ScrollCaret();
}

int TEditor::TopRow() const
{
    return int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
}

void TEditor::SetTopRow(int row)
{
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, long(std::max(row, 0))));
}

int TEditor::PositionOf(int row, int charIndex) const
{
    const int start = LineStart(row);
    const int end = LineEndPosition(row);
    const int position = int(SendScintilla(SCI_POSITIONRELATIVECODEUNITS, long(start), long(charIndex)));
    return position < start || position > end ? end : position;
}

int TEditor::ColumnAfter(int col, QChar c) const
{
    const int tab = std::max(1, m_prop.caret.tabSpaceCount);
    return c == u'\t' ? col + tab - col % tab : col + (IsDoubleWidth(c) ? 2 : 1);
}

int TEditor::DisplayWidth(const QString& text) const
{
    int width = 0;
    for (const QChar c : text)
        width = ColumnAfter(width, c);
    return width;
}

int TEditor::ColToChar(int row, int col) const
{
    const QString line = Line(row);
    int width = 0;
    for (int i = 0; i < line.size(); ++i) {
        const int next = ColumnAfter(width, line[i]);
        if (next > col)
            return i;
        width = next;
    }
    return int(line.size());
}

int TEditor::CharToCol(int row, int charIndex) const
{
    return DisplayWidth(Line(row).left(charIndex));
}

bool TEditor::PosToRowCol(const QPoint& point, int& row, int& col) const
{
    const int position = int(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, long(point.x()), long(point.y())));
    if (position < 0)
        return false;
    row = int(SendScintilla(SCI_LINEFROMPOSITION, long(position)));
    col = CharToCol(row, int(SendScintilla(SCI_COUNTCODEUNITS, long(LineStart(row)), long(position))));
    return true;
}

TEditorStrInfo TEditor::GetInfo(const QPoint& point) const
{
    const int position = int(SendScintilla(SCI_POSITIONFROMPOINTCLOSE, long(point.x()), long(point.y())));
    return position < 0 ? TEditorStrInfo() : InfoOfPosition(position);
}

TEditorStrInfo TEditor::InfoOfPosition(int position) const
{
    TEditorStrInfo info;
    info.Line = int(SendScintilla(SCI_LINEFROMPOSITION, long(position)));
    info.CharIndex = int(SendScintilla(SCI_COUNTCODEUNITS, long(LineStart(info.Line)), long(position)));
    return info;
}

void TEditor::PointToRowCol(const QPoint& point, int& row, int& col) const
{
    const int lineHeight = std::max(1, int(SendScintilla(SCI_TEXTHEIGHT, 0L)));
    const int firstRow = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    row = firstRow + std::max(0, point.y()) / lineHeight;
    col = m_ruler->ColumnAt(point.x());
}

QPoint TEditor::CaretPoint() const
{
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    return QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, position)),
        int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, position)));
}

void TEditor::ScrollCaret()
{
    SendScintilla(SCI_SCROLLCARET);
}

// ---- selection

void TEditor::EnsureCharacterIndex() const
{
    if (m_characterIndex)
        return;
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, long(SC_LINECHARACTERINDEX_UTF16));
    m_characterIndex = true;
}

int TEditor::OffsetOfPosition(int position) const
{
    EnsureCharacterIndex();
    const long row = SendScintilla(SCI_LINEFROMPOSITION, long(position));
    const long rowOffset = SendScintilla(SCI_INDEXPOSITIONFROMLINE, row, long(SC_LINECHARACTERINDEX_UTF16));
    return int(rowOffset + SendScintilla(SCI_COUNTCODEUNITS, long(LineStart(int(row))), long(position)));
}

int TEditor::PositionOfOffset(int offset) const
{
    EnsureCharacterIndex();
    offset = std::max(offset, 0);
    const long row = SendScintilla(SCI_LINEFROMINDEXPOSITION, long(offset), long(SC_LINECHARACTERINDEX_UTF16));
    const long rowOffset = SendScintilla(SCI_INDEXPOSITIONFROMLINE, row, long(SC_LINECHARACTERINDEX_UTF16));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, row);
    const long position = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, start, long(offset) - rowOffset);
    return position < start ? length() : int(position);
}

QString TEditor::SelText() const
{
    return selectedText();
}

void TEditor::SetSelText(const QString& text)
{
    if (m_selectionMode == smBox && Selected()) {
        replaceSelectedText(text);
        return;
    }
    const QString converted = WithCrLf(text);
    const QByteArray bytes = converted.toUtf8();
    SendScintilla(SCI_REPLACESEL, static_cast<const char*>(nullptr), bytes.constData());
}

int TEditor::SelStart() const
{
    return OffsetOfPosition(int(SendScintilla(SCI_GETSELECTIONSTART)));
}

int TEditor::SelLength() const
{
    return OffsetOfPosition(int(SendScintilla(SCI_GETSELECTIONEND))) - SelStart();
}

void TEditor::SetSelStart(int offset)
{
    SendScintilla(SCI_SETEMPTYSELECTION, long(PositionOfOffset(offset)));
}

void TEditor::SetSelLength(int length)
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const int end = PositionOfOffset(OffsetOfPosition(int(start)) + std::max(length, 0));
    SendScintilla(SCI_SETSEL, start, long(end));
}

bool TEditor::Selected() const
{
    return !SendScintilla(SCI_GETSELECTIONEMPTY);
}

void TEditor::CleanSelection()
{
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_SETEMPTYSELECTION, position);
    m_hitSelLength = 0;
    KeyDownAltKey = false;
}

void TEditor::SelectAll()
{
    selectAll(true);
}

void TEditor::SetSelectionMode(TEditorSelectionMode mode)
{
    m_selectionMode = mode;
    ApplySelectionMode();
}

void TEditor::ApplySelectionMode()
{
    const long sciMode = m_selectionMode == smBox ? SC_SEL_RECTANGLE : SC_SEL_STREAM;
    if (SendScintilla(SCI_GETSELECTIONMODE) == sciMode)
        return;
    // Setting the mode twice keeps it without making caret moves extend the selection.
    SendScintilla(SCI_SETSELECTIONMODE, sciMode);
    SendScintilla(SCI_SETSELECTIONMODE, sciMode);
}

void TEditor::SetFreeCaret(bool on)
{
    m_freeCaret = on;
    ApplyVirtualSpace();
}

void TEditor::ApplyVirtualSpace()
{
    SendScintilla(
        SCI_SETVIRTUALSPACEOPTIONS, long(SCVS_RECTANGULARSELECTION | (m_freeCaret ? SCVS_USERACCESSIBLE : 0)));
}

void TEditor::AnchorSelectionMode()
{
    if (!KeyDownAltKey) {
        m_selectionMode = DefaultSelectMode;
        SetFreeCaret(DefaultCaretFreeCaret);
    } else if (DefaultSelectMode == smBox) {
        m_selectionMode = smLine;
        SetFreeCaret(DefaultCaretFreeCaret);
    } else {
        m_selectionMode = smBox;
        SetFreeCaret(true);
    }
}

void TEditor::RestoreDefaultModes()
{
    KeyDownAltKey = false;
    m_selectionMode = DefaultSelectMode;
    SetFreeCaret(DefaultCaretFreeCaret);
}

// ---- undo

void TEditor::Undo()
{
    undo();
}

void TEditor::Redo()
{
    redo();
}

void TEditor::ClearUndo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

// ---- editing helpers

void TEditor::PutStringToLine(const QString& text)
{
    if (isReadOnly())
        return;
    const QByteArray bytes = WithCrLf(text).toUtf8();
    SendScintilla(SCI_REPLACESEL, static_cast<const char*>(nullptr), bytes.constData());
}

void TEditor::SelectWordFromCaret()
{
    SelectWordAt(Row(), CaretCharIndex());
}

void TEditor::SelectWordFromPos(const QPoint& point)
{
    const TEditorStrInfo info = GetInfo(point);
    if (info.Line >= 0)
        SelectWordAt(info.Line, info.CharIndex);
}

void TEditor::SelectWordAt(int row, int charIndex)
{
    const long position = PositionOf(row, charIndex);
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, position, 1L);
    const long end = SendScintilla(SCI_WORDENDPOSITION, position, 1L);
    SendScintilla(SCI_SETSEL, start, end);
}

void TEditor::SelTabIndent()
{
    if (isReadOnly())
        return;
    if (!Selected())
        AnchorSelectionMode();
    SendScintilla(SCI_TAB);
}

void TEditor::SelTabUnIndent()
{
    if (isReadOnly())
        return;
    if (!Selected())
        AnchorSelectionMode();
    SendScintilla(SCI_BACKTAB);
}

void TEditor::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TEditor::EndUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

// ---- row marks

TRowMarks TEditor::GetListRowMarks(int row) const
{
    return TRowMarks(SendScintilla(SCI_MARKERGET, long(row)) & 0xFFFF);
}

void TEditor::SetListRowMarks(int row, TRowMarks marks)
{
    if (row < 0 || row >= QsciScintilla::lines())
        return;
    const TRowMarks current = GetListRowMarks(row);
    for (int mark = 0; mark < kMarkCount; ++mark) {
        const bool want = marks & (1u << mark);
        const bool has = current & (1u << mark);
        if (want && !has)
            markerAdd(row, mark);
        else if (!want && has)
            markerDelete(row, mark);
    }
    for (const auto& [margin, mask] : kMarkMargins) {
        if ((marks & mask) && marginWidth(margin) == 0)
            setMarginWidth(margin, kMarkWidth);
    }
}

void TEditor::SetLeftBarClickable(bool on)
{
    for (const int margin : { kLineNumberMargin, kMarkMargin, kArrowMargin })
        setMarginSensitivity(margin, on);
    disconnect(this, &QsciScintilla::marginClicked, this, nullptr);
    if (on)
        connect(this, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) { emit leftBarClicked(line); });
}

// ---- search

bool TEditor::SearchPlain(const QString& value, TSearchOptions options, int from, int& hitStart, int& hitEnd) const
{
    const QByteArray bytes = value.toUtf8();
    long flags = 0;
    if (options & sfrMatchCase)
        flags |= SCFIND_MATCHCASE;
    if (options & sfrWholeWord)
        flags |= SCFIND_WHOLEWORD;
    auto* self = const_cast<TEditor*>(this);
    self->SendScintilla(SCI_SETSEARCHFLAGS, flags);
    self->SendScintilla(SCI_SETTARGETSTART, long(from));
    self->SendScintilla(SCI_SETTARGETEND, options & sfrDown ? long(length()) : 0L);
    const long found = self->SendScintilla(SCI_SEARCHINTARGET, long(bytes.size()), bytes.constData());
    if (found < 0)
        return false;
    hitStart = int(found);
    hitEnd = int(SendScintilla(SCI_GETTARGETEND));
    return true;
}

bool TEditor::SearchPattern(const QString& value, TSearchOptions options, int from, int& hitStart, int& hitEnd) const
{
    QString pattern;
    for (const QChar c : value) {
        if (c.isSpace())
            continue;
        if (!pattern.isEmpty())
            pattern += QStringLiteral("\\s*");
        pattern += QRegularExpression::escape(QString(c));
    }
    if (pattern.isEmpty())
        return false;
    if (options & sfrWholeWord)
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    QRegularExpression expression(pattern,
        (options & sfrMatchCase) ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    const QString all = text();
    const int fromOffset = OffsetOfPosition(from);
    QRegularExpressionMatch match;
    if (options & sfrDown) {
        match = expression.match(all, fromOffset);
    } else {
        QRegularExpressionMatchIterator it = expression.globalMatch(all.left(fromOffset));
        while (it.hasNext())
            match = it.next();
    }
    if (!match.hasMatch())
        return false;
    hitStart = PositionOfOffset(int(match.capturedStart()));
    hitEnd = PositionOfOffset(int(match.capturedEnd()));
    return true;
}

bool TEditor::Search(const QString& value, TSearchOptions options)
{
    if (value.isEmpty())
        return false;
    const bool forward = options & sfrDown;
    const int from = int(forward ? SendScintilla(SCI_GETSELECTIONEND) : SendScintilla(SCI_GETSELECTIONSTART));
    int hitStart = 0;
    int hitEnd = 0;
    const bool found = (options & (sfrIncludeCRLF | sfrIncludeSpace))
        ? SearchPattern(value, options, from, hitStart, hitEnd)
        : SearchPlain(value, options, from, hitStart, hitEnd);
    if (!found)
        return false;
    SendScintilla(SCI_SETSEL, long(hitEnd), long(hitStart));
    m_hitSelLength = OffsetOfPosition(hitEnd) - OffsetOfPosition(hitStart);
    ensureLineVisible(int(SendScintilla(SCI_LINEFROMPOSITION, long(hitStart))));
    ScrollCaret();
    return true;
}

void TEditor::SetHitText(const QString& text)
{
    m_hitText = text;
    UpdateVisibleDecorations();
}

void TEditor::UpdateVisibleDecorations()
{
    const long firstVisible = SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE));
    const long lastVisible = firstVisible + SendScintilla(SCI_LINESONSCREEN) + 1;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, firstVisible);
    long end = SendScintilla(SCI_POSITIONFROMLINE, lastVisible);
    if (end < 0)
        end = length();
    const QString visible = text(int(start), int(end));
    const auto mark = [&](int indicator, const QString& needle, Qt::CaseSensitivity cs) {
        SendScintilla(SCI_SETINDICATORCURRENT, long(indicator));
        SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
        if (needle.isEmpty())
            return;
        for (qsizetype i = visible.indexOf(needle, 0, cs); i >= 0; i = visible.indexOf(needle, i + needle.size(), cs)) {
            const long from = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, start, long(i));
            const long to = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, from, long(needle.size()));
            SendScintilla(SCI_INDICATORFILLRANGE, from, to - from);
        }
    };
    mark(kHitIndicator, m_hitText, Qt::CaseInsensitive);
    mark(kSpaceIndicator, m_prop.marks.spaceMark.visible ? QString(kFullWidthSpace) : QString(), Qt::CaseSensitive);
    if (m_textMarginNumbers) {
        const int base = m_prop.leftbar.zeroBase ? 0 : 1;
        const int digits = std::max(1, m_prop.leftbar.column);
        for (long row = firstVisible; row <= lastVisible && row < QsciScintilla::lines(); ++row) {
            const QString number = m_prop.leftbar.zeroLead
                ? QStringLiteral("%1").arg(row + base, digits, 10, QChar(u'0'))
                : QString::number(row + base);
            setMarginText(int(row), number, STYLE_LINENUMBER);
        }
    }
}

// ---- settings

void TEditor::ApplyProp(const EditorProp& prop)
{
    m_prop = prop;
    m_lexer->SetView(prop.view, prop.font, prop.color);
    m_lexer->SetReserveWords(prop.reserveWordList);
    const QFont font = toQFont(prop.font);
    setMarginsFont(font);
    const QColor paper = toQColor(prop.color);
    setPaper(paper.isValid() ? paper : QColor(Qt::white));

    const ColorGroup& select = prop.view.colors.select;
    if (select.visible && toQColor(select.color).isValid())
        setSelectionForegroundColor(toQColor(select.color));
    else
        resetSelectionForegroundColor();
    if (select.visible && toQColor(select.bkColor).isValid())
        setSelectionBackgroundColor(toQColor(select.bkColor));
    else
        resetSelectionBackgroundColor();
    const ColorGroup& hit = prop.view.colors.hit;
    const QColor hitBack = toQColor(hit.bkColor);
    SendScintilla(SCI_INDICSETFORE, kHitIndicator, hitBack.isValid() ? hitBack : QColor(Qt::yellow));
    SendScintilla(SCI_INDICSETFORE, kSpaceIndicator, toQColor(prop.marks.spaceMark.color));

    SendScintilla(SCI_SETMARGINLEFT, 0L, long(prop.margin.left));
    SendScintilla(SCI_SETEXTRAASCENT, long(prop.margin.line / 2));
    SendScintilla(SCI_SETEXTRADESCENT, long(prop.margin.line - prop.margin.line / 2));
    ApplyLeftBar();
    m_ruler->ApplyProp(prop.ruler);
    m_ruler->setVisible(prop.ruler.visible);
    setViewportMargins(0, prop.margin.top + (prop.ruler.visible ? m_ruler->RulerHeight() : 0), 0, 0);
    m_ruler->Place();

    const CaretOptions& caret = prop.caret;
    setTabWidth(std::max(1, caret.tabSpaceCount));
    setIndentationsUseTabs(!caret.softTab);
    setAutoIndent(caret.autoIndent);
    setBackspaceUnindents(caret.backSpaceUnIndent);
    setTabIndents(caret.tabIndent);
    DefaultCaretFreeCaret = caret.freeCaret;
    SetFreeCaret(caret.freeCaret);

    const Marks& marks = prop.marks;
    const bool showBlanks = marks.tabMark.visible || marks.semiSpaceMark.visible;
    setWhitespaceVisibility(showBlanks ? WsVisible : WsInvisible);
    SendScintilla(SCI_SETWHITESPACESIZE, marks.semiSpaceMark.visible ? 1L : 0L);
    if (const QColor tabColor = toQColor(marks.tabMark.color); tabColor.isValid())
        setWhitespaceForegroundColor(tabColor);
    setEolVisibility(false);
    setCaretLineVisible(false);
    m_marks.Apply(marks);
    viewport()->update();

    // Unwrapped, the laid-out rows of the page are kept: the wrapper's setWrapMode keeps only the caret's row,
    // and a row of a few hundred thousand characters was then measured anew at every blink of the caret.
    SendScintilla(SCI_SETWRAPMODE, long(prop.wordWrap ? SC_WRAP_CHAR : SC_WRAP_NONE));
    SendScintilla(SCI_SETLAYOUTCACHE, long(prop.wordWrap ? SC_CACHE_DOCUMENT : SC_CACHE_PAGE));
    const bool horizontal = prop.scrollBars == ScrollBars::Horizontal || prop.scrollBars == ScrollBars::Both;
    const bool vertical = prop.scrollBars == ScrollBars::Vertical || prop.scrollBars == ScrollBars::Both;
    SendScintilla(SCI_SETHSCROLLBAR, horizontal ? 1L : 0L);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    recolor();
    UpdateVisibleDecorations();
}

void TEditor::ApplyLeftBar()
{
    const LeftBar& bar = m_prop.leftbar;
    SendScintilla(
        SCI_STYLESETFORE, STYLE_LINENUMBER, toQColor(bar.color).isValid() ? toQColor(bar.color) : QColor(Qt::black));
    if (const QColor back = toQColor(bar.bkColor); back.isValid())
        setMarginsBackgroundColor(back);
    if (!bar.visible) {
        setMarginWidth(kLineNumberMargin, 0);
        m_textMarginNumbers = false;
        return;
    }
    m_textMarginNumbers = bar.zeroBase || bar.zeroLead;
    setMarginType(kLineNumberMargin, m_textMarginNumbers ? TextMarginRightJustified : NumberMargin);
    const int digits = std::max({ 1, bar.column, int(QString::number(QsciScintilla::lines()).size()) });
    m_lineNumberDigits = digits;
    const int width = int(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, QByteArray(digits, '9').constData()));
    setMarginWidth(kLineNumberMargin, width + bar.leftMargin + bar.rightMargin + 4);
}

void TEditor::SetReserveWordList(const QStringList& words)
{
    m_prop.reserveWordList = words;
    m_lexer->SetReserveWords(words);
    recolor();
}

QStringList TEditor::ReserveWordList() const
{
    return m_prop.reserveWordList;
}

// ---- line comments

bool TEditor::RowFitsWrap(int row, int extra) const
{
    if (!m_prop.wordWrap)
        return true;
    if (SendScintilla(SCI_WRAPCOUNT, long(row)) > 1)
        return false;
    return DisplayWidth(Line(row)) + extra < m_prop.wrapOption.wrapByte;
}

void TEditor::ReplaceRows(int first, int last, const QStringList& rows)
{
    const QByteArray bytes = rows.join(QStringLiteral("\r\n")).toUtf8();
    SendScintilla(SCI_SETTARGETSTART, long(LineStart(first)));
    SendScintilla(SCI_SETTARGETEND, long(LineEndPosition(last)));
    SendScintilla(SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
}

void TEditor::SelCommentOut()
{
    if (isReadOnly())
        return;
    if (Selected() && SendScintilla(SCI_SELECTIONISRECTANGLE))
        SelCommentOutBox();
    else
        SelCommentOutStream();
}

void TEditor::SelCommentOutStream()
{
    const bool hadSelection = Selected();
    int first = Row();
    int last = first;
    if (hadSelection) {
        const long start = SendScintilla(SCI_GETSELECTIONSTART);
        const long end = SendScintilla(SCI_GETSELECTIONEND);
        first = int(SendScintilla(SCI_LINEFROMPOSITION, start));
        last = int(SendScintilla(SCI_LINEFROMPOSITION, end));
        if (last > first && LineStart(last) == end)
            --last;
    }
    QStringList rows;
    bool commented = true;
    for (int row = first; row <= last; ++row) {
        rows.append(Line(row));
        commented = commented && TrimLeadingControls(rows.back()).startsWith(u"--");
    }
    const int tabWidth = std::max(1, m_prop.caret.tabSpaceCount);
    for (int i = 0; i < rows.size(); ++i) {
        if (!RowFitsWrap(first + i, tabWidth))
            continue;
        if (commented)
            rows[i].remove(rows[i].indexOf(u"--"), 2);
        else
            rows[i].prepend(QStringLiteral("--"));
    }
    const int caretIndex = CaretCharIndex();
    SendScintilla(SCI_BEGINUNDOACTION);
    ReplaceRows(first, last, rows);
    SendScintilla(SCI_ENDUNDOACTION);
    if (hadSelection)
        SendScintilla(SCI_SETSEL, long(LineStart(first)), long(LineEndPosition(last)));
    else
        SendScintilla(SCI_SETEMPTYSELECTION, long(PositionOf(first, caretIndex)));
}

void TEditor::SelCommentOutBox()
{
    const long anchor = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR);
    const long caret = SendScintilla(SCI_GETRECTANGULARSELECTIONCARET);
    const long anchorSpace = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caretSpace = SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    const auto rowOf = [this](long position) { return int(SendScintilla(SCI_LINEFROMPOSITION, position)); };
    const auto colOf = [this, &rowOf](long position, long space) {
        const int row = rowOf(position);
        return CharToCol(row, int(SendScintilla(SCI_COUNTCODEUNITS, long(LineStart(row)), position))) + int(space);
    };
    const int anchorRow = rowOf(anchor);
    const int caretRow = rowOf(caret);
    const int anchorCol = colOf(anchor, anchorSpace);
    const int caretCol = colOf(caret, caretSpace);
    const int first = std::min(anchorRow, caretRow);
    const int last = std::min(std::max(anchorRow, caretRow), std::max(0, LineCount() - 1));
    const int leftCol = std::min(anchorCol, caretCol);

    QStringList rows;
    bool commented = true;
    for (int row = first; row <= last; ++row) {
        rows.append(Line(row));
        const QString& line = rows.back();
        const int edge = ColToChar(row, leftCol);
        commented = commented && QStringView(line).sliced(edge).trimmed().startsWith(u"--");
    }
    for (int i = 0; i < rows.size(); ++i) {
        const int row = first + i;
        if (DisplayWidth(rows[i]) < leftCol || !RowFitsWrap(row, 2))
            continue;
        const int edge = ColToChar(row, leftCol);
        if (commented) {
            const qsizetype at = rows[i].indexOf(u"--", edge);
            if (at >= 0)
                rows[i].remove(at, 2);
        } else {
            rows[i].insert(edge, QStringLiteral("--"));
        }
    }
    SendScintilla(SCI_BEGINUNDOACTION);
    ReplaceRows(first, last, rows);
    SendScintilla(SCI_ENDUNDOACTION);
    const auto place = [this](int row, int col, long positionMessage, long spaceMessage) {
        const int charIndex = ColToChar(row, col);
        SendScintilla(positionMessage, long(PositionOf(row, charIndex)));
        SendScintilla(spaceMessage, long(std::max(0, col - CharToCol(row, charIndex))));
    };
    place(anchorRow, anchorCol, SCI_SETRECTANGULARSELECTIONANCHOR, SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    place(caretRow, caretCol, SCI_SETRECTANGULARSELECTIONCARET, SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE);
}

// ---- completion requests

bool TEditor::WaitCodeAssistDelay()
{
    if (!CodeAssistDelayShow)
        return false;
    const int row = Row();
    const int col = Col();
    QElapsedTimer timer;
    timer.start();
    while (true) {
        const qint64 elapsed = timer.elapsed();
        if (Row() != row || Col() != col)
            return true;
        if (elapsed > CodeAssistDelayTime || elapsed > kCodeAssistWaitCap)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

void TEditor::RequestCodeAssist()
{
    DoCodeAssist(CaretPoint());
}

void TEditor::DoCodeAssist(const QPoint& caret)
{
    emit codeAssistRequested(caret);
}

// ---- events

void TEditor::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Alt) {
        KeyDownAltKey = true;
        QsciScintilla::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_F6) {
        RequestCodeAssist();
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && (modifiers & Qt::ControlModifier)) {
        if (!isReadOnly())
            RequestCodeAssist();
        event->accept();
        return;
    }
    if (IsNavigationKey(key) && (modifiers & Qt::ShiftModifier)) {
        if (!Selected())
            AnchorSelectionMode();
        ApplySelectionMode();
        Qt::KeyboardModifiers mapped = modifiers;
        if (m_selectionMode == smBox && !(modifiers & Qt::ControlModifier))
            mapped |= Qt::AltModifier;
        else
            mapped &= ~Qt::AltModifier;
        if (mapped != modifiers) {
            QKeyEvent remapped(
                event->type(), key, mapped, event->text(), event->isAutoRepeat(), ushort(event->count()));
            QsciScintilla::keyPressEvent(&remapped);
            event->setAccepted(remapped.isAccepted());
            return;
        }
    }
    const QString typed = event->text();
    if (typed.size() == 1 && !isReadOnly() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (IsStrayControlCharacter(key, typed[0])) {
            event->accept();
            return;
        }
        if (typed[0] == u'.' && CodeAssistCallOfDot) {
            QsciScintilla::keyPressEvent(event);
            if (!WaitCodeAssistDelay())
                RequestCodeAssist();
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

void TEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt)
        KeyDownAltKey = false;
    QsciScintilla::keyReleaseEvent(event);
}

QMouseEvent TEditor::RemappedMouse(QMouseEvent* event) const
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (m_selectionMode == smBox)
        modifiers |= Qt::AltModifier;
    else
        modifiers &= ~Qt::AltModifier;
    return QMouseEvent(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
        event->button(), event->buttons(), modifiers, event->pointingDevice());
}

void TEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
        if (event->modifiers() & Qt::AltModifier)
            KeyDownAltKey = true;
        AnchorSelectionMode();
    }
    QMouseEvent remapped = RemappedMouse(event);
    QsciScintilla::mousePressEvent(&remapped);
}

void TEditor::mouseMoveEvent(QMouseEvent* event)
{
    QMouseEvent remapped = RemappedMouse(event);
    QsciScintilla::mouseMoveEvent(&remapped);
}

void TEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QsciScintilla::mouseDoubleClickEvent(event);
        return;
    }
    SelectWordFromPos(event->position().toPoint());
    DblClick();
    event->accept();
}

void TEditor::focusInEvent(QFocusEvent* event)
{
    QsciScintilla::focusInEvent(event);
    RestoreDefaultModes();
}

void TEditor::focusOutEvent(QFocusEvent* event)
{
    RestoreDefaultModes();
    QsciScintilla::focusOutEvent(event);
}

bool TEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kBoxClipboardFormat) || QsciScintilla::canInsertFromMimeData(source);
}

QByteArray TEditor::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    if (source->hasFormat(kBoxClipboardFormat)) {
        rectangular = true;
        return source->data(kBoxClipboardFormat);
    }
    return QsciScintilla::fromMimeData(source, rectangular);
}

QMimeData* TEditor::toMimeData(const QByteArray& text, bool rectangular) const
{
    QMimeData* data = QsciScintilla::toMimeData(text, rectangular);
    if (rectangular)
        data->setData(kBoxClipboardFormat, text);
    return data;
}

} // namespace platform::editorkit
