#include "admin/adminwindows.h"

#include "admin/fstorage.h"
#include "admin/locks/flock.h"
#include "admin/sessions/fsession.h"
#include "connections/fobject.h"
#include "shell/shellhooks.h"

namespace {

// An opener that shows a tool window of a class for the connection window the command runs on.
template <class Window> ShellHooks::TWindowOpener ToolWindowOpener()
{
    return [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TfrmToolWindow::Open<Window>(*connection);
    };
}

} // namespace

void RegisterAdminWindows(ShellHooks& shell)
{
    shell.windowOpeners[QStringLiteral("actAdminStorage")] = ToolWindowOpener<TfrmStorage>();
    shell.windowOpeners[QStringLiteral("actAdminSession")] = ToolWindowOpener<TfrmSession>();
    shell.windowOpeners[QStringLiteral("actAdminLock")] = ToolWindowOpener<TfrmLock>();
}
