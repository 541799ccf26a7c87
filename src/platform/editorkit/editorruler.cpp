/*
 * Works out where the display columns of the caret's row stand on the screen and paints a column
 * gauge from that. CaretRowColumns asks the control for the edges of the visible characters, and
 * XOf and ColumnOf translate between column and x with them, stepping by the average column width
 * outside the measured part. Follow and Place keep such a measurement in m_row and m_textLeft,
 * which painting and ColumnX read, so these answer for the last measurement, while ColumnAt
 * measures afresh on each call.
 */
#include "platform/editorkit/editorruler.h"

#include "platform/editorkit/editor.h"

#include <QPainter>

#include <algorithm>

namespace platform::editorkit {

namespace {

using Sci = QsciScintillaBase;

constexpr int kMarkerHeight = 3;
constexpr int kWidthSample = 1000; // characters measured for the width of one column
constexpr long kTextStyle = 0; // the plain text's style

QColor ColorOr(ColorValue value, const QColor& fallback)
{
    const QColor color = toQColor(value);
    return color.isValid() ? color : fallback;
}

} // namespace

EditorRuler::EditorRuler(TEditor& editor)
    : QWidget(&editor)
    , m_editor(editor)
{
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void EditorRuler::ApplyProp(const Ruler& ruler)
{
    m_ruler = ruler;
    QFont small = m_editor.font();
    // A font sized in pixels reports a point size of -1 and is taken over unchanged. Otherwise 10
    // points become 8, and 7 points become 6, not 5, because of the lower limit.
    if (small.pointSize() > 0)
        small.setPointSize(std::max(6, small.pointSize() * 4 / 5));
    setFont(small);
    // The editor's font may differ now at the same zoom, so the width kept for that zoom is
    // dropped.
    m_widthZoom.reset();
    update();
}

int EditorRuler::RulerHeight() const
{
    return fontMetrics().height() + kMarkerHeight + 4;
}

qreal EditorRuler::ColumnWidth() const
{
    const long zoom = m_editor.SendScintilla(Sci::SCI_GETZOOM);
    if (m_widthZoom != zoom) {
        // The control answers in whole pixels, so a long sample is measured to keep the fraction:
        // 7213 pixels for 1000 digits make a column 7.213 wide. The minimum of 1 keeps the
        // divisions by this width valid.
        const QByteArray sample(kWidthSample, '9');
        m_columnWidth = std::max(
            1.0, qreal(m_editor.SendScintilla(Sci::SCI_TEXTWIDTH, kTextStyle, sample.constData())) / kWidthSample);
        m_widthZoom = zoom;
    }
    return m_columnWidth;
}

EditorRuler::RowColumns EditorRuler::CaretRowColumns() const
{
    const auto send = [this](unsigned int message, long wParam = 0, long lParam = 0) {
        return m_editor.SendScintilla(message, wParam, lParam);
    };
    const long caret = send(Sci::SCI_GETCURRENTPOS);
    // A caret beyond the end of its line has no character position there; the control counts the
    // extra columns as virtual space, and they are added to the x of the line's end.
    const long virtualSpace = send(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, send(Sci::SCI_GETMAINSELECTION));
    RowColumns result;
    result.caret
        = { m_editor.Col(), qreal(send(Sci::SCI_POINTXFROMPOSITION, 0, caret)) + qreal(virtualSpace) * ColumnWidth() };

    // The characters of the row from the one at the left edge of the text area to the one at the right edge.
    const int row = m_editor.Row();
    const QString text = m_editor.Line(row);
    const long rowStart = send(Sci::SCI_POSITIONFROMLINE, row);
    const long y = send(Sci::SCI_POINTYFROMPOSITION, 0, caret);
    // A point that falls on another row is clamped to this row's start or end, depending on its
    // side of the caret. Code units are counted because the result indexes a QString, which holds
    // UTF-16.
    const auto indexAt = [&](int x) {
        const long position = send(Sci::SCI_POSITIONFROMPOINT, x, y);
        if (send(Sci::SCI_LINEFROMPOSITION, position) != row)
            return x < result.caret.x ? 0 : int(text.size());
        return int(send(Sci::SCI_COUNTCODEUNITS, rowStart, position));
    };
    // Adding the scroll offset cancels the one TextLeft subtracts, which leaves the fixed right
    // edge of the margins. One character more is taken on either side so that partly visible ones
    // are covered.
    const int first = std::max(0, indexAt(TextLeft() + int(send(Sci::SCI_GETXOFFSET))) - 1);
    const int last = std::min(int(text.size()), indexAt(m_editor.viewport()->width()) + 1);
    if (first >= last)
        return result;
    const auto xOf
        = [&](int index) { return qreal(send(Sci::SCI_POINTXFROMPOSITION, 0, m_editor.PositionOf(row, index))); };
    int column = m_editor.DisplayWidth(text.left(first));
    qreal x = xOf(first);
    for (int index = first; index < last; ++index) {
        const int next = m_editor.ColumnAfter(column, text[index]);
        // A tab from column 2 up to column 4, drawn from x 20 to 52, gives the edges 2 at 20 and 3
        // at 36; column 4 comes with the next character.
        const qreal nextX = xOf(index + 1);
        // a tab or a wide character shares its width among its columns
        for (int inside = column; inside < next; ++inside)
            result.edges.append({ inside, x + (nextX - x) * (inside - column) / (next - column) });
        column = next;
        x = nextX;
    }
    // The right edge of the last character closes the list, so it also has the column after that
    // character.
    result.edges.append({ column, x });
    return result;
}

qreal EditorRuler::XOf(const RowColumns& row, int column) const
{
    const QList<Anchor>& edges = row.edges;
    if (edges.isEmpty())
        return row.caret.x + (column - row.caret.column) * ColumnWidth();
    if (column < edges.front().column)
        return edges.front().x - (edges.front().column - column) * ColumnWidth();
    if (column > edges.back().column)
        return edges.back().x + (column - edges.back().column) * ColumnWidth();
    // The edges hold one entry per column without gaps, so the distance from the first column is
    // the index: with 40 in front, column 43 is entry 3.
    return edges[column - edges.front().column].x;
}

int EditorRuler::ColumnOf(const RowColumns& row, qreal x) const
{
    const QList<Anchor>& edges = row.edges;
    if (edges.isEmpty())
        return std::max(0, row.caret.column + qRound((x - row.caret.x) / ColumnWidth()));
    if (x <= edges.front().x)
        return std::max(0, edges.front().column - qRound((edges.front().x - x) / ColumnWidth()));
    if (x >= edges.back().x)
        return edges.back().column + qRound((x - edges.back().x) / ColumnWidth());
    // The two tests above leave an x strictly between the first and last edge, so there is an edge
    // on both sides of it. At equal distance the right one wins.
    const auto after = std::lower_bound(
        edges.cbegin(), edges.cend(), x, [](const Anchor& edge, qreal value) { return edge.x < value; });
    const auto before = after - 1;
    return x - before->x < after->x - x ? before->column : after->column;
}

int EditorRuler::TextLeft() const
{
    long left = m_editor.SendScintilla(Sci::SCI_GETMARGINLEFT);
    for (int margin = 0; margin < kMarginCount; ++margin)
        left += m_editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, long(margin));
    // Column 0 moves left as the text scrolls, so the result may be negative.
    return int(left - m_editor.SendScintilla(Sci::SCI_GETXOFFSET));
}

int EditorRuler::ColumnX(int column) const
{
    return qRound(XOf(m_row, column));
}

int EditorRuler::ColumnAt(int x) const
{
    return ColumnOf(CaretRowColumns(), x);
}

void EditorRuler::Follow()
{
    // An unchanged row and text edge end the call here, which spares a repaint.
    RowColumns row = CaretRowColumns();
    const int left = TextLeft();
    if (row == m_row && left == m_textLeft)
        return;
    m_row = std::move(row);
    m_textLeft = left;
    update();
}

void EditorRuler::Place()
{
    const QWidget* view = m_editor.viewport();
    // Sharing the viewport's x and width makes an x of the text area the same x in the ruler.
    setGeometry(view->x(), m_editor.frameWidth(), view->width(), RulerHeight());
    m_textLeft = TextLeft();
    m_row = CaretRowColumns();
}

void EditorRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorOr(m_ruler.bkColor, palette().window().color()));
    const QColor ink = ColorOr(m_ruler.color, Qt::black);
    const int width = std::max(1, qRound(ColumnWidth()));
    // The loop below takes the remainder by half of this, which must not be 0.
    const int gauge = std::max(2, m_ruler.gaugeRange);
    const int bottom = height() - 1;
    const int marginsRight = m_textLeft + int(m_editor.SendScintilla(Sci::SCI_GETXOFFSET));

    const int markX = ColumnX(MarkColumn());
    // Drawn before the ticks so that they stay visible on it, and left out when its column is
    // scrolled under the margins.
    if (markX >= marginsRight)
        painter.fillRect(markX, bottom - kMarkerHeight - 1, width, kMarkerHeight + 1, ColorOr(m_ruler.markColor, ink));

    painter.setPen(ink);
    painter.drawLine(marginsRight, bottom, this->width(), bottom);
    const int tall = height() - kMarkerHeight - 2;
    // ColumnOf rounds to the nearest edge, so the loop starts one column earlier and skips what
    // lies under the margins. It ends because columns past the measured row advance by at least
    // one pixel each.
    for (int column = std::max(0, ColumnOf(m_row, marginsRight) - 1);; ++column) {
        const int x = ColumnX(column);
        if (x > this->width())
            break;
        if (x < marginsRight)
            continue;
        // With a gauge of 10, column 20 gets the tall tick and its number, 25 the half one and 26
        // the short one of 2 pixels.
        int tick = 2;
        if (column % gauge == 0)
            tick = tall;
        else if (column % (gauge / 2) == 0)
            tick = tall / 2;
        painter.drawLine(x, bottom, x, bottom - tick);
        if (column % gauge == 0 && column > 0)
            painter.drawText(x + 2, fontMetrics().ascent() + 1, QString::number(column));
    }
}

} // namespace platform::editorkit
