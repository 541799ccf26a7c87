/*
 * Edits one Oracle role in a window and scripts a stored role without one. A dictionary row
 * becomes a TGranteeAuth, the radio buttons show it, and once loading ends the controls are saved
 * as the state later edits are measured against. The DDL text comes from the functions of
 * roleddl.h, while the grants come from the inherited grantee editor. Changes on the definition
 * page become ALTER and grant statements. A script edited as source replaces the role instead, so
 * a DROP goes before it and grants to the former holders go after it.
 */
#include "securityeditors/role/frole.h"

#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "securityeditors/privileges/privilegelists.h"
#include "shell/forms/klmessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QScopeGuard>

#include <optional>

namespace {

namespace frolesql {
const QString Role = QStringLiteral("SELECT PASSWORD_REQUIRED from DBA_ROLES WHERE ROLE = :NAME");
const QString Holders
    = QStringLiteral("SELECT GRANTEE, ADMIN_OPTION FROM DBA_ROLE_PRIVS WHERE GRANTED_ROLE = :NAME ORDER BY GRANTEE");
} // namespace frolesql

namespace frolemsg {
const QString AuthLabel = QStringLiteral("認証方法");
const QString None = QStringLiteral("無し");
const QString Password = QStringLiteral("パスワード認証");
const QString External = QStringLiteral("外部認証");
const QString Global = QStringLiteral("グローバル認証");
const QString Recreate = QStringLiteral("ロールを作成し直すと、このロールを付与されたユーザー・ロールから一度取り消され"
                                        "、付与し直されます。よろしいですか？");
} // namespace frolemsg

// Lowest DBVer at which the radio button for global authentication is shown.
constexpr int kGlobalVersion = 80000;

// An empty optional means there is no such role, which callers must keep apart from
// TGranteeAuth::None, a role that exists without authentication.
std::optional<TGranteeAuth> readRole(TfrmObject& connection, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(frolesql::Role, { name });
    // OpenSQL hands out a reference, so leaving the function does not end the query; the guard
    // closes it on both returns, after the returned value has been built.
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    return RoleAuthFromDictionary(query.field(0).asString());
}

// Gives each grantee with its admin flag, in name order. ADMIN_OPTION counts as true for YES
// alone, and a role nobody holds gives an empty list.
QList<std::pair<QString, bool>> readHolders(TfrmObject& connection, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(frolesql::Holders, { name });
    const auto closer = qScopeGuard([&] { query.close(); });
    QList<std::pair<QString, bool>> holders;
    for (; !query.eof(); query.next())
        holders.append({ query.field(0).asString(), query.field(1).asString() == QLatin1String("YES") });
    return holders;
}

} // namespace

// The local static is built on first use and lives until the program ends, so the reference may be
// kept. The 68 has to agree with the number the role editor is registered under in
// RegisterSecurityEditors.
const TEditorKind& TfrmRole::Kind()
{
    static const TEditorKind kind { QStringLiteral("ROLE"), 68, QStringLiteral("ROLE"), false };
    return kind;
}

QWidget* TfrmRole::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmRole>(AOwner, args);
}

// The base constructor must finish before setupUi, which builds on the inherited tabDefine and
// arranges the inherited password labels and edits.
TfrmRole::TfrmRole(QWidget* AOwner, const TOpenArgs& args)
    : TGranteeEditor(AOwner, Kind(), args, false)
{
    setObjectName(QStringLiteral("frmRole"));
    setupUi();
}

void TfrmRole::setupUi()
{
    pnlUser = new QWidget(tabDefine);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* grid = new QGridLayout(pnlUser);
    // The four buttons share pnlUser as parent, which is what makes Qt treat them as one exclusive
    // group: checking one unchecks the others.
    rdoPassNo = NewRadioButton(frolemsg::None, pnlUser, "rdoPassNo");
    rdoPassYes = NewRadioButton(frolemsg::Password, pnlUser, "rdoPassYes");
    rdoExternally = NewRadioButton(frolemsg::External, pnlUser, "rdoExternally");
    rdoGlobally = NewRadioButton(frolemsg::Global, pnlUser, "rdoGlobally");
    grid->addWidget(new QLabel(frolemsg::AuthLabel, pnlUser), 0, 0);
    grid->addWidget(rdoPassNo, 0, 1);
    grid->addWidget(rdoPassYes, 0, 2);
    grid->addWidget(rdoExternally, 0, 3);
    grid->addWidget(rdoGlobally, 0, 4);
    grid->addWidget(lblPassword1, 1, 0);
    grid->addWidget(txtPassword1, 1, 1, 1, 2);
    grid->addWidget(lblPassword2, 2, 0);
    grid->addWidget(txtPassword2, 2, 1, 1, 2);
    grid->setColumnStretch(5, 1);
    SetUpperPart(pnlUser);
    rdoPassNo->setChecked(true);
    txtPassword1->setEnabled(false);
    txtPassword2->setEnabled(false);
    // The clicked signal comes from the user's clicks and not from setChecked, so code that checks
    // a button has to call rdoPassClick itself, as ShowAuth does.
    for (TklRadioButton* button : { rdoPassNo, rdoPassYes, rdoExternally, rdoGlobally })
        connect(button, &QRadioButton::clicked, this, [this] { rdoPassClick(); });
    WatchChanges({ rdoPassNo, rdoPassYes, rdoExternally, rdoGlobally });
}

