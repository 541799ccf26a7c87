/*
 * Shows a database user for editing and turns the controls into CREATE, ALTER, DROP and GRANT
 * statements. Loading runs from readUser through ReadDefinition into the controls;
 * AfterLoadDefinition then loads the grants, fills the quota grid and saves the controls as the
 * baseline for later change tests. On the way back State gathers the controls, Changes tells which
 * differ, and the DDL functions build the text from both. The grants must be loaded before the
 * quotas, because UNLIMITED TABLESPACE decides whether quotas can be edited. GetScript builds its
 * text straight from the dictionary, without an editor window.
 */
#include "securityeditors/user/fuser.h"

#include "connections/fobject.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "securityeditors/privileges/cascadedelete.h"
#include "securityeditors/privileges/privilegelists.h"
#include "securityeditors/user/usersourcecheck.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "tableeditors/editor/editortexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

#include <optional>

namespace {

namespace fusersql {
// readUser takes the columns by position, so their order must match it. PASSWORD serves only to
// tell the kind of authentication; its contents are never shown.
const QString User
    = QStringLiteral("SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, PASSWORD, EXTERNAL_NAME, "
                     "ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = :NAME");
// MAXBLOCKS counts blocks and is turned into KB: 1280 blocks of 8192 bytes give 1280 * 8192 / 1024
// = 10240. The value -1 means no limit and passes unscaled, so that QuotaShown can recognise it.
// The outer join keeps tablespaces where the user has no quota row, so the user id -1 lists the
// tablespaces with empty quotas.
const QString Quota = QStringLiteral(
    "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), Q.BLOCKS * TS.BLOCKSIZE / 1024 "
    "FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND TS.TS# = Q.TS#(+) AND :USERID = Q.USER#(+) ORDER BY "
    "TS.NAME");
// V$PARAMETER gives the session's value, used to prefill the name of a new user; CheckInput asks
// V$SYSTEM_PARAMETER, the instance's value, before the statement is run.
const QString OSPrm = QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'os_authent_prefix'");
const QString SystemOSPrm = QStringLiteral("SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'os_authent_prefix'");
const QString SystemPrivileges = QStringLiteral("SELECT NAME FROM SYSTEM_PRIVILEGE_MAP");
} // namespace fusersql

namespace fusermsg {
const QString AuthLabel = QStringLiteral("認証方法");
const QString Password = QStringLiteral("パスワード認証");
const QString External = QStringLiteral("OS認証");
const QString Global = QStringLiteral("グローバル認証");
const QString Default = QStringLiteral("デフォルト表領域");
const QString Temporary = QStringLiteral("テンポラリ表領域");
const QString Profile = QStringLiteral("プロファイル");
const QString ExternalName = QStringLiteral("外部名");
const QString Lock = QStringLiteral("アカウントをロックする");
const QString Expire = QStringLiteral("パスワードを期限切れにする");
const QString ExternalNameMissing = QStringLiteral("外部名を入力して下さい。");
const QString PrefixMissing = QStringLiteral("名前の先頭に\"%1\"がありません。このまま作成しますか？");
const QString Recreate = QStringLiteral("ユーザー %1 を削除（%2）してから、ソースの文で作成し直します。\r\n"
                                        "ソースの文にない設定・権限・ロールは失われます。よろしいですか？");
const QStringList QuotaHeader
    = { QStringLiteral("表領域名"), QStringLiteral("サイズ(KB)"), QStringLiteral("使用量(KB)") };
} // namespace fusermsg

constexpr int kLockVersion = 80000;
// Below this DBVer CheckInput puts the prefix in upper case before comparing; from it on the
// prefix is compared as stored.
constexpr int kCasePrefixVersion = 110000;
const QString kUnlimited = QStringLiteral("UNLIMITED");
// A holder of this privilege can use any tablespace whatever its quotas, so GetScript and
// LoadQuotas test for it before they let quotas be written.
const QString kUnlimitedTablespace = QStringLiteral("UNLIMITED TABLESPACE");

struct TUserRow
{
    // Stays -1 when USER_ID cannot be read as a number; no quota row matches that id, so the
    // quotas then come out empty.
    qint64 Id = -1;
    QString DefaultTablespace;
    QString TemporaryTablespace;
    QString Profile;
    TGranteeAuth Auth = TGranteeAuth::Password;
    QString ExternalName;
    QString Status;
};

// An unknown name gives no row, which GetScript turns into an empty script and ReadDefinition into
// a failed load. The comparison is case-sensitive, so the name must be spelled as the dictionary
// keeps it.
std::optional<TUserRow> readUser(TfrmObject& connection, const QString& name)
{
    platform::db::Query& query = connection.OpenSQL(fusersql::User, { name });
    // Closes the query on the early return below and also when reading a field throws.
    const auto closer = qScopeGuard([&] { query.close(); });
    if (query.eof())
        return std::nullopt;
    bool number = false;
    const qint64 id = query.field(0).asString().toLongLong(&number);
    return TUserRow { number ? id : -1, query.field(1).asString(), query.field(2).asString(), query.field(3).asString(),
        UserAuthFromDictionary(query.field(4).asString()), query.field(5).asString(), query.field(6).asString() };
}

// The quota rows of every tablespace: name, quota cell and the KB used.
QList<QStringList> readQuotas(TfrmObject& connection, qint64 userId)
{
    platform::db::Query& query = connection.OpenSQL(fusersql::Quota, { QString::number(userId) });
    const auto closer = qScopeGuard([&] { query.close(); });
    QList<QStringList> rows;
    for (; !query.eof(); query.next()) {
        const QString used = query.field(2).asString().trimmed();
        rows.append({ query.field(0).asString(), QuotaShown(query.field(1).asString()),
            used == QLatin1String("0") ? QString() : used });
    }
    return rows;
}

// Editable, so that a name can be typed without opening the list. Typing is forced to upper case,
// the form in which Oracle keeps names that were created without quotes.
TklComboBox* listCombo(QWidget* parent, const char* name)
{
    auto* combo = new TklComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->SetCharCase(ecUpperCase);
    return combo;
}

} // namespace

