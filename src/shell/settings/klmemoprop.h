#pragma once

#include "platform/editorkit/editorprop.h"

// The editor option holder of the SQL editor controls; the program keeps one, `prpEditor` of the main window
// (GlobalEditorProp).
class TklMemoProp : public platform::editorkit::EditorProp
{
};
