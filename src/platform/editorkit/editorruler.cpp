#include "platform/editorkit/editorruler.h"

#include "platform/editorkit/editor.h"

#include <QPainter>

#include <cmath>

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
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void EditorRuler::ApplyProp(const Ruler& ruler)
{
    m_ruler = ruler;
    QFont small = m_editor.font();
    if (small.pointSize() > 0)
        small.setPointSize(std::max(6, small.pointSize() * 4 / 5));
    setFont(small);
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
        const QByteArray sample(kWidthSample, '9');
        m_columnWidth = std::max(
            1.0, qreal(m_editor.SendScintilla(Sci::SCI_TEXTWIDTH, kTextStyle, sample.constData())) / kWidthSample);
        m_widthZoom = zoom;
    }
    return m_columnWidth;
}

EditorRuler::Anchor EditorRuler::CaretAnchor() const
{
    const long selection = m_editor.SendScintilla(Sci::SCI_GETMAINSELECTION);
    const long virtualSpace = m_editor.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, selection);
    const long caretX
        = m_editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0L, m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    return { m_editor.Col(), qreal(caretX) + qreal(virtualSpace) * ColumnWidth() };
}

int EditorRuler::TextLeft() const
{
    long left = m_editor.SendScintilla(Sci::SCI_GETMARGINLEFT);
    for (int margin = 0; margin < kMarginCount; ++margin)
        left += m_editor.SendScintilla(Sci::SCI_GETMARGINWIDTHN, long(margin));
    return int(left - m_editor.SendScintilla(Sci::SCI_GETXOFFSET));
}

int EditorRuler::ColumnX(int column) const
{
    return qRound(m_mark.x + (column - m_mark.column) * ColumnWidth());
}

int EditorRuler::ColumnAt(int x) const
{
    const Anchor caret = CaretAnchor();
    return std::max(0, caret.column + qRound((x - caret.x) / ColumnWidth()));
}

void EditorRuler::Follow()
{
    const Anchor mark = CaretAnchor();
    const int left = TextLeft();
    if (mark == m_mark && left == m_textLeft)
        return;
    m_mark = mark;
    m_textLeft = left;
    update();
}

void EditorRuler::Place()
{
    const QWidget* view = m_editor.viewport();
    setGeometry(view->x(), m_editor.frameWidth(), view->width(), RulerHeight());
    m_textLeft = TextLeft();
    m_mark = CaretAnchor();
}

void EditorRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorOr(m_ruler.bkColor, palette().window().color()));
    const QColor ink = ColorOr(m_ruler.color, Qt::black);
    const int width = std::max(1, qRound(ColumnWidth()));
    const int gauge = std::max(2, m_ruler.gaugeRange);
    const int bottom = height() - 1;
    const int marginsRight = m_textLeft + int(m_editor.SendScintilla(Sci::SCI_GETXOFFSET));

    const int markX = ColumnX(m_mark.column);
    if (markX >= marginsRight)
        painter.fillRect(markX, bottom - kMarkerHeight - 1, width, kMarkerHeight + 1, ColorOr(m_ruler.markColor, ink));

    painter.setPen(ink);
    painter.drawLine(marginsRight, bottom, this->width(), bottom);
    const int tall = height() - kMarkerHeight - 2;
    const int firstColumn = std::max(0, m_mark.column + int(std::floor((marginsRight - m_mark.x) / ColumnWidth())));
    for (int column = firstColumn;; ++column) {
        const int x = ColumnX(column);
        if (x > this->width())
            break;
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
