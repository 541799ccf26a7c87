#pragma once

#include "shell/forms/klabort.h"
#include "shell/forms/klforms.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QSpacerItem;
class QToolBar;
class QToolButton;
class TfrmObject;

// What sets one tool window apart in the frame: its title, its key below "GUI" and its picture.
struct TToolWindowKind
{
    QString Title;
    QString Key;
    int Picture = 0;
};

// The frame of the administration, tuning and data-movement windows: an MDI child owned by the main window that
// works on one connection window at a time, chosen in the selector on its tool bar. There is at most one window of
// a class for a caption (title, " - ", user, " @ ", database); the window closes when its connection goes, and keeps
// its size in its settings key.
class TfrmToolWindow : public TklForm
{
    Q_OBJECT

public:
    // Opens a window of the class for a connection window; an open one with the same caption comes to the front and
    // the call ends with a silent abort.
    template <class Window> static Window* Open(TfrmObject& connection)
    {
        if (BringChildToFront<Window>(Caption(Window::Kind(), connection)))
            Abort();
        return TklForm::Create<Window>(&connection);
    }
    // The caption of a window of a kind on a connection window.
    static QString Caption(const TToolWindowKind& kind, TfrmObject& connection);

    QToolBar* tolCmd = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QWidget* pnlName = nullptr;
    QComboBox* cmbDBName = nullptr;

    // The connection window in use.
    TfrmObject& Connection() const;
    // The warning for a list the user may not read.
    static void ShowPrivilegeWarning();
    // Uses the connection window of the selector's item, then reloads.
    void cmbDBNameChange();
    // Caption and task caption from the connection in use; a window refills its list after this.
    void Reload(QObject* Sender) override;
    // The selector follows the main window's; the window closes when its connection is gone.
    void DBChange(QObject* Sender) override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    // AOwner: the connection window the window opens on; the main window owns it.
    TfrmToolWindow(QWidget* AOwner, const TToolWindowKind& kind);

    // The window's own steps when its connection changes, before it reloads.
    virtual void ConnectionChanged() { }
    // Whether the window lists objects of the kind: an editor's apply or delete of one reloads it.
    virtual bool ListsKind(int kind) const
    {
        Q_UNUSED(kind)
        return false;
    }
    // The window's own values in its settings key, besides its size.
    virtual void ReadSettings(const TklRegistry& reg) { Q_UNUSED(reg) }
    virtual void WriteSettings(TklRegistry& reg) { Q_UNUSED(reg) }
    // The place for the window's own controls in front of the connection selector.
    QHBoxLayout* NameLayout() const { return FNameLayout; }
    // A check button among the window's own controls, in front of the connection selector.
    QToolButton* AddNameToggle(const char* name, const QString& hint, int picture, bool pressed);
    // A command's hint as stored: the tool tip, "|" and the status text.
    static void SetHint(QAction& action, const QString& hint);
    // A command of the window (no picture for a negative number) whose handler runs as the window's commands run.
    QAction* NewCommand(
        const char* name, const QString& caption, const QString& hint, int picture, std::function<void()> handler);

    void FormCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupFrame();
    void WatchApplied();
    // Keeps every command reachable in a narrow window: the selector goes under the commands when both do not fit
    // side by side, and the commands show their pictures alone when their texts do not fit either.
    void ArrangeCommandBar();

    TToolWindowKind FKind;
    QPointer<QWidget> FFirstConnection;
    QHBoxLayout* FNameLayout = nullptr;
    QMetaObject::Connection FAppliedWatch;
    QHBoxLayout* FBarLayout = nullptr;
    // the room right of the bars; with the bars above each other it takes no height from the window's pages
    QSpacerItem* FBarRest = nullptr;
    int FTextBarWidth = 0;
};
