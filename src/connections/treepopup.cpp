#include "connections/treepopup.h"

#include "connections/editorfactory.h"
#include "connections/flogon.h"
#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klabort.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/shellhooks.h"

#include <QAction>
#include <QMenu>

namespace {

namespace treepopupmsg {
const QString Logon = QStringLiteral("接続(&C)");
const QString LogonHint = QStringLiteral("選択したユーザーで新たにデータベースに接続します。");
const QString New = QStringLiteral("新規作成(&N)");
const QString NewHint = QStringLiteral("新しいオブジェクトを作成します。");
const QString User = QStringLiteral("ユーザー情報(&U)");
const QString UserHint = QStringLiteral("ユーザー情報を表示します。");
const QString Storage = QStringLiteral("表領域情報(&T)");
const QString StorageHint = QStringLiteral("表領域情報を表示します。");
const QString Session = QStringLiteral("セッション情報(&S)");
const QString SessionHint = QStringLiteral("セッション情報を表示します。");
const QString Lock = QStringLiteral("ロック情報(&L)");
const QString LockHint = QStringLiteral("ロック情報を表示します。");
const QString Job = QStringLiteral("ジョブ情報(&J)");
const QString JobHint = QStringLiteral("ジョブ情報を表示します。");
const QString Database = QStringLiteral("データベース情報(&D)");
const QString DatabaseHint = QStringLiteral("データベース情報を表示します。");
const QString Export = QStringLiteral("エクスポート(&P)");
const QString Exportdp = QStringLiteral("エクスポート DataPump(&F)");
const QString ExportHint = QStringLiteral("選択中のデータベースまたはユーザーをエクスポートします。");
} // namespace treepopupmsg

// Pictures of the main image list.
namespace treepopupnode {
constexpr int picDatabase = 1;
constexpr int picUser = 2;
constexpr int picLoginUser = 3;
// The owner of public synonyms and links, which no one logs on as.
const QString kPublic = QStringLiteral("PUBLIC");
} // namespace treepopupnode
constexpr int picLogon = 13;
constexpr int picStorage = 69;
constexpr int picUserList = 3;
constexpr int picSession = 5;
constexpr int picLock = 6;
constexpr int picJob = 97;
constexpr int picDatabaseInfo = 1;
constexpr int picExport = 7;
constexpr int picExportdp = 124;

// The windows are the ones the main window's commands of the same captions open.
const QString kUserOpener = QStringLiteral("actAdminUser");
const QString kStorageOpener = QStringLiteral("actAdminStorage");
const QString kSessionOpener = QStringLiteral("actAdminSession");
const QString kLockOpener = QStringLiteral("actAdminLock");
const QString kJobOpener = QStringLiteral("actAdminJob");
const QString kDatabaseOpener = QStringLiteral("actAdminDatabase");
const QString kExportOpener = QStringLiteral("actAdminExport");
const QString kExportdpOpener = QStringLiteral("actAdminExportdp");

// Java objects exist from 8.1, object types, libraries and constraint objects from 8.0.
bool NewObjectOnVersion(int kind, int DBVer)
{
    if (kind >= 48 && kind <= 50)
        return DBVer > 80099;
    if (kind == 55 || kind == 65 || kind == 66)
        return DBVer > 79999;
    return true;
}

QAction* NewAction(QObject* parent, const char* name, const QString& caption, const QString& hint, int picture)
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (picture >= 0)
        action->setIcon(MainWindowPicture(picture));
    return action;
}

} // namespace

TTreePopup::TTreePopup(TfrmObject& owner, TObjectPane& pane)
    : QObject(&owner)
    , FOwner(owner)
    , FPane(pane)
{
    setupUi();
}

