#include "connections/options/objectshortcuts.h"

#include "connections/commands/objectmenu.h"
#include "connections/fobject.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>

namespace {

// The window's command and the main-window command whose shortcut it takes.
struct CopiedShortcut
{
    const char* command;
    const char* source;
};

const CopiedShortcut kCopied[] = { { "actNew", "actNew" }, { "actDelete", "actEditDelete" }, { "actOpen", "actOpen" },
    { "actRename", "actRename" }, { "actOpenDefine", "actOpenDefine" }, { "actOpenSource", "actOpenSource" },
    { "actOpenData", "actOpenData" }, { "actOpenDataTop", "actOpenDataTop" }, { "actExec", "actExec" },
    { "actCompile", "actCompile" }, { "actScript", "actScript" }, { "actPrint", "actPrint" },
    { "actSynonym", "actSynonym" }, { "actCross", "actCross" }, { "actMatrix", "actMatrix" },
    { "actGrant", "actGrant" }, { "actAnalyze", "actAnalyze" }, { "actComment", "actComment" },
    { "actGrep", "actGrep" }, { "actExport", "actExport" }, { "actExportdp", "actExportdp" },
    { "actLoad", "actLoad" } };

} // namespace

void SetShortCut(TfrmObject& window)
{
    QWidget* main = MainWindowWidget();
    TObjectMenu* menu = window.ObjectMenu();
    if (!main || !menu)
        return;
    for (const CopiedShortcut& copied : kCopied) {
        const QAction* source = main->findChild<QAction*>(QLatin1String(copied.source));
        QAction* command = menu->findChild<QAction*>(QLatin1String(copied.command));
        if (source && command)
            command->setShortcut(source->shortcut());
    }
}
