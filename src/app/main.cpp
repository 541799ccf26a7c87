#include "connections/flogon.h"
#include "connections/fobject.h"
#include "controls/kldbgrid.h"
#include "controls/klstdctl.h"
#include "shell/forms/klforms.h"
#include "shell/mainpictures.h"
#include "shell/mainwindow/fmain.h"
#include "shell/mainwindow/mainhooks.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/klreserve.h"

#include <QApplication>
#include <QTimer>

namespace {
// Set only by the start-up benchmark: the main window closes as soon as it has been shown.
constexpr const char* kExitAfterShow = "KELVARA_BENCH_EXIT_AFTER_SHOW";
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    SetBuiltInReservedWordsLoader(LoadReservedWords);
    SetNormalCharCaseHandler(SetNormalCharCase);
    InitializeSettingsUnit();
    RegisterDataGridEditorOptions();
    mainWindowHooks().isConnectionWindow
        = [](const QWidget* child) { return qobject_cast<const TfrmObject*>(child) != nullptr; };
    mainWindowHooks().logon = [](TfrmMain&, const TCommandLine& cmd) { FirstLogon(cmd); };

    int result = 0;
    {
        TfrmMain mainWindow;
        mainWindow.show();
        if (qEnvironmentVariableIsSet(kExitAfterShow))
            QTimer::singleShot(0, &mainWindow, &QWidget::close);
        result = QApplication::exec();
    }

    FinalizeSettingsUnit();
    ClearAppValues();
    return result;
}
