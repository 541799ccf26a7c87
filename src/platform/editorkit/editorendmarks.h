#pragma once

#include "platform/editorkit/editorprop.h"

class QPainter;
class QRect;

namespace platform::editorkit {

class TEditor;

// The marks drawn after the text of each visible line: a return arrow where a line break ends the line and
// "[EOF]" after the last line, each in its own colour and each shown or not as the settings say.
class EditorEndMarks
{
public:
    explicit EditorEndMarks(TEditor& editor);

    void Apply(const Marks& marks);
    bool Any() const { return m_ret.visible || m_eof.visible; }
    // Draws the marks of the lines that cross the area, over the text the editor has just painted.
    void Paint(QPainter& painter, const QRect& area) const;

private:
    void PaintReturn(QPainter& painter, int x, int y, int height) const;
    void PaintEof(QPainter& painter, int x, int y, int height) const;

    TEditor& m_editor;
    Mark m_ret;
    Mark m_eof;
};

} // namespace platform::editorkit
