#include "shell/ddl/ddlapply.h"

#include "shell/ddl/ddltexts.h"
#include "shell/ddl/fddlexec.h"
#include "shell/ddl/fddlpreview.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"

#include <algorithm>

TDDLApplyResult ApplyDDLScript(TklConnectionOwner& owner, QStringList script, const QString& schema,
    const QString& objName, const std::function<void()>& saveBefore)
{
    if (std::all_of(script.cbegin(), script.cend(), [](const QString& line) { return line.trimmed().isEmpty(); })) {
        ShowMessageBox(ddltexts::NoChanges, MB_OK | MB_ICONINFORMATION);
        return TDDLApplyResult::Cancelled;
    }
    if (!TfrmDDLPreview::ShowWindow(script, schema, objName))
        return TDDLApplyResult::Cancelled;
    if (saveBefore)
        saveBefore();
    try {
        TfrmDDLExec::ShowWindow(owner, script);
    } catch (const EAbort&) {
        // Paused at an error: the window stays open until the user continues or closes it.
    }
    TfrmDDLExec::WaitProc();
    if (TfrmDDLExec::ExecErrorCount > 0) {
        ShowMessageBox(ddltexts::AppliedWithErrors.arg(TfrmDDLExec::ExecErrorCount), MB_OK | MB_ICONWARNING);
        return TDDLApplyResult::Failed;
    }
    return TfrmDDLExec::ExecCompleted ? TDDLApplyResult::Applied : TDDLApplyResult::Cancelled;
}