// Built at the first call, so it is ready whenever the registration or a constructor asks for it.
const TEditorKind& TfrmUser::Kind()
{
    static const TEditorKind kind { QStringLiteral("USER"), 3, QStringLiteral("USER"), false };
    return kind;
}

QWidget* TfrmUser::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmUser>(AOwner, args);
}

QStringList TfrmUser::GetScript(TfrmObject& AOwner, const QString& ObjectName)
{
    const std::optional<TUserRow> row = readUser(AOwner, ObjectName);
    if (!row)
        return {};
    // The grants have to be loaded before SysGranted is asked below; the same lists then supply
    // the role, system and object grant lines.
    TPrivilegeLists lists(AOwner, true, nullptr);
    lists.FillCatalogues();
    lists.LoadGrants(ObjectName);
    TUserDefinition user;
    user.Auth = row->Auth;
    // The dictionary does not give the password back, so this marker goes to PasswordClause in its
    // place.
    user.Password = kUnreadPassword;
    user.ExternalName = row->ExternalName;
    user.DefaultTablespace = row->DefaultTablespace;
    user.TemporaryTablespace = row->TemporaryTablespace;
    user.Profile = row->Profile;
    // The status can name both conditions: "EXPIRED & LOCKED" sets Lock here and Expire below,
    // while "OPEN" sets neither.
    user.Lock = row->Status.contains(QLatin1String("LOCKED"));
    user.Expire = row->Status.contains(QLatin1String("EXPIRED"));
    user.WriteQuotas = !lists.SysGranted(kUnlimitedTablespace);
    // The shown quota serves as both current and saved cell, as nothing has been edited;
    // UserCreateScript reads only the current one.
    for (const QStringList& quota : readQuotas(AOwner, row->Id))
        user.Quotas.append({ quota[0], quota[1], quota[1] });
    return UserCreateScript(ObjectName, user)
        + NewGranteeGrants(lists.RoleLines(), lists.SysLines(), lists.ObjectLines(), ObjectName);
}

TfrmUser::TfrmUser(QWidget* AOwner, const TOpenArgs& args)
    : TGranteeEditor(AOwner, Kind(), args, true)
{
    setObjectName(QStringLiteral("frmUser"));
    setupUi();
}

