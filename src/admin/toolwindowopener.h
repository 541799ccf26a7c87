#pragma once

#include "admin/ftoolwindow.h"
#include "connections/fobject.h"
#include "shell/shellhooks.h"

// An opener that shows a tool window of a class for the connection window the command runs on.
template <class Window> ShellHooks::TWindowOpener ToolWindowOpener()
{
    return [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TfrmToolWindow::Open<Window>(*connection);
    };
}
