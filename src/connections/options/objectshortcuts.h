#pragma once

class TfrmObject;

// Copies the shortcuts of the main window's object-list commands onto the connection window's own commands:
// actDelete takes actEditDelete's, every other command the one of the main-window command of its name.
void SetShortCut(TfrmObject& window);