void TfrmUser::setupUi()
{
    auto* upper = new QWidget(tabDefine);
    auto* grid = new QGridLayout(upper);
    rdoPassYes = NewRadioButton(fusermsg::Password, upper, "rdoPassYes");
    rdoExternally = NewRadioButton(fusermsg::External, upper, "rdoExternally");
    rdoGlobally = NewRadioButton(fusermsg::Global, upper, "rdoGlobally");
    auto* auth = new QHBoxLayout;
    auth->addWidget(new QLabel(fusermsg::AuthLabel, upper));
    auth->addWidget(rdoPassYes);
    auth->addWidget(rdoExternally);
    auth->addWidget(rdoGlobally);
    auth->addStretch(1);
    grid->addLayout(auth, 0, 0, 1, 3);
    cmbDefault = listCombo(upper, "cmbDefault");
    cmbTemporary = listCombo(upper, "cmbTemporary");
    cmbProfile = listCombo(upper, "cmbProfile");
    lblExternalName = new QLabel(fusermsg::ExternalName, upper);
    txtExternalName = new TklStrEdit(upper);
    txtExternalName->setObjectName(QStringLiteral("txtExternalName"));
    chkLock = new TklCheckBox(fusermsg::Lock, upper);
    chkLock->setObjectName(QStringLiteral("chkLock"));
    chkPass = new TklCheckBox(fusermsg::Expire, upper);
    chkPass->setObjectName(QStringLiteral("chkPass"));
    int row = 1;
    // The password labels and edits come from TGranteeEditor and are moved under the new upper
    // part, so the base constructor must have made them before setupUi runs.
    const std::pair<QWidget*, QWidget*> fields[] = { { lblPassword1, txtPassword1 }, { lblPassword2, txtPassword2 },
        { lblExternalName, txtExternalName }, { new QLabel(fusermsg::Default, upper), cmbDefault },
        { new QLabel(fusermsg::Temporary, upper), cmbTemporary },
        { new QLabel(fusermsg::Profile, upper), cmbProfile } };
    for (const auto& [label, control] : fields) {
        label->setParent(upper);
        control->setParent(upper);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    grid->addWidget(chkLock, row++, 1);
    grid->addWidget(chkPass, row++, 1);
    grdTBS = new TklStringGrid(upper);
    grdTBS->setObjectName(QStringLiteral("grdTBS"));
    grdTBS->setColCount(3);
    grdTBS->setFixedCols(0);
    grdTBS->setFixedRows(1);
    grdTBS->setRowCount(2);
    grdTBS->setHeader(fusermsg::QuotaHeader);
    grdTBS->setColumnWidth(0, 123);
    grdTBS->setColumnWidth(1, 81);
    grdTBS->setColumnWidth(2, 80);
    grdTBS->setGridMode(geAccess);
    grdTBS->SetEditStyles(1, gePickList);
    connect(grdTBS, &TklStringGrid::OnGetPickListitems, this,
        [](int, int, QStringList& items) { items = QStringList { kUnlimited }; });
    // Setting a cell to what was saved is no change, so OnChange is called only when the grid
    // differs from its saved state.
    connect(grdTBS, &TklStringGrid::OnSetEditText, this, [this] {
        if (grdTBS->IsChanged())
            OnChange();
    });
    // The grid stands beside all the rows below the authentication line: six fields and two check
    // boxes leave row at 9, so it spans 8 rows, from 1 to 8.
    grid->addWidget(grdTBS, 1, 2, row - 1, 1);
    grid->setColumnStretch(2, 1);
    SetUpperPart(upper);

    // The names are read anew at each drop-down, so opening the editor costs no query for them and
    // a later drop-down shows new tablespaces. The inner lambda copies combo and read because it
    // outlives this function.
    const auto fill = [this](TklComboBox* combo, void (TfrmObject::*read)(QStringList&)) {
        combo->OnDropDown = [this, combo, read] {
            QStringList items;
            (Connection().*read)(items);
            items.sort();
            SetComboItems(*combo, items);
        };
    };
    fill(cmbDefault, &TfrmObject::GetTBS);
    fill(cmbTemporary, &TfrmObject::GetTBS);
    fill(cmbProfile, &TfrmObject::GetProfile);
    rdoPassYes->setChecked(true);
    // Qt emits clicked for a user's click but not for setChecked, so code that sets a button has
    // to call rdoPassClick itself, as ShowAuth does.
    for (TklRadioButton* button : { rdoPassYes, rdoExternally, rdoGlobally })
        connect(button, &QRadioButton::clicked, this, [this] { rdoPassClick(); });
    WatchChanges({ rdoPassYes, rdoExternally, rdoGlobally, txtExternalName, cmbDefault, cmbTemporary, cmbProfile,
        chkLock, chkPass });
    // Password authentication is checked at first, and the external name belongs to global
    // authentication only; rdoPassClick shows it when needed.
    lblExternalName->hide();
    txtExternalName->hide();
}

void TfrmUser::InitialValues()
{
    TGranteeEditor::InitialValues();
    const bool lockable = Connection().DBVer >= kLockVersion;
    rdoGlobally->setVisible(lockable);
    chkLock->setVisible(lockable);
    chkPass->setVisible(lockable);
    try {
        platform::db::Query& query = Connection().OpenSQL(fusersql::OSPrm);
        OSPrm = query.eof() ? QString() : query.field(0).asString();
        query.close();
    } catch (const std::exception&) {
        // A failed read does not stop the editor from opening. With OSPrm empty, rdoPassClick puts
        // no prefix before the name.
        OSPrm.clear();
    }
}

// Fits the controls to the chosen authentication. Password fields can be filled only for password
// authentication: they are greyed for OS authentication and hidden for global, where the external
// name appears instead.
void TfrmUser::rdoPassClick()
{
    const bool password = rdoPassYes->isChecked();
    const bool global = rdoGlobally->isChecked();
    txtPassword1->setEnabled(password);
    txtPassword2->setEnabled(password);
    for (QWidget* control : { static_cast<QWidget*>(lblPassword1), static_cast<QWidget*>(lblPassword2),
             static_cast<QWidget*>(txtPassword1), static_cast<QWidget*>(txtPassword2) })
        control->setVisible(!global);
    lblExternalName->setVisible(global);
    txtExternalName->setVisible(global);
    // Only a new user can still be renamed. With the prefix OPS$, the name SCOTT becomes
    // OPS$SCOTT, and a second click leaves it alone because the prefix is already in the name.
    if (IsNew() && rdoExternally->isChecked() && !txtName->text().contains(OSPrm))
        txtName->setText(OSPrm + txtName->text());
    OnChange();
}

void TfrmUser::ShowAuth(TGranteeAuth auth)
{
    if (auth == TGranteeAuth::External)
        rdoExternally->setChecked(true);
    else if (auth == TGranteeAuth::Global)
        rdoGlobally->setChecked(true);
    else
        rdoPassYes->setChecked(true);
    // Checking a button from code emits no clicked signal, so the dependent fields are adjusted by
    // hand.
    rdoPassClick();
}

bool TfrmUser::ReadDefinition()
{
    const std::optional<TUserRow> row = readUser(Connection(), NameText());
    if (!row)
        return false;
    FUserId = row->Id;
    // Both fields get the marker, and AfterLoadDefinition saves it, so Changes reports the
    // password only once the user types another.
    txtPassword1->setText(kUnreadPassword);
    txtPassword2->setText(kUnreadPassword);
    cmbDefault->setCurrentText(row->DefaultTablespace);
    cmbTemporary->setCurrentText(row->TemporaryTablespace);
    cmbProfile->setCurrentText(row->Profile);
    ShowAuth(row->Auth);
    txtExternalName->setText(row->ExternalName);
    chkLock->setChecked(row->Status.contains(QLatin1String("LOCKED")));
    chkPass->setChecked(row->Status.contains(QLatin1String("EXPIRED")));
    // An expired password cannot be made valid by a clause of ALTER USER, only by setting a new
    // one, so the box is locked once the account is expired.
    chkPass->setEnabled(!chkPass->isChecked());
    return true;
}

// Fills the quota grid and decides FQuota, which State passes on as WriteQuotas. It asks
// fraPrivileges for the system grants, so LoadGrants must have run before.
void TfrmUser::LoadQuotas()
{
    const QList<QStringList> rows = readQuotas(Connection(), IsNew() ? -1 : FUserId);
    // One header row and at least one body row: three tablespaces give 4 rows, none gives 2. That
    // first body row is blanked below, so it cannot keep the values of an earlier load.
    grdTBS->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int c = 0; c < 3; ++c)
        grdTBS->setCells(c, 1, QString());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            grdTBS->setCells(c, r + 1, rows[r][c]);
    }
    // The cells then show UNLIMITED for information only; with FQuota false no QUOTA clause is
    // written from them.
    if (fraPrivileges->SysGranted(kUnlimitedTablespace)) {
        FQuota = false;
        for (int r = 1; r < grdTBS->RowCount(); ++r)
            grdTBS->setCells(1, r, kUnlimited);
    } else {
        // An empty first name means that no tablespace was read, so there is nothing a quota could
        // be set on.
        FQuota = !grdTBS->Cells(0, 1).isEmpty();
    }
    for (int r = 1; r < grdTBS->RowCount(); ++r) {
        for (int c = 0; c < 3; ++c) {
            // item takes the row first, as in QTableWidget, while Cells and setCells take the
            // column first. Only the quota column can be edited, and only while FQuota holds; the
            // flag is also set again for a reload after FQuota was false.
            if (QTableWidgetItem* cell = grdTBS->item(r, c)) {
                const bool editable = c == 1 && FQuota;
                cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable);
            }
        }
    }
}

