/*
 * Draws a return arrow behind each line in view that ends in a line break, and "[EOF]" behind the
 * last line. Apply stores the two mark settings; Paint walks the lines in view, asks Scintilla
 * where each line's text ends and passes that point to the drawing method for its kind. No
 * positions are kept between paints, so scrolling and edits need only a repaint.
 */
#include "platform/editorkit/editorendmarks.h"

#include "platform/editorkit/editor.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::editorkit {

namespace {

using Sci = QsciScintillaBase;

const QColor kDefaultMarkColor(0x00, 0x80, 0x80);
const QString kEofText = QStringLiteral("[EOF]");

// A setting that converts to an invalid QColor falls back to the default colour.
QColor MarkColor(const Mark& mark)
{
    const QColor color = toQColor(mark.color);
    return color.isValid() ? color : kDefaultMarkColor;
}

} // namespace

EditorEndMarks::EditorEndMarks(TEditor& editor)
    : m_editor(editor)
{
}

void EditorEndMarks::Apply(const Marks& marks)
{
    m_ret = marks.retMark;
    m_eof = marks.eofMark;
}

void EditorEndMarks::Paint(QPainter& painter, const QRect& area) const
{
    if (!Any())
        return;
    const long lineCount = m_editor.SendScintilla(Sci::SCI_GETLINECOUNT);
    const long firstShown = m_editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    // SCI_LINESONSCREEN counts whole rows, so one more covers a row cut off at the bottom: with
    // row 10 first and 20 on screen, the lookup goes to row 31.
    const long shown = m_editor.SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
    const long first = m_editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, firstShown);
    const long last = std::min(lineCount - 1, m_editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, firstShown + shown));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (long line = first; line <= last; ++line) {
        const bool isLast = line == lineCount - 1;
        if ((isLast && !m_eof.visible) || (!isLast && !m_ret.visible))
            continue;
        // Lines hidden by folding can lie between first and last but have no place on screen.
        if (!m_editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, line))
            continue;
        const long end = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, end));
        const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, end));
        const int height = int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, line));
        if (y > area.bottom() || y + height < area.top() || x > area.right())
            continue;
        if (isLast)
            PaintEof(painter, x, y, height);
        else
            PaintReturn(painter, x, y, height);
    }
    painter.restore();
}

// A downward stroke turning left into an arrow head, as wide as about half a line's height.
void EditorEndMarks::PaintReturn(QPainter& painter, int x, int y, int height) const
{
    // For a height of 20 and x = 100, size is 10: the stroke runs down at 110 from y + 5 to y +
    // 15, then left to 102. Below a height of 12 the size stays at 6.
    const qreal size = std::max(6.0, height * 0.5);
    const qreal left = x + 2;
    const qreal right = left + size * 0.8;
    const qreal top = y + (height - size) / 2.0;
    const qreal bottom = top + size;
    const qreal head = size * 0.35;
    QPainterPath path;
    path.moveTo(right, top);
    path.lineTo(right, bottom);
    path.lineTo(left, bottom);
    path.moveTo(left + head, bottom - head);
    path.lineTo(left, bottom);
    path.lineTo(left + head, bottom + head);
    painter.setPen(QPen(MarkColor(m_ret), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void EditorEndMarks::PaintEof(QPainter& painter, int x, int y, int height) const
{
    painter.setPen(MarkColor(m_eof));
    // The font must be set before fontMetrics() measures the text, or the rectangle could be too
    // narrow.
    painter.setFont(m_editor.font());
    painter.drawText(QRect(x + 2, y, painter.fontMetrics().horizontalAdvance(kEofText) + 2, height),
        Qt::AlignLeft | Qt::AlignVCenter, kEofText);
}

} // namespace platform::editorkit
