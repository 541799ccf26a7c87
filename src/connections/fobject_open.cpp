// Opening the editor of an object through the registered editor factories.

#include "connections/editorfactory.h"
#include "connections/fobject.h"

#include "shell/mainwindow/mainwindowaccess.h"

namespace {
constexpr int kSynonymKind = 60;
}

QWidget* TfrmObject::OpenObject(int ObjectType, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
    bool ShowRefObject, int DefTopRecord)
{
    QPointer<QWidget> editor;
    try {
        // ends an in-place edit in the object list
        if (TMainWindowAccess* main = MainWindow())
            main->FocusControlBar();
        const std::optional<TEditorRequest> request
            = EditorRequestFor(ObjectType, Schema, ObjectName, OpenMode, DefTopRecord);
        if (!request)
            return nullptr;
        const TEditorFactory& factory = EditorFactory(request->FactoryKind);
        if (!factory)
            return nullptr;
        editor = factory(*this, request->Args);
        if (ShowRefObject && ObjectType == kSynonymKind && editor) {
            if (const TEditorFollowUp& followUp = EditorFollowUp(kSynonymKind))
                followUp(editor);
        }
    } catch (...) {
        // the editors report their own errors; an editor already open came to the front
    }
    return editor;
}