// Runs after the fields are filled. The Save calls come last, because they fix the state that
// IsChanged compares with; saving before LoadQuotas would make the loaded quotas look like edits.
void TfrmUser::AfterLoadDefinition()
{
    if (IsNew()) {
        FUserId = -1;
        ShowAuth(TGranteeAuth::Password);
    }
    LoadGrants();
    LoadQuotas();
    for (TklRadioButton* button : { rdoPassYes, rdoExternally, rdoGlobally })
        button->Save();
    for (TklComboBox* combo : { cmbDefault, cmbTemporary, cmbProfile })
        combo->Save();
    txtPassword1->Save();
    txtPassword2->Save();
    txtExternalName->Save();
    chkLock->Save();
    chkPass->Save();
    grdTBS->Save();
}

TUserDefinition TfrmUser::State() const
{
    TUserDefinition user;
    user.Auth = rdoExternally->isChecked() ? TGranteeAuth::External
        : rdoGlobally->isChecked()         ? TGranteeAuth::Global
                                           : TGranteeAuth::Password;
    user.Password = txtPassword1->text();
    user.ExternalName = txtExternalName->text();
    user.DefaultTablespace = cmbDefault->currentText().trimmed();
    user.TemporaryTablespace = cmbTemporary->currentText().trimmed();
    user.Profile = cmbProfile->currentText().trimmed();
    user.Lock = chkLock->isChecked();
    user.Expire = chkPass->isChecked();
    user.WriteQuotas = FQuota;
    for (int r = 1; r < grdTBS->RowCount(); ++r) {
        // Rows beyond the saved ones have no saved cell, so an empty text stands for it and any
        // quota typed there counts as changed.
        const QString saved = r < grdTBS->SaveRowCount() ? grdTBS->GetSaveCells(1, r) : QString();
        user.Quotas.append({ grdTBS->Cells(0, r), grdTBS->Cells(1, r), saved });
    }
    return user;
}

