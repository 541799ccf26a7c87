#pragma once

#include "shell/klmemoprop.h"
#include "shell/klregistry.h"

// The settings kept beside the editor option holder.
struct TEditorOption
{
    bool CodeAssistCallOfDot = true; // typing "." asks for code completion
    bool CodeAssistDelayShow = true; // wait for the caret to rest before asking
    qint32 CodeAssistDelayTime = 800; // milliseconds
    bool ShowToolPalette = true; // the editor frame shows its tool palette
    bool operator==(const TEditorOption&) const = default;
};

// The program-wide editor settings: the main window's holder and the settings beside it.
TklMemoProp& GlobalEditorProp();
extern TEditorOption EditorOption;

// The key "EDITOR" below the settings root. The load discards a key written without "CodeAssistCallOfDot"
// (an older layout), so that every setting takes its default, and gives the holder the reserved words.
void LoadEditorSettings(
    TklRegistry& registry, TklMemoProp& prop, TEditorOption& option, const QStringList& reserveWords);
void SaveEditorSettings(TklRegistry& registry, const TklMemoProp& prop, const TEditorOption& option);
