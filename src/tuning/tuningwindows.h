#pragma once

// Registers the tuning windows with the windows of lower libraries that open them (the session monitor's trace
// viewer ...).
void RegisterTuningWindows();
