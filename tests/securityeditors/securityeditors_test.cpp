/*
 * Drives the user, role and profile editors against a private demo database. A test opens an
 * editor, fills in its widgets, runs Compile, and then compares the DDL that was sent, the state
 * of the window and the rows in the DBA_ views. A statement log holds what is sent after it is
 * created, so where one is opened matters: it keeps setup and earlier steps out of the comparison.
 * Expected messages are queued in a DialogScript before the call that raises them. Later steps in
 * a test build on what earlier ones left in the database, so their order counts. The closing part
 * runs one scenario over a table of texts typed into the user's source page.
 */
#include "securityfixture.h"

#include "controls/klchklst.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "securityeditors/privileges/privilegelists.h"
#include "securityeditors/profile/fprofile.h"
#include "securityeditors/role/frole.h"
#include "securityeditors/user/fuser.h"
#include "shell/forms/klmessage.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"

#include <QListWidget>
#include <QToolBar>

namespace {

// Finds the first row whose text equals the given one exactly, case included. The result is -1
// when no row matches, which is no valid index, so a caller that goes on to use the row as one can
// assert on it first.
int lineOf(const QListWidget& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->text() == text)
            return i;
    }
    return -1;
}

} // namespace

TEST_F(SecurityEditorTest, ANewUserIsCreatedWithItsQuotaRoleAndProfileAndCanLogOn)
{
    TfrmObject* window = kladmin();
    // The limit of 2 is what makes the two wrong logons near the end of this test lock the
    // account.
    window->ExecuteSQL("CREATE PROFILE TWO_TRIES LIMIT FAILED_LOGIN_ATTEMPTS 2");
    // Kind 3 with an empty name opens the window on a new user; the tests that open a stored user
    // pass kind 2 and its name.
    auto* editor = openEditor<TfrmUser>(*window, 3, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->rdoPassYes->isChecked());
    EXPECT_TRUE(editor->FQuota);
    // Row 0 holds no tablespace, as the search loop below starts at 1, so a count above 2 means
    // that at least two are listed.
    EXPECT_GT(editor->grdTBS->RowCount(), 2);
    editor->txtName->setText("newbie");
    editor->txtPassword1->setText("Secret1");
    // The passwords differ on purpose: the first Compile has to stop at the message and leave the
    // window open for the correction.
    editor->txtPassword2->setText("Secret2");
    {
        testsupport::DialogScript script;
        script.message("パスワードが一致しません。", IDOK);
        editor->Compile(nullptr);
    }
    editor->txtPassword2->setText("Secret1");
    editor->cmbDefault->setCurrentText("USERS");
    editor->cmbProfile->setCurrentText("TWO_TRIES");
    // Stays at -1 if USERS is not in the grid, and the assertion then ends the test before a quota
    // is written to a wrong row.
    int users = -1;
    for (int r = 1; r < editor->grdTBS->RowCount(); ++r) {
        if (editor->grdTBS->Cells(0, r) == "USERS")
            users = r;
    }
    ASSERT_GT(users, 0);
    editor->grdTBS->setCells(1, users, "10M");
    TklCheckListBox& roles = *editor->fraPrivileges->chkRole;
    roles.SetCheckedL(lineOf(roles, "CONNECT"), true);
    // Opened after the refused Compile, so it holds what the accepted one sends.
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    // The name typed as newbie goes out in upper case, the password is masked in the logged text,
    // and the role follows in a GRANT of its own because the user has to exist first.
    EXPECT_EQ(ddlSent(log),
        QStringList({ "CREATE USER NEWBIE\nIDENTIFIED BY *****\nDEFAULT TABLESPACE USERS\nPROFILE "
                      "TWO_TRIES\nQUOTA 10M ON USERS",
            "GRANT CONNECT TO NEWBIE" }));
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "USER - NEWBIE @ KLDEMO");
    // The quota was typed as 10M, but the grid now shows the stored value in kilobytes: 10 * 1024
    // = 10240. The changed text shows that the window was loaded again after the create.
    EXPECT_EQ(editor->grdTBS->Cells(1, users), "10240");
    EXPECT_TRUE(roles.GetCheckedL(lineOf(roles, "CONNECT")));
    // The order of these four logons matters. The right password works at first (0), two wrong
    // ones give ORA-01017 and use up the 2 attempts of TWO_TRIES, and then even the right one is
    // refused with ORA-28000, account locked.
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "Secret1"); }), 0);
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "x"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "x"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "Secret1"); }), 28000);

    // an unchanged password is neither checked nor written; unlocking gives ACCOUNT UNLOCK
    editor->pagObjectChange();
    // The server locked the account after the window had loaded the user, so a ticked box shows
    // that the state was read again.
    EXPECT_TRUE(editor->chkLock->isChecked());
    editor->chkLock->setChecked(false);
    platform::db::StatementLog unlock;
    editor->Compile(nullptr);
    EXPECT_EQ(ddlSent(unlock), QStringList({ "ALTER USER NEWBIE\nACCOUNT UNLOCK" }));
    // The same password that just gave 28000 is accepted again, so the unlock left it as it was.
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "Secret1"); }), 0);
}

