#include "shell/mainwindow/mainwindowaccess.h"

namespace {
TMainWindowAccess* current = nullptr;
}

TMainWindowAccess* MainWindow()
{
    return current;
}

void SetMainWindow(TMainWindowAccess* window)
{
    current = window;
}

QWidget* MainWindowWidget()
{
    return current ? current->Widget() : nullptr;
}

QIcon MainWindowPicture(int index)
{
    return current ? current->Picture(index) : QIcon();
}
