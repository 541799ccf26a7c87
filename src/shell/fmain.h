#pragma once

#include "shell/sqllogindex.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QMdiArea;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QToolBar;
class TklControlBar;
class TklRegistry;
class TMainWindowHook;

// The MDI main window: the control bar with its six tool bars on top, the MDI area with the workspace list
// beside it, the task bar and the status bar at the bottom. It loads the settings when it is created and
// saves them, with its layout, when it closes.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The first activation (runs once; showing the window starts it): layout, the notices about unreadable
    // settings files, command line, first logon.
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
    QWidget* CurrentForm() const;
    // The selector's change handler: command states for the current connection, which is brought to the front.
    void cmbDBNameChange();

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
    QListWidget* lstWorkSpace = nullptr;
    QScrollArea* scrTask = nullptr;
    QToolBar* tolTask = nullptr;
    QStatusBar* stsMain = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    QWidget* setupControlBar(QWidget* parent);
    QToolBar* createToolBar(const QString& name, const QString& title, const QRect& bounds);
    QWidget* setupWorkArea(QWidget* parent);
    QWidget* setupTaskBar(QWidget* parent);
    void setupStatusBar();
    void FormCreate();
    void ShowHiveNotices();
    bool ChildrenMayClose() const;
    bool FormCloseQuery();
    void FormClose();
    void ApplyWorkSpaceSize();
    bool WorkSpaceIsHorizontal() const;

    std::unique_ptr<TMainWindowHook> L_Hook;
    TSqlLogIndexFile L_HisIndex;
    TSqlLogIndexFile L_FavIndex;
    QList<QLabel*> L_StatusPanels;
    int L_nWorkSpaceStyle = 1;
    int L_nWorkSpaceAlign = 2;
    int L_nWorkSpaceSize = 46;
    bool L_bActivated = false;
    bool L_bClosed = false;
};

// The one main window while it exists.
extern TfrmMain* frmMain;

// ".XLS" for a spreadsheet application older than version 12 or whose version cannot be read, else ".XLSX".
QString ExcelExtForVersion(const QString& version);
