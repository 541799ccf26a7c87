#pragma once

#include "platform/editorkit/editorprop.h"

#include <QWidget>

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
    int MarkColumn() const { return m_markColumn; }
    // The x coordinate, in the ruler, of a display column's left edge.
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
    qreal ColumnWidth() const;
    int TextLeft() const;

    TEditor& m_editor;
    Ruler m_ruler;
    int m_markColumn = 0;
    int m_textLeft = 0;
};

} // namespace platform::editorkit
