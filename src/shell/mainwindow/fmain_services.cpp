// The main window's services for the other windows, its task bar, and its view and window menus.

#include "shell/mainwindow/editcommands.h"
#include "shell/mainwindow/fmain.h"
#include "shell/mainwindow/maincommands.h"
#include "shell/mainwindow/taskbarfit.h"

#include "platform/db/connection.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klwindowmsg.h"
#include "shell/mainwindow/fmain_parts.h"
#include "shell/mainwindow/klcontrolbar.h"
#include "shell/mainwindow/klstsbar.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "shell/settings/klshortcuts.h"
#include "shell/shellhooks.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <optional>

using namespace fmain;

namespace {

// The view-menu order of the tool-bar items, by tag.
constexpr int kToolBarMenuTags[] = { 1, 2, 3, 7, 4, 5 };

TklConnectionOwner* connectionOwner(QWidget* window)
{
    return dynamic_cast<TklConnectionOwner*>(window);
}

std::optional<QString> connectionTextOf(QWidget* window)
{
    TklConnectionOwner* owner = connectionOwner(window);
    if (!owner)
        return std::nullopt;
    return ConnectionText(owner->MainConnection().params());
}

QAction* addCheckItem(QMenu* menu, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setCheckable(true);
    return item;
}

} // namespace

void TfrmMain::setupMenus()
{
    setupFileMenu();
    setupDisplayMenu();
    setupWindowMenu();
    new TklEditCommands(this);
    L_Commands = new TklMainCommands(*this);

    popTask = new QMenu(this);
    popTask->setObjectName(QStringLiteral("popTask"));
    mnuCloseWindow = popTask->addAction(msg::MenuCloseWindow, this, &TfrmMain::mnuCloseWindowClick);
    tolTask->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tolTask, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popTaskPopup(pos);
        popTask->popup(tolTask->mapToGlobal(pos));
    });

    ctlTop->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ctlTop, &QWidget::customContextMenuRequested, this, &TfrmMain::ctlTopMouseUp);
}

void TfrmMain::setupDisplayMenu()
{
    mnuDisplay = menuBar()->addMenu(msg::MenuDisplay);
    mnuDisplay->setObjectName(QStringLiteral("mnuDisplay"));
    connect(mnuDisplay, &QMenu::aboutToShow, this, &TfrmMain::mnuDisplayClick);

    mnuToolbar = mnuDisplay->addMenu(msg::MenuToolbar);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    QAction** toolItems[] = { &mnuTool1, &mnuTool2, &mnuTool3, &mnuTool7, &mnuTool4, &mnuTool5 };
    for (int i = 0; i < 6; ++i) {
        const int tag = kToolBarMenuTags[i];
        const auto place = std::find_if(
            std::begin(ToolBarPlaces), std::end(ToolBarPlaces), [tag](const auto& p) { return p.tag == tag; });
        QAction* item = addCheckItem(mnuToolbar, *place->title);
        item->setData(tag);
        *toolItems[i] = item;
    }
    mnuToolbar->addSeparator();
    mnuTool6 = mnuToolbar->addAction(msg::MenuResetToolBars);
    mnuTool6->setData(ResetToolBarsTag);
    connect(mnuToolbar, &QMenu::triggered, this, &TfrmMain::mnuToolClick);

    mnuWorkSpace = addCheckItem(mnuDisplay, msg::MenuWorkSpace);
    connect(mnuWorkSpace, &QAction::triggered, this, &TfrmMain::mnuWorkSpaceClick);
    mnuTaskBar = addCheckItem(mnuDisplay, msg::MenuTaskBar);
    connect(mnuTaskBar, &QAction::triggered, this, &TfrmMain::mnuTaskBarClick);
    mnuStsbar = addCheckItem(mnuDisplay, msg::MenuStatusBar);
    connect(mnuStsbar, &QAction::triggered, this, &TfrmMain::mnuStsbarClick);
    mnuDisplay->addSeparator();

    auto* listStyles = new QActionGroup(this);
    mnuDispList = addCheckItem(mnuDisplay, msg::MenuDispList);
    mnuDispList->setActionGroup(listStyles);
    connect(mnuDispList, &QAction::triggered, this, &TfrmMain::mnuDispListClick);
    mnuDispReport = addCheckItem(mnuDisplay, msg::MenuDispReport);
    mnuDispReport->setActionGroup(listStyles);
    connect(mnuDispReport, &QAction::triggered, this, &TfrmMain::mnuDispReportClick);
    mnuDisplay->addSeparator();

    mnuReload = mnuDisplay->addAction(msg::MenuReload);
    mnuReload->setShortcut(QKeySequence(Qt::Key_F5));
    connect(mnuReload, &QAction::triggered, this, &TfrmMain::mnuReloadClick);
}

