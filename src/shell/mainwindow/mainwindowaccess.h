#pragma once

#include "shell/mainwindow/klworkspace.h"

#include <QIcon>
#include <QStringList>
#include <QWidgetList>

#include <functional>

class QMdiSubWindow;
class QString;
class QWidget;
class TklTaskButton;

// What the windows of the program may ask of the main window: a place in the MDI area, the connection
// selector, the status texts, the pictures, the task bar and the object lists' style. Nothing outside the
// main window's own unit reaches its widgets.
class TMainWindowAccess
{
public:
    // The main window as the parent of dialogs and the owner of new windows.
    virtual QWidget* Widget() = 0;

    // Puts a window into the MDI area in a new frame that deletes itself when closed; onActivated runs each
    // time the frame becomes the active one. The frame is returned hidden.
    virtual QMdiSubWindow* AddMdiChild(QWidget* form, std::function<void()> onActivated) = 0;
    // The windows in the MDI area, the topmost first.
    virtual QWidgetList MDIChildren() const = 0;
    // Brings a window of the MDI area to the front and makes it the active one; a minimised one is restored.
    virtual void ShowChildWindow(QWidget* form) const = 0;

    // The connection window of the selected connection, or none.
    virtual QWidget* CurrentForm() const = 0;
    // The selector's item texts (user name, " @ ", database; a second connection of the same user " (2)" after it),
    // in the selector's order.
    virtual QStringList DBNames() const = 0;
    // The connection window of a selector text (the current one when it matches), or none.
    virtual QWidget* GetDBForm(const QString& ServerName) const = 0;
    // Adds a connection window's selector item, selects it and runs the selector's change handler. The item
    // takes the text, or when another connection has it already the text and " (2)", " (3)" ..., so that each
    // connection is told apart; returns the item's text.
    virtual QString AddConnection(const QString& text, QWidget* form) = 0;
    // Takes a connection window's item off the selector; the last item left is selected and the change
    // handler runs. False when the window had no item.
    virtual bool RemoveConnection(const QWidget* form) = 0;
    // True while the connection window has its selector item.
    virtual bool HasConnection(const QWidget* form) const = 0;
    // Selects the selector item with exactly this text, or no item; the change handler does not run.
    virtual void SelectDBName(const QString& text) = 0;
    // Selects the selector item of a connection window; the change handler does not run.
    virtual void SelectConnectionWindow(const QWidget* form) = 0;
    // The selector text of a connection window; empty for a window that has no item.
    virtual QString ConnectionName(const QWidget* form) const = 0;
    // Rebuilds the workspace list with the entries of the open connections; EraseForm, a connection window
    // that is closing (or none), counts as closed already.
    virtual void ShowWorkSpace(QWidget* EraseForm) = 0;
    // The entries selected in the workspace list when a drag comes from it; none for any other source.
    virtual QList<TklWorkSpace> DraggedWorkSpaceEntries(const QObject* source) const = 0;
    // Recomputes the command states for a connection window that came to the front.
    virtual void ObjectFrontShow(QWidget* form) = 0;

    // The third status panel: any text, the current connection's object count, or a long loop's progress.
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetDefMessage() = 0;
    virtual void SetLoopMessage(int NowCount, int MaxCount) = 0;

    // The object kind and command picture of a number; a null icon for an unknown number.
    virtual QIcon Picture(int index) const = 0;

    // The task bar: a window's button goes after every other one; removing frees it.
    virtual void AddTaskButton(TklTaskButton* button) = 0;
    virtual void RemoveTaskButton(TklTaskButton* button) = 0;
    // Scrolls the task bar to its last button.
    virtual void ScrollTaskBarToEnd() = 0;

    // True when the view menu shows the object lists as details (a report), false for a plain list.
    virtual bool ObjectListsAsReport() const = 0;
    // Gives the focus to the control bar, which ends an in-place edit in progress.
    virtual void FocusControlBar() = 0;
    // True while the program ends after every MDI child has agreed to close: the connection windows closing
    // then do not ask their windows again.
    virtual bool ChildrenAgreedToClose() const = 0;
    // True while the main window asks its windows whether the program may end: a window that can only close
    // later (a statement still stopping) closes the program then.
    virtual bool ProgramClosing() const = 0;

protected:
    ~TMainWindowAccess() = default;
};

// The main window while it exists, else none.
TMainWindowAccess* MainWindow();
// A long piece of work in the status bar: the default message comes back when it ends, also on failure.
class TLoopMessage
{
public:
    TLoopMessage() = default;
    ~TLoopMessage();
    TLoopMessage(const TLoopMessage&) = delete;
    TLoopMessage& operator=(const TLoopMessage&) = delete;

    // Shows how far the loop is, with the hint that Esc stops it; 0 and 0 show the hint alone.
    void Show(int count, int total) const;
    // Shows what the work in progress does.
    void ShowText(const QString& text) const;
};

// Every connection window among the main window's MDI children copies the shortcuts of the main window's
// object-list commands onto its own commands (after the options dialogs changed them).
void SetShortCut();

// Makes a window the one MainWindow() gives (none: no main window). The main window sets itself.
void SetMainWindow(TMainWindowAccess* window);

// The main window's widget, or none; a picture of the main window, a null icon without one.
QWidget* MainWindowWidget();
QIcon MainWindowPicture(int index);
// Brings a window opened while a dialog had the main window inactive to the front, and again once the main window
// is active anew: its activation gives the focus back to the window that had it before the dialog.
void ShowChildWindowAfterDialog(QWidget* form);
// Brings the main window's MDI child of a class with exactly that caption to the front; false when none is open
// (or there is no main window).
bool BringChildToFront(const QString& caption, const std::function<bool(const QWidget*)>& isOfClass);
template <class Window> bool BringChildToFront(const QString& caption)
{
    return BringChildToFront(caption, [](const QWidget* w) { return dynamic_cast<const Window*>(w) != nullptr; });
}
