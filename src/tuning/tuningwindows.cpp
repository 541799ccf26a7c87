#include "tuning/tuningwindows.h"

#include "admin/adminhooks.h"
#include "tuning/trace/ftrace.h"

void RegisterTuningWindows()
{
    AdminHooks& admin = adminHooks();
    admin.showSessionTrace = [](TfrmObject& owner, int sid, int serial) { TfrmTrace::ShowWindow(owner, sid, serial); };
    admin.showTraceFile = [](TfrmObject& owner, const QString& file) { TfrmTrace::ShowWindow(owner, file); };
}
