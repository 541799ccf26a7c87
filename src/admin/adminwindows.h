#pragma once

struct ShellHooks;

// Registers the administration windows with the main window's commands that open them.
void RegisterAdminWindows(ShellHooks& shell);
