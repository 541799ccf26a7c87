#pragma once

#include <QObject>

namespace platform::editorkit {

class TEditor;

// A text of more bytes than this (UTF-8) is edited in the large-text mode; it leaves the mode when it shrinks
// below half of it.
inline constexpr long kLargeTextBytes = 512 * 1024;

// The large-text mode of an editor. The control's Qt wrapper tells accessibility of every change and of every
// caret move with the count of characters from the start of the text to that place, so that a key press far
// down a text of 50 MB counted tens of megabytes twice. In the mode the editor hears of a change only by the
// control's notice before it, which the wrapper passes on without counting, and emits textChanged and, when
// the line count moved, linesChanged once the event loop is back (or at Flush); accessibility sees the editor
// as a plain text widget without its text. A member of the editor, so that it goes before the control does.
class LargeTextMode : public QObject
{
    Q_OBJECT

public:
    explicit LargeTextMode(TEditor& editor);

    bool Active() const { return m_active; }
    // Takes the mode before the editor gets a whole new text of at least this many bytes.
    void Prepare(qsizetype bytes);
    // Emits the change signals still due at once.
    void Flush();

private:
    void Modified(int type);
    void Enter();
    void Leave();
    // The interface accessibility uses for the editor is made anew when it is not the one the mode wants.
    void RenewAccessible();
    void TellChange();

    TEditor& m_editor;
    bool m_active = false;
    bool m_changePending = false;
    int m_lines = 0;
    long m_eventMask = 0;
};

} // namespace platform::editorkit
