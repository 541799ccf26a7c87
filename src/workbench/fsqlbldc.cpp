#include "workbench/fsqlbldc.h"

#include "controls/klstdctl.h"
#include "shell/forms/klmodal.h"
#include "shell/help/klhhelp.h"
#include "workbench/klsqlbld.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
namespace fsqlbldcmsg {
const QString Caption = QStringLiteral("結合");
const QString ColumnChoice = QStringLiteral(" %1 の列選択 ");
const QString AllRows = QStringLiteral("全行表示");
const QString ConnectType = QStringLiteral(" 結合条件 ");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("キャンセル");
const QString Delete = QStringLiteral("削除");
const QString Help = QStringLiteral("ヘルプ");
} // namespace fsqlbldcmsg

const QStringList kConnectTypes { QStringLiteral("＝"), QStringLiteral("＞"), QStringLiteral(">="),
    QStringLiteral("＜"), QStringLiteral("<="), QStringLiteral("!=") };

// Fills a column list with the box's columns (not "*") and selects the given one (exact match).
void FillColumns(TklComboBox& list, const TSqlBuildTable* table, const QString& column)
{
    if (!table)
        return;
    for (const QString& item : table->Items) {
        if (item != QStringLiteral("*"))
            list.addItem(item);
    }
    list.setCurrentIndex(list.findText(column, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
} // namespace

bool TfrmSQLBldConnect::ShowWindow(TklSQLDesigner& designer, int joinIndex)
{
    TfrmSQLBldConnect dialog(designer, joinIndex, designer.window());
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    if (dialog.FConnect >= 0)
        dialog.WriteBack();
    return true;
}

TfrmSQLBldConnect::TfrmSQLBldConnect(TklSQLDesigner& designer, int joinIndex, QWidget* parent)
    : QDialog(parent)
    , m_designer(designer)
    , FConnect(joinIndex)
{
    setObjectName(QStringLiteral("frmSQLBldConnect"));
    setWindowTitle(fsqlbldcmsg::Caption);
    setupUi();
    FillFromJoin();
}

void TfrmSQLBldConnect::setupUi()
{
    const auto columnGroup = [this](QGroupBox*& group, TklComboBox*& list, QCheckBox*& check, const char* name) {
        group = new QGroupBox(this);
        auto* layout = new QVBoxLayout(group);
        list = new TklComboBox(group);
        list->setObjectName(QString::fromLatin1(name));
        list->setMinimumWidth(200);
        check = new QCheckBox(fsqlbldcmsg::AllRows, group);
        layout->addWidget(list);
        layout->addWidget(check);
    };
    columnGroup(grpTable1, cmbColumn1, chkLeftFull, "cmbColumn1");
    columnGroup(grpTable2, cmbColumn2, chkRightFull, "cmbColumn2");
    chkLeftFull->setObjectName(QStringLiteral("chkLeftFull"));
    chkRightFull->setObjectName(QStringLiteral("chkRightFull"));
    // At most one side keeps all its rows.
    connect(chkLeftFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkRightFull->setChecked(false);
    });
    connect(chkRightFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkLeftFull->setChecked(false);
    });

    rdoConnectType = new QGroupBox(fsqlbldcmsg::ConnectType, this);
    rdoConnectType->setObjectName(QStringLiteral("rdoConnectType"));
    rdoConnectTypeItems = new QButtonGroup(this);
    auto* typeLayout = new QGridLayout(rdoConnectType);
    for (int i = 0; i < kConnectTypes.size(); ++i) {
        auto* button = new QRadioButton(kConnectTypes[i], rdoConnectType);
        rdoConnectTypeItems->addButton(button, i);
        typeLayout->addWidget(button, i / 3, i % 3);
    }

    btnOk = new QPushButton(fsqlbldcmsg::Ok, this);
    btnCancel = new QPushButton(fsqlbldcmsg::Cancel, this);
    btnDelete = new QPushButton(fsqlbldcmsg::Delete, this);
    btnHelp = new QPushButton(fsqlbldcmsg::Help, this);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContextOf(this)); });
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSQLBldConnect::btnDeleteClick);

    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpTable1);
    groups->addWidget(grpTable2);
    layout->addLayout(groups);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rdoConnectType, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : { btnOk, btnCancel, btnDelete, btnHelp })
        buttons->addWidget(button);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);
}

void TfrmSQLBldConnect::FillFromJoin()
{
    const TSqlBuildJoin& join = m_designer.Join(FConnect);
    const TSqlBuildTable* from = m_designer.Design().Table(join.FromTable);
    const TSqlBuildTable* to = m_designer.Design().Table(join.ToTable);
    grpTable1->setTitle(fsqlbldcmsg::ColumnChoice.arg(from ? from->TableName : QString()));
    grpTable2->setTitle(fsqlbldcmsg::ColumnChoice.arg(to ? to->TableName : QString()));
    FillColumns(*cmbColumn1, from, join.FromColumn);
    FillColumns(*cmbColumn2, to, join.ToColumn);
    rdoConnectTypeItems->button(join.ConnectType)->setChecked(true);
    chkLeftFull->setChecked(join.JoinType == jtLeftOuter);
    chkRightFull->setChecked(join.JoinType == jtRightOuter);
}

void TfrmSQLBldConnect::WriteBack()
{
    TSqlBuildJoin& join = m_designer.Join(FConnect);
    join.FromColumn = cmbColumn1->currentText();
    join.ToColumn = cmbColumn2->currentText();
    join.ConnectType = TklSQLBuildConnectType(std::max(0, rdoConnectTypeItems->checkedId()));
    join.JoinType = chkLeftFull->isChecked() ? jtLeftOuter : chkRightFull->isChecked() ? jtRightOuter : jtInner;
}

void TfrmSQLBldConnect::btnDeleteClick()
{
    m_designer.DeleteJoin(FConnect);
    FConnect = -1;
    accept();
}