// The values must follow the field order of TUserChanges. One change in the authentication group
// rewrites the whole IDENTIFIED line; txtPassword2 is left out because State takes the password
// from txtPassword1. Quotas are missing here, since UserAlterScript compares them row by row.
TUserChanges TfrmUser::Changes() const
{
    return { rdoPassYes->IsChanged() || rdoExternally->IsChanged() || rdoGlobally->IsChanged()
            || txtPassword1->IsChanged() || txtExternalName->IsChanged(),
        cmbDefault->IsChanged(), cmbTemporary->IsChanged(), cmbProfile->IsChanged(), chkLock->IsChanged(),
        chkPass->IsChanged() };
}

QStringList TfrmUser::BuildCreateScript() const
{
    return UserCreateScript(NameText(), State()) + NewGrants();
}

QStringList TfrmUser::BuildDropScript() const
{
    // Without CASCADE Oracle refuses to drop a user that owns objects, so recreating a user from
    // its source cannot take its tables along.
    return UserDropScript(NameText(), false);
}

QStringList TfrmUser::DefinitionScript() const
{
    if (IsNew())
        return BuildCreateScript();
    // The ALTER part is empty when no clause changed, so changed grants can be written on their
    // own.
    return UserAlterScript(NameText(), State(), Changes()) + ChangedGrantStatements();
}

