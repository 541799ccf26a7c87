#include "workbench/ftablelist.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "workbench/sqlbuilddictionary.h"
#include "workbench/tools/objectkindbuttons.h"
#include "workbench/tools/toolwindowplacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
namespace ftablelistmsg {
const QString Caption = QStringLiteral("表の選択");
const QString CaptionFormat = QStringLiteral("表の選択 - %1 @ %2");
const QString Find = QStringLiteral("検　索");
const QString Owner = QStringLiteral("所有者");
const QString Ok = QStringLiteral("選択(&O)");
const QString OkHint = QStringLiteral("選択");
const QString Exit = QStringLiteral("終了(&X)");
} // namespace ftablelistmsg

const QString kTableListSettingsName = QStringLiteral("TABLELIST");

} // namespace

void TfrmTableList::ShowWindow(TfrmObject* AOwner, QStringList& TableList)
{
    TfrmTableList dialog(AOwner);
    dialog.FillList();
    if (ExecModal(dialog) == QDialog::Accepted)
        TableList += dialog.ChosenTables();
}

TfrmTableList::TfrmTableList(TfrmObject* AOwner)
    : QDialog(AOwner,
        Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmTableList"));
    setWindowTitle(ftablelistmsg::Caption);
    resize(233, 340);
    setupUi();
    const platform::db::ConnectionParams& params = AOwner->dbsMain.params();
    setWindowTitle(ftablelistmsg::CaptionFormat.arg(params.userName(), params.database()));
    setWindowIcon(MainWindowPicture(12));
    ReadSettings();
    DBVer = AOwner->DBVer;
    DBAMODE = AOwner->DBAMODE;
    QStringList users;
    AOwner->GetUser(users, true);
    cmbOwner->addItems(users);
    cmbOwner->setCurrentIndex(cmbOwner->findText(params.userName(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(cmbOwner, &QComboBox::activated, this, [this] { RunCommand([this] { FillList(); }); });
}

TfrmTableList::~TfrmTableList()
{
    WriteSettings();
}

void TfrmTableList::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* commands = new QHBoxLayout;
    tolCmd = new QToolBar(top);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnOk = tolCmd->addAction(MainWindowPicture(28), ftablelistmsg::Ok, this, &QDialog::accept);
    btnOk->setToolTip(ftablelistmsg::OkHint);
    btnExit = tolCmd->addAction(MainWindowPicture(42), ftablelistmsg::Exit, this, &QDialog::reject);
    tolOption = new QToolBar(top);
    const TObjectKindButtons kinds = AddObjectKindButtons(*tolOption, [this] { FillList(); });
    btnTable = kinds.Table;
    btnView = kinds.View;
    btnSynonym = kinds.Synonym;
    commands->addWidget(tolCmd);
    commands->addStretch();
    topLayout->addLayout(commands);
    topLayout->addWidget(tolOption);
    auto* fields = new QHBoxLayout;
    cmbOwner = new TklComboBox(top);
    cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    cmbOwner->SetCharCase(ecUpperCase);
    txtFindTable = new TklStrEdit(top);
    txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    txtFindTable->SetCharCase(ecUpperCase);
    fields->addWidget(new QLabel(ftablelistmsg::Owner, top));
    fields->addWidget(cmbOwner, 1);
    topLayout->addLayout(fields);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(ftablelistmsg::Find, top));
    find->addWidget(txtFindTable, 1);
    topLayout->addLayout(find);
    layout->addWidget(top);

    lstTable = new QListWidget(this);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstTable->setSortingEnabled(true);
    connect(lstTable, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(lstTable, 1);
}

void TfrmTableList::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && txtFindTable->hasFocus()) {
        RunCommand([this] { FillList(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTableList::FillList()
{
    TSqlWaitCursor wait;
    lstTable->setUpdatesEnabled(false);
    lstTable->clear();
    const auto resume = qScopeGuard([this] { lstTable->setUpdatesEnabled(true); });
    const QString owner = cmbOwner->currentText();
    if (owner.isEmpty())
        return;
    TSqlBuildDictionary dictionary(FOwner->dbsMain);
    const TSqlBuildDictionary::TObjectKinds kinds { btnTable->isChecked(), btnView->isChecked(),
        btnSynonym->isChecked() };
    const QString find = txtFindTable->text();
    for (const auto& entry : dictionary.ReadObjects(owner, kinds, DBVer, DBAMODE)) {
        if (!find.trimmed().isEmpty() && !entry.Name.contains(find))
            continue;
        auto* item = new QListWidgetItem(MainWindowPicture(ObjectTypeCode(entry.Type)), entry.Name, lstTable);
        item->setData(Qt::UserRole, ObjectTypeCode(entry.Type));
    }
}

QStringList TfrmTableList::ChosenTables() const
{
    QStringList tables;
    const QString owner = cmbOwner->currentText();
    for (int i = 0; i < lstTable->count(); ++i) {
        if (lstTable->item(i)->isSelected())
            tables.append(owner.isEmpty() ? lstTable->item(i)->text() : owner + u'.' + lstTable->item(i)->text());
    }
    return tables;
}

void TfrmTableList::ReadSettings()
{
    TklRegistry reg;
    if (!RestoreToolWindowPlacement(*this, reg, kTableListSettingsName, TPlacementOrigin::AtCursor))
        return;
    btnTable->setChecked(reg.GetBool(QStringLiteral("ShowTable"), true));
    btnView->setChecked(reg.GetBool(QStringLiteral("ShowView"), true));
    btnSynonym->setChecked(reg.GetBool(QStringLiteral("ShowSynonym"), true));
}

void TfrmTableList::WriteSettings()
{
    TklRegistry reg;
    if (!StoreToolWindowPlacement(*this, reg, kTableListSettingsName) || isMaximized())
        return;
    reg.writeInteger(QStringLiteral("TableWidth"), lstTable->width());
    reg.writeBool(QStringLiteral("ShowTable"), btnTable->isChecked());
    reg.writeBool(QStringLiteral("ShowView"), btnView->isChecked());
    reg.writeBool(QStringLiteral("ShowSynonym"), btnSynonym->isChecked());
}
