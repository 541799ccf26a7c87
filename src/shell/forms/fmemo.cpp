#include "shell/forms/fmemo.h"

#include "shell/forms/klmodal.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString settingsKey()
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
    TklRegistry& registry = GlobalRegistry();
    if (!registry.keyExists(settingsKey()) || !registry.openKey(settingsKey(), false))
        return;
    const QRect r = geometry();
    setGeometry(registry.GetInteger(QStringLiteral("Left"), r.x()), registry.GetInteger(QStringLiteral("Top"), r.y()),
        registry.GetInteger(QStringLiteral("Width"), r.width()),
        registry.GetInteger(QStringLiteral("Height"), r.height()));
    registry.closeKey();
}

void TfrmMemo::SaveSettings()
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(settingsKey(), true))
        return;
    const QRect r = geometry();
    registry.writeInteger(QStringLiteral("Left"), r.x());
    registry.writeInteger(QStringLiteral("Top"), r.y());
    registry.writeInteger(QStringLiteral("Width"), r.width());
    registry.writeInteger(QStringLiteral("Height"), r.height());
    registry.closeKey();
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
