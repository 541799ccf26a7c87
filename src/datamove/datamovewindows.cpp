#include "datamove/datamovewindows.h"

#include "connections/fobject.h"
#include "datamove/export/fexp.h"
#include "datamove/export/fexpdp.h"
#include "shell/shellhooks.h"

#include <QStringList>

namespace {

// An export window's opener: from the main window the connection's user; from the object list or the user tree a
// mode and the objects.
template <class Window> ShellHooks::TWindowOpener ExportOpener()
{
    return [](QWidget* form, const QStringList& args) {
        auto* connection = qobject_cast<TfrmObject*>(form);
        if (!connection)
            return;
        if (args.isEmpty())
            Window::ShowWindow(*connection, 1, connection->dbsMain.params().userName());
        else
            Window::ShowWindow(*connection, args[0].toInt(), args.value(1));
    };
}

} // namespace

void RegisterDataMoveWindows(ShellHooks& shell)
{
    shell.windowOpeners[QStringLiteral("actAdminExport")] = ExportOpener<TfrmExp>();
    shell.windowOpeners[QStringLiteral("actAdminExportdp")] = ExportOpener<TfrmExpdp>();
}