void TfrmRole::InitialValues()
{
    TGranteeEditor::InitialValues();
    rdoGlobally->setVisible(Connection().DBVer >= kGlobalVersion);
}

// The dictionary query tells whether a password is needed but not which, so the script of a
// password role carries kUnreadPassword in its place. An unknown role gives an empty list before
// any grants are read.
QStringList TfrmRole::GetScript(TfrmObject& AOwner, const QString& ObjectName)
{
    const std::optional<TGranteeAuth> auth = readRole(AOwner, ObjectName);
    if (!auth)
        return {};
    TPrivilegeLists lists(AOwner, false, nullptr);
    lists.FillCatalogues();
    lists.LoadGrants(ObjectName);
    return RoleCreateScript(ObjectName, *auth, kUnreadPassword)
        + NewGranteeGrants(lists.RoleLines(), lists.SysLines(), lists.ObjectLines(), ObjectName);
}

TGranteeAuth TfrmRole::Auth() const
{
    if (rdoPassYes->isChecked())
        return TGranteeAuth::Password;
    if (rdoExternally->isChecked())
        return TGranteeAuth::External;
    if (rdoGlobally->isChecked())
        return TGranteeAuth::Global;
    return TGranteeAuth::None;
}

// Disabling the edits keeps their text, so switching from password to another choice and back
// brings the typed password back.
void TfrmRole::rdoPassClick()
{
    txtPassword1->setEnabled(rdoPassYes->isChecked());
    txtPassword2->setEnabled(rdoPassYes->isChecked());
    OnChange();
}

void TfrmRole::ShowAuth(TGranteeAuth auth)
{
    switch (auth) {
    case TGranteeAuth::Password:
        rdoPassYes->setChecked(true);
        break;
    case TGranteeAuth::External:
        rdoExternally->setChecked(true);
        break;
    case TGranteeAuth::Global:
        rdoGlobally->setChecked(true);
        break;
    case TGranteeAuth::None:
        rdoPassNo->setChecked(true);
        break;
    }
    rdoPassClick();
}

bool TfrmRole::ReadDefinition()
{
    const std::optional<TGranteeAuth> auth = readRole(Connection(), NameText());
    if (!auth)
        return false;
    // Both edits get the same placeholder, and before ShowAuth, because that ends in OnChange and
    // should find the fields filled.
    txtPassword1->setText(kUnreadPassword);
    txtPassword2->setText(kUnreadPassword);
    ShowAuth(*auth);
    return true;
}

// The saves come after the authentication is shown, so that what was loaded, or the default of a
// new role, does not count as a change in AuthChanged.
void TfrmRole::AfterLoadDefinition()
{
    if (IsNew())
        ShowAuth(TGranteeAuth::None);
    LoadGrants();
    for (TklRadioButton* button : { rdoPassNo, rdoPassYes, rdoExternally, rdoGlobally })
        button->Save();
    txtPassword1->Save();
    txtPassword2->Save();
}

// The first password edit is included because a new password leaves all four buttons as they were,
// yet needs an ALTER ROLE. It is also the edit whose text goes into the scripts.
bool TfrmRole::AuthChanged() const
{
    return rdoPassNo->IsChanged() || rdoPassYes->IsChanged() || rdoExternally->IsChanged() || rdoGlobally->IsChanged()
        || txtPassword1->IsChanged();
}

QStringList TfrmRole::BuildCreateScript() const
{
    return RoleCreateScript(NameText(), Auth(), txtPassword1->text()) + NewGrants();
}

QStringList TfrmRole::BuildDropScript() const
{
    return RoleDropScript(NameText());
}

QStringList TfrmRole::DefinitionScript() const
{
    if (IsNew())
        return BuildCreateScript();
    // The two parts are independent: with the authentication untouched the first is empty and the
    // grant changes stand alone.
    return RoleAlterScript(NameText(), Auth(), txtPassword1->text(), AuthChanged()) + ChangedGrantStatements();
}

QStringList TfrmRole::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

// The holders must be read while the role still exists, since DROP ROLE also removes its rows from
// DBA_ROLE_PRIVS.
QStringList TfrmRole::SourceSuffix() const
{
    if (IsNew())
        return {};
    return RoleRegrants(NameText(), readHolders(Connection(), NameText()), Connection().LoginUserName());
}

bool TfrmRole::CheckInput()
{
    if (!TGranteeEditor::CheckInput())
        return false;
    // The passwords are checked on the definition page with password authentication chosen; on
    // another page, or with another choice, the edits do not matter.
    return ActivePage() != tabDefine || !rdoPassYes->isChecked() || CheckPasswords(true);
}

bool TfrmRole::CheckSourceScript(const QStringList& script)
{
    if (!TGranteeEditor::CheckSourceScript(script))
        return false;
    // A new role replaces nothing, so it is not asked about. For a stored one the second button,
    // No, is the default, so pressing Enter by reflex does not drop the role.
    return IsNew() || ShowMessageBox(frolemsg::Recreate, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
