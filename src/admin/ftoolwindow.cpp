#include "admin/ftoolwindow.h"

#include "connections/fobject.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klregistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace ftoolwindowmsg {
const QString Refresh = QStringLiteral("最新(&R)");
const QString RefreshHint
    = QStringLiteral("リストの内容を最新の状態に変更します。|リストの内容を最新の状態に変更します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。|画面を閉じます。");
const QString Database = QStringLiteral("　データベース");
const QString NoPrivilege = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
const QString NeededPrivilege
    = QStringLiteral("この画面が読むデータ・ディクショナリ・ビュー（V$ビュー、DBA_ビュー）の参照には、"
                     "SELECT_CATALOG_ROLE ロールまたは SELECT ANY DICTIONARY システム権限が必要です。"
                     "DBAに付与を依頼するか、DBAロールを持つユーザーで接続して下さい。");
} // namespace ftoolwindowmsg

constexpr int kRefreshPicture = 16;
constexpr int kExitPicture = 42;

} // namespace

QToolButton* TfrmToolWindow::AddNameToggle(const char* name, const QString& hint, int picture, bool pressed)
{
    auto* button = new QToolButton(pnlName);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setChecked(pressed);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(MainWindowPicture(picture));
    button->setAutoRaise(true);
    NameLayout()->insertWidget(NameLayout()->count() - 2, button);
    return button;
}

void TfrmToolWindow::SetHint(QAction& action, const QString& hint)
{
    action.setToolTip(hint.section(u'|', 0, 0));
    action.setStatusTip(hint.section(u'|', 1));
}

QAction* TfrmToolWindow::NewCommand(
    const char* name, const QString& caption, const QString& hint, int picture, std::function<void()> handler)
{
    auto* action = new QAction(picture >= 0 ? MainWindowPicture(picture) : QIcon(), caption, this);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        SetHint(*action, hint);
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { RunCommand(handler); });
    return action;
}

TfrmToolWindow::TfrmToolWindow(QWidget* AOwner, const TToolWindowKind& kind)
    : TklForm(MainWindowWidget())
    , FKind(kind)
    , FFirstConnection(AOwner)
{
    setupFrame();
}

void TfrmToolWindow::setupFrame()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    FBarLayout = bar;
    bar->setSpacing(0);
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->setIconSize(QSize(16, 16));
    bar->addWidget(tolCmd);
    pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    FNameLayout = new QHBoxLayout(pnlName);
    FNameLayout->setContentsMargins(4, 0, 4, 0);
    FNameLayout->addWidget(new QLabel(ftoolwindowmsg::Database, pnlName));
    cmbDBName = new QComboBox(pnlName);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    cmbDBName->setMinimumWidth(200);
    FNameLayout->addWidget(cmbDBName);
    bar->addWidget(pnlName);
    FBarRest = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addSpacerItem(FBarRest);
    layout->addLayout(bar);

    actRefresh = new QAction(MainWindowPicture(kRefreshPicture), ftoolwindowmsg::Refresh, this);
    actRefresh->setObjectName(QStringLiteral("actRefresh"));
    SetHint(*actRefresh, ftoolwindowmsg::RefreshHint);
    actExit = new QAction(MainWindowPicture(kExitPicture), ftoolwindowmsg::Exit, this);
    actExit->setObjectName(QStringLiteral("actExit"));
    SetHint(*actExit, ftoolwindowmsg::ExitHint);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });
    connect(cmbDBName, &QComboBox::activated, this, [this] { RunCommand([this] { cmbDBNameChange(); }); });
}

void TfrmToolWindow::resizeEvent(QResizeEvent* event)
{
    TklForm::resizeEvent(event);
    ArrangeCommandBar();
}

void TfrmToolWindow::ArrangeCommandBar()
{
    if (tolCmd->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        FTextBarWidth = tolCmd->sizeHint().width();
    const int room = width();
    const bool sideBySide = room >= FTextBarWidth + pnlName->sizeHint().width();
    const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (FBarLayout->direction() != direction) {
        FBarLayout->setDirection(direction);
        // the layout turns its spacer with it
        FBarRest->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
        FBarLayout->invalidate();
    }
    const auto style = room >= FTextBarWidth ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    if (tolCmd->toolButtonStyle() != style)
        tolCmd->setToolButtonStyle(style);
}

QString TfrmToolWindow::Caption(const TToolWindowKind& kind, TfrmObject& connection)
{
    return kind.Title + QStringLiteral(" - ") + ConnectionText(connection.MainConnection().params());
}

TfrmObject& TfrmToolWindow::Connection() const
{
    return *qobject_cast<TfrmObject*>(OwnerForm());
}

void TfrmToolWindow::FormCreate()
{
    CreateTaskButton();
    SetFormImage(this, FKind.Picture);
    auto* first = qobject_cast<TfrmObject*>(FFirstConnection.data());
    if (MainWindow()) {
        cmbDBName->addItems(MainWindow()->DBNames());
        if (first)
            cmbDBName->setCurrentIndex(cmbDBName->findText(MainWindow()->ConnectionName(first)));
    }
    SetOwnerForm(first);
    WatchApplied();
    ConnectionChanged();
    Reload(this);
}

void TfrmToolWindow::WatchApplied()
{
    disconnect(FAppliedWatch);
    auto* connection = qobject_cast<TfrmObject*>(OwnerForm());
    if (!connection)
        return;
    // queued: the editor ends its own reload before the list reads the dictionary again
    FAppliedWatch = connect(
        connection, &TfrmObject::ObjectApplied, this,
        [this](int kind) {
            if (ListsKind(kind))
                RunCommand([this] { Reload(this); });
        },
        Qt::QueuedConnection);
}

void TfrmToolWindow::cmbDBNameChange()
{
    TMainWindowAccess* main = MainWindow();
    QWidget* form = main ? main->GetDBForm(cmbDBName->currentText()) : nullptr;
    if (!qobject_cast<TfrmObject*>(form))
        return;
    SetOwnerForm(form);
    WatchApplied();
    ConnectionChanged();
    Reload(cmbDBName);
}

void TfrmToolWindow::Reload(QObject*)
{
    setWindowTitle(Caption(FKind, Connection()));
    SetTaskCaption(ConnectionText(Connection().MainConnection().params()));
}

void TfrmToolWindow::DBChange(QObject*)
{
    const QString current = cmbDBName->currentText();
    cmbDBName->clear();
    if (MainWindow())
        cmbDBName->addItems(MainWindow()->DBNames());
    const int index = cmbDBName->findText(current);
    cmbDBName->setCurrentIndex(index);
    if (cmbDBName->count() == 0 || index < 0)
        FormFrame()->close();
}

void TfrmToolWindow::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(FKind.Key), true))
        return;
    ReadFormSize(reg);
    ReadSettings(reg);
}

void TfrmToolWindow::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(FKind.Key), true))
        return;
    WriteFormSize(reg);
    WriteSettings(reg);
}

void TfrmToolWindow::ShowPrivilegeWarning()
{
    ShowMessageBox(ftoolwindowmsg::NoPrivilege + QStringLiteral("\r\n\r\n") + ftoolwindowmsg::NeededPrivilege,
        MB_OK | MB_ICONWARNING);
}
