#include "tableeditors/editor/scriptgenerators.h"

#include "connections/connectionshooks.h"
#include "tableeditors/indexspace/fdblink.h"
#include "tableeditors/indexspace/findex.h"
#include "tableeditors/indexspace/ftbs.h"
#include "tableeditors/table/fconst.h"
#include "tableeditors/table/ftable.h"
#include "tableeditors/table/ftrigger.h"

void RegisterTableScriptGenerators(ConnectionsHooks& hooks)
{
    hooks.scriptGenerators[45] = TfrmTable::GetScript;
    hooks.scriptGenerators[46] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmIndex::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.scriptGenerators[64] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmDBLink::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.scriptGenerators[69] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmTBS::GetScript(owner, request.ObjectName);
    };
    hooks.scriptGenerators[66] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmConst::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.scriptGenerators[57] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmTrigger::GetScript(owner, request.Schema, request.ObjectName);
    };
}
