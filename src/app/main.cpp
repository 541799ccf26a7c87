#include "admin/adminwindows.h"
#include "connections/commands/objectreports.h"
#include "connections/commands/objectusercommands.h"
#include "connections/connectionshooks.h"
#include "connections/editorfactory.h"
#include "connections/fconnection.h"
#include "connections/flogon.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "connections/options/foption.h"
#include "connections/options/objectshortcuts.h"
#include "connections/script/fscriptoption.h"
#include "connections/support/fsupport.h"
#include "controls/kldbgrid.h"
#include "controls/klstdctl.h"
#include "controls/reports/reportmenu.h"
#include "datamove/datamovewindows.h"
#include "objecteditors/fsample.h"
#include "objecteditors/fsource.h"
#include "platform/win/coredumps.h"
#include "schemaeditors/schemaeditors.h"
#include "schemaeditors/view/viewreport.h"
#include "securityeditors/securityeditors.h"
#include "shell/forms/klapplication.h"
#include "shell/mainpictures.h"
#include "shell/mainwindow/fmain.h"
#include "shell/mainwindow/klcmdline.h"
#include "shell/mainwindow/klinfo.h"
#include "shell/mainwindow/maincommands.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "sqleditor/completion/definitionjump.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/memo/klmemoapply.h"
#include "sqleditor/memo/rmemo.h"
#include "sqleditor/options/feoption.h"
#include "sqleditor/sqlformatter.h"
#include "tableeditors/editor/scriptgenerators.h"
#include "tableeditors/indexspace/fdblink.h"
#include "tableeditors/indexspace/findex.h"
#include "tableeditors/indexspace/ftbs.h"
#include "tableeditors/table/fconst.h"
#include "tableeditors/table/ftable.h"
#include "tableeditors/table/ftrigger.h"
#include "tableeditors/table/tablereport.h"
#include "testdata/testdatawindows.h"
#include "tuning/tuningwindows.h"
#include "workbench/fexecprc.h"
#include "workbench/fexecscr.h"
#include "workbench/fsql.h"
#include "workbench/tools/workbenchtools.h"

#include <QSpinBox>
#include <QTimer>

