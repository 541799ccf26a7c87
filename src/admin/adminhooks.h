#pragma once

#include <QString>

#include <functional>

class TfrmObject;

// The calls from this library up to the higher parts of the program. The program entry fills them in as those
// parts exist (the tuning windows register theirs); an empty member leaves its command disabled.
struct AdminHooks
{
    // The trace viewer for a session's server trace file, and for a named trace file, on a connection window.
    std::function<void(TfrmObject& owner, int sid, int serial)> showSessionTrace;
    std::function<void(TfrmObject& owner, const QString& fileName)> showTraceFile;
};

AdminHooks& adminHooks();
