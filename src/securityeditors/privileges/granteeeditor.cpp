#include "securityeditors/privileges/granteeeditor.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "securityeditors/privileges/privilegelists.h"
#include "shell/forms/klmessage.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
namespace granteemsg {
const QString Password = QStringLiteral("パスワード");
const QString Confirm = QStringLiteral("(確認入力)");
const QString PasswordMissing = QStringLiteral("パスワードを入力して下さい。");
const QString PasswordMismatch = QStringLiteral("パスワードが一致しません。");
const QString PasswordQuote = QStringLiteral("パスワードに二重引用符は使用できません。");
const QString IdentifiedByMissing = QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。");
const QString AdminOptionRevoked
    = QStringLiteral("Admin Option を外した権限は、一度取り消してから付与し直します。よろしいですか？");
} // namespace granteemsg

TklStrEdit* passwordField(QWidget* parent, const char* name)
{
    auto* field = new TklStrEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

TGranteeEditor::TGranteeEditor(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args, bool withPasswordFile)
    : TObjectEditor(AOwner, kind, args)
{
    lblPassword1 = new QLabel(granteemsg::Password, tabDefine);
    lblPassword2 = new QLabel(granteemsg::Confirm, tabDefine);
    txtPassword1 = passwordField(tabDefine, "txtPassword1");
    txtPassword2 = passwordField(tabDefine, "txtPassword2");
    auto* connection = qobject_cast<TfrmObject*>(AOwner);
    if (!connection)
        throw std::logic_error("user or role editor without its connection window");
    fraPrivileges = new TPrivilegeLists(*connection, withPasswordFile, tabDefine);
    connect(fraPrivileges, &TPrivilegeLists::Changed, this, [this] { OnChange(); });
    connect(
        fraPrivileges, &TPrivilegeLists::RevokeRequested, this, [this] { RunAction([this] { popRevokeClick(); }); });
    WatchChanges({ txtPassword1, txtPassword2 });
}

TklRadioButton* TGranteeEditor::NewRadioButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = new TklRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void TGranteeEditor::SetUpperPart(QWidget* upper)
{
    auto* page = new QVBoxLayout(tabDefine);
    page->addWidget(upper);
    page->addWidget(fraPrivileges, 1);
}

void TGranteeEditor::InitialValues()
{
    fraPrivileges->FillCatalogues();
}

void TGranteeEditor::LoadGrants()
{
    if (IsNew())
        fraPrivileges->ClearGrants();
    else
        fraPrivileges->LoadGrants(NameText());
    fraPrivileges->Save();
}

void TGranteeEditor::popRevokeClick()
{
    if (!IsNew())
        fraPrivileges->popRevokeClick(NameText());
}

bool TGranteeEditor::CheckPasswords(bool always)
{
    const bool check1 = always || IsNew() || txtPassword1->IsChanged();
    const bool check2 = always || IsNew() || txtPassword2->IsChanged();
    const auto refuse = [](const QString& text, TklStrEdit* field) {
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        field->setFocus();
        return false;
    };
    if (check1 && txtPassword1->text().trimmed().isEmpty())
        return refuse(granteemsg::PasswordMissing, txtPassword1);
    if (check2 && txtPassword2->text().trimmed().isEmpty())
        return refuse(granteemsg::PasswordMissing, txtPassword2);
    if ((check1 || check2) && txtPassword1->text() != txtPassword2->text())
        return refuse(granteemsg::PasswordMismatch, txtPassword2);
    if (!PasswordWritable(txtPassword1->text()))
        return refuse(granteemsg::PasswordQuote, txtPassword1);
    return true;
}

QStringList TGranteeEditor::NewGrants() const
{
    return NewGranteeGrants(
        fraPrivileges->RoleLines(), fraPrivileges->SysLines(), fraPrivileges->ObjectLines(), NameText());
}

QStringList TGranteeEditor::ChangedGrantStatements() const
{
    return ChangedGrants(fraPrivileges->RoleLines(), fraPrivileges->SysLines(), NameText());
}

bool TGranteeEditor::CheckSourceScript(const QStringList& script)
{
    if (!ScriptLacksPassword(script))
        return true;
    ShowMessageBox(granteemsg::IdentifiedByMissing, MB_OK | MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    return false;
}

bool TGranteeEditor::CompleteScript(QStringList& script)
{
    Q_UNUSED(script)
    if (ActivePage() != tabDefine || IsNew()
        || !(DropsAdminOption(fraPrivileges->RoleLines()) || DropsAdminOption(fraPrivileges->SysLines())))
        return true;
    return ShowMessageBox(granteemsg::AdminOptionRevoked, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
