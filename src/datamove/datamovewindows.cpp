#include "datamove/datamovewindows.h"

#include "connections/fobject.h"
#include "datamove/export/fexp.h"
#include "datamove/export/fexpdp.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/shellhooks.h"

#include <QStringList>

namespace {

namespace datamovewindowsmsg {
const QString NoDirectoryPrivilege = QStringLiteral("権限不足により機能を利用できません。");
} // namespace datamovewindowsmsg

// An export window's opener: from the main window the connection's user (for a window on directory objects only
// when the user may list them); from the object list or the user tree a mode and the objects.
template <class Window> ShellHooks::TWindowOpener ExportOpener(bool needsDirectories)
{
    return [needsDirectories](QWidget* form, const QStringList& args) {
        auto* connection = qobject_cast<TfrmObject*>(form);
        if (!connection)
            return;
        if (args.isEmpty() && needsDirectories && !connection->chkDirObjGrant()) {
            ShowMessageBox(datamovewindowsmsg::NoDirectoryPrivilege, MB_OK | MB_ICONWARNING);
            Abort();
        }
        if (args.isEmpty())
            Window::ShowWindow(*connection, 1, connection->dbsMain.params().userName());
        else
            Window::ShowWindow(*connection, args[0].toInt(), args.value(1));
    };
}

} // namespace

void RegisterDataMoveWindows(ShellHooks& shell)
{
    shell.windowOpeners[QStringLiteral("actAdminExport")] = ExportOpener<TfrmExp>(false);
    shell.windowOpeners[QStringLiteral("actAdminExportdp")] = ExportOpener<TfrmExpdp>(true);
}