TEST_F(SecurityEditorTest, AStoredUserShowsItsGrantsAndItsSourcePageRefusesAMissingPassword)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("GRANT SYSDBA TO SCOTT");
    window->ExecuteSQL("GRANT DBA TO SCOTT WITH ADMIN OPTION");
    auto* editor = openEditor<TfrmUser>(*window, 2, "SCOTT");
    ASSERT_NE(editor, nullptr);
    TklCheckListBox& privileges = *editor->fraPrivileges->chkSys;
    const int sysdba = lineOf(privileges, "SYSDBA");
    ASSERT_GE(sysdba, 0);
    EXPECT_TRUE(privileges.GetCheckedL(sysdba));
    // The GRANT above has no admin option, yet the right-hand box, which stands for that option,
    // is expected to be ticked for SYSDBA as well.
    EXPECT_TRUE(privileges.GetCheckedR(sysdba));
    TklCheckListBox& roles = *editor->fraPrivileges->chkRole;
    const int dba = lineOf(roles, "DBA");
    EXPECT_TRUE(roles.GetCheckedR(dba));
    // Red text marks a grant that its holder may pass on; the object list in the next test uses it
    // for the grant option.
    EXPECT_EQ(roles.item(dba)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(editor->txtPassword1->text(), kUnreadPassword);

    // clearing the admin option revokes the grant and grants it again, after the warning
    roles.SetCheckedR(dba, false);
    // The tick was changed from code, so the change handler is called explicitly before Compile,
    // as the role test does too.
    editor->OnChange();
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("Admin Option", IDYES);
        editor->Compile(nullptr);
    }
    // Oracle has no statement that takes away the admin option alone. The role is revoked first
    // and then granted plainly; the reverse order would leave SCOTT without DBA.
    EXPECT_EQ(ddlSent(log), QStringList({ "REVOKE DBA FROM SCOTT", "GRANT DBA TO SCOTT" }));
    EXPECT_EQ(adminRow("SELECT ADMIN_OPTION FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'SCOTT' AND GRANTED_ROLE = 'DBA'"),
        QStringList({ "NO" }));

    // With the source page in front, Compile works from the script text. A user script needs an
    // IDENTIFIED BY clause, so the apply stops before the DROP, and the count of 1 below confirms
    // that SCOTT is still there.
    editor->pagObject->setCurrentWidget(editor->tabSource);
    platform::db::StatementLog none;
    {
        testsupport::DialogScript script;
        script.message("パスワード（IDENTIFIED BY句）を入力してください。", IDOK);
        editor->Compile(nullptr);
    }
    EXPECT_TRUE(ddlSent(none).isEmpty());
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'SCOTT'"), QStringList({ "1" }));
}

