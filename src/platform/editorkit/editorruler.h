#pragma once

#include "platform/editorkit/editorprop.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace platform::editorkit {

class TEditor;

// The column gauge above an editor's text: a tick per column, a longer one at each half and whole gauge
// step with the column number beside the whole steps, and a marker on the caret's column. It scrolls with
// the text and follows the caret.
class EditorRuler : public QWidget
{
    Q_OBJECT

public:
    explicit EditorRuler(TEditor& editor);

    // Takes the colours and the gauge step of the settings; the editor shows or hides the ruler.
    void ApplyProp(const Ruler& ruler);
    // The height the ruler takes above the text.
    int RulerHeight() const;
    // The display column the marker stands on.
    int MarkColumn() const { return m_row.caret.column; }
    // The x coordinate, in the ruler, of a display column's left edge. Across the caret's row the columns stand
    // where the editor draws its characters (a tab or a wide character may be drawn wider or narrower than its
    // columns), so that they stay right far out in a long row; beyond it they are a column width apart.
    int ColumnX(int column) const;
    // The display column whose left edge lies nearest to an x coordinate of the text area; 0 and more.
    int ColumnAt(int x) const;
    // Follows the editor's caret and horizontal scrolling.
    void Follow();
    // Lies over the top of the editor's frame, beside the text's width.
    void Place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A display column and the x of its left edge in the text area.
    struct Anchor
    {
        int column = 0;
        qreal x = 0;
        bool operator==(const Anchor&) const = default;
    };
    // The left edges of the columns of the visible part of the caret's row, in order, and the caret's.
    struct RowColumns
    {
        QList<Anchor> edges;
        Anchor caret;
        bool operator==(const RowColumns&) const = default;
    };
    RowColumns CaretRowColumns() const;
    qreal XOf(const RowColumns& row, int column) const;
    int ColumnOf(const RowColumns& row, qreal x) const;
    // The width of one column of the text's font at the editor's zoom; measured once for each zoom.
    qreal ColumnWidth() const;
    int TextLeft() const;

    TEditor& m_editor;
    Ruler m_ruler;
    RowColumns m_row;
    int m_textLeft = 0;
    mutable qreal m_columnWidth = 1;
    mutable std::optional<long> m_widthZoom;
};

} // namespace platform::editorkit
