#include "tableeditors/indexspace/fdblink.h"
#include "tableeditors/indexspace/dblinkddl.h"

#include "controls/klstdctl.h"
#include "platform/db/query.h"
#include "shell/forms/klexceptiontext.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/texts.h"
#include "tableeditors/editor/editortexts.h"

#include <QFormLayout>
#include <QTabWidget>

namespace {

namespace fdblinksql {
const QString DBALink
    = QStringLiteral("SELECT USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = :OWNER AND DB_LINK = :NAME");
const QString AllLink
    = QStringLiteral("SELECT USERNAME, HOST FROM ALL_DB_LINKS WHERE OWNER = :OWNER AND DB_LINK = :NAME");
const QString Domain = QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_domain'");
const QString OwnLink = QStringLiteral("SELECT DB_LINK FROM ALL_DB_LINKS WHERE OWNER = :OWNER AND (DB_LINK = :NAME "
                                       "OR SUBSTR(DB_LINK, 1, LENGTH(:PREFIX)) = :PREFIX2) ORDER BY DB_LINK");
const QString ConnectionTest = QStringLiteral("SELECT COUNT(*) FROM DUAL@");
} // namespace fdblinksql

namespace fdblinkmsg {
const QString PublicBox = QStringLiteral("パブリック");
const QString UserLabel = QStringLiteral("ユーザーＩＤ");
const QString PasswordLabel = QStringLiteral("パスワード");
const QString UsingLabel = QStringLiteral("データベース");
const QString Open = QStringLiteral("接続(&O)");
const QString OpenHint = QStringLiteral("データベースリンクの接続チェックを行います。");
const QString OtherUsersLink = QStringLiteral("他ユーザー所有のデータベースリンクは変更できません。");
const QString PasswordMissing = QStringLiteral("パスワードを入力して下さい。");
const QString PasswordWithQuote = QStringLiteral("パスワードに「\"」は使用できません。");
const QString SourcePasswordMissing = QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。");
const QString NameUpperCased = QStringLiteral("名前に小文字が含まれた為、大文字に変換しました。");
const QString DomainFailed = QStringLiteral("ドメイン名が追加された為、一度終了します。");
const QString Connectable = QStringLiteral("接続可能です。");
const QString NotConnectable = QStringLiteral("下記エラーにより接続できません。\n\n%1");
} // namespace fdblinkmsg

constexpr int kOpenLinkPicture = 64;
constexpr int kDBVer11 = 110000;

// The stored link of an owner, when there is one.
std::optional<TDBLinkDefinition> readLink(TfrmObject& connection, const QString& owner, const QString& name)
{
    platform::db::Query& query
        = connection.OpenSQL(connection.DBAMODE ? fdblinksql::DBALink : fdblinksql::AllLink, { owner, name });
    std::optional<TDBLinkDefinition> link;
    if (!query.eof()) {
        link = TDBLinkDefinition { owner == kPublic, name, query.field(0).asString(), DBLinkPasswordPlaceholder,
            query.field(1).asString() };
    }
    query.close();
    return link;
}

} // namespace

const TEditorKind& TfrmDBLink::Kind()
{
    static const TEditorKind kind { QStringLiteral("DATABASE LINK"), 64, QStringLiteral("DBLINK"), true };
    return kind;
}

QWidget* TfrmDBLink::Create(TfrmObject& AOwner, const TOpenArgs& args)
{
    return Open<TfrmDBLink>(AOwner, args);
}

QStringList TfrmDBLink::GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName)
{
    const std::optional<TDBLinkDefinition> link = readLink(AOwner, Schema, ObjectName);
    if (!link)
        return {};
    QStringList lines = DBLinkCreateScript(*link);
    RemoveEmptyLines(lines);
    return lines;
}

TfrmDBLink::TfrmDBLink(QWidget* AOwner, const TOpenArgs& args)
    : TObjectEditor(AOwner, Kind(), args)
{
    setObjectName(QStringLiteral("frmDBLink"));
    setupUi();
}

void TfrmDBLink::setupUi()
{
    auto* form = new QFormLayout(tabDefine);
    chkPublic = new TklCheckBox(fdblinkmsg::PublicBox, tabDefine);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    form->addRow(QString(), chkPublic);
    cmbUser = new TklComboBox(tabDefine);
    cmbUser->setObjectName(QStringLiteral("cmbUser"));
    cmbUser->setEditable(true);
    cmbUser->SetCharCase(ecUpperCase);
    form->addRow(fdblinkmsg::UserLabel, cmbUser);
    // The password keeps its case: an upper-cased password would not be the one typed.
    txtPassword = new TklStrEdit(tabDefine);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(fdblinkmsg::PasswordLabel, txtPassword);
    txtUsing = new TklStrEdit(tabDefine);
    txtUsing->setObjectName(QStringLiteral("txtUsing"));
    txtUsing->SetCharCase(ecUpperCase);
    form->addRow(fdblinkmsg::UsingLabel, txtUsing);
    WatchChanges({ cmbUser, txtPassword, txtUsing });
    connect(chkPublic, &QCheckBox::clicked, this, &TfrmDBLink::chkPublicClick);

    actOpen = new QAction(MainWindowPicture(kOpenLinkPicture), fdblinkmsg::Open, this);
    actOpen->setToolTip(fdblinkmsg::OpenHint);
    actOpen->setStatusTip(fdblinkmsg::OpenHint);
    AddCommand(actOpen);
    connect(actOpen, &QAction::triggered, this, [this] { RunAction([this] { actOpenExecute(); }); });
}

QString TfrmDBLink::LoginUser() const
{
    return Connection().LoginUserName();
}

