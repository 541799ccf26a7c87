#include "shell/mainwindow/mainwindowhook.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

QPointer<QWidget>& registeredDialog()
{
    static QPointer<QWidget> dialog;
    return dialog;
}

// The window a shortcut belongs to: the window of its nearest widget ancestor.
const QWidget* ownerWindow(const QObject* object)
{
    for (; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<const QWidget*>(object)->window();
    }
    return nullptr;
}

} // namespace

void SetModelessDialog(QWidget* dialog)
{
    registeredDialog() = dialog;
}

QWidget* ModelessDialog()
{
    return registeredDialog();
}

bool MainWindowHook(QObject* receiver, QEvent* event)
{
    const QWidget* dialog = registeredDialog();
    return dialog && event->type() == QEvent::Shortcut && ownerWindow(receiver) != dialog;
}

TMainWindowHook::TMainWindowHook()
{
    QCoreApplication::instance()->installEventFilter(this);
}

TMainWindowHook::~TMainWindowHook()
{
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool TMainWindowHook::eventFilter(QObject* watched, QEvent* event)
{
    return MainWindowHook(watched, event) || QObject::eventFilter(watched, event);
}
