#include "shell/mainwindow/generatedmenus.h"

#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
QMenu* mainMenu(const QString& name)
{
    QWidget* main = MainWindowWidget();
    return main ? main->findChild<QMenu*>(name) : nullptr;
}
} // namespace

QMenu* MainCommandMenu()
{
    return mainMenu(QStringLiteral("mnuCommandMenu"));
}

QMenu* MainReportMenu()
{
    return mainMenu(QStringLiteral("mnuReportMenu"));
}

QList<QAction*> GeneratedMenuItems(const QMenu& menu, const QString& separator)
{
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (action->objectName() == separator)
            break;
        items.append(action);
    }
    return items;
}

QAction* ClearGeneratedMenuItems(QMenu& menu, const QString& separator)
{
    for (QAction* action : GeneratedMenuItems(menu, separator)) {
        menu.removeAction(action);
        action->deleteLater();
    }
    return menu.actions().value(0);
}

void RunOnCurrentConnection(const std::function<void(QWidget* connectionWindow)>& work)
{
    TMainWindowAccess* main = MainWindow();
    QWidget* form = main ? main->CurrentForm() : nullptr;
    if (!form)
        return;
    try {
        work(form);
    } catch (...) {
    }
}
