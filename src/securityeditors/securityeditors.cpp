#include "securityeditors/securityeditors.h"

#include "connections/connectionshooks.h"
#include "securityeditors/profile/fprofile.h"
#include "securityeditors/role/frole.h"
#include "securityeditors/user/fuser.h"

namespace {
constexpr int kOtherUserKind = 2;
constexpr int kLoginUserKind = 3;
} // namespace

void RegisterSecurityEditors(ConnectionsHooks& hooks)
{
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
    hooks.editors[68] = { TfrmRole::Create, {} };
    hooks.scriptGenerators[68] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmRole::GetScript(owner, request.ObjectName);
    };
}
