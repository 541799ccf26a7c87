/*
 * Copies the program-wide editor settings into one SQL editor control, and wraps that function as
 * a TEditorOptionsApplier, so that callers can apply the settings through this type without naming
 * the control's class.
 */
#include "sqleditor/memo/klmemoapply.h"

#include "shell/mainwindow/editcommands.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"

void ApplyMemoOptions(TklMemo& memo)
{
    const TklMemoProp& prop = GlobalEditorProp();
    memo.ApplyProp(prop);
    memo.PopupMenu = EditorPopupMenu();
    memo.SetMacroList(&GlobalMacroList());
    memo.DefaultCaretFreeCaret = prop.caret.freeCaret;
    memo.CodeAssistCallOfDot = EditorOption.CodeAssistCallOfDot;
    memo.CodeAssistDelayShow = EditorOption.CodeAssistDelayShow;
    memo.CodeAssistDelayTime = EditorOption.CodeAssistDelayTime;
    memo.update();
}

TEditorOptionsApplier SqlEditorOptions()
{
    return EditorOptionsApplierFor<TklMemo>(ApplyMemoOptions);
}
