#include "shell/forms/klescape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Input and close requests are held back while the input is looked at, and delivered afterwards.
bool isHeldBack(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Timer ticks and socket notices are left out: a timer ticks again after its interval and a socket that still
// has data reports it again, so none of them runs the program's code in the middle of a loop.
bool isLeftOut(QEvent::Type type)
{
    return type == QEvent::Timer || type == QEvent::SockAct || type == QEvent::SockClose;
}

bool belongsTo(QObject* receiver, QWidget* window)
{
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window() == window;
    auto* handle = qobject_cast<QWindow*>(receiver);
    return handle && handle == window->windowHandle();
}

// Lets the application take in the input that waits without running timers or socket notifiers, keeps every
// key and mouse press and every close request back from its receiver (shortcuts included) and posts it again
// afterwards, in its order, so that it is delivered as if it had never been looked at.
class InputPeek : public QObject
{
public:
    bool escapeWaits(QWidget* window)
    {
        if (m_window)
            return m_escape;
        m_window = window;
        m_modal = QApplication::activeModalWidget();
        m_escape = false;
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        m_window = nullptr;
        for (auto& [receiver, event] : std::exchange(m_held, {})) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        }
        return m_escape;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // A call waiting to run may open a modal window (a message box) while the input is looked at; that
        // window's own loop gets its input as usual, or it could never be answered.
        if (!m_window || QApplication::activeModalWidget() != m_modal)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (isLeftOut(event->type()))
            return true;
        if (!isHeldBack(event->type()))
            return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && belongsTo(receiver, m_window))
            m_escape = true;
        m_held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_modal;
    bool m_escape = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

InputPeek& inputPeek()
{
    static InputPeek* peek = [] {
        auto* created = new InputPeek;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return *peek;
}

} // namespace

bool EscapePressed()
{
    QWidget* window = QApplication::activeWindow();
    return window && inputPeek().escapeWaits(window);
}

bool EscapePressedFor(QWidget& window)
{
    return inputPeek().escapeWaits(&window);
}
