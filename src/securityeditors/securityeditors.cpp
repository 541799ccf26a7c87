/*
 * Connects the security editors to the rest of the program by filling tables of callbacks. An
 * object's kind number selects both the function that opens its editor and the one that scripts
 * it, and the grant window hangs on an action name instead. It must run before those tables are
 * consulted.
 */
#include "securityeditors/securityeditors.h"

#include "connections/connectionshooks.h"
#include "connections/objectpane.h"
#include "securityeditors/grant/fgrant.h"
#include "securityeditors/profile/fprofile.h"
#include "securityeditors/role/frole.h"
#include "securityeditors/serverobjecteditors.h"
#include "securityeditors/user/fuser.h"
#include "shell/shellhooks.h"

namespace {
constexpr int kOtherUserKind = 2;
constexpr int kLoginUserKind = 3;
} // namespace

void RegisterSecurityEditors(ShellHooks& shell, ConnectionsHooks& hooks)
{
    // Both kinds of user share one editor and one script generator.
    for (const int kind : { kOtherUserKind, kLoginUserKind }) {
        hooks.editors[kind] = { TfrmUser::Create, {} };
        hooks.scriptGenerators[kind] = [](TfrmObject& owner, const TScriptRequest& request) {
            return TfrmUser::GetScript(owner, request.ObjectName);
        };
    }
    hooks.editors[67] = { TfrmProfile::Create, {} };
    hooks.scriptGenerators[67] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmProfile::GetScript(owner, request.ObjectName);
    };
    // The same number stands in TfrmRole::Kind, and the two must stay equal.
    hooks.editors[68] = { TfrmRole::Create, {} };
    hooks.scriptGenerators[68] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmRole::GetScript(owner, request.ObjectName);
    };
    shell.windowOpeners[QStringLiteral("actGrant")] = [](QWidget* form, const QStringList&) {
        auto* connection = qobject_cast<TfrmObject*>(form);
        // The tests run from left to right, so a form that is not a TfrmObject, or one without an
        // object pane, is not dereferenced. With nothing selected there is nothing to grant on,
        // and the action does nothing.
        if (connection && connection->ObjectPane() && !connection->ObjectPane()->SelectedObjects().isEmpty())
            TfrmGrant::Open(*connection);
    };
    RegisterServerObjectEditors(hooks);
}