void TfrmMain::setupWindowMenu()
{
    mnuWindow = menuBar()->addMenu(msg::MenuWindow);
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    L_WindowList = new QActionGroup(this);
    L_WindowList->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    connect(mnuWindow, &QMenu::aboutToShow, this, &TfrmMain::RefreshWindowMenu);
}

// The window menu lists the MDI children below its own commands, the active one checked.
void TfrmMain::RefreshWindowMenu()
{
    const auto previous = L_WindowList->actions();
    for (QAction* item : previous)
        delete item;

    const auto windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    if (!mnuWindow->isEmpty())
        L_WindowList->addAction(mnuWindow->addSeparator());
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        const QString title = window->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
        QAction* item = addCheckItem(mnuWindow, prefix + title);
        item->setChecked(window == mdiArea->activeSubWindow());
        L_WindowList->addAction(item);
        connect(item, &QAction::triggered, this, [this, window] {
            if (QWidget* form = window->widget())
                ShowChildWindow(form);
        });
    }
}

QWidgetList TfrmMain::MDIChildren() const
{
    QWidgetList children;
    const auto windows = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto i = windows.size() - 1; i >= 0; --i) {
        if (QWidget* form = windows[i]->widget())
            children.append(form);
    }
    return children;
}

void TfrmMain::ShowChildWindow(QWidget* form) const
{
    auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!window) {
        form->show();
        form->raise();
        return;
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    mdiArea->setActiveSubWindow(window);
}

QWidget* TfrmMain::GetDBForm(const QString& ServerName) const
{
    // a selector text names its own connection, a second one of the same user included
    const QWidgetList children = MDIChildren();
    // the item's window only while it is open: an item may outlive a window that went without removing it
    if (const int item = cmbDBName->findText(ServerName, Qt::MatchExactly | Qt::MatchCaseSensitive); item >= 0) {
        const QObject* named = cmbDBName->itemData(item).value<QObject*>();
        const auto open = std::find(children.begin(), children.end(), named);
        if (open != children.end())
            return *open;
    }
    if (QWidget* current = CurrentForm(); current && connectionTextOf(current) == ServerName)
        return current;
    for (auto i = children.size() - 1; i >= 0; --i) {
        if (connectionTextOf(children[i]) == ServerName)
            return children[i];
    }
    return nullptr;
}

QStringList TfrmMain::DBNames() const
{
    QStringList names;
    for (int i = 0; i < cmbDBName->count(); ++i)
        names.append(cmbDBName->itemText(i));
    return names;
}

QWidget* TfrmMain::FindWindow(
    const std::function<bool(const QWidget*)>& isOfClass, const QString& ACaption, bool ShowWindow) const
{
    const QWidgetList children = MDIChildren();
    for (auto i = children.size() - 1; i >= 0; --i) {
        QWidget* child = children[i];
        if (isOfClass(child) && child->windowTitle() == ACaption) {
            if (ShowWindow)
                ShowChildWindow(child);
            return child;
        }
    }
    return nullptr;
}

