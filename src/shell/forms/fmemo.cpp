#include "shell/forms/fmemo.h"

#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString fmemoSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\COMMENT");
}

} // namespace

TfrmMemo::TfrmMemo(QWidget* owner)
    : QDialog(owner)
{
    setupUi();
}

void TfrmMemo::setupUi()
{
    setObjectName(QStringLiteral("frmMemo"));
    setWindowTitle(QStringLiteral("文字列の編集"));
    auto* layout = new QVBoxLayout(this);
    txtComment = new QPlainTextEdit(this);
    layout->addWidget(txtComment, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 320);
}

void TfrmMemo::LoadSettings()
{
    LoadWindowBounds(fmemoSettingsKey(), *this);
}

void TfrmMemo::SaveSettings()
{
    SaveWindowBounds(fmemoSettingsKey(), *this);
}

void TfrmMemo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtComment->moveCursor(QTextCursor::End);
}

int TfrmMemo::ShowWindow(QString& AComment, bool i_bReadOnly)
{
    TfrmMemo dialog(QApplication::activeWindow());
    dialog.LoadSettings();
    ApplyEditorOptions(dialog.txtComment);
    if (i_bReadOnly) {
        dialog.btnOk->setEnabled(false);
        dialog.txtComment->setReadOnly(true);
    }
    dialog.txtComment->setPlainText(AComment);
    const int result = ExecModal(dialog);
    if (result == QDialog::Accepted)
        AComment = dialog.txtComment->toPlainText();
    dialog.SaveSettings();
    return result;
}
