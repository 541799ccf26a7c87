#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// Input as the user gives it: every key and click enters through the window system to the active window, so
// that the window manager's activation, the shortcut map, the focus chain and the widgets' own handling all
// take part, as they do on the desktop.
namespace testsupport {

// Long enough for a window manager on a loaded machine; the waits end as soon as the state is reached.
inline constexpr int kWindowWaitMs = 30000;

// Raises the widget's window, asks the window manager to activate it and waits until it is the active window.
// Fails the test and returns false when it does not become active.
bool activateWindow(QWidget& widget);

// Activates the widget's window and gives the widget (or a child it hands the focus on to) the keyboard focus;
// false (and a failure) when it does not get it.
bool focusWidget(QWidget& widget);

// Presses and releases a key with its modifiers on the active window; the focused widget of that window
// receives it unless a shortcut takes it first.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the text key by key on the active window.
void typeText(const QString& text);

// A click of the left button on the middle of the widget (a tool button, a push button), or at a point of it (in
// its coordinates), through its window.
void click(QWidget& widget);
void click(QWidget& widget, QPoint at);

// A double click of the left button at a point of the widget (in its coordinates), through its window.
void doubleClick(QWidget& widget, QPoint at);

} // namespace testsupport
