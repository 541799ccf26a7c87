#include "tuning/perform/fstatlist.h"

#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace fstatlistmsg {
const QString Title = QStringLiteral("システム統計履歴の削除");
const QString Message = QStringLiteral("削除したい履歴にチェックを入れ、削除ボタンを押してください。");
const QString Delete = QStringLiteral("削除(&D)");
const QString Close = QStringLiteral("閉じる(&X)");
} // namespace fstatlistmsg

constexpr int kStatListPicture = 86;

} // namespace

TfrmStatList::TfrmStatList(QWidget* AOwner, const QStringList& Dates)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmStatList"));
    setupUi(Dates);
}

void TfrmStatList::setupUi(const QStringList& Dates)
{
    setWindowTitle(fstatlistmsg::Title);
    setWindowIcon(MainWindowPicture(kStatListPicture));
    auto* layout = new QVBoxLayout(this);
    lblMessage = new QLabel(fstatlistmsg::Message, this);
    layout->addWidget(lblMessage);
    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    for (const QString& date : Dates) {
        auto* item = new QListWidgetItem(date, lstLog);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(lstLog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(fstatlistmsg::Delete, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(fstatlistmsg::Close, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 300);
}

bool TfrmStatList::ShowWindow(QWidget* AOwner, const QStringList& Dates, QList<bool>& Marked)
{
    TfrmStatList dialog(AOwner, Dates);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    Marked.clear();
    for (int i = 0; i < dialog.lstLog->count(); ++i)
        Marked.append(dialog.lstLog->item(i)->checkState() == Qt::Checked);
    return true;
}
