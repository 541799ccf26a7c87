#pragma once

#include "shell/mainwindow/klworkspace.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QObject;
class QWidget;
class TfrmMain;
struct TCommandLine;

// The calls from this library up to the higher parts of the program. The program entry (app/) fills them in
// as those parts exist; an empty member does nothing. Tests give them other values for a while with
// testsupport::ScopedOverride.
struct ShellHooks
{
    // The main window: menus built while the window is created (user commands, reports, the help menu's web
    // links).
    std::function<void(TfrmMain&)> setCommandList;
    std::function<void(TfrmMain&)> setReportList;
    std::function<void(TfrmMain&)> setHomePage;
    // A report of the main window's report menu, run by a connection window on its selected objects: the
    // definition's name and the item's tag (0 the object list, 1 one file per object, 2 one sheet per object).
    std::function<void(QWidget* connectionWindow, const QString& reportName, int tag)> reportClick;
    // A command of the main window's user-command menu, run by a connection window on its selected objects.
    std::function<void(QWidget* connectionWindow, const QString& commandName)> userCommandClick;
    // The product-news check, unless the options switch it off.
    std::function<void(TfrmMain&)> checkProductNews;
    // Recomputes the command states for the current connection window (none without a connection).
    std::function<void(TfrmMain&, QWidget* currentForm)> objectFrontShow;
    // The workspace list: the connection window whose object list a drag comes from, with the objects selected
    // in it (kind, name and schema filled); no window for a drag from anywhere else.
    struct TDraggedObjects
    {
        QWidget* connectionWindow = nullptr;
        QList<TklWorkSpace> objects;
    };
    std::function<TDraggedObjects(const QObject* source)> draggedObjects;
    // Opens an object of a connection window in an open mode; topRecord is the data page's row count (0: the
    // option's).
    std::function<void(QWidget* connectionWindow, const TklWorkSpace& object, TOpenMode mode, int topRecord)>
        openObject;
    // A new stored-program runner for a program of a connection window.
    std::function<void(QWidget* connectionWindow, const TklWorkSpace& object)> runStoredProgram;
    // The first logon: at once with the command line's logon when it names a user, else the logon dialog.
    std::function<void(TfrmMain&, const TCommandLine&)> logon;
    // Offers the automatic performance save for the current connection window before the program ends;
    // false when the user cancels the exit.
    std::function<bool(QWidget* currentForm)> performanceAutoSave;
    // A connection window copies the main window's object-list shortcuts onto its own commands; any other
    // window is left as it is.
    std::function<void(QWidget* child)> setShortCut;
    // Tells the connection windows among the MDI children; the close closes them, last first.
    std::function<bool(const QWidget* child)> isConnectionWindow;

    // The settings: fills a list with the built-in reserved words, which a "RESERVE" key without words loads.
    std::function<void(QStringList&)> builtInReservedWords;
    // The editor settings of the controls of each kind, tried in kind order; the plain memo's is built in
    // unless its kind is filled here.
    std::map<TEditorControlKind, TEditorOptionsApplier> editorOptions;

    // The window base: gives one of the program's edits or combo boxes normal character case (no forced upper
    // case); a window built while lower-case names are in use passes every control.
    std::function<void(QWidget* control)> normalCharCase;

    // The main window's edit commands: the SQL formatter of the format command.
    std::function<QString(const QString& text)> formatSQL;
    // The editor options dialog on the program-wide editor settings; true when confirmed. On OK the SQL
    // editor controls take the settings again through editorOptions.
    std::function<bool()> editorOptionDialog;
    // Runs after the settings were given to every SQL editor control, with the command's sender.
    std::function<void(QObject* sender)> editorOptionsApplied;
    // Opens the objects a selected name names, on the connection window.
    std::function<void(QWidget* connectionWindow, const QString& selectedText)> openDefinition;

    // The windows the main window's commands open, under the command's name (actViewSQL, actAdminUser, ...;
    // actNew for the new-object buttons, with the kind code as the argument). A command whose window is not
    // registered stays disabled.
    using TWindowOpener = std::function<void(QWidget* currentForm, const QStringList& args)>;
    std::map<QString, TWindowOpener> windowOpeners;
    // Whether a new object of a kind code has an editor to open it; a new-object button without one stays
    // disabled.
    std::function<bool(int kind)> canCreateObject;
    // Starts, re-times or stops the keep-alive timer of every open connection window by the options.
    std::function<void()> applyKeepAliveOption;
};

ShellHooks& shellHooks();

// The keep-alive options took new values: every open connection window's timer follows them at once (the
// options dialog calls this after OK).
void ApplyKeepAliveOption();

// Whether a window opener of that command name is registered.
bool HasWindowOpener(const QString& name);
// Runs the window opener of that command name on a window; nothing without one.
void RunWindowOpener(const QString& name, QWidget* form, const QStringList& args);