void TfrmMain::SelectDBName(const QString& text)
{
    cmbDBName->setCurrentIndex(cmbDBName->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmMain::SelectConnectionWindow(const QWidget* form)
{
    const int index = cmbDBName->findData(QVariant::fromValue<QObject*>(const_cast<QWidget*>(form)));
    if (index == cmbDBName->currentIndex())
        return;
    cmbDBName->setCurrentIndex(index);
    // the status bar counts the objects of the connection now in front, not of the one before
    SetDefMessage();
}

QString TfrmMain::ConnectionName(const QWidget* form) const
{
    return cmbDBName->itemText(cmbDBName->findData(QVariant::fromValue<QObject*>(const_cast<QWidget*>(form))));
}

void TfrmMain::SetDefMessage()
{
    TklConnectionOwner* owner = connectionOwner(CurrentForm());
    if (!owner)
        return;
    const int count = owner->ObjectCount();
    const int selected = owner->SelectedObjectCount();
    StatusPanel(2)->setText(
        selected <= 0 ? msg::ObjectCount.arg(count) : msg::ObjectsSelected.arg(count).arg(selected));
}

void TfrmMain::SetLoopMessage(int NowCount, int MaxCount)
{
    QString text;
    if (NowCount == 0 && MaxCount == 0)
        text = msg::LoopHint;
    else if (MaxCount <= 0)
        text = msg::LoopCount.arg(NowCount) + msg::LoopHint;
    else
        text = msg::LoopProgress.arg(NowCount).arg(MaxCount) + msg::LoopHint;
    StatusPanel(2)->setText(text);
    stsMain->repaint();
}

void TfrmMain::AddTaskButton(TklTaskButton* button)
{
    tolTask->addWidget(button);
    L_TaskButtons->addButton(button);
    L_TaskBarFit->Fit();
}

void TfrmMain::RemoveTaskButton(TklTaskButton* button)
{
    const auto items = tolTask->actions();
    for (QAction* item : items) {
        if (tolTask->widgetForAction(item) == button) {
            // the bar's item owns the button and takes it along
            delete item;
            L_TaskBarFit->Fit();
            return;
        }
    }
}

void TfrmMain::ScrollTaskBarToEnd()
{
    if (QScrollBar* bar = scrTask->horizontalScrollBar())
        bar->setValue(bar->maximum());
}

QMdiSubWindow* TfrmMain::AddMdiChild(QWidget* form, std::function<void()> onActivated)
{
    auto* frame = new QMdiSubWindow;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWidget(form);
    mdiArea->addSubWindow(frame);
    connect(mdiArea, &QMdiArea::subWindowActivated, form,
        [form, onActivated = std::move(onActivated)](QMdiSubWindow* window) {
            if (window && window == form->parentWidget())
                onActivated();
        });
    return frame;
}

QString TfrmMain::AddConnection(const QString& text, QWidget* form)
{
    QString unique = text;
    for (int n = 2; cmbDBName->findText(unique, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0; ++n)
        unique = text + QStringLiteral(" (%1)").arg(n);
    cmbDBName->addItem(unique, QVariant::fromValue<QObject*>(form));
    cmbDBName->setCurrentIndex(cmbDBName->count() - 1);
    cmbDBNameChange();
    return unique;
}

bool TfrmMain::RemoveConnection(const QWidget* form)
{
    int index = cmbDBName->count() - 1;
    while (index >= 0 && cmbDBName->itemData(index).value<QObject*>() != form)
        --index;
    if (index < 0)
        return false;
    cmbDBName->removeItem(index);
    if (cmbDBName->count() == 0)
        cmbDBName->clear();
    else
        cmbDBName->setCurrentIndex(cmbDBName->count() - 1);
    cmbDBNameChange();
    return true;
}

bool TfrmMain::HasConnection(const QWidget* form) const
{
    return cmbDBName->findData(QVariant::fromValue<QObject*>(const_cast<QWidget*>(form))) >= 0;
}

void TfrmMain::ObjectFrontShow(QWidget* form)
{
    L_Commands->prcfObjectFrontShow(form);
    if (const auto& objectFrontShow = shellHooks().objectFrontShow)
        objectFrontShow(*this, form);
}

void TfrmMain::SetStatusText(const QString& text)
{
    StatusPanel(2)->setText(text);
}

QIcon TfrmMain::Picture(int index) const
{
    return imgMain.value(index);
}

bool TfrmMain::ObjectListsAsReport() const
{
    return !(mnuDispList && mnuDispList->isChecked());
}

void TfrmMain::FocusControlBar()
{
    if (ctlTop)
        ctlTop->setFocus();
}

void TfrmMain::popTaskPopup(const QPoint& pos)
{
    for (QWidget* control = tolTask->childAt(pos); control; control = control->parentWidget()) {
        if (auto* button = qobject_cast<TklTaskButton*>(control)) {
            button->click();
            return;
        }
    }
}

void TfrmMain::mnuCloseWindowClick()
{
    if (QMdiSubWindow* window = mdiArea->activeSubWindow())
        window->close();
}

QToolBar* TfrmMain::ToolBarOfTag(int tag) const
{
    for (const ToolBarPlace& place : ToolBarPlaces) {
        if (place.tag == tag)
            return this->*place.bar;
    }
    return nullptr;
}

void TfrmMain::mnuDisplayClick()
{
    const bool anyConnection = cmbDBName->count() > 0;
    mnuDispList->setEnabled(anyConnection);
    mnuDispReport->setEnabled(anyConnection);
    mnuReload->setEnabled(anyConnection);
    for (QAction* item : { mnuTool1, mnuTool2, mnuTool3, mnuTool7, mnuTool4, mnuTool5 })
        item->setChecked(ctlTop->isBarVisible(ToolBarOfTag(item->data().toInt())));
    mnuWorkSpace->setChecked(WorkSpaceVisible());
    mnuTaskBar->setChecked(!scrTask->isHidden());
    mnuStsbar->setChecked(!stsMain->isHidden());
}

void TfrmMain::mnuToolClick(QAction* item)
{
    const int tag = item->data().toInt();
    if (tag == ResetToolBarsTag) {
        if (ShowMessageBox(msg::ConfirmResetToolBars, MB_YESNO | MB_ICONINFORMATION) == IDYES)
            ResetToolBars();
        item->setChecked(false);
        return;
    }
    if (QToolBar* bar = ToolBarOfTag(tag))
        ctlTop->setBarVisible(bar, item->isChecked());
}

void TfrmMain::ResetToolBars()
{
    for (const ToolBarPlace& place : ToolBarPlaces) {
        QToolBar* bar = this->*place.bar;
        ctlTop->dockBar(bar, place.bounds);
        ctlTop->setBarVisible(bar, true);
    }
    ctlTop->fitBars();
}

void TfrmMain::ctlTopMouseUp(const QPoint& pos)
{
    mnuDisplayClick();
    mnuToolbar->popup(ctlTop->mapToGlobal(pos));
}

void TfrmMain::mnuWorkSpaceClick()
{
    const bool visible = mnuWorkSpace->isChecked();
    SetWorkSpaceVisible(visible);
    if (visible)
        mnuWorkSpaceAlignClick(WorkSpaceAlign());
}

void TfrmMain::mnuTaskBarClick()
{
    scrTask->setVisible(mnuTaskBar->isChecked());
}

void TfrmMain::mnuStsbarClick()
{
    stsMain->setVisible(mnuStsbar->isChecked());
}

void TfrmMain::mnuDispListClick()
{
    mnuDispList->setChecked(true);
    ShowObjectListsAsReport(false);
}

void TfrmMain::mnuDispReportClick()
{
    mnuDispReport->setChecked(true);
    ShowObjectListsAsReport(true);
}

void TfrmMain::ShowObjectListsAsReport(bool report)
{
    for (QWidget* child : MDIChildren()) {
        if (TklConnectionOwner* owner = connectionOwner(child))
            owner->SetObjectListReport(report);
    }
}

void TfrmMain::mnuReloadClick()
{
    if (QMdiSubWindow* window = mdiArea->activeSubWindow())
        SendWindowMessage(window->widget(), WM_RELOAD);
}
