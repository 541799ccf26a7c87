/*
 * Builds the program's main window and takes it from construction to close. The constructor lays
 * out the toolbars, the MDI area, the workspace list, the task bar and the status bar, then loads
 * pictures, settings and log indexes. Showing the window queues a one-time activation, which
 * restores the stored layout and keeps the parsed command line until the first paint or a time
 * limit passes it to the logon hook. Other features are reached through shellHooks(), whose
 * entries may be unset. A close first asks the child windows, then closes the connection windows,
 * and only then saves the layout, settings and log indexes.
 */
#include "shell/mainwindow/fmain.h"
#include "shell/mainpictures.h"
#include "shell/mainwindow/taskbarfit.h"

#include "shell/mainwindow/fmain_parts.h"

#include "platform/excel/application.h"
#include "shell/forms/klclosequery.h"
#include "shell/forms/klmessage.h"
#include "shell/help/klhhelp.h"
#include "shell/mainwindow/editcommands.h"
#include "shell/mainwindow/klcmdline.h"
#include "shell/mainwindow/klcontrolbar.h"
#include "shell/mainwindow/klstsbar.h"
#include "shell/mainwindow/maincommands.h"
#include "shell/mainwindow/mainlayout.h"
#include "shell/mainwindow/mainwindowhook.h"
#include "shell/mainwindow/sqllogindex.h"
#include "shell/mainwindow/workspacelist.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kldatetimeformats.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/settings/klsavedpassword.h"
#include "shell/settings/klshortcuts.h"
#include "shell/shellhooks.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

using namespace fmain;

const QString kMainLayoutKey = QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\MAIN");
// $FBD7D9 in the registry's blue-green-red order
const QColor kBarColor(0xD9, 0xD7, 0xFB);
const QColor kTaskGradientEnd(0xBD, 0xB7, 0xAC);
constexpr QSize kDesignedClientSize(995, 852);
// A window that is never painted (covered from the start) still gets its first logon after this time.
constexpr auto kLogonPaintWait = std::chrono::seconds(1);
// These numbers are stored as "WorkSpaceAlign", so renumbering them would move the list for users
// with a saved layout.
constexpr int kWorkSpaceTop = 1, kWorkSpaceBottom = 2, kWorkSpaceLeft = 3, kWorkSpaceRight = 4;

// The workspace list has a size only on one of the four sides.
bool isWorkSpaceSide(int align)
{
    return align >= kWorkSpaceTop && align <= kWorkSpaceRight;
}

// An unset hook is skipped and a result is dropped. Hooks whose answer decides something, such as
// performanceAutoSave, are therefore tested and called directly instead.
template <typename Hook, typename... Args> void callHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// One step of the close: its failure is ignored and does not keep the later steps from running.
template <typename Step> void guarded(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

int monitorCount()
{
    return int(QGuiApplication::screens().size());
}

QSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// The available geometry leaves out the desktop's own bars, while screenSize() above measures the
// full screen.
QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect primaryScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void readMachineOracleHome()
{
    // the machine hive is read-only: reading it raises nothing
    TklRegistry reg(platform::registry::RootKey::LocalMachine);
    if (reg.openKey(QStringLiteral("\\SOFTWARE\\ORACLE"), false))
        MachineOracleHome = reg.GetString(QStringLiteral("ORACLE_HOME"), QString());
}

} // namespace

// "16.0" gives 16 and so .XLSX, "11.0" gives .XLS. Empty or non-numeric text fails the conversion
// and also ends as .XLS. The conversion expects a decimal point whatever the user's locale is.
QString ExcelExtForVersion(const QString& version)
{
    bool ok = false;
    const double number = version.toDouble(&ok);
    return ok && number >= 12 ? QStringLiteral(".XLSX") : QStringLiteral(".XLS");
}

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    // Both pointers are set before the parts are built, so that code called from setupUi() and
    // FormCreate() can already find the window.
    frmMain = this;
    SetMainWindow(this);
    L_CommandLine = ParseCommandLine(QCoreApplication::arguments().mid(1));
    setupUi();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Each global is cleared only while it still points here, so another window that has taken the
    // place keeps it.
    if (frmMain == this)
        frmMain = nullptr;
    if (MainWindow() == this)
        SetMainWindow(nullptr);
    // The listener captures this window, so it must not outlive it.
    platform::registry::setHiveNoticeListener(nullptr);
}

