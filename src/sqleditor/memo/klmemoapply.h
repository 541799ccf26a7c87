#pragma once

#include "shell/settings/kleditorapply.h"

class TklMemo;

// Gives an SQL editor control the program-wide editor settings: the holder's settings with its reserved
// words, the editor pop-up menu, the key-macro list, the completion settings and the free-caret default. A
// held Alt key (box selection) stays as it is.
void ApplyMemoOptions(TklMemo& memo);

// The SQL editor control's part of ApplyEditorOptions, for ShellHooks::editorOptions.
TEditorOptionsApplier SqlEditorOptions();
