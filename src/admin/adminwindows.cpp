#include "admin/adminwindows.h"

#include "admin/containers/fcontainer.h"
#include "admin/database/fdb.h"
#include "admin/fstorage.h"
#include "admin/inmemory/finmemorymng.h"
#include "admin/jobs/fjob.h"
#include "admin/jobs/fjoblist.h"
#include "admin/locks/flock.h"
#include "admin/recyclebin/fdustbox.h"
#include "admin/sessions/fsession.h"
#include "admin/statistics/fanalyze.h"
#include "admin/toolwindowopener.h"
#include "admin/users/fuserlist.h"
#include "connections/connectionshooks.h"
#include "connections/fobject.h"
#include "shell/shellhooks.h"

namespace {

constexpr int kJobEditorKindCode = 97;

} // namespace

void RegisterAdminWindows(ShellHooks& shell, ConnectionsHooks& connections)
{
    shell.windowOpeners[QStringLiteral("actAdminStorage")] = ToolWindowOpener<TfrmStorage>();
    shell.windowOpeners[QStringLiteral("actAdminSession")] = ToolWindowOpener<TfrmSession>();
    shell.windowOpeners[QStringLiteral("actAdminLock")] = ToolWindowOpener<TfrmLock>();
    shell.windowOpeners[QStringLiteral("actAdminDustBox")] = ToolWindowOpener<TfrmDustBox>();
    shell.windowOpeners[QStringLiteral("actAdminDatabase")] = ToolWindowOpener<TfrmDB>();
    shell.windowOpeners[QStringLiteral("actAdminCDB")] = ToolWindowOpener<TfrmContainer>();
    shell.windowOpeners[QStringLiteral("actAdminInMemory")] = [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TfrmInMemoryMng::ShowWindow(*connection);
    };
    shell.windowOpeners[QStringLiteral("actAdminJob")] = ToolWindowOpener<TfrmJobList>();
    shell.windowOpeners[QStringLiteral("actAdminUser")] = ToolWindowOpener<TfrmUserList>();
    shell.windowOpeners[QStringLiteral("actAnalyze")] = [](QWidget* form, const QStringList&) {
        if (auto* connection = qobject_cast<TfrmObject*>(form))
            TfrmAnalyze::ShowWindow(*connection);
    };
    connections.editors[kJobEditorKindCode] = {
        [](TfrmObject& owner, const TOpenArgs& args) -> QWidget* { return TfrmJob::Create(owner, args.ObjectName); }, {}
    };
}
