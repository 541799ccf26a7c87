/*
 * Paints the caret row's underline and the marks at the line ends, and keeps the underline in step
 * with the caret. Paint reads all geometry from Scintilla anew each time; the one remembered
 * position is m_underlinedRow, which FollowCaret compares with the caret's present row to decide
 * which rows to repaint. FollowCaret therefore has to run after caret moves, while Paint itself
 * never changes the state.
 */
#include "platform/editorkit/editormarks.h"

#include "platform/editorkit/editor.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::editorkit {

namespace {

using Sci = QsciScintillaBase;

const QColor kDefaultMarkColor(0x00, 0x80, 0x80);
const QString kEofText = QStringLiteral("[EOF]");

QColor MarkColor(const Mark& mark)
{
    const QColor color = toQColor(mark.color);
    return color.isValid() ? color : kDefaultMarkColor;
}

} // namespace

EditorMarks::EditorMarks(TEditor& editor)
    : m_editor(editor)
{
}

void EditorMarks::Apply(const Marks& marks)
{
    m_ret = marks.retMark;
    m_eof = marks.eofMark;
    m_underline = marks.underline;
    // Starting from the present row makes the next FollowCaret call act only on a real change of
    // row.
    m_underlinedRow = CaretRow();
}

int EditorMarks::CaretRow() const
{
    return int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

// The rectangle spans the whole viewport width, margins included, in the viewport coordinates that
// update() and the painter use.
QRect EditorMarks::RowRect(int row) const
{
    const long start = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, long(row));
    const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, start));
    const int height = int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, long(row)));
    return QRect(0, y, m_editor.viewport()->width(), height);
}

void EditorMarks::FollowCaret()
{
    const int row = CaretRow();
    if (row == m_underlinedRow)
        return;
    // The old row needs a repaint to lose its line and the new one to gain it; update() only
    // queues these, so the painting happens later with the caret already in place.
    if (m_underline.visible) {
        m_editor.viewport()->update(RowRect(m_underlinedRow));
        m_editor.viewport()->update(RowRect(row));
    }
    // Recorded even while the underline is hidden, so the row is not out of date if it is shown
    // later.
    m_underlinedRow = row;
}

int EditorMarks::MarginsWidth() const
{
    long width = 0;
    for (int margin = 0; margin < kMarginCount; ++margin)
        width += m_editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, long(margin));
    return int(width);
}

void EditorMarks::Paint(QPainter& painter, const QRect& area) const
{
    painter.save();
    // A mark of a line scrolled out to the left stays out of the margins.
    const int left = MarginsWidth();
    // The max keeps the clip width from going negative when the margins are wider than the
    // viewport. The restore below also ends this clip.
    painter.setClipRect(
        QRect(left, 0, std::max(0, m_editor.viewport()->width() - left), m_editor.viewport()->height()));
    if (m_underline.visible)
        PaintUnderline(painter, area);
    if (m_ret.visible || m_eof.visible)
        PaintLineEnds(painter, area);
    painter.restore();
}

// A line below the caret's row across the text, right of the margins.
void EditorMarks::PaintUnderline(QPainter& painter, const QRect& area) const
{
    const QRect row = RowRect(CaretRow());
    if (!row.intersects(area))
        return;
    painter.setPen(MarkColor(m_underline));
    // QRect::bottom() is the last pixel row inside the rectangle: a row at y = 40 with height 20
    // gets its line at 59. It thus stays within the area FollowCaret repaints. Antialiasing is
    // switched on only later, in PaintLineEnds.
    painter.drawLine(MarginsWidth(), row.bottom(), row.right(), row.bottom());
}

void EditorMarks::PaintLineEnds(QPainter& painter, const QRect& area) const
{
    const long lineCount = m_editor.SendScintilla(Sci::SCI_GETLINECOUNT);
    const long firstShown = m_editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = m_editor.SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
    // Scrolling counts display rows, which differ from document lines once lines are wrapped or
    // folded, so both ends of the range are converted.
    const long first = m_editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, firstShown);
    const long last = std::min(lineCount - 1, m_editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, firstShown + shown));
    painter.setRenderHint(QPainter::Antialiasing);
    for (long line = first; line <= last; ++line) {
        const bool isLast = line == lineCount - 1;
        if ((isLast && !m_eof.visible) || (!isLast && !m_ret.visible))
            continue;
        if (!m_editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, line))
            continue;
        // This position lies before the line break characters, so the mark follows the text
        // directly; on a wrapped line the point is on its last display row.
        const long end = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        const int x = int(m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, end));
        const int y = int(m_editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0L, end));
        const int height = int(m_editor.SendScintilla(Sci::SCI_TEXTHEIGHT, line));
        // Lines wholly above, below or right of the area are skipped; those scrolled out to the
        // left are left to the clip set in Paint.
        if (y > area.bottom() || y + height < area.top() || x > area.right())
            continue;
        if (isLast)
            PaintEof(painter, x, y, height);
        else
            PaintReturn(painter, x, y, height);
    }
}

// A downward stroke turning left into an arrow head, as wide as about half a line's height.
void EditorMarks::PaintReturn(QPainter& painter, int x, int y, int height) const
{
    // A height of 10 would give 5, so the minimum of 6 applies and the stroke runs from y + 2 to y
    // + 8, centred in the row.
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

void EditorMarks::PaintEof(QPainter& painter, int x, int y, int height) const
{
    painter.setPen(MarkColor(m_eof));
    // Set first because the width below is measured with the painter's current font.
    painter.setFont(m_editor.font());
    painter.drawText(QRect(x + 2, y, painter.fontMetrics().horizontalAdvance(kEofText) + 2, height),
        Qt::AlignLeft | Qt::AlignVCenter, kEofText);
}

} // namespace platform::editorkit
