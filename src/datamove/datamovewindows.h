#pragma once

struct ShellHooks;

// Registers the data movement windows with the commands that open them.
void RegisterDataMoveWindows(ShellHooks& shell);
