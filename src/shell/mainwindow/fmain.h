#pragma once

#include "shell/mainwindow/klcmdline.h"
#include "shell/mainwindow/klstsbar.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"

#include <QIcon>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QMenu;
class QLabel;
class QMdiArea;
class QScrollArea;
class QSplitter;
class QToolBar;
class TklControlBar;
class TklRegistry;
class TklMainCommands;
class TklTaskButton;
class TTaskBarFit;
class TklWorkSpaceView;
class TMainWindowHook;

// The MDI main window: the control bar with its six tool bars on top, the MDI area with the workspace list
// beside it, the task bar and the status bar at the bottom. It loads the settings when it is created and
// saves them, with its layout, when it closes.
class TfrmMain : public QMainWindow, public TMainWindowAccess
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The first activation (runs once; showing the window starts it): layout, the notices about unreadable
    // settings files, command line, and the first logon, which waits for the window's first paint so that the
    // window is on screen before the logon dialog.
    void FormActivate();

    // The layout in the key "GUI\MAIN": window bounds and state, workspace list, task bar, status bar and
    // tool bars. Loading changes nothing when the key does not exist.
    void LoadMainLayout();
    void SaveMainLayout();
    // One tool bar's values, in the open layout key.
    void LoadToolBarLayout(TklRegistry& reg, QToolBar* bar);
    void SaveToolBarLayout(TklRegistry& reg, QToolBar* bar);

    // Chooses the workbook extension (".XLSX" or ".XLS") after the spreadsheet application's version.
    void SetExcelExt();

    // The connection window of the selected connection (each selector item's data is its window as a
    // QObject*), or none.
    QWidget* CurrentForm() const override;
    // The connection window whose text (user name, " @ ", database) is exactly ServerName: the current one
    // when it matches, else the last such MDI child; none when there is none.
    QWidget* GetDBForm(const QString& ServerName) const override;
    QStringList DBNames() const override;
    // The MDI child of a class (or one derived from it) whose caption is exactly ACaption, searched from the
    // last child to the first; with ShowWindow it is brought to the front. None when there is none.
    QWidget* FindWindow(
        const std::function<bool(const QWidget*)>& isOfClass, const QString& ACaption, bool ShowWindow) const;
    template <class Window> Window* FindWindow(const QString& ACaption, bool ShowWindow = true) const
    {
        const auto isOfClass = [](const QWidget* window) { return dynamic_cast<const Window*>(window) != nullptr; };
        return dynamic_cast<Window*>(FindWindow(isOfClass, ACaption, ShowWindow));
    }
    // The windows in the MDI area, the topmost first.
    QWidgetList MDIChildren() const override;
    // Brings a window of the MDI area to the front and makes it the active one; a minimised one is restored.
    void ShowChildWindow(QWidget* form) const override;
    // The selector's change handler: command states for the current connection, which is brought to the front.
    void cmbDBNameChange();
    // Selects the selector item with exactly this text, or no item when none has it. The selection is made
    // by program: the change handler does not run.
    void SelectDBName(const QString& text) override;
    void SelectConnectionWindow(const QWidget* form) override;
    QString ConnectionName(const QWidget* form) const override;

    // The status texts of the third panel: the object count of the current connection window (nothing
    // changes without one), and the progress of a long loop with the Esc hint, shown at once.
    void SetDefMessage() override;
    void SetLoopMessage(int NowCount, int MaxCount) override;

    // The task bar: a window's button goes after every other one; pressing one releases the others.
    void AddTaskButton(TklTaskButton* button) override;
    // Takes a window's button off the task bar and frees it.
    void RemoveTaskButton(TklTaskButton* button) override;
    // The task bar's pop-up opens at pos (task bar coordinates): the window of the button there becomes
    // the active one, so the pop-up's "閉じる" (mnuCloseWindowClick) closes it.
    void popTaskPopup(const QPoint& pos);
    void mnuCloseWindowClick();

    // The view menu: its opening refreshes the items; the items switch tool bars, the workspace list, the
    // task bar and the status bar, the object lists' style, and reload the active window.
    void mnuDisplayClick();
    void mnuToolClick(QAction* item);
    void mnuWorkSpaceClick();
    void mnuTaskBarClick();
    void mnuStsbarClick();
    void mnuDispListClick();
    void mnuDispReportClick();
    void mnuReloadClick();
    // The right mouse button on the control bar: the tool-bar menu at pos (control bar coordinates).
    void ctlTopMouseUp(const QPoint& pos);
    // Docks every tool bar back into the control bar at its designed place and shows it.
    void ResetToolBars();

    // The rest of what the program's windows ask of the main window.
    QWidget* Widget() override { return this; }
    QMdiSubWindow* AddMdiChild(QWidget* form, std::function<void()> onActivated) override;
    QString AddConnection(const QString& text, QWidget* form) override;
    bool RemoveConnection(const QWidget* form) override;
    bool HasConnection(const QWidget* form) const override;
    void ObjectFrontShow(QWidget* form) override;
    void SetStatusText(const QString& text) override;
    QIcon Picture(int index) const override;
    void ScrollTaskBarToEnd() override;
    bool ObjectListsAsReport() const override;
    void FocusControlBar() override;

    // The workspace list (its rows, drops, and the commands of its pop-up menu).
    void ShowWorkSpace(QWidget* EraseForm) override;
    QList<TklWorkSpace> DraggedWorkSpaceEntries(const QObject* source) const override;
    bool lstWorkSpaceDragOver(const QObject* source) const;
    void lstWorkSpaceDrop(const QObject* source);
    void popWorkSpacePopup(const QPoint& pos);
    // Opens every selected entry on its connection window in an open mode.
    void OpenWorkSpaceObjects(TOpenMode mode);
    // Asks a row count for each selected entry and opens it on the data page; a cancel ends the command.
    void mnuWorkSpaceOpenDataTopClick();
    void mnuWorkSpaceExecClick();
    void mnuWorkSpaceRenameClick();
    void mnuWorkSpaceDeleteClick();
    void lstWorkSpaceRenamed(const TklWorkSpace& before, const QString& title);
    // The side items (1 top, 2 bottom, 3 left, 4 right; nothing while the list is hidden) and the view styles.
    void mnuWorkSpaceAlignClick(int align);
    void mnuWorkSpaceStyleClick(int style);

    // The database commands: the logon dialog with nothing preset, and the log-off of the current connection
    // window (after the performance save offer, which may cancel it).
    void actDBLogonExecute();
    void actDBLogoffExecute();
    // Logs off a connection window: the performance save offer (which may cancel it), then the window closes.
    void LogOff(QWidget* form);
    // The window menu's 閉じる: a connection window is logged off as the log-off command does, others close.
    void CloseActiveWindow();

    // The commands beside the edit group, with their menus.
    TklMainCommands* Commands() const { return L_Commands; }

    // The status bar's three panels; the program writes only the third (index 2).
    QLabel* StatusPanel(int index) const;

    // The workspace list's layout: visibility, view style (0 large icons, 1 small icons, 2 list, 3 details),
    // side (1 top, 2 bottom, 3 left, 4 right) and size (height at the top or bottom, width at either side).
    bool WorkSpaceVisible() const;
    void SetWorkSpaceVisible(bool visible);
    int WorkSpaceStyle() const { return L_nWorkSpaceStyle; }
    void SetWorkSpaceStyle(int style);
    int WorkSpaceAlign() const { return L_nWorkSpaceAlign; }
    void SetWorkSpaceAlign(int align);
    int WorkSpaceSize() const;
    void SetWorkSpaceSize(int size);

    bool ChildrenAgreedToClose() const override { return L_bChildrenAgreed; }
    bool ProgramClosing() const override { return L_bClosing; }

    // The window's client area: its size without the frame and the menu bar.
    QSize ClientSize() const;

    TklControlBar* ctlTop = nullptr;
    QToolBar* pnlDB = nullptr;
    QToolBar* pnlEdit = nullptr;
    QToolBar* pnlTool = nullptr;
    QToolBar* pnlAdmin = nullptr;
    QToolBar* pnlNewObj = nullptr;
    QToolBar* pnlTool2 = nullptr;
    QComboBox* cmbDBName = nullptr;
    QMdiArea* mdiArea = nullptr;
    QSplitter* splWorkSpace = nullptr;
    TklWorkSpaceView* lstWorkSpace = nullptr;
    QMenu* popWorkSpace = nullptr;
    QAction* mnuWorkSpaceOpenDefine = nullptr;
    QAction* mnuWorkSpaceOpenSource = nullptr;
    QAction* mnuWorkSpaceOpenData = nullptr;
    QAction* mnuWorkSpaceOpenDataTop = nullptr;
    QAction* mnuWorkSpaceExec = nullptr;
    QAction* mnuWorkSpaceRename = nullptr;
    QAction* mnuWorkSpaceDelete = nullptr;
    QMenu* mnuWorkSpaceAlign = nullptr;
    QList<QAction*> mnuWorkSpaceSides;
    QList<QAction*> mnuWorkSpaceStyles;
    QScrollArea* scrTask = nullptr;
    QToolBar* tolTask = nullptr;
    TklStatusBar* stsMain = nullptr;
    QAction* actDBLogon = nullptr;
    QAction* actDBLogoff = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuDisplay = nullptr;
    QMenu* mnuToolbar = nullptr;
    QAction* mnuTool1 = nullptr;
    QAction* mnuTool2 = nullptr;
    QAction* mnuTool3 = nullptr;
    QAction* mnuTool7 = nullptr;
    QAction* mnuTool4 = nullptr;
    QAction* mnuTool5 = nullptr;
    QAction* mnuTool6 = nullptr;
    QAction* mnuWorkSpace = nullptr;
    QAction* mnuTaskBar = nullptr;
    QAction* mnuStsbar = nullptr;
    QAction* mnuDispList = nullptr;
    QAction* mnuDispReport = nullptr;
    QAction* mnuReload = nullptr;
    QMenu* mnuWindow = nullptr;
    QMenu* popTask = nullptr;
    QAction* mnuCloseWindow = nullptr;
    // The object kind and command pictures, by their numbers.
    QList<QIcon> imgMain;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    QWidget* setupControlBar(QWidget* parent);
    QToolBar* createToolBar(const QString& name, const QString& title, const QRect& bounds);
    QWidget* setupWorkArea(QWidget* parent);
    QWidget* setupTaskBar(QWidget* parent);
    void setupStatusBar();
    void setupActions();
    void setupMenus();
    void setupFileMenu();
    // The pictures of the actions from the main image list, once it is loaded.
    void SetActionImages();
    void setupDisplayMenu();
    void setupWindowMenu();
    void setupWorkSpaceMenu();
    QToolBar* ToolBarOfTag(int tag) const;
    void ShowObjectListsAsReport(bool report);
    void RefreshWindowMenu();
    void FormCreate();
    // The first logon FormActivate left for after the first paint, once.
    void RunPendingLogon();
    void ShowNotices(const QStringList& notices);
    void UpdateConnectionActions();
    bool ChildrenMayClose() const;
    // Tells every window that the program's end it agreed to was called off.
    void CallOffClose();
    bool FormCloseQuery();
    void FormClose();
    // Saves the layout and the settings; what could not be saved is shown to the user.
    void SaveLayoutAndSettings();
    void ApplyWorkSpaceSize();
    bool WorkSpaceIsHorizontal() const;

    std::unique_ptr<TMainWindowHook> L_Hook;
    TklMainCommands* L_Commands = nullptr;
    QButtonGroup* L_TaskButtons = nullptr;
    TTaskBarFit* L_TaskBarFit = nullptr;
    QActionGroup* L_WindowList = nullptr;
    int L_nWorkSpaceStyle = 1;
    int L_nWorkSpaceAlign = 2;
    int L_nWorkSpaceSize = 46;
    bool L_bActivated = false;
    bool L_bPainted = false;
    std::optional<TCommandLine> L_PendingLogon;
    // The command line as the window was created, before the program takes the password out of its arguments.
    TCommandLine L_CommandLine;
    bool L_bClosed = false;
    bool L_bChildrenAgreed = false;
    bool L_bClosing = false;
};

// The one main window while it exists.
extern TfrmMain* frmMain;

// ".XLS" for a spreadsheet application older than version 12 or whose version cannot be read, else ".XLSX".
QString ExcelExtForVersion(const QString& version);
