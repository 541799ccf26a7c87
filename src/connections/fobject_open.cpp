// Opening the editor of an object through the registered editor factories.

#include "connections/commands/objectmenu.h"
#include "connections/editorfactory.h"
#include "connections/fobject.h"

#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klescape.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QTreeWidgetItem>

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

void TfrmObject::actOpenExecute()
{
    FObjectMenu->actOpenExecute(GlobalOption.OpenMode);
}

void TfrmObject::actNewExecute(int ObjectType)
{
    OpenObject(ObjectType, LoginUserName(), QString(), omDefine, false, 0);
}

void ApplyKeepAliveToConnectionWindows()
{
    TMainWindowAccess* main = MainWindow();
    if (!main)
        return;
    for (QWidget* child : main->MDIChildren()) {
        if (auto* connection = qobject_cast<TfrmObject*>(child))
            connection->SetOptionKeepAlive();
    }
}

TfrmObject* ConnectionWindowOfObjectList(const QObject* source)
{
    TMainWindowAccess* main = MainWindow();
    if (!main || !source)
        return nullptr;
    for (QWidget* child : main->MDIChildren()) {
        auto* connection = qobject_cast<TfrmObject*>(child);
        if (connection && connection->ObjectPane() && connection->ObjectPane()->lstObject == source)
            return connection;
    }
    return nullptr;
}