void TfrmMain::setupUi()
{
    setObjectName(QStringLiteral("frmMain"));
    resize(kDesignedClientSize);
    new THTMLHelp(this);
    // The actions come before the control bar, which puts actDBLogon and actDBLogoff on a toolbar.
    setupActions();

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(setupControlBar(client));
    column->addWidget(setupWorkArea(client), 1);
    column->addWidget(setupTaskBar(client));
    setCentralWidget(client);
    setupStatusBar();
    setupMenus();
}

QWidget* TfrmMain::setupControlBar(QWidget* parent)
{
    ctlTop = new TklControlBar(parent);
    ctlTop->setObjectName(QStringLiteral("ctlTop"));
    // Each entry names a toolbar member of this class, which the loop fills; pnlDB has to be among
    // them, since it is used right after.
    for (const ToolBarPlace& place : ToolBarPlaces)
        this->*place.bar = createToolBar(QString::fromLatin1(place.name), *place.title, place.bounds);

    pnlDB->addAction(actDBLogon);
    pnlDB->addAction(actDBLogoff);
    cmbDBName = new QComboBox(pnlDB);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setToolTip(msg::DBNameHint);
    cmbDBName->setFixedWidth(181);
    pnlDB->addWidget(cmbDBName);
    // The activated signal comes from the user's choice only. Code that changes the current entry
    // has to call cmbDBNameChange() itself.
    connect(cmbDBName, &QComboBox::activated, this, [this] {
        cmbDBNameChange();
        SetDefMessage();
    });
    return ctlTop;
}

QToolBar* TfrmMain::createToolBar(const QString& name, const QString& title, const QRect& bounds)
{
    auto* bar = new QToolBar(title, ctlTop);
    // The name is also the prefix of the toolbar's stored values, as in name + "Rect"; another
    // name would lose the saved place.
    bar->setObjectName(name);
    ctlTop->addBar(bar, bounds);
    return bar;
}

QWidget* TfrmMain::setupWorkArea(QWidget* parent)
{
    splWorkSpace = new QSplitter(Qt::Vertical, parent);
    splWorkSpace->setObjectName(QStringLiteral("splWorkSpace"));
    splWorkSpace->setHandleWidth(3);
    // Together with the list's minimum size of 1 by 1, this lets the user drag the list down to a
    // thin strip but not to nothing.
    splWorkSpace->setChildrenCollapsible(false);
    mdiArea = new QMdiArea(splWorkSpace);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A window larger than the area (or moved partly out of it) can be scrolled into view.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstWorkSpace = new TklWorkSpaceView(splWorkSpace);
    lstWorkSpace->setObjectName(QStringLiteral("lstWorkSpace"));
    lstWorkSpace->setMinimumSize(1, 1);
    setupWorkSpaceMenu();
    // Dragging the handle emits this signal and setSizes() does not, so the remembered size
    // follows the user and not the layout code.
    connect(splWorkSpace, &QSplitter::splitterMoved, this, [this] { L_nWorkSpaceSize = WorkSpaceSize(); });
    // Both widgets must be in the splitter by now, because SetWorkSpaceAlign() looks up their
    // indexes.
    SetWorkSpaceStyle(L_nWorkSpaceStyle);
    SetWorkSpaceAlign(L_nWorkSpaceAlign);
    return splWorkSpace;
}

QWidget* TfrmMain::setupTaskBar(QWidget* parent)
{
    scrTask = new QScrollArea(parent);
    scrTask->setObjectName(QStringLiteral("scrTask"));
    scrTask->setFixedHeight(21);
    scrTask->setFrameShape(QFrame::NoFrame);
    scrTask->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrTask->setWidgetResizable(true);
    tolTask = new QToolBar(scrTask);
    tolTask->setObjectName(QStringLiteral("tolTask"));
    tolTask->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolTask->setMovable(false);
    tolTask->setFixedHeight(scrTask->height());
    tolTask->setIconSize(QSize(16, 16));
    PaintGradient(tolTask, kTaskGradientEnd);
    scrTask->setWidget(tolTask);
    L_TaskButtons = new QButtonGroup(tolTask);
    L_TaskButtons->setExclusive(true);
    L_TaskBarFit = new TTaskBarFit(*scrTask, *L_TaskButtons);
    return scrTask;
}

