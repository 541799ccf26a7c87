#pragma once

#include "platform/editorkit/editorprop.h"

class QPainter;
class QRect;

namespace platform::editorkit {

class TEditor;

// The marks drawn over the text an editor has painted, each in its own colour and shown or not as the
// settings say: a return arrow where a line break ends a line, "[EOF]" after the last line and an underline
// below the caret's row.
class EditorMarks
{
public:
    explicit EditorMarks(TEditor& editor);

    void Apply(const Marks& marks);
    bool Any() const { return m_ret.visible || m_eof.visible || m_underline.visible; }
    // Repaints the rows the underline leaves and reaches when the caret has moved to another row.
    void FollowCaret();
    // Draws the marks of the lines that cross the area.
    void Paint(QPainter& painter, const QRect& area) const;

private:
    int CaretRow() const;
    // The width of the margins left of the text.
    int MarginsWidth() const;
    QRect RowRect(int row) const;
    void PaintLineEnds(QPainter& painter, const QRect& area) const;
    void PaintReturn(QPainter& painter, int x, int y, int height) const;
    void PaintEof(QPainter& painter, int x, int y, int height) const;
    void PaintUnderline(QPainter& painter, const QRect& area) const;

    TEditor& m_editor;
    Mark m_ret;
    Mark m_eof;
    Mark m_underline;
    int m_underlinedRow = -1;
};

} // namespace platform::editorkit