TEST_F(SecurityEditorTest, ApplyingTheUnchangedSourceOfARoleOrAUserKeepsEveryObjectGrant)
{
    TfrmObject* window = kladmin();
    const QString privileges
        = "SELECT OWNER || '.' || TABLE_NAME || ' ' || PRIVILEGE || ' ' || GRANTABLE FROM DBA_TAB_PRIVS "
          "WHERE GRANTEE = :G ORDER BY 1";
    // Reads the grants through a logon of its own, apart from the editor's connection, and returns
    // one sorted line per grant, so that lists from before and after an apply can be compared
    // whole.
    const auto grantsOf = [&](const QString& grantee) {
        QStringList lines;
        const auto admin = logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin"));
        for (const QStringList& row : rows(*admin, privileges, { grantee }))
            lines.append(row.value(0));
        return lines;
    };

    const QStringList roleGrants = grantsOf("SALES_READER");
    // Pins down the starting grants: without this, two empty lists would compare equal below and
    // prove nothing.
    ASSERT_EQ(roleGrants, QStringList({ "SALES.ORDERS SELECT NO", "SALES.ORDER_ITEMS SELECT NO" }));
    auto* role = openEditor<TfrmRole>(*window, 68, "SALES_READER");
    ASSERT_NE(role, nullptr);
    role->pagObject->setCurrentWidget(role->tabSource);
    {
        testsupport::DialogScript script;
        script.message("ロールを作成し直すと", IDYES);
        role->Compile(nullptr);
    }
    // Dropping a role takes away both what was granted to it and its grants to others, so the
    // object grants and SCOTT's membership are checked separately.
    EXPECT_EQ(grantsOf("SALES_READER"), roleGrants);
    EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'SCOTT' AND GRANTED_ROLE = 'SALES_READER'"),
        QStringList({ "1" }));

    // identified externally, so that its source page needs no password typed in
    window->ExecuteSQL("CREATE USER CLERK IDENTIFIED EXTERNALLY");
    window->ExecuteSQL("GRANT CREATE SESSION TO CLERK");
    window->ExecuteSQL("GRANT SELECT ON SCOTT.EMP TO CLERK WITH GRANT OPTION");
    window->ExecuteSQL("GRANT READ ON DIRECTORY KL_EXPORT_DIR TO CLERK");
    window->ExecuteSQL("GRANT UPDATE (COMM, SAL) ON SCOTT.EMP TO CLERK WITH GRANT OPTION");
    window->ExecuteSQL("GRANT INSERT (EMPNO) ON SCOTT.EMP TO CLERK");
    const QStringList userGrants = grantsOf("CLERK");
    // The two are SELECT on SCOTT.EMP and READ on the directory. Column grants are kept in
    // DBA_COL_PRIVS, so the two statements with column lists do not count here.
    ASSERT_EQ(userGrants.size(), 2);
    const QString columnGrants = "SELECT PRIVILEGE || ' ' || COLUMN_NAME || ' ' || GRANTABLE FROM DBA_COL_PRIVS WHERE "
                                 "GRANTEE = 'CLERK' ORDER BY 1";
    const auto columnGrantsOf = [&] {
        QStringList lines;
        for (const QStringList& row : rows(*logon(QStringLiteral("KLADMIN"), QStringLiteral("kladmin")), columnGrants))
            lines.append(row.value(0));
        return lines;
    };
    // The dictionary has one row per column: UPDATE on COMM and SAL gives two and INSERT on EMPNO
    // a third. YES stands for the grant option.
    const QStringList clerkColumns = { "INSERT EMPNO NO", "UPDATE COMM YES", "UPDATE SAL YES" };
    ASSERT_EQ(columnGrantsOf(), clerkColumns);
    auto* user = openEditor<TfrmUser>(*window, 2, "CLERK");
    ASSERT_NE(user, nullptr);
    // A grant on columns is listed with them, and the user's script grants those columns only.
    const QListWidget& objects = *user->fraPrivileges->lstObj;
    // The list joins the two UPDATE rows into one line with the column names quoted.
    const int update = lineOf(objects, "UPDATE (\"COMM\", \"SAL\") ON SCOTT.EMP");
    ASSERT_GE(update, 0);
    EXPECT_EQ(objects.item(update)->foreground().color(), QColor(Qt::red));
    EXPECT_GE(lineOf(objects, "INSERT (\"EMPNO\") ON SCOTT.EMP"), 0);
    user->pagObject->setCurrentWidget(user->tabSource);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("ユーザー CLERK を削除（DROP USER CLERK）してから", IDYES);
        user->Compile(nullptr);
    }
    // Without the column list in this statement CLERK would come back with UPDATE on the whole
    // table. The complete log is printed on failure.
    EXPECT_TRUE(ddlSent(log).contains("GRANT UPDATE (\"COMM\", \"SAL\") ON SCOTT.EMP TO CLERK WITH GRANT OPTION"))
        << ddlSent(log).join('\n').toStdString();
    EXPECT_EQ(grantsOf("CLERK"), userGrants);
    EXPECT_EQ(columnGrantsOf(), clerkColumns);

    // Revoking a column line revokes the privilege, which takes all its columns.
    TPrivilegeLists& lists = *user->fraPrivileges;
    lists.lstObj->item(lineOf(*lists.lstObj, "UPDATE (\"COMM\", \"SAL\") ON SCOTT.EMP"))->setSelected(true);
    platform::db::StatementLog revoke;
    {
        testsupport::DialogScript script;
        script.message("オブジェクト権限を取り消しますか？", IDYES);
        script.message("権限を取り消しました。", IDOK);
        lists.popRevokeClick("CLERK");
    }
    EXPECT_EQ(ddlSent(revoke), QStringList({ "REVOKE UPDATE ON SCOTT.EMP FROM CLERK" }));
    // INSERT is a privilege of its own, so its column grant outlives the revoke of UPDATE.
    EXPECT_EQ(columnGrantsOf(), QStringList({ "INSERT EMPNO NO" }));
}

