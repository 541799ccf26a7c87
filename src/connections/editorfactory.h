#pragma once

#include "shell/settings/kloption.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TfrmObject;

// What the connection window hands to the editor of an object kind when it opens one. ObjectType is the
// kind code asked for (a partition kind keeps its own code); ObjectName is empty for a new object.
struct TOpenArgs
{
    int ObjectType = 0;
    QString Schema;
    QString ObjectName;
    TOpenMode OpenMode = omDefine;
    int DefTopRecord = 0;
};

// Builds the editor window of one object kind, owned by the connection window. It may raise EAbort (the
// window was already open and came to the front) or any other error; the connection window swallows them.
using TEditorFactory = std::function<QWidget*(TfrmObject& owner, const TOpenArgs& args)>;
// Runs on a freshly opened editor when the caller asked for the object it refers to (synonyms).
using TEditorFollowUp = std::function<void(QWidget* editor)>;

// The editor of an object kind, as the higher libraries put it into ConnectionsHooks::editors at program start
// under each kind code they serve (the user editor under 2 and 3, the source editor under 48 and 51 to 56, and
// so on). Partition kinds 73 and 74 open the editors registered under 45 and 46.
struct TEditorRegistration
{
    TEditorFactory factory;
    TEditorFollowUp showRefObject;
};

// The registered factory and follow-up of a kind code, empty when none is registered.
const TEditorFactory& EditorFactory(int kindCode);
// Whether an object kind opens a registered editor.
bool HasEditorFor(int ObjectType);
const TEditorFollowUp& EditorFollowUp(int kindCode);

// Which registered editor an object kind opens and what it receives: the factory's kind code and the
// arguments. None for the kinds that open nothing (1 the database, 71, 129, 138 and every unknown code).
struct TEditorRequest
{
    int FactoryKind = 0;
    TOpenArgs Args;
};
std::optional<TEditorRequest> EditorRequestFor(
    int ObjectType, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord);