void TfrmMain::setupStatusBar()
{
    stsMain = new TklStatusBar(this);
    stsMain->setObjectName(QStringLiteral("stsMain"));
    stsMain->setSizeGripEnabled(false);
    // the first two panels keep their widths, the last one takes the rest of the bar
    stsMain->SetPanels({ { 100, Qt::AlignRight }, { 20, Qt::AlignHCenter }, { 50, Qt::AlignLeft } });
    setStatusBar(stsMain);
}

void TfrmMain::FormCreate()
{
    setWindowTitle(ApplicationTitle);
    imgMain = LoadMainPictures();
    setWindowIcon(imgMain.value(0));
    SetActionImages();
    L_Commands->SetActionImages();
    if (TklEditCommands* editCommands = EditCommands())
        editCommands->SetActionImages();
    L_Hook = std::make_unique<TMainWindowHook>();
    // a settings file that cannot be written is told when the current command has ended
    platform::registry::setHiveNoticeListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { ShowNotices(platform::registry::takeHiveNotices()); }, Qt::QueuedConnection);
    });
    readMachineOracleHome();
    {
        // The deferral lasts as long as this object, so it needs a name and must stay in one block
        // with LoadSettings().
        const TklDeferredPasswordReads whenAWindowShowsThem;
        LoadSettings();
    }
    ApplyShortcuts(this);

    // GlobalOption is read from here on, so these steps have to follow LoadSettings().
    OracleClientHome = GlobalOption.OracleHome;
    SetProgramFormats(GlobalOption.DateFormat, GlobalOption.TimeClient);

    // Each index loads on its own; one that fails is not written back at the close.
    SQLLogHisIndex().load(GlobalOption.TempDir, SQLLogHisList);
    SQLLogFavIndex().load(GlobalOption.TempDir, SQLLogFavList);

    auto& hooks = shellHooks();
    callHook(hooks.setCommandList, *this);
    callHook(hooks.setReportList, *this);
    callHook(hooks.setHomePage, *this);

    // Finding the extension means starting Excel, so it is done only when the settings hold none.
    if (GlobalOption.ExcelExt.isEmpty())
        SetExcelExt();
    ExcelFileFilter = GlobalOption.ExcelExt == u".XLSX" ? msg::XlsxFilter : msg::XlsFilter;

    ctlTop->setBarColor(kBarColor);
    QPalette scrollerPalette = scrTask->palette();
    scrollerPalette.setColor(QPalette::Window, kBarColor);
    scrTask->setPalette(scrollerPalette);
    scrTask->setAutoFillBackground(true);

    cmbDBNameChange();

    if (!GlobalOption.NotCheckInternet)
        callHook(hooks.checkProductNews, *this);
}

// The extension starts as .XLS and stays so if the version cannot be read. Quitting is a step of
// its own, so it is tried even after a failed version query.
void TfrmMain::SetExcelExt()
{
    QString ext = QStringLiteral(".XLS");
    platform::excel::Application excel;
    guarded([&] { ext = ExcelExtForVersion(excel.version()); });
    guarded([&] { excel.quit(); });
    GlobalOption.ExcelExt = ext;
}

bool TfrmMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The first paint may come before or after FormActivate(). If it comes before, no logon is
    // pending yet and FormActivate() sees L_bPainted and runs it; if after, the logon is queued
    // here, so that it does not run inside the paint event.
    if (event->type() == QEvent::Paint && !L_bPainted) {
        L_bPainted = true;
        if (L_PendingLogon)
            QMetaObject::invokeMethod(this, &TfrmMain::RunPendingLogon, Qt::QueuedConnection);
    }
    return handled;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Several show events may queue this call before the first one runs; the check in
    // FormActivate() makes the extra calls do nothing.
    if (!L_bActivated)
        QMetaObject::invokeMethod(this, &TfrmMain::FormActivate, Qt::QueuedConnection);
}