TDBLinkDefinition TfrmDBLink::State() const
{
    return { chkPublic->isChecked(), NameText(), cmbUser->currentText(), txtPassword->text(), txtUsing->text() };
}

void TfrmDBLink::InitialValues()
{
    chkPublic->setChecked(SchemaText() == kPublic);
    cmbSchema->setEnabled(!chkPublic->isChecked());
    QStringList users;
    Connection().GetUser(users, false);
    SetComboItems(*cmbSchema, users);
    users.append(kCurrentUser);
    users.sort();
    SetComboItems(*cmbUser, users);
}

void TfrmDBLink::ChangedIsNew()
{
    TObjectEditor::ChangedIsNew();
    chkPublic->setEnabled(IsNew());
}

void TfrmDBLink::UpdateActions()
{
    TObjectEditor::UpdateActions();
    actOpen->setEnabled(!Modified() && !IsNew());
}

void TfrmDBLink::chkPublicClick()
{
    cmbSchema->setEnabled(!chkPublic->isChecked());
    cmbSchema->setCurrentText(chkPublic->isChecked() ? kPublic : LoginUser());
    OnChange();
}

bool TfrmDBLink::ReadDefinition()
{
    const std::optional<TDBLinkDefinition> link = readLink(Connection(), SchemaText(), NameText());
    if (!link)
        return false;
    cmbUser->setCurrentText(link->User);
    txtPassword->setText(link->Password);
    txtUsing->setText(link->Using);
    return true;
}

QStringList TfrmDBLink::BuildCreateScript() const
{
    return DBLinkCreateScript(State());
}

QStringList TfrmDBLink::BuildDropScript() const
{
    return DBLinkDropScript(SchemaText() == kPublic, NameText());
}

QStringList TfrmDBLink::SourcePrefix() const
{
    return IsNew() ? QStringList() : BuildDropScript();
}

bool TfrmDBLink::MayChangeObject() const
{
    if (DBLinkOfLoginUser(SchemaText(), LoginUser()))
        return true;
    ShowMessageBox(fdblinkmsg::OtherUsersLink, MB_OK | MB_ICONWARNING);
    return false;
}

bool TfrmDBLink::CheckInput()
{
    const std::optional<TDBLinkFault> fault
        = CheckDBLink(State(), SchemaText(), LoginUser(), ActivePage() == tabSource);
    if (!fault)
        return true;
    switch (*fault) {
    case TDBLinkFault::OtherUsersLink:
        ShowMessageBox(fdblinkmsg::OtherUsersLink, MB_OK | MB_ICONWARNING);
        break;
    case TDBLinkFault::NameMissing:
        ShowMessageBox(editortexts::NameMissing, MB_OK | MB_ICONWARNING);
        txtName->setFocus();
        break;
    case TDBLinkFault::PasswordMissing:
        ShowMessageBox(fdblinkmsg::PasswordMissing, MB_OK | MB_ICONWARNING);
        txtPassword->setFocus();
        break;
    case TDBLinkFault::PasswordWithQuote:
        ShowMessageBox(fdblinkmsg::PasswordWithQuote, MB_OK | MB_ICONWARNING);
        txtPassword->setFocus();
        break;
    }
    return false;
}

bool TfrmDBLink::CheckSourceScript(const QStringList& script)
{
    if (!DBLinkSourceLacksPassword(script))
        return true;
    ShowMessageBox(fdblinkmsg::SourcePasswordMissing, MB_OK | MB_ICONWARNING);
    SetIsNew(false);
    pagObjectChange();
    return false;
}

bool TfrmDBLink::AfterRun()
{
    if (IsNew() && Connection().DBVer < kDBVer11) {
        SetModified(false);
        FormFrame()->close();
        return false;
    }
    if (!CompleteStoredName())
        return false;
    cmbSchema->setCurrentText(chkPublic->isChecked() ? kPublic : LoginUser());
    return true;
}

bool TfrmDBLink::CompleteStoredName()
{
    const QString name = NameText();
    if (name.contains(u'.'))
        return true;
    const std::optional<QString> stored = StoredName(name);
    if (!stored) {
        ShowMessageBox(fdblinkmsg::DomainFailed, MB_OK | MB_ICONINFORMATION);
        SetModified(false);
        FormFrame()->close();
        return false;
    }
    if (name != name.toUpper())
        ShowMessageBox(fdblinkmsg::NameUpperCased, MB_OK | MB_ICONWARNING);
    txtName->setText(*stored);
    return true;
}

std::optional<QString> TfrmDBLink::StoredName(const QString& name)
{
    try {
        platform::db::Query& query = Connection().OpenSQL(fdblinksql::Domain);
        const QString domain = query.eof() ? QString() : query.field(0).asString().trimmed();
        query.close();
        return DBLinkStoredName(name, domain);
    } catch (const std::exception&) {
        // the parameters are not for every user to read
    }
    try {
        const QString upper = name.trimmed().toUpper();
        const QString prefix = upper + u'.';
        platform::db::Query& query = Connection().OpenSQL(
            fdblinksql::OwnLink, { chkPublic->isChecked() ? kPublic : LoginUser(), upper, prefix, prefix });
        const std::optional<QString> stored
            = query.eof() ? std::nullopt : std::optional<QString>(query.field(0).asString());
        query.close();
        return stored;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TfrmDBLink::actOpenExecute()
{
    if (!MayChangeObject())
        return;
    try {
        const TSqlWaitCursor cursor;
        Connection().OpenSQL(fdblinksql::ConnectionTest + QuoteLinkName(NameText())).close();
    } catch (const std::exception& error) {
        ShowMessageBox(fdblinkmsg::NotConnectable.arg(ExceptionMessage(error)), MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(fdblinkmsg::Connectable, MB_OK | MB_ICONINFORMATION);
}
