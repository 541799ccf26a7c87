/*
 * Switches an editor in and out of the large-text mode by narrowing the control's modification
 * events to the notices sent before a change. In the mode Modified queues one Flush for a burst of
 * notices, and TellChange then sends the signals and checks whether the text has become small
 * enough to leave. Enter saves the event mask that Leave puts back, so Enter must not run twice in
 * a row.
 */
#include "platform/editorkit/largetextmode.h"

#include "platform/editorkit/editor.h"

#include <QAccessibleWidget>

namespace platform::editorkit {

namespace {

using Sci = QsciScintillaBase;

constexpr long kNoticesBefore = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

// An editor in the large-text mode is a plain text widget for accessibility; every other editor gets the
// wrapper's own interface from the factories installed before this one.
QAccessibleInterface* PlainAccessible(const QString&, QObject* object)
{
    auto* editor = qobject_cast<TEditor*>(object);
    return editor && editor->LargeText() ? new QAccessibleWidget(editor, QAccessible::EditableText) : nullptr;
}

} // namespace

LargeTextMode::LargeTextMode(TEditor& editor)
    : m_editor(editor)
{
    // Installed after the wrapper's factory, so asked first.
    [[maybe_unused]] static const bool installed = (QAccessible::installFactory(PlainAccessible), true);
    connect(&editor, &Sci::SCN_MODIFIED, this, [this](int, int type) { Modified(type); });
}

void LargeTextMode::Prepare(qsizetype bytes)
{
    if (!m_active && bytes > kLargeTextBytes)
        Enter();
}

void LargeTextMode::Modified(int type)
{
    if (!m_active) {
        if ((type & Sci::SC_MOD_INSERTTEXT) && m_editor.length() > kLargeTextBytes)
            Enter();
        return;
    }
    if (!(type & kNoticesBefore) || m_changePending)
        return;
    // The notice comes before the text changes, so the signals have to wait; further notices until
    // then share this one call.
    m_changePending = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void LargeTextMode::Flush()
{
    if (m_changePending)
        TellChange();
}

void LargeTextMode::TellChange()
{
    // Cleared before the signals go out, so that a slot which edits the text queues a new call.
    m_changePending = false;
    // The mode starts above 524288 bytes and ends below 262144, so edits around one size do not
    // switch it back and forth.
    if (m_editor.length() < kLargeTextBytes / 2)
        Leave();
    emit m_editor.textChanged();
    const int lines = m_editor.lines();
    if (lines != m_lines) {
        m_lines = lines;
        emit m_editor.linesChanged();
    }
}

void LargeTextMode::Enter()
{
    m_active = true;
    m_lines = m_editor.lines();
    m_eventMask = m_editor.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    m_editor.SendScintilla(Sci::SCI_SETMODEVENTMASK, kNoticesBefore);
    RenewAccessible();
}

void LargeTextMode::Leave()
{
    m_active = false;
    m_editor.SendScintilla(Sci::SCI_SETMODEVENTMASK, m_eventMask);
    RenewAccessible();
}

void LargeTextMode::RenewAccessible()
{
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(&m_editor);
    // The plain widget interface has no text interface, so having one while the mode is on, or
    // lacking one while it is off, marks the wrong kind. Once deleted, the next query builds
    // another through the factories.
    if (current && (current->textInterface() != nullptr) == m_active)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace platform::editorkit
