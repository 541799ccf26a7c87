#include "datamove/datamovewindows.h"

#include "connections/fobject.h"
#include "datamove/export/fexp.h"
#include "shell/shellhooks.h"

#include <QStringList>

void RegisterDataMoveWindows(ShellHooks& shell)
{
    // from the main window: the connection's user; from the object list or the user tree: a mode and the objects
    shell.windowOpeners[QStringLiteral("actAdminExport")] = [](QWidget* form, const QStringList& args) {
        auto* connection = qobject_cast<TfrmObject*>(form);
        if (!connection)
            return;
        if (args.isEmpty())
            TfrmExp::ShowWindow(*connection, 1, connection->dbsMain.params().userName());
        else
            TfrmExp::ShowWindow(*connection, args[0].toInt(), args.value(1));
    };
}
