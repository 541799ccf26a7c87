#include "connections/options/objectshortcuts.h"

#include "connections/commands/objectmenu.h"
#include "connections/fobject.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>

namespace {

// The window's commands that take the key the options give the main window's object command of the same name.
const char* const kCopied[] = { "actNew", "actDelete", "actOpen", "actRename", "actOpenDefine", "actOpenSource",
    "actOpenData", "actOpenDataTop", "actExec", "actCompile", "actScript", "actPrint", "actSynonym", "actCross",
    "actMatrix", "actGrant", "actAnalyze", "actComment", "actGrep", "actExport", "actExportdp", "actLoad" };

} // namespace

void SetShortCut(TfrmObject& window)
{
    QWidget* main = MainWindowWidget();
    TObjectMenu* menu = window.ObjectMenu();
    if (!main || !menu)
        return;
    for (const char* name : kCopied) {
        const QAction* source = main->findChild<QAction*>(QLatin1String(name));
        QAction* command = menu->findChild<QAction*>(QLatin1String(name));
        if (source && command)
            command->setShortcut(source->shortcut());
    }
}
