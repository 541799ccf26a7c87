#pragma once

#include "shell/settings/klmemoprop.h"
#include "shell/settings/klsettingsection.h"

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

// The key "EDITOR": an editor option holder and the settings beside it. It is read after the other sections,
// since the holder takes the reserved words (ReserveWords). A key written without "CodeAssistCallOfDot" (an
// older layout) is discarded at the load, so that every setting takes its default.
class TklEditorSettingsSection : public TklValueTableSection
{
public:
    TklEditorSettingsSection(TklMemoProp& prop, TEditorOption& option);

    QString KeyName() const override;
    bool LoadsLast() const override { return true; }
    void Load(TklRegistry& registry) override;

protected:
    TklSettingValues Values() override;

private:
    TklMemoProp& m_prop;
    TEditorOption& m_option;
};

// The section on the program-wide holder and EditorOption.
TklSettingsSection& EditorSettingsSection();
