#include "connections/fnewpassword.h"

#include "controls/klstdctl.h"
#include "platform/db/connection.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace fnewpasswordmsg {
const QString Caption = QStringLiteral("パスワードの変更");
const QString Expired
    = QStringLiteral("ユーザー %1 のパスワードの期限が切れています。新しいパスワードを入力して下さい。");
const QString Password1 = QStringLiteral("新しいパスワード");
const QString Password2 = QStringLiteral("新しいパスワード(確認)");
const QString Empty = QStringLiteral("パスワードを入力して下さい。");
const QString Mismatch = QStringLiteral("パスワードが一致しません。");
} // namespace fnewpasswordmsg

constexpr int kTextLimit = 255;
constexpr int kMessageWidth = 360;

TklStrEdit* passwordEdit(QWidget* parent, const char* name)
{
    auto* edit = new TklStrEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kTextLimit);
    return edit;
}

} // namespace

TfrmNewPassword::TfrmNewPassword(const QString& user, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewPassword"));
    setWindowTitle(fnewpasswordmsg::Caption);
    auto* layout = new QVBoxLayout(this);
    lblMessage = new QLabel(fnewpasswordmsg::Expired.arg(user), this);
    lblMessage->setWordWrap(true);
    lblMessage->setMinimumWidth(kMessageWidth);
    layout->addWidget(lblMessage);
    auto* fields = new QFormLayout;
    txtPassword1 = passwordEdit(this, "txtPassword1");
    txtPassword2 = passwordEdit(this, "txtPassword2");
    fields->addRow(fnewpasswordmsg::Password1, txtPassword1);
    fields->addRow(fnewpasswordmsg::Password2, txtPassword2);
    layout->addLayout(fields);
    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(btnBox);
    connect(btnBox, &QDialogButtonBox::accepted, this, &TfrmNewPassword::accept);
    connect(btnBox, &QDialogButtonBox::rejected, this, &TfrmNewPassword::reject);
}

std::optional<QString> TfrmNewPassword::ShowWindow(const QString& user)
{
    TfrmNewPassword dialog(user, MainWindowWidget());
    if (ExecModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.txtPassword1->text();
}

void TfrmNewPassword::accept()
{
    if (txtPassword1->text().isEmpty()) {
        ShowMessageBox(fnewpasswordmsg::Empty, MB_OK | MB_ICONWARNING);
        txtPassword1->setFocus();
        return;
    }
    if (txtPassword1->text() != txtPassword2->text()) {
        ShowMessageBox(fnewpasswordmsg::Mismatch, MB_OK | MB_ICONWARNING);
        txtPassword2->setFocus();
        return;
    }
    QDialog::accept();
}

void ChangeExpiredPassword(const platform::db::ConnectionParams& logon, const QString& newPassword)
{
    platform::db::Connection connection;
    connection.params() = logon;
    connection.params().setValue(QStringLiteral("NewPassword"), newPassword);
    connection.open();
    connection.close();
}
