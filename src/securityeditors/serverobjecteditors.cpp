/*
 * Fills the connection window's two tables, one for opening editors and one for script output.
 * Both are keyed by the ObjType from the editor's own Kind(), so an object type found in one table
 * means the same in the other.
 */
#include "securityeditors/serverobjecteditors.h"

#include "connections/connectionshooks.h"
#include "securityeditors/directory/fdir.h"
#include "securityeditors/java/fjavac.h"
#include "securityeditors/java/fjavar.h"
#include "securityeditors/library/flibrary.h"
#include "securityeditors/rollback/frbs.h"

void RegisterServerObjectEditors(ConnectionsHooks& hooks)
{
    hooks.editors[TfrmDir::Kind().ObjType] = { TfrmDir::Create, {} };
    // Only the name is handed on, because directories and rollback segments are not looked up by
    // schema.
    hooks.scriptGenerators[TfrmDir::Kind().ObjType] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmDir::GetScript(owner, request.ObjectName);
    };
    hooks.editors[TfrmRBS::Kind().ObjType] = { TfrmRBS::Create, {} };
    hooks.scriptGenerators[TfrmRBS::Kind().ObjType] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmRBS::GetScript(owner, request.ObjectName);
    };
    hooks.editors[TfrmLibrary::Kind().ObjType] = { TfrmLibrary::Create, {} };
    // A library belongs to a schema, so the writer needs the schema as well as the name.
    hooks.scriptGenerators[TfrmLibrary::Kind().ObjType] = [](TfrmObject& owner, const TScriptRequest& request) {
        return TfrmLibrary::GetScript(owner, request.Schema, request.ObjectName);
    };
    // the connection window writes no script for Java classes and resources
    hooks.editors[TfrmJavaC::Kind().ObjType] = { TfrmJavaC::Create, {} };
    hooks.editors[TfrmJavaR::Kind().ObjType] = { TfrmJavaR::Create, {} };
}
