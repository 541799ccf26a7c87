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
const QString Storage = QStringLiteral("表領域情報(&T)");
const QString StorageHint = QStringLiteral("表領域情報を表示します。");
} // namespace treepopupmsg

// Pictures of the main image list.
constexpr int picDatabase = 1;
constexpr int picUser = 2;
constexpr int picLoginUser = 3;
constexpr int picLogon = 13;
constexpr int picStorage = 69;

// The storage window is the one the main window's command of the same caption opens.
const QString kStorageOpener = QStringLiteral("actAdminStorage");
// The owner of public synonyms and links, which no one logs on as.
const QString kPublic = QStringLiteral("PUBLIC");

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
    actStorage = NewAction(this, "actStorage", treepopupmsg::Storage, treepopupmsg::StorageHint, picStorage);
    popTree->addActions({ actLogon, actNew, mnuTB1, actStorage });

    const auto command = [this](void (TTreePopup::*handler)()) {
        return [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(actLogon, &QAction::triggered, this, command(&TTreePopup::actLogonExecute));
    connect(actNew, &QAction::triggered, this, command(&TTreePopup::actNewExecute));
    connect(actStorage, &QAction::triggered, this, command(&TTreePopup::actStorageExecute));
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
    const bool userNode = (picture == picUser || picture == picLoginUser) && FRSelected.Text != kPublic;
    actLogon->setVisible(userNode);
    mnuTB1->setVisible(userNode);

    const int kind = FRSelected.Kind;
    actNew->setVisible(kind >= 0);
    actNew->setIcon(kind >= 0 ? MainWindowPicture(kind) : QIcon());
    actNew->setEnabled(kind >= 0 && HasEditorFor(kind) && NewObjectOnVersion(kind, FOwner.DBVer));

    actStorage->setVisible(picture == picDatabase);
    actStorage->setEnabled(shellHooks().windowOpeners.count(kStorageOpener) > 0);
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

void TTreePopup::actStorageExecute()
{
    const auto& openers = shellHooks().windowOpeners;
    if (const auto found = openers.find(kStorageOpener); found != openers.end() && found->second)
        found->second(&FOwner, {});
}