namespace {
// Set only by the start-up benchmark: the main window closes as soon as it has been shown.
constexpr const char* kExitAfterShow = "KELVARA_BENCH_EXIT_AFTER_SHOW";

// The object editors the connection window opens and whose DDL its script output writes.
void fillEditorHooks()
{
    ConnectionsHooks& connections = connectionsHooks();
    connections.savedLogonImporter = TfrmConnection::ShowWindow;
    connections.editors[45] = { TfrmTable::Create, {} };
    connections.editors[46] = { TfrmIndex::Create, {} };
    connections.editors[64] = { TfrmDBLink::Create, {} };
    connections.editors[69] = { TfrmTBS::Create, {} };
    connections.editors[66]
        = { [](TfrmObject& owner, const TOpenArgs& args) { return TfrmConst::Create(owner, args); }, {} };
    connections.editors[57]
        = { [](TfrmObject& owner, const TOpenArgs& args) { return TfrmTrigger::Create(owner, args); }, {} };
    RegisterTableScriptGenerators(connections);
    RegisterTableReports(connections);
    RegisterViewReports(connections);
    RegisterSourceEditor(connections);
    RegisterSchemaEditors(shellHooks(), connections);
    RegisterSecurityEditors(shellHooks(), connections);
}

// The workspace list takes objects dragged from a connection window's object list and opens or runs its
// entries on their connection windows.
void fillWorkSpaceHooks(ShellHooks& shell)
{
    shell.draggedObjects = [](const QObject* source) {
        ShellHooks::TDraggedObjects dragged;
        TfrmObject* connection = ConnectionWindowOfObjectList(source);
        if (!connection)
            return dragged;
        dragged.connectionWindow = connection;
        for (const TObjectPane::TSelectedObject& object : connection->ObjectPane()->SelectedObjects())
            dragged.objects.append({ object.Kind, {}, object.Owner, object.Name, {} });
        return dragged;
    };
    shell.openObject = [](QWidget* window, const TklWorkSpace& object, TOpenMode mode, int topRecord) {
        if (auto* connection = qobject_cast<TfrmObject*>(window))
            connection->OpenObject(object.ObjectType, object.Schema, object.ObjectName, mode, false, topRecord);
    };
    shell.runStoredProgram = [](QWidget* window, const TklWorkSpace& object) {
        if (auto* connection = qobject_cast<TfrmObject*>(window))
            TfrmExecProc::Create(*connection, object.ObjectType, object.ObjectName, object.Schema);
    };
}

// Points the lower libraries' calls upward at the higher parts that answer them.
void fillHooks()
{
    ShellHooks& shell = shellHooks();
    shell.builtInReservedWords = LoadReservedWords;
    shell.normalCharCase = SetNormalCharCase;
    shell.isConnectionWindow = [](const QWidget* child) { return qobject_cast<const TfrmObject*>(child) != nullptr; };
    shell.applyKeepAliveOption = ApplyKeepAliveToConnectionWindows;
    shell.logon = [](TfrmMain&, const TCommandLine& cmd) { FirstLogon(cmd); };
    shell.windowOpeners[QStringLiteral("actToolOption")]
        = [](QWidget*, const QStringList&) { TfrmOption::ShowWindow(); };
    shell.windowOpeners[QStringLiteral("actHelpSupport")]
        = [](QWidget*, const QStringList&) { TfrmSupport::ShowWindow(); };
    shell.setHomePage = [](TfrmMain& window) { window.Commands()->SetHomePage(); };
    shell.checkProductNews = [](TfrmMain& window) { window.Commands()->News()->prcCheckKLInfoUpdated(); };
    shell.setShortCut = [](QWidget* child) {
        if (auto* connection = qobject_cast<TfrmObject*>(child))
            SetShortCut(*connection);
    };
    shell.windowOpeners[QStringLiteral("actToolScriptOption")]
        = [](QWidget*, const QStringList&) { TfrmScriptOption::ShowWindow(); };
    shell.editorOptions[TEditorControlKind::DataGridV] = DataGridVEditorOptions();
    shell.editorOptions[TEditorControlKind::DataGridH] = DataGridHEditorOptions();
    shell.editorOptions[TEditorControlKind::SqlEditor] = SqlEditorOptions();
    shell.formatSQL = [](const QString& text) { return FormatSQL(text); };
    shell.openDefinition = JumpToDefinition;
    shell.editorOptionDialog = [] { return TfrmEditorOption::ShowWindow(GlobalEditorProp()); };
    shell.windowOpeners[QStringLiteral("actViewSQL")] = [](QWidget* form, const QStringList&) { TfrmSQL::Open(form); };
    shell.windowOpeners[QStringLiteral("actViewScript")]
        = [](QWidget* form, const QStringList&) { TfrmExecScript::ShowWindow(form); };
    shell.editorOptionsApplied = [](QObject* sender) {
        if (auto* frame = qobject_cast<TfraMemo*>(sender))
            frame->spnFontSize->setValue(GlobalEditorProp().font.size);
    };
    shell.windowOpeners[QStringLiteral("actNew")] = [](QWidget* form, const QStringList& args) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            connection->actNewExecute(args.value(0).toInt());
    };
    RegisterAdminWindows(shell, connectionsHooks());
    RegisterTuningWindows(shell);
    RegisterDataMoveWindows(shell);
    RegisterTestDataWindows(shell);
    RegisterReportWindows(shell);
    RegisterObjectReports(shell);
    RegisterObjectUserCommands(shell);
    RegisterWorkbenchTools(shell, connectionsHooks());
    shell.canCreateObject = HasEditorFor;
    fillWorkSpaceHooks(shell);
    fillEditorHooks();
}
} // namespace

int main(int argc, char** argv)
{
    platform::win::disableCoreDumps();
    TklApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    fillHooks();
    InitializeSettingsUnit();
    InstallSampleFiles(DataDir());

    int result = 0;
    {
        TfrmMain mainWindow;
        BlankCommandLinePasswords(argc, argv);
        mainWindow.show();
        if (qEnvironmentVariableIsSet(kExitAfterShow))
            QTimer::singleShot(0, &mainWindow, &QWidget::close);
        result = QApplication::exec();
    }

    FinalizeSettingsUnit();
    ClearAppValues();
    return result;
}
