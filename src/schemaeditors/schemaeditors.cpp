#include "schemaeditors/schemaeditors.h"

#include "connections/connectionshooks.h"
#include "connections/objectpane.h"
#include "schemaeditors/cluster/fcluster.h"
#include "schemaeditors/mview/fmview.h"
#include "schemaeditors/mviewlog/fmviewlog.h"
#include "schemaeditors/refresh/frefresh.h"
#include "schemaeditors/sequence/fseq.h"
#include "schemaeditors/synonym/fsynonym.h"
#include "schemaeditors/view/fview.h"
#include "shell/klobjtype.h"
#include "shell/shellhooks.h"

namespace {

// The connection window's "シノニム作成(&Y)": a new synonym's window for each selected object.
void newSynonymsForSelection(QWidget* form)
{
    auto* connection = qobject_cast<TfrmObject*>(form);
    if (!connection || !connection->ObjectPane())
        return;
    for (const TObjectPane::TSelectedObject& object : connection->ObjectPane()->SelectedObjects()) {
        try {
            TfrmSynonym::CreateFor(*connection, object.Owner, object.Name, ObjectTypeName(object.Kind));
        } catch (...) {
            // a window that failed to open has told why
        }
    }
}

} // namespace

void RegisterSchemaEditors(ShellHooks& shell, ConnectionsHooks& hooks)
{
    hooks.editors[47] = { TfrmView::Create, {} };
    hooks.scriptGenerators[47] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmView::GetScript(owner, request.Schema, request.ObjectName, request.NewSchema, request.NewObjectName);
    };
    hooks.editors[62] = { TfrmMViewlog::Create, {} };
    hooks.scriptGenerators[62] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmMViewlog::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.editors[59] = { TfrmCluster::Create, {} };
    hooks.scriptGenerators[59] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmCluster::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.editors[63] = { TfrmRefresh::Create, {} };
    hooks.scriptGenerators[63] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmRefresh::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.editors[58] = { TfrmSeq::Create, {} };
    hooks.scriptGenerators[58] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmSeq::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.editors[60] = { TfrmSynonym::Create, [](QWidget* editor) {
                             if (auto* synonym = qobject_cast<TfrmSynonym*>(editor))
                                 synonym->actOpenExecute();
                         } };
    hooks.scriptGenerators[60] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmSynonym::GetScript(owner, request.Schema, request.ObjectName);
    };
    hooks.editors[61] = { TfrmMView::Create, {} };
    hooks.scriptGenerators[61] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmMView::GetScript(owner, request.Schema, request.ObjectName);
    };
    shell.windowOpeners[QStringLiteral("actSynonym")]
        = [](QWidget* form, const QStringList&) { newSynonymsForSelection(form); };
}