void TfrmMain::FormActivate()
{
    if (L_bActivated)
        return;
    L_bActivated = true;

    LoadMainLayout();
    ShowNotices(platform::registry::takeHiveNotices());

    const TCommandLine cmd = std::exchange(L_CommandLine, TCommandLine {});
    CmdLineDBVersion = cmd.DBVersion;
    CmdLineDebug = cmd.Debug;
    // This has to be set before RunPendingLogon() is called, which does nothing without it.
    L_PendingLogon = cmd;
    if (L_bPainted)
        RunPendingLogon();
    else
        QTimer::singleShot(kLogonPaintWait, this, &TfrmMain::RunPendingLogon);
}

// Both the first paint and the timer can lead here. Whichever comes first empties L_PendingLogon,
// and the other then returns at once.
void TfrmMain::RunPendingLogon()
{
    if (!L_PendingLogon)
        return;
    // The command line is taken out before processEvents(), which may deliver the other trigger;
    // left in place, it would start a second logon.
    const TCommandLine cmd = *std::exchange(L_PendingLogon, std::nullopt);
    if (!cmd.User.isEmpty())
        QCoreApplication::processEvents();
    callHook(shellHooks().logon, *this, cmd);
}

void TfrmMain::ShowNotices(const QStringList& notices)
{
    for (const QString& notice : notices)
        ShowMessageBox(notice, MB_OK | MB_ICONWARNING);
}

void TfrmMain::LoadMainLayout()
{
    TklRegistry reg;
    if (!reg.openKey(kMainLayoutKey, false))
        return;

    // Only 2 (maximized) is restored as such. A window closed minimized was stored as 1 and comes
    // back normal, at the bounds last saved in the normal state.
    const int state = reg.GetInteger(QStringLiteral("WindowState"), 0);
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        // the bounds are those of the window's client area, as they were stored
        const QRect current = geometry();
        int left = reg.GetInteger(QStringLiteral("Left"), current.x());
        int top = reg.GetInteger(QStringLiteral("Top"), current.y());
        const int width = reg.GetInteger(QStringLiteral("Width"), current.width());
        const int height = reg.GetInteger(QStringLiteral("Height"), current.height());
        // With an unchanged number of screens a position on a second screen is kept. A layout
        // saved with 2 screens and loaded with 1 has its top and left pulled toward the primary
        // screen first. PlaceOnAScreen() has the last word in both cases.
        if (reg.GetInteger(QStringLiteral("MonitorCount"), 1) != monitorCount()) {
            const QSize screen = screenSize();
            top = PullOntoScreen(top, screen.height());
            left = PullOntoScreen(left, screen.width());
        }
        setGeometry(PlaceOnAScreen(QRect(left, top, width, height), screenAreas(), primaryScreenArea()));
    }

    SetWorkSpaceVisible(reg.GetBool(QStringLiteral("WorkSpace"), true));
    SetWorkSpaceStyle(reg.GetInteger(QStringLiteral("WorkSpaceStyle"), 0));
    // The side is set before the size, because it decides which extent limits the size: the client
    // height for side 2 (bottom), the client width for side 3 (left).
    SetWorkSpaceAlign(reg.GetInteger(QStringLiteral("WorkSpaceAlign"), kWorkSpaceBottom));
    const int align = WorkSpaceAlign();
    if (isWorkSpaceSide(align)) {
        const int clientExtent = WorkSpaceIsHorizontal() ? ClientSize().height() : ClientSize().width();
        const int stored = reg.GetInteger(QStringLiteral("WorkSpaceSize"), WorkSpaceSize());
        SetWorkSpaceSize(ClampWorkSpaceSize(stored, clientExtent));
    }

    scrTask->setVisible(reg.GetBool(QStringLiteral("TaskBar"), true));
    stsMain->setVisible(reg.GetBool(QStringLiteral("StatusBar"), true));

    if (WorkSpaceVisible())
        mnuWorkSpaceAlignClick(align);

    for (QToolBar* bar : { pnlDB, pnlEdit, pnlTool, pnlAdmin, pnlNewObj, pnlTool2 })
        LoadToolBarLayout(reg, bar);
    ctlTop->fitBars();
}

