#pragma once

#include <QEvent>

class QObject;

// The program's own notifications between windows. Each is an event type of its own, sent synchronously to
// the window that handles it.
inline constexpr QEvent::Type WM_DBCHANGE = QEvent::Type(0x8001); // the set of open connections changed
inline constexpr QEvent::Type WM_RELOAD = QEvent::Type(0x8002); // reload the window, discarding changes
inline constexpr QEvent::Type WM_CODEASSIST = QEvent::Type(0x8003); // an editor asks for code completion

// One notification with its two parameters (for WM_CODEASSIST the caret's client x and y).
class TklWindowMessage : public QEvent
{
public:
    explicit TklWindowMessage(Type type, qintptr wParam = 0, qintptr lParam = 0);

    qintptr wParam;
    qintptr lParam;
};

// Sends a notification to the receiver, which handles it before this returns; true when the receiver
// knows the notification.
bool SendWindowMessage(QObject* receiver, QEvent::Type type, qintptr wParam = 0, qintptr lParam = 0);
