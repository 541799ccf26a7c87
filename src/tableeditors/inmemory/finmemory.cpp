#include "tableeditors/inmemory/finmemory.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "tableeditors/inmemory/rinmemory.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace finmemorymsg {
const QString Caption = QStringLiteral("IM列ストアの設定");
const QString Ok = QStringLiteral("OK");
const QString Cancel = QStringLiteral("キャンセル");
} // namespace finmemorymsg

constexpr int kIconPicture = 86;

QString finmemorySettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\INMEMORY");
}

} // namespace

TPartitionInMemory PartitionInMemoryRecord(const TInMemoryState& state, const QStringList& clause)
{
    TPartitionInMemory record;
    record.Used = state.Object.Used;
    if (!record.Used)
        return record;
    record.Compression = state.Object.Comp;
    record.Priority = state.Object.Pri;
    record.Distribute = state.Object.Dis;
    record.Duplicate = state.Object.Dup;
    for (const QString& line : clause)
        record.Clause += line + QStringLiteral("\r\n");
    return record;
}

TfrmInmemory::TfrmInmemory(QWidget* AOwner, TfrmObject& connection)
    : QDialog(AOwner)
{
    setupUi();
    fraInMemory->SetConnection(&connection);
}

void TfrmInmemory::setupUi()
{
    setObjectName(QStringLiteral("frmInmemory"));
    setWindowTitle(finmemorymsg::Caption);
    setWindowIcon(MainWindowPicture(kIconPicture));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(499, 356);
    auto* layout = new QVBoxLayout(this);
    fraInMemory = new TfraInMemory(this);
    fraInMemory->setObjectName(QStringLiteral("fraInMemory"));
    layout->addWidget(fraInMemory, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(finmemorymsg::Ok, this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(finmemorymsg::Cancel, this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPartitionInMemory TfrmInmemory::Result() const
{
    QStringList clause;
    fraInMemory->IsForce = true;
    fraInMemory->GetSource(clause);
    fraInMemory->IsForce = false;
    return PartitionInMemoryRecord(fraInMemory->State(), clause);
}

bool TfrmInmemory::ShowWindow(QWidget* AOwner, TfrmObject& connection, const QString& Schema, const QString& ObjName,
    bool subpartition, bool NewObj, TPartitionInMemory& IMInf)
{
    TfrmInmemory form(AOwner, connection);
    LoadWindowSize(finmemorySettingsKey(), form);
    TInMemorySettings shown;
    if (IMInf.Used)
        shown = { true, IMInf.Compression, IMInf.Priority, IMInf.Distribute, IMInf.Duplicate };
    form.fraInMemory->ShowData(
        subpartition ? TInMemoryKind::Subpartition : TInMemoryKind::Partition, Schema, ObjName, shown, NewObj);
    const bool accepted = ExecModal(form) == QDialog::Accepted;
    if (accepted)
        IMInf = form.Result();
    SaveWindowSize(finmemorySettingsKey(), form);
    return accepted;
}