void TTreePopup::setupUi()
{
    popTree = new QMenu(FPane.lstTree);
    popTree->setObjectName(QStringLiteral("popTree"));
    actLogon = NewAction(this, "actLogon", treepopupmsg::Logon, treepopupmsg::LogonHint, picLogon);
    actNew = NewAction(this, "actNew", treepopupmsg::New, treepopupmsg::NewHint, -1);
    mnuTB1 = new QAction(this);
    mnuTB1->setObjectName(QStringLiteral("mnuTB1"));
    mnuTB1->setSeparator(true);
    actUser = NewAction(this, "actUser", treepopupmsg::User, treepopupmsg::UserHint, picUserList);
    actStorage = NewAction(this, "actStorage", treepopupmsg::Storage, treepopupmsg::StorageHint, picStorage);
    actSession = NewAction(this, "actSession", treepopupmsg::Session, treepopupmsg::SessionHint, picSession);
    actLock = NewAction(this, "actLock", treepopupmsg::Lock, treepopupmsg::LockHint, picLock);
    actJob = NewAction(this, "actJob", treepopupmsg::Job, treepopupmsg::JobHint, picJob);
    actDatabase = NewAction(this, "actDatabase", treepopupmsg::Database, treepopupmsg::DatabaseHint, picDatabaseInfo);
    actDBExport = NewAction(this, "actDBExport", treepopupmsg::Export, treepopupmsg::ExportHint, picExport);
    actDBExportdp = NewAction(this, "actDBExportdp", treepopupmsg::Exportdp, treepopupmsg::ExportHint, picExportdp);
    popTree->addActions({ actLogon, actNew, mnuTB1, actUser, actStorage, actSession, actLock, actJob, actDatabase,
        actDBExport, actDBExportdp });

    const auto command = [this](void (TTreePopup::*handler)()) {
        return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(actLogon, &QAction::triggered, this, command(&TTreePopup::actLogonExecute));
    connect(actNew, &QAction::triggered, this, command(&TTreePopup::actNewExecute));
    const auto tool = [this](const QString& opener) {
        return [this, opener] { RunCommand([this, opener] { RunToolWindow(opener); }); };
    };
    connect(actUser, &QAction::triggered, this, tool(kUserOpener));
    connect(actStorage, &QAction::triggered, this, tool(kStorageOpener));
    connect(actSession, &QAction::triggered, this, tool(kSessionOpener));
    connect(actLock, &QAction::triggered, this, tool(kLockOpener));
    connect(actJob, &QAction::triggered, this, tool(kJobOpener));
    connect(actDatabase, &QAction::triggered, this, tool(kDatabaseOpener));
    connect(
        actDBExport, &QAction::triggered, this, [this] { RunCommand([this] { actDBExportExecute(kExportOpener); }); });
    connect(actDBExportdp, &QAction::triggered, this,
        [this] { RunCommand([this] { actDBExportExecute(kExportdpOpener); }); });
    connect(FPane.lstTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popTreePopup();
        for (const QAction* action : popTree->actions()) {
            if (action->isVisible() && !action->isSeparator()) {
                popTree->popup(FPane.lstTree->viewport()->mapToGlobal(at));
                return;
            }
        }
    });
}

TTreePopup::TPopupNode TTreePopup::NodeOf(const QTreeWidgetItem* node) const
{
    TPopupNode popupNode;
    if (!node)
        return popupNode;
    popupNode.Valid = true;
    popupNode.Text = node->text(0);
    popupNode.Picture = TObjectPane::ItemKind(node);
    const QTreeWidgetItem* parent = node->parent();
    const bool kindsFirst = FPane.btnTree2->isChecked();
    if (kindsFirst && parent)
        popupNode.Kind = parent->parent() ? TObjectPane::ItemKind(parent) : popupNode.Picture;
    else if (!kindsFirst && parent && parent->parent())
        popupNode.Kind = popupNode.Picture;
    return popupNode;
}

void TTreePopup::popTreePopup()
{
    FRSelected = NodeOf(FPane.lstTree->Selected());
    const int picture = FRSelected.Picture;
    const bool userNode = (picture == treepopupnode::picUser || picture == treepopupnode::picLoginUser)
        && FRSelected.Text != treepopupnode::kPublic;
    actLogon->setVisible(userNode);
    mnuTB1->setVisible(userNode);

    const int kind = FRSelected.Kind;
    actNew->setVisible(kind >= 0);
    actNew->setIcon(kind >= 0 ? MainWindowPicture(kind) : QIcon());
    actNew->setEnabled(kind >= 0 && HasEditorFor(kind) && NewObjectOnVersion(kind, FOwner.DBVer));

    const QList<QPair<QAction*, QString>> tools
        = { { actUser, kUserOpener }, { actStorage, kStorageOpener }, { actSession, kSessionOpener },
              { actLock, kLockOpener }, { actJob, kJobOpener }, { actDatabase, kDatabaseOpener } };
    for (const auto& [action, opener] : tools) {
        action->setVisible(picture == treepopupnode::picDatabase);
        action->setEnabled(HasWindowOpener(opener));
    }
    const bool exportNode = picture == treepopupnode::picDatabase || userNode;
    actDBExport->setVisible(exportNode);
    actDBExport->setEnabled(HasWindowOpener(kExportOpener));
    actDBExportdp->setVisible(exportNode);
    actDBExportdp->setEnabled(FOwner.DBVer > 99999 && HasWindowOpener(kExportdpOpener));
}

void TTreePopup::actLogonExecute()
{
    if (!FRSelected.Valid)
        return;
    TfrmLogon::ShowWindow(
        FOwner.dbsMain.params().database(), FRSelected.Text, QString(), 0, QString(), false, false, 0);
}

void TTreePopup::actNewExecute()
{
    if (FRSelected.Kind >= 0)
        FOwner.actNewExecute(FRSelected.Kind);
}

void TTreePopup::RunToolWindow(const QString& opener)
{
    RunWindowOpener(opener, &FOwner, {});
}

void TTreePopup::actDBExportExecute(const QString& opener)
{
    if (!FRSelected.Valid || !HasWindowOpener(opener))
        return;
    // the whole database from the root, else the node's user
    const QStringList args = FRSelected.Picture == treepopupnode::picDatabase
        ? QStringList { QStringLiteral("0") }
        : QStringList { QStringLiteral("1"), FRSelected.Text };
    shellHooks().windowOpeners.at(opener)(&FOwner, args);
}
