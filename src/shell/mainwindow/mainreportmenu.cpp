#include "shell/mainwindow/mainreportmenu.h"

#include "shell/mainwindow/mainwindowaccess.h"

#include <QMenu>
#include <QWidget>

QMenu* MainReportMenu()
{
    QWidget* main = MainWindowWidget();
    return main ? main->findChild<QMenu*>(QStringLiteral("mnuReportMenu")) : nullptr;
}
