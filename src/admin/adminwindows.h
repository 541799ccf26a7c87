#pragma once

struct ConnectionsHooks;
struct ShellHooks;

// Registers the administration windows with the main window's commands that open them, and the job editor as the
// editor of the job kind.
void RegisterAdminWindows(ShellHooks& shell, ConnectionsHooks& connections);