TEST_F(SecurityEditorTest, RolesChangeTheirAuthenticationAndGrants)
{
    TfrmObject* window = kladmin();
    auto* editor = openEditor<TfrmRole>(*window, 68, QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->rdoPassNo->isChecked());
    EXPECT_FALSE(editor->txtPassword1->isEnabled());
    editor->txtName->setText("clerks");
    // click() emits clicked(), which setChecked() would not, so the password boxes are switched on
    // as they are for a user.
    editor->rdoPassYes->click();
    editor->txtPassword1->setText("Pw1");
    editor->txtPassword2->setText("Pw1");
    TklCheckListBox& privileges = *editor->fraPrivileges->chkSys;
    privileges.SetCheckedL(lineOf(privileges, "CREATE SESSION"), true);
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    EXPECT_EQ(
        ddlSent(log), QStringList({ "CREATE ROLE CLERKS\nIDENTIFIED BY *****", "GRANT CREATE SESSION TO CLERKS" }));
    EXPECT_EQ(adminRow("SELECT PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE = 'CLERKS'"), QStringList({ "YES" }));

    // an existing password role asks for the password again before any change
    privileges.SetCheckedL(lineOf(privileges, "CREATE SESSION"), false);
    editor->OnChange();
    {
        // The stored role still has a password, which the window does not know, so the pending
        // change to CREATE SESSION is held back at this message.
        testsupport::DialogScript script;
        script.message("パスワードを入力して下さい。", IDOK);
        editor->Compile(nullptr);
    }
    // Without a password there is nothing left to ask for, and the pending change goes through:
    // first the ALTER ROLE, then the REVOKE for the tick cleared earlier.
    editor->rdoPassNo->click();
    platform::db::StatementLog change;
    editor->Compile(nullptr);
    EXPECT_EQ(
        ddlSent(change), QStringList({ "ALTER ROLE CLERKS\nNOT IDENTIFIED", "REVOKE CREATE SESSION FROM CLERKS" }));
    EXPECT_EQ(adminRow("SELECT PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE = 'CLERKS'"), QStringList({ "NO" }));

    // the role shows in a user's list once granted
    window->ExecuteSQL("GRANT CLERKS TO SCOTT");
    auto* user = openEditor<TfrmUser>(*window, 2, "SCOTT");
    ASSERT_NE(user, nullptr);
    TklCheckListBox& roles = *user->fraPrivileges->chkRole;
    EXPECT_TRUE(roles.GetCheckedL(lineOf(roles, "CLERKS")));
}

