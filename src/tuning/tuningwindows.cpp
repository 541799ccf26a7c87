#include "tuning/tuningwindows.h"

#include "admin/adminhooks.h"
#include "admin/toolwindowopener.h"
#include "connections/fobject.h"
#include "shell/shellhooks.h"
#include "tuning/adviser/findexadviser.h"
#include "tuning/capture/fsqlcatch.h"
#include "tuning/capture/fsqlcrud.h"
#include "tuning/compare/fcomp.h"
#include "tuning/loadtest/fdbtest.h"
#include "tuning/perform/fperform.h"
#include "tuning/statspack/fstatspack.h"
#include "tuning/trace/ftrace.h"

void RegisterTuningWindows(ShellHooks& shell)
{
    AdminHooks& admin = adminHooks();
    admin.showSessionTrace = [](TfrmObject& owner, int sid, int serial) { TfrmTrace::ShowWindow(owner, sid, serial); };
    admin.showTraceFile = [](TfrmObject& owner, const QString& file) { TfrmTrace::ShowWindow(owner, file); };
    shell.windowOpeners[QStringLiteral("actAdminPerform")] = ToolWindowOpener<TfrmPerform>();
    shell.windowOpeners[QStringLiteral("actAdminStatsPack")] = ToolWindowOpener<TfrmStatsPack>();
    shell.windowOpeners[QStringLiteral("actViewSQLCatch")] = ToolWindowOpener<TfrmSQLCatch>();
    shell.windowOpeners[QStringLiteral("actViewSQLCRUD")] = ToolWindowOpener<TfrmSQLCRUD>();
    shell.windowOpeners[QStringLiteral("actToolDBTest")] = ToolWindowOpener<TfrmDBTest>();
    shell.windowOpeners[QStringLiteral("actViewComp")] = [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TklForm::Create<TfrmComp>(connection);
    };
    shell.windowOpeners[QStringLiteral("actToolIndexAdviser")] = [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TfrmIndexAdviser::Create(*connection);
    };
    shell.performanceAutoSave = [](QWidget* form) {
        auto* connection = qobject_cast<TfrmObject*>(form);
        if (!connection)
            return true;
        try {
            TfrmPerform::AutoSave(*connection);
        } catch (const EAbort&) {
            return false;
        }
        return true;
    };
}