void TfrmMain::LoadToolBarLayout(TklRegistry& reg, QToolBar* bar)
{
    const QString name = bar->objectName();
    const auto stored = reg.value(name + QStringLiteral("Rect"));
    const bool isBinary = stored && stored->type == int(platform::registry::ValueType::Binary);
    // A value that is missing, not binary or not readable as a rectangle leaves the bar at its
    // present bounds.
    const QRect bounds
        = (isBinary ? ToolBarRectFromBytes(stored->bytes) : std::nullopt).value_or(ctlTop->barBounds(bar));
    if (reg.GetBool(name + QStringLiteral("Float"), false))
        ctlTop->floatBar(bar, bounds);
    else
        ctlTop->dockBar(bar, bounds);
    ctlTop->setBarVisible(bar, reg.GetBool(name + QStringLiteral("Visible"), true));
}

void TfrmMain::SaveMainLayout()
{
    TklRegistry reg;
    if (!reg.openKey(kMainLayoutKey, true))
        return;

    const Qt::WindowStates states = windowState();
    // Minimized is tested first, because a window minimized from the maximized state carries both
    // flags; it is stored as 1.
    const int state = states.testFlag(Qt::WindowMinimized) ? 1 : states.testFlag(Qt::WindowMaximized) ? 2 : 0;
    reg.writeInteger(QStringLiteral("WindowState"), state);
    // The bounds are written only in the normal state. Otherwise those of a maximized window would
    // replace the size to go back to.
    if (state == 0) {
        const QRect bounds = geometry();
        reg.writeInteger(QStringLiteral("Left"), bounds.x());
        reg.writeInteger(QStringLiteral("Top"), bounds.y());
        reg.writeInteger(QStringLiteral("Width"), bounds.width());
        reg.writeInteger(QStringLiteral("Height"), bounds.height());
    }
    // isHidden() tells whether the bar itself was switched off; isVisible() would also be false
    // whenever the main window is not shown.
    reg.writeBool(QStringLiteral("TaskBar"), !scrTask->isHidden());
    reg.writeBool(QStringLiteral("StatusBar"), !stsMain->isHidden());
    reg.writeBool(QStringLiteral("WorkSpace"), WorkSpaceVisible());
    reg.writeInteger(QStringLiteral("WorkSpaceStyle"), WorkSpaceStyle());
    reg.writeInteger(QStringLiteral("WorkSpaceAlign"), WorkSpaceAlign());
    if (isWorkSpaceSide(WorkSpaceAlign()))
        reg.writeInteger(QStringLiteral("WorkSpaceSize"), WorkSpaceSize());
    for (QToolBar* bar : { pnlDB, pnlEdit, pnlTool, pnlTool2, pnlAdmin, pnlNewObj })
        SaveToolBarLayout(reg, bar);
    // LoadMainLayout() compares this count with the screens present at the next start.
    reg.writeInteger(QStringLiteral("MonitorCount"), monitorCount());
    reg.closeKey();
}

void TfrmMain::SaveToolBarLayout(TklRegistry& reg, QToolBar* bar)
{
    const QString name = bar->objectName();
    reg.writeBinary(name + QStringLiteral("Rect"), ToolBarRectBytes(ctlTop->barBounds(bar)));
    reg.writeBool(name + QStringLiteral("Visible"), ctlTop->isBarVisible(bar));
    reg.writeBool(name + QStringLiteral("Float"), ctlTop->isFloating(bar));
}

// Each entry of the box carries its window as item data. The result is null when nothing is
// selected or the data is no widget, so callers must test it.
QWidget* TfrmMain::CurrentForm() const
{
    if (cmbDBName->currentIndex() < 0)
        return nullptr;
    return qobject_cast<QWidget*>(cmbDBName->currentData().value<QObject*>());
}

