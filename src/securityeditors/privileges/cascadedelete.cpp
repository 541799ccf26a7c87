#include "securityeditors/privileges/cascadedelete.h"

#include "shell/forms/klmessage.h"
#include "tableeditors/editor/editortexts.h"

bool ConfirmDeleteWithCascade(bool& cascade)
{
    cascade = false;
    return ShowMessageDialog(editortexts::ConfirmDelete, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
               { { QStringLiteral("CASCADE オプション"), &cascade } })
        == IDYES;
}
