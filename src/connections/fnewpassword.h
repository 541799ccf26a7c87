#pragma once

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLabel;
class TklStrEdit;

namespace platform::db {
class ConnectionParams;
}

// Asks for the new password of a logon whose password has expired: typed twice, masked, and not empty.
class TfrmNewPassword : public QDialog
{
    Q_OBJECT

public:
    TfrmNewPassword(const QString& user, QWidget* parent);

    QLabel* lblMessage = nullptr;
    TklStrEdit* txtPassword1 = nullptr;
    TklStrEdit* txtPassword2 = nullptr;
    QDialogButtonBox* btnBox = nullptr;

    // Shows the dialog modally; the new password, or nothing when cancelled.
    static std::optional<QString> ShowWindow(const QString& user);

    void accept() override;
};

// Logs on once with the expired password and its new one, which changes the password, and logs off again.
void ChangeExpiredPassword(const platform::db::ConnectionParams& logon, const QString& newPassword);