void TfrmMain::cmbDBNameChange()
{
    QWidget* form = CurrentForm();
    UpdateConnectionActions();
    // This runs with a null form too, when no connection is selected; only ShowChildWindow() needs
    // a real one.
    ObjectFrontShow(form);
    if (form)
        ShowChildWindow(form);
}

QLabel* TfrmMain::StatusPanel(int index) const
{
    return stsMain->Panel(index);
}

bool TfrmMain::WorkSpaceVisible() const
{
    return !lstWorkSpace->isHidden();
}

void TfrmMain::SetWorkSpaceVisible(bool visible)
{
    lstWorkSpace->setVisible(visible);
    // A hidden list takes no room in the splitter, so the remembered size is applied again when it
    // reappears.
    if (visible)
        ApplyWorkSpaceSize();
}

void TfrmMain::SetWorkSpaceStyle(int style)
{
    L_nWorkSpaceStyle = style;
    lstWorkSpace->SetViewStyle(style);
}

bool TfrmMain::WorkSpaceIsHorizontal() const
{
    // A value outside the four sides counts as horizontal, like top and bottom.
    return L_nWorkSpaceAlign != kWorkSpaceLeft && L_nWorkSpaceAlign != kWorkSpaceRight;
}

void TfrmMain::SetWorkSpaceAlign(int align)
{
    L_nWorkSpaceAlign = align;
    const bool listFirst = align == kWorkSpaceTop || align == kWorkSpaceLeft;
    splWorkSpace->setOrientation(WorkSpaceIsHorizontal() ? Qt::Vertical : Qt::Horizontal);
    // insertWidget() moves a widget that is already in the splitter. For side 3 (left) the list
    // goes to index 0 of a horizontal splitter, for side 2 (bottom) to index 1 of a vertical one.
    splWorkSpace->insertWidget(listFirst ? 0 : 1, lstWorkSpace);
    // Stretch factors belong to positions, so the indexes are looked up after the move. With 1 and
    // 0 the MDI area takes up a change of the window's size and the list keeps its own.
    splWorkSpace->setStretchFactor(splWorkSpace->indexOf(mdiArea), 1);
    splWorkSpace->setStretchFactor(splWorkSpace->indexOf(lstWorkSpace), 0);
    ApplyWorkSpaceSize();
}

int TfrmMain::WorkSpaceSize() const
{
    // The splitter gives no usable extent for a list that is not on screen, so the remembered size
    // stands in for it.
    if (!lstWorkSpace->isVisible())
        return L_nWorkSpaceSize;
    return WorkSpaceIsHorizontal() ? lstWorkSpace->height() : lstWorkSpace->width();
}

void TfrmMain::SetWorkSpaceSize(int size)
{
    L_nWorkSpaceSize = size;
    ApplyWorkSpaceSize();
}

void TfrmMain::ApplyWorkSpaceSize()
{
    const int total = WorkSpaceIsHorizontal() ? splWorkSpace->height() : splWorkSpace->width();
    // With a total of 600, a list of 150 and a handle of 3, the MDI area gets 447, and the sizes
    // are 150, 447 or 447, 150 depending on which comes first. A list larger than the total leaves
    // a rest of 1, not a negative size.
    const int rest = std::max(1, total - L_nWorkSpaceSize - splWorkSpace->handleWidth());
    const bool listFirst = splWorkSpace->indexOf(lstWorkSpace) == 0;
    splWorkSpace->setSizes(listFirst ? QList<int> { L_nWorkSpaceSize, rest } : QList<int> { rest, L_nWorkSpaceSize });
}

