#include "connections/fproject.h"

#include "connections/fobject.h"
#include "connections/objectpane.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/klregistry.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProject::TfrmProject(const QStringList& users, const QString& database, QWidget* owner)
    : QDialog(owner)
    , m_database(database)
{
    setObjectName(QStringLiteral("frmProject"));
    setWindowTitle(QStringLiteral("表示ユーザー設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* lblUserList = new QLabel(QStringLiteral("表示するユーザー"), this);
    lblUserList->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lblUserList);
    chkUserList = new QListWidget(this);
    chkUserList->setObjectName(QStringLiteral("chkUserList"));
    lblUserList->setBuddy(chkUserList);
    for (const QString& user : users) {
        auto* line = new QListWidgetItem(user, chkUserList);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(chkUserList);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmProject::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TfrmProject::ShowWindow(TfrmObject& connection)
{
    QStringList users;
    connection.GetUser(users, true);
    TfrmProject dialog(users, connection.dbsMain.params().database(), &connection);
    dialog.LoadSchemaFilter();
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    dialog.SaveSchemaFilter();
    return true;
}

void TfrmProject::LoadSchemaFilter()
{
    const QStringList stored = ChosenTreeUsers(m_database);
    for (int i = 0; i < chkUserList->count(); ++i) {
        QListWidgetItem* line = chkUserList->item(i);
        if (stored.contains(line->text(), Qt::CaseInsensitive))
            line->setCheckState(Qt::Checked);
    }
}

void TfrmProject::SaveSchemaFilter() const
{
    TklRegistry registry;
    if (!registry.openKey(ObjectTreeKey(m_database), true))
        return;
    QString text;
    for (const QString& user : CheckedUsers())
        text += user + QStringLiteral("\r\n");
    registry.writeString(QStringLiteral("Schema"), text);
    registry.closeKey();
}

QStringList TfrmProject::CheckedUsers() const
{
    QStringList users;
    for (int i = 0; i < chkUserList->count(); ++i) {
        if (chkUserList->item(i)->checkState() == Qt::Checked)
            users << chkUserList->item(i)->text();
    }
    return users;
}

void TfrmProject::btnOkClick()
{
    if (CheckedUsers().isEmpty()) {
        ShowMessageBox(QStringLiteral("所属するユーザーを最低一つは選択して下さい。"), MB_ICONWARNING);
        chkUserList->setFocus();
        return;
    }
    accept();
}