QStringList TfrmUser::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

bool TfrmUser::CheckInput()
{
    if (!TGranteeEditor::CheckInput())
        return false;
    // The tests below concern the definition page, so they are skipped while another page is
    // active.
    if (ActivePage() != tabDefine)
        return true;
    if (rdoPassYes->isChecked() && !CheckPasswords(false))
        return false;
    if (rdoGlobally->isChecked() && txtExternalName->text().trimmed().isEmpty()) {
        ShowMessageBox(fusermsg::ExternalNameMissing, MB_OK | MB_ICONWARNING);
        txtExternalName->setFocus();
        return false;
    }
    if (!rdoExternally->isChecked())
        return true;
    platform::db::Query& query = Connection().OpenSQL(fusersql::SystemOSPrm);
    const auto closer = qScopeGuard([&] { query.close(); });
    // With no prefix set there is nothing to compare the name with.
    if (query.eof() || query.field(0).isNull())
        return true;
    const QString stored = query.field(0).asString();
    // Below kCasePrefixVersion a stored ops$ becomes OPS$, so OPS$SCOTT passes without a question.
    // Otherwise the user may still go on, but No is the default button.
    const QString prefix = Connection().DBVer >= kCasePrefixVersion ? stored : stored.toUpper();
    if (NameText().startsWith(prefix)
        || ShowMessageBox(fusermsg::PrefixMissing.arg(prefix), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
        return true;
    if (IsNew())
        txtName->setFocus();
    return false;
}

// An existing user is dropped before its source runs: the text is checked first, so that a fault in it cannot
// leave the user dropped, and the user is told what the drop takes away.
bool TfrmUser::CheckSourceScript(const QStringList& script)
{
    if (!TGranteeEditor::CheckSourceScript(script))
        return false;
    if (IsNew())
        return true;
    // Outside DBAMODE the lists stay empty, and UserSourceFault takes an empty list as "cannot
    // tell" and accepts the names; the form of the statements is checked all the same.
    TUserSourceNames known;
    // only the dictionary's full lists can tell that a name is missing
    if (Connection().DBAMODE) {
        Connection().GetTBS(known.Tablespaces);
        Connection().GetProfile(known.Profiles);
        Connection().GetRole(known.Roles);
        platform::db::Query& query = Connection().OpenSQL(fusersql::SystemPrivileges);
        const auto closer = qScopeGuard([&] { query.close(); });
        for (; !query.eof(); query.next())
            known.SystemPrivileges.append(query.field(0).asString());
    }
    if (const QString fault = UserSourceFault(txtSQL->Lines(), NameText(), known); !fault.isEmpty()) {
        ShowMessageBox(fault, MB_OK | MB_ICONWARNING);
        return false;
    }
    // Only the statement is quoted in the question, not the "/" after it. Passing both values to
    // one arg call keeps a percent sign in the name from being read as a placeholder.
    const QString drop = BuildDropScript().constFirst();
    return ShowMessageBox(fusermsg::Recreate.arg(NameText(), drop), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

bool TfrmUser::ConfirmDelete()
{
    // DeleteStatement reads FCascade, so this question must be answered before the statement is
    // built.
    return ConfirmDeleteWithCascade(DeleteQuestion(), FCascade);
}

QString TfrmUser::DeleteStatement() const
{
    return UserDropScript(NameText(), FCascade).constFirst();
}
