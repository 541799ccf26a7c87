#include "support/realinput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QWindow* activeWindowHandle()
{
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        ADD_FAILURE() << "No window is active to take the input";
    return window;
}

// The window that takes a click on a widget; none (and a failure) when it has none.
QWindow* windowOf(QWidget& widget)
{
    QWindow* window = widget.window()->windowHandle();
    if (!window)
        ADD_FAILURE() << "The widget has no window to click";
    return window;
}

} // namespace

bool activateWindow(QWidget& widget)
{
    QWidget* window = widget.window();
    window->show();
    window->raise();
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window, kWindowWaitMs))
        return true;
    ADD_FAILURE() << "The window \"" << window->windowTitle().toStdString() << "\" did not become active";
    return false;
}

bool focusWidget(QWidget& widget)
{
    if (!activateWindow(widget))
        return false;
    widget.setFocus(Qt::OtherFocusReason);
    // a widget may hand the focus on to a child of its own (a grid to its cell editor)
    const auto focused = [&widget] {
        QWidget* now = QApplication::focusWidget();
        return now && (now == &widget || widget.isAncestorOf(now));
    };
    if (QTest::qWaitFor(focused, kWindowWaitMs))
        return true;
    ADD_FAILURE() << "The widget " << widget.metaObject()->className() << " did not get the focus";
    return false;
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* window = activeWindowHandle())
        QTest::keyClick(window, Qt::Key(key), modifiers);
}

void typeText(const QString& text)
{
    for (const QChar character : text) {
        QWindow* window = activeWindowHandle();
        if (!window)
            return;
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(character.toUpper().unicode()), character, Qt::NoModifier);
    }
}

void click(QWidget& widget)
{
    click(widget, widget.rect().center());
}

void click(QWidget& widget, QPoint at)
{
    if (QWindow* window = windowOf(widget))
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget.mapTo(widget.window(), at));
}

void doubleClick(QWidget& widget, QPoint at)
{
    if (QWindow* window = windowOf(widget))
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, widget.mapTo(widget.window(), at));
}

void drag(QWidget& widget, QPoint from, QPoint to)
{
    QWindow* window = windowOf(widget);
    if (!window)
        return;
    const QPoint start = widget.mapTo(widget.window(), from);
    const QPoint end = widget.mapTo(widget.window(), to);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(window, start + (end - start) * step / kSteps);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
}

KeyDuringRun::KeyDuringRun(QWidget& watched, int key, std::function<bool()> when)
    : m_watched(&watched)
    , m_key(key)
    , m_when(std::move(when))
{
    watched.installEventFilter(this);
    next();
}

bool KeyDuringRun::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Paint && m_letIn && !m_pressed)
        ++m_paints;
    return false;
}

void KeyDuringRun::next()
{
    QMetaObject::invokeMethod(
        this, [this] { letIn(); }, Qt::QueuedConnection);
}

void KeyDuringRun::letIn()
{
    if (!m_letIn && m_watched)
        m_watched->update();
    m_letIn = true;
    if (!m_when()) {
        next();
        return;
    }
    m_pressed = true;
    pressKey(m_key);
}

} // namespace testsupport