TEST_F(SecurityEditorTest, ProfilesShowTheirLimitsAndAlterOnlyTheChangedOnes)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE PROFILE P1 LIMIT PRIVATE_SGA 10K PASSWORD_VERIFY_FUNCTION NULL");
    auto* editor = openEditor<TfrmProfile>(*window, 67, "P1");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "PROFILE - P1 @ KLDEMO");
    ASSERT_EQ(editor->Limits.size(), 16);
    // Index 5 is PRIVATE_SGA and index 15 is PASSWORD_VERIFY_FUNCTION. The 10K of the profile
    // shows as 10, since the unit is kept apart from the number.
    EXPECT_EQ(editor->Limits[5]->currentText(), "10");
    EXPECT_EQ(editor->Limits[15]->currentText(), "NULL");
    editor->Limits[5]->setCurrentText("20");
    platform::db::StatementLog log;
    editor->Compile(nullptr);
    // The untouched limits are left out, and the unit goes back on the new number. The server
    // stores it in bytes: 20 * 1024 = 20480.
    EXPECT_EQ(ddlSent(log), QStringList({ "ALTER PROFILE P1 LIMIT\nPRIVATE_SGA 20K" }));
    EXPECT_EQ(adminRow("SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P1' AND RESOURCE_NAME = 'PRIVATE_SGA'"),
        QStringList({ "20480" }));

    // emptying a limit is no change: the window keeps its state
    editor->Limits[0]->setCurrentText("");
    {
        testsupport::DialogScript script;
        script.message("変更箇所が見つかりませんでした。", IDOK);
        editor->Compile(nullptr);
    }
    // Modified stays true and the box stays empty, so being told that there is nothing to change
    // does not throw the user's input away.
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->Limits[0]->currentText(), "");
}

// A profile users hold cannot be dropped without CASCADE: its source page asks first and gives it back to them.
TEST_F(SecurityEditorTest, ApplyingTheSourceOfAProfileUsersHoldKeepsItTheirs)
{
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE PROFILE HELD LIMIT SESSIONS_PER_USER 3");
    window->ExecuteSQL("CREATE USER HOLDER IDENTIFIED BY a PROFILE HELD");
    auto* editor = openEditor<TfrmProfile>(*window, 67, "HELD");
    ASSERT_NE(editor, nullptr);
    editor->pagObject->setCurrentWidget(editor->tabSource);
    {
        testsupport::DialogScript script;
        // Declining comes first; the same window must then ask again when it is compiled a second
        // time.
        script.message("プロファイルを作成し直すと", IDNO);
        editor->Compile(nullptr);
    }
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("プロファイルを作成し直すと", IDYES);
        editor->Compile(nullptr);
    }
    const QStringList sent = ddlSent(log);
    // QList::first() and last() need a list that is not empty.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), "DROP PROFILE HELD CASCADE");
    // DROP PROFILE with CASCADE moves the profile's users to DEFAULT, so HOLDER has to be assigned
    // again once the profile exists. The CREATE in between is covered by the limit of 3 checked
    // below.
    EXPECT_EQ(sent.last(), "ALTER USER HOLDER PROFILE HELD");
    EXPECT_EQ(adminRow("SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'HOLDER'"), QStringList({ "HELD" }));
    EXPECT_EQ(adminRow("SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'HELD' AND RESOURCE_NAME = 'SESSIONS_PER_USER'"),
        QStringList({ "3" }));
}

namespace {

struct UserSourceCase
{
    // Becomes the suffix of the test's name, so it has to be letters and digits without spaces.
    const char* name;
    QStringList lines; // typed over the source page
    const char* message; // what the apply tells or asks
    // IDOK closes a notice that the text is refused; IDNO or IDYES answers the question about the
    // drop.
    int answer;
    bool recreated;
};

class UserSourcePageTest : public SecurityEditorTest, public ::testing::WithParamInterface<UserSourceCase>
{
};

} // namespace

