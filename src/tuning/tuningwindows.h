#pragma once

struct ShellHooks;

// Registers the tuning windows with the main window's commands and with the windows of lower libraries that open
// them (the session monitor's trace viewer ...), and the automatic performance save before a log-off or the exit.
void RegisterTuningWindows(ShellHooks& shell);
