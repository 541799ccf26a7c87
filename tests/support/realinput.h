#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <Qt>

#include <functional>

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

// The left button pressed at one point of the widget, moved with it held down and released at another (in its
// coordinates), through its window.
void drag(QWidget& widget, QPoint from, QPoint to);

// A key pressed during a long run of the program, at a moment the run lets the window's input in (as it does when
// it looks for Esc): each time posted events are let in, the condition is asked, and once it holds the key is
// pressed on the active window. The first time in, the watched widget is asked to paint itself again; the paints
// it gets from then until the key are counted, to tell that the window was painted during the run.
class KeyDuringRun : public QObject
{
public:
    KeyDuringRun(QWidget& watched, int key, std::function<bool()> when);

    bool pressed() const { return m_pressed; }
    int paintsBeforeKey() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void next();
    void letIn();

    QPointer<QWidget> m_watched;
    int m_key;
    std::function<bool()> m_when;
    bool m_letIn = false;
    bool m_pressed = false;
    int m_paints = 0;
};

} // namespace testsupport