// The user is dropped before the source page's text runs: a fault in the text is found before anything is sent,
// and the question says what the drop takes away.
TEST_P(UserSourcePageTest, TheTextIsCheckedBeforeTheUserIsDropped)
{
    const UserSourceCase& c = GetParam();
    TfrmObject* window = kladmin();
    window->ExecuteSQL("CREATE USER ROOKIE IDENTIFIED BY a DEFAULT TABLESPACE USERS");
    auto* editor = openEditor<TfrmUser>(*window, 2, "ROOKIE");
    ASSERT_NE(editor, nullptr);
    editor->pagObject->setCurrentWidget(editor->tabSource);
    // The key events below go to the widget that has the focus, so the test cannot go on without
    // it.
    ASSERT_TRUE(testsupport::focusWidget(*editor->txtSQL));
    // Selects the generated script, so that the first character typed replaces it.
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        // Return goes between lines and not after the last, which keeps the line numbers named in
        // the expected messages equal to the positions in the table.
        if (i > 0)
            testsupport::pressKey(Qt::Key_Return);
        testsupport::typeText(c.lines[i]);
    }
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message(c.message, c.answer);
        testsupport::click(*editor->tolCmd->widgetForAction(editor->actCompile));
        // Confirms that the expected message did appear, so a case cannot pass just because
        // nothing was sent.
        EXPECT_TRUE(script.done());
    }
    const QStringList sent = ddlSent(log);
    if (c.recreated) {
        // value(0) gives an empty string when nothing was sent, so the comparison fails cleanly
        // where an index would be out of range.
        EXPECT_EQ(sent.value(0), "DROP USER ROOKIE");
        EXPECT_EQ(
            adminRow("SELECT TEMPORARY_TABLESPACE FROM DBA_USERS WHERE USERNAME = 'ROOKIE'"), QStringList({ "TEMP" }));
    } else {
        EXPECT_TRUE(sent.isEmpty()) << sent.join('\n').toStdString();
        EXPECT_EQ(adminRow("SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'ROOKIE'"), QStringList({ "1" }));
    }
}

// Nine faulty texts, then a sound one declined and a sound one applied. OtherUser names ROOKIE2,
// which begins with the right name, so a comparison by prefix would let it through. The sound
// texts write the quota as "5 M" with a space and end in a semicolon or a slash, both of which
// have to be accepted.
INSTANTIATE_TEST_SUITE_P(Faults, UserSourcePageTest,
    ::testing::Values(UserSourceCase { "MistypedCreate", { "CREAT USER ROOKIE IDENTIFIED BY b" },
                          "ソースの最初の文が CREATE USER ROOKIE ではありません。", IDOK, false },
        UserSourceCase {
            "OtherUser", { "CREATE USER ROOKIE2 IDENTIFIED BY b" }, "CREATE USER ROOKIE ではありません", IDOK, false },
        UserSourceCase { "MistypedClause", { "CREATE USER ROOKIE IDENTIFIED BY b", "QUOTA 10M ONN USERS" },
            "ソースの 2 行目「ONN」は CREATE USER 文の句として正しくありません。", IDOK, false },
        UserSourceCase { "UnknownTablespace", { "CREATE USER ROOKIE IDENTIFIED BY b DEFAULT TABLESPACE USRS" },
            "表領域 USRS が見つかりません。", IDOK, false },
        UserSourceCase { "UnknownProfile", { "CREATE USER ROOKIE IDENTIFIED BY b PROFILE DEFALT" },
            "プロファイル DEFALT が見つかりません。", IDOK, false },
        UserSourceCase { "Unfinished", { "CREATE USER ROOKIE IDENTIFIED BY b DEFAULT TABLESPACE" },
            "途中で終わっています", IDOK, false },
        UserSourceCase { "MistypedGrantedPrivilege",
            { "CREATE USER ROOKIE IDENTIFIED BY b;", "GRANT CONNECT TO ROOKIE;", "GRANT CREAT SESSION TO ROOKIE;" },
            "権限またはロール CREAT SESSION が見つかりません。", IDOK, false },
        UserSourceCase { "MistypedGrant", { "CREATE USER ROOKIE IDENTIFIED BY b;", "GRNAT CONNECT TO ROOKIE;" },
            "ソースの 2 行目「GRNAT」はユーザーに権限を与える文として正しくありません。", IDOK, false },
        UserSourceCase { "GrantToAnother", { "CREATE USER ROOKIE IDENTIFIED BY b;", "GRANT CONNECT TO ROOKEI;" },
            "ソースの 2 行目「ROOKEI」", IDOK, false },
        UserSourceCase { "SoundTextDeclined",
            { "CREATE USER ROOKIE IDENTIFIED BY b", "TEMPORARY TABLESPACE TEMP QUOTA 5 M ON USERS;" },
            "ユーザー ROOKIE を削除（DROP USER ROOKIE）してから", IDNO, false },
        UserSourceCase { "SoundTextApplied",
            { "CREATE USER ROOKIE IDENTIFIED BY b", "TEMPORARY TABLESPACE TEMP QUOTA 5 M ON USERS", "/" },
            "ソースの文にない設定・権限・ロールは失われます。", IDYES, true }),
    [](const auto& info) { return std::string(info.param.name); });