QSize TfrmMain::ClientSize() const
{
    const QWidget* menu = menuWidget();
    const int menuHeight = menu && !menu->isHidden() ? menu->height() : 0;
    // The menu bar lies inside the main window's own height, so a visible one is taken off: 852
    // with a menu of 22 leaves 830.
    return QSize(width(), height() - menuHeight);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    L_PendingLogon.reset(); // a window closed before its first paint starts no logon
    // Once a close has gone through, a further close event is accepted without asking or saving
    // again.
    if (L_bClosed) {
        event->accept();
        return;
    }
    L_bClosing = true;
    // All children are asked before any window is closed, so a refusal here leaves every window
    // open.
    const bool childrenMayClose = ChildrenMayClose();
    L_bClosing = false;
    if (!childrenMayClose) {
        CallOffClose();
        event->ignore();
        return;
    }
    // every window has been asked: the connection windows closing now do not ask their windows again
    L_bChildrenAgreed = true;
    if (!FormCloseQuery()) {
        // The agreement holds for this close only; a connection window closed later has to ask its
        // windows again.
        L_bChildrenAgreed = false;
        CallOffClose();
        event->ignore();
        return;
    }
    FormClose();
    L_bClosed = true;
    event->accept();
}

bool TfrmMain::ChildrenMayClose() const
{
    // the connection windows last: their open transactions are asked about once nothing else runs on them
    const auto windows = mdiArea->subWindowList();
    const auto& isConnectionWindow = shellHooks().isConnectionWindow;
    // The first pass asks the ordinary windows, the second the connection windows. Without the
    // hook every window counts as ordinary and the second pass asks none.
    for (const bool connections : { false, true }) {
        for (QMdiSubWindow* window : windows) {
            if ((isConnectionWindow && isConnectionWindow(window->widget())) != connections)
                continue;
            // Windows that do not implement TklCloseQuery raise no objection. The first refusal
            // ends the questions.
            auto* child = dynamic_cast<TklCloseQuery*>(window->widget());
            if (child && !child->CloseQuery())
                return false;
        }
    }
    return true;
}

// Every child with TklCloseQuery is told, including those the interrupted round never reached, so
// CloseCancelled() must cope with no CloseQuery() before it.
void TfrmMain::CallOffClose()
{
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        if (auto* child = dynamic_cast<TklCloseQuery*>(window->widget()))
            child->CloseCancelled();
    }
}

bool TfrmMain::FormCloseQuery()
{
    const auto& hooks = shellHooks();
    // Only a hook that answers false stops the close; with no current connection or no hook the
    // step is passed over.
    if (QWidget* form = CurrentForm(); form && hooks.performanceAutoSave && !hooks.performanceAutoSave(form))
        return false;
    if (hooks.isConnectionWindow) {
        const auto windows = mdiArea->subWindowList();
        for (auto i = windows.size() - 1; i >= 0; --i) {
            if (hooks.isConnectionWindow(windows[i]->widget()) && !windows[i]->close())
                return false;
        }
    }
    return true;
}

// The order matters: the notices are shown after the settings are written, since that write may
// add some, and the folder is made before the two indexes are saved into it. Each step has its own
// guard, so a failed one does not cost the user the rest.
void TfrmMain::FormClose()
{
    const QString folder = GlobalOption.TempDir;
    guarded([&] { L_Hook.reset(); });
    guarded([&] { SaveLayoutAndSettings(); });
    guarded([&] { ShowNotices(platform::registry::takeHiveNotices()); });
    guarded([&] { ShowPasswordNotices(); });
    guarded([&] { QDir().mkpath(folder); });
    guarded([&] { SQLLogHisIndex().save(folder, SQLLogHisList); });
    guarded([&] { SQLLogFavIndex().save(folder, SQLLogFavList); });
}

void TfrmMain::SaveLayoutAndSettings()
{
    QStringList failures;
    {
        platform::registry::WriteBatch batch; // the layout and the settings reach the file in one write
        // A layout failure is caught here, so that the settings are still saved and both kinds of
        // failure appear in one message.
        try {
            SaveMainLayout();
        } catch (const std::exception& error) {
            failures << QStringLiteral("GUI\\MAIN: ") + QString::fromUtf8(error.what());
        }
        QStringList settingsFailures;
        SaveSettings(&settingsFailures);
        failures += settingsFailures;
        batch.commit(); // a file that cannot be written is among the notices the close shows next
    }
    if (!failures.isEmpty())
        ShowMessageBox(msg::SettingsNotSaved.arg(failures.join(QStringLiteral("\r\n"))), MB_OK | MB_ICONWARNING);
}
