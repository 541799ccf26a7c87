#pragma once

struct ShellHooks;

// Registers the test-data generator with the editors' command that opens it.
void RegisterTestDataWindows(ShellHooks& shell);
