#include "logonfixture.h"

#include "support/embeddedfixture.h"
#include "support/mainwindowstart.h"

#include "connections/flogon.h"
#include "connections/fnewpassword.h"
#include "connections/fobject.h"
#include "connections/oracleclient.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/connection.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/fmain.h"
#include "shell/mainwindow/klcmdline.h"
#include "shell/settings/klappvalues.h"
#include "shell/shellhooks.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "support/scopedoverride.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// Logons on the embedded demo database from a shown main window.
class LogonConnectTest : public LogonFixture
{
protected:
    void SetUp() override
    {
        LogonFixture::SetUp();
        m_window = std::make_unique<TfrmMain>();
        testsupport::showMainWindow(*m_window);
    }

    void TearDown() override
    {
        m_window.reset();
        LogonFixture::TearDown();
    }

    QStringList connections() const
    {
        QStringList texts;
        for (int i = 0; i < m_window->cmbDBName->count(); ++i)
            texts << m_window->cmbDBName->itemText(i);
        return texts;
    }

    // Types a logon into the dialog and presses OK.
    static std::function<int(QDialog&)> typeLogon(
        const QString& user, const QString& password, bool save = false, const QString& comment = {})
    {
        return [=](QDialog& shown) {
            auto& dialog = static_cast<TfrmLogon&>(shown);
            dialog.txtUserID->setText(user);
            dialog.txtPassword->setText(password);
            dialog.cmbDatabase->setEditText("kldemo");
            dialog.txtComment->setText(comment);
            dialog.chkSave->setChecked(save);
            dialog.actOk->trigger();
            return dialog.result();
        };
    }

    // Presses OK on the dialog as it stands.
    static int pressOk(QDialog& shown)
    {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        dialog.actOk->trigger();
        return dialog.result();
    }

    // Checks that the dialog asks again with the logon that failed.
    static void expectFailedLogon(const TfrmLogon& dialog)
    {
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        EXPECT_EQ(dialog.txtPassword->text(), "wrong");
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO");
    }

    testsupport::ScopedOverride<ShellHooks> m_hooks { shellHooks(), {} };
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(LogonConnectTest, SuccessfulLogonOpensAConnectionWindowAndStoresTheLogon)
{
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("SCOTT", "tiger", true, "demo"));
    EXPECT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));

    EXPECT_EQ(connections(), QStringList { "SCOTT @ KLDEMO" });
    auto* form = qobject_cast<TfrmObject*>(m_window->CurrentForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->dbsMain.isOpen());

    const std::optional<TLastLogon> last = ReadLastLogon();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->UserID, "SCOTT");
    EXPECT_EQ(last->Database, "KLDEMO");
    EXPECT_EQ(last->CharSet, "UTF8");
    const QList<TSavedLogon> saved = ReadSavedLogons();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].Comment, "demo");
    EXPECT_EQ(storedSecret(saved[0].KeyName), "tiger");
    EXPECT_FALSE(storedValue(SavedLogonsKey() + "\\" + saved[0].KeyName, "Password").has_value());
}

// Enter in any box of the dialog presses its default button 接続, as in any logon box; in the database box also
// while the name typed is being completed.
TEST_F(LogonConnectTest, EnterInAnyBoxConnects)
{
    const struct
    {
        const char* what;
        QWidget* (*box)(TfrmLogon&);
        QString typedDatabase; // typed key by key into the database box, empty: the name is there already
    } cases[] = {
        { "user", [](TfrmLogon& d) -> QWidget* { return d.txtUserID; }, {} },
        { "password", [](TfrmLogon& d) -> QWidget* { return d.txtPassword; }, {} },
        { "database typed whole", [](TfrmLogon& d) -> QWidget* { return d.cmbDatabase; }, "kldemo" },
        { "database completed", [](TfrmLogon& d) -> QWidget* { return d.cmbDatabase; }, "kld" },
        { "comment", [](TfrmLogon& d) -> QWidget* { return d.txtComment; }, {} },
        { "mode", [](TfrmLogon& d) -> QWidget* { return d.cmbMode; }, {} },
    };
    int opened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool stayedOpen = false;
        bool shown = false;
        testsupport::RealDialogs dialogs([&](QWidget& widget) {
            auto& dialog = static_cast<TfrmLogon&>(widget);
            shown = true;
            dialog.txtUserID->setText("SCOTT");
            dialog.txtPassword->setText("tiger");
            dialog.cmbDatabase->setEditText(c.typedDatabase.isEmpty() ? QStringLiteral("KLDEMO") : QString());
            ASSERT_TRUE(testsupport::focusWidget(*c.box(dialog)));
            testsupport::typeText(c.typedDatabase);
            testsupport::pressKey(Qt::Key_Return);
            // The logon itself runs while the dialog waits for it: the dialog closes once it is done.
            if (!QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)) {
                stayedOpen = true;
                dialog.reject();
            }
        });
        EXPECT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(stayedOpen) << "Enter left the dialog open";
        if (!stayedOpen)
            ++opened;
        EXPECT_EQ(connections().size(), opened);
        EXPECT_EQ(ReadLastLogon().value_or(TLastLogon {}).Database, "KLDEMO");
    }
}

TEST_F(LogonConnectTest, WrongPasswordShowsTheErrorAndAsksAgainWithTheTypedValues)
{
    writeOldEntry("DB000", "SCOTT", "OTHER", "x");
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("SCOTT", "wrong", true, "lost"));
    script.message("ORA-01017", IDOK);
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        expectFailedLogon(dialog);
        EXPECT_EQ(dialog.txtComment->text(), "") << "the comment is not carried over";
        EXPECT_FALSE(dialog.chkSave->isChecked());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(connections().isEmpty());
    EXPECT_FALSE(storedValue(SavedLogonsKey(), "UserID").has_value()) << "nothing is stored for a failed logon";
    EXPECT_EQ(ReadSavedLogons().size(), 1);
}

// A logon that fails leaves the windows as they were: a maximised window stays maximised and in front.
TEST_F(LogonConnectTest, AFailedLogonLeavesAMaximisedWindowMaximised)
{
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("SCOTT", "tiger"));
    ASSERT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    ASSERT_EQ(m_window->MDIChildren().size(), 1);
    auto* frame = qobject_cast<QMdiSubWindow*>(m_window->MDIChildren().first()->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    script.window("TfrmLogon", typeLogon("SCOTT", "wrong"));
    script.message("ORA-01017", IDOK);
    script.window("TfrmLogon", [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(m_window->mdiArea->activeSubWindow(), frame);
}

// ... and the window that was active stays active, whichever window was made last.
TEST_F(LogonConnectTest, AFailedLogonLeavesTheActiveWindowActive)
{
    testsupport::DialogScript script;
    for (int logon = 0; logon < 2; ++logon)
        script.window("TfrmLogon", typeLogon("SCOTT", "tiger"));
    ASSERT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    ASSERT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    ASSERT_EQ(m_window->MDIChildren().size(), 2);
    QMdiSubWindow* first = nullptr;
    for (QMdiSubWindow* frame : m_window->mdiArea->subWindowList(QMdiArea::CreationOrder))
        first = first ? first : frame;
    ASSERT_NE(first, nullptr);
    m_window->mdiArea->setActiveSubWindow(first);
    script.window("TfrmLogon", typeLogon("SCOTT", "wrong"));
    script.message("ORA-01017", IDOK);
    script.window("TfrmLogon", [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_window->mdiArea->activeSubWindow(), first);
}

TEST_F(LogonConnectTest, OSAuthenticationThatFailsAsksAgainWithOSAuthentication)
{
    testsupport::DialogScript script;
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        dialog.chkOS->setChecked(true);
        dialog.cmbDatabase->setEditText("KLDEMO");
        dialog.actOk->trigger();
        return dialog.result();
    });
    script.message("ORA-", IDOK);
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        EXPECT_TRUE(dialog.chkOS->isChecked());
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMO");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
}

TEST_F(LogonConnectTest, CommandLinePasswordWinsOverASavedOneWhichFillsInOnlyWhenNoneIsGiven)
{
    writeOldEntry("DB000", "SCOTT", "KLDEMO", "outdated");
    writeOldEntry("DB001", "SALES", "KLDEMO", "sales");
    testsupport::DialogScript script;
    FirstLogon(ParseCommandLine({ "/U=scott/tiger@kldemo", "/CHARSET=ja16sjis" }));
    FirstLogon(ParseCommandLine({ "/U=sales@kldemo" }));
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_EQ(connections(), QStringList({ "SCOTT @ KLDEMO", "SALES @ KLDEMO" }));
    const std::optional<TLastLogon> last = ReadLastLogon();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->UserID, "sales");
}

TEST_F(LogonConnectTest, CommandLineLogonThatFailsShowsTheErrorAndTheDialogWithItsValues)
{
    testsupport::DialogScript script;
    script.message("ORA-01017", IDOK);
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        expectFailedLogon(dialog);
        EXPECT_EQ(dialog.cmbMode->currentIndex(), 1);
        return int(QDialog::Rejected);
    });
    FirstLogon(ParseCommandLine({ "/U=SCOTT/wrong@KLDEMO", "/SYSDBA" }));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(connections().isEmpty());
}

// On a first start there is no saved logon to pick: what the user types goes into the user name.
TEST_F(LogonConnectTest, WithoutACommandLineUserTheDialogOpensReadyForTheUserName)
{
    bool shown = false;
    testsupport::RealDialogs dialogs([&](QWidget& widget) {
        auto& dialog = static_cast<TfrmLogon&>(widget);
        shown = true;
        ASSERT_TRUE(testsupport::activateWindow(dialog));
        testsupport::typeText("SCOTT");
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        dialog.reject();
    });
    FirstLogon(ParseCommandLine({ "/D" }));
    EXPECT_TRUE(shown);
}

// No Oracle client to be found while it exists: no ORACLE_HOME, no library path, an empty folder tree.
class NoOracleClient
{
public:
    NoOracleClient()
    {
        for (const char* name : kVariables) {
            if (qEnvironmentVariableIsSet(name))
                m_saved.emplace_back(name, qgetenv(name));
            qunsetenv(name);
        }
        SetClientSearchRoot(m_root.path());
        ClearAppValues();
    }
    ~NoOracleClient()
    {
        SetClientSearchRoot({});
        ClearAppValues();
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }

private:
    static constexpr const char* kVariables[] = { "ORACLE_HOME", "LD_LIBRARY_PATH" };
    QTemporaryDir m_root;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(LogonConnectTest, LogonToAServerWithoutAnOracleClientIsAbandonedAfterTheMessage)
{
    const NoOracleClient noClient;
    testsupport::DialogScript script;
    script.window("TfrmLogon", pressOk);
    script.message("libclntsh.so のバージョンが無効であるか", IDOK);
    EXPECT_FALSE(TfrmLogon::ShowWindow("dbhost:1521/PROD", "SCOTT", "tiger", 0, {}, false, false, 0));
    EXPECT_TRUE(script.done()) << "the dialog does not open again";
    EXPECT_TRUE(connections().isEmpty());
    EXPECT_FALSE(storedValue(SavedLogonsKey(), "UserID").has_value());
}

TEST_F(LogonConnectTest, SysdbaFormOpensTheGivenConnectionObject)
{
    platform::db::Connection db({ "User_Name=KLADMIN", "Password=wrong", "Database=KLDEMO" });
    testsupport::DialogScript script;
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        EXPECT_EQ(dialog.cmbMode->currentText(), "SYSDBA");
        EXPECT_FALSE(dialog.cmbMode->isEnabled());
        EXPECT_EQ(dialog.txtPassword->text(), "wrong");
        dialog.actOk->trigger();
        return dialog.result();
    });
    script.message("ORA-01017", IDOK);
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        dialog.txtPassword->setText("kladmin");
        dialog.actOk->trigger();
        return dialog.result();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow(db, false, 0));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.params().authMode(), platform::db::AuthMode::SysDba);
    EXPECT_EQ(db.params().password(), "kladmin");
    EXPECT_EQ(ReadLastLogon().value_or(TLastLogon {}).UserID, "KLADMIN");
}

} // namespace

namespace {

// Without an Oracle client the error names the embedded databases, and the dialog comes back in the database box.
TEST_F(LogonConnectTest, UnknownDatabaseNameGivesTheServersErrorAndAsksAgainWithWhatWasTyped)
{
    const NoOracleClient noClient;
    testsupport::DialogScript script;
    script.window("TfrmLogon", pressOk);
    script.message("ORA-12154: TNS:could not resolve the connect identifier specified\r\n\r\nOracleクライアントが見つか"
                   "らないため、接続できるのは組込みデータベース（KLDEMO",
        IDOK);
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        QWidget* focused = dialog.focusWidget();
        EXPECT_TRUE(focused == dialog.cmbDatabase || focused == dialog.cmbDatabase->lineEdit());
        EXPECT_EQ(dialog.cmbDatabase->currentText(), "KLDEMP");
        EXPECT_EQ(dialog.txtUserID->text(), "SCOTT");
        EXPECT_EQ(dialog.txtPassword->text(), "tiger");
        dialog.cmbDatabase->setEditText("KLDEMO");
        dialog.actOk->trigger();
        return dialog.result();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("KLDEMP", "SCOTT", "tiger", 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(connections(), QStringList { "SCOTT @ KLDEMO" });
}

TEST_F(LogonConnectTest, SavedPasswordIsReadOnlyForTheLogonAndNeverKeptInTheList)
{
    TLogonValues saved;
    saved.UserID = "SCOTT";
    saved.Database = "KLDEMO";
    saved.Password = "outdated";
    SaveLogonHistory({}, saved, true, true);
    ASSERT_EQ(storedSecret("DB000"), "outdated");

    testsupport::DialogScript script;
    script.window("TfrmLogon", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmLogon&>(shown);
        const QTreeWidgetItem* item = dialog.lstUserID->topLevelItem(0);
        for (int role = Qt::UserRole; role < Qt::UserRole + 16; ++role)
            EXPECT_NE(item->data(0, role).toString(), "outdated");
        EXPECT_TRUE(dialog.txtPassword->text().isEmpty()) << "the saved password stands in without being shown";
        EXPECT_TRUE(dialog.actOk->isEnabled());
        // changed in the store after the dialog opened: the logon reads what is stored when it is made
        EXPECT_EQ(secretStore().write(secretName("DB000"), "tiger"), platform::win::SecretStore::Status::Ok);
        dialog.actOk->trigger();
        return dialog.result();
    });
    EXPECT_TRUE(TfrmLogon::ShowWindow("KLDEMO", "SCOTT", {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(connections(), QStringList { "SCOTT @ KLDEMO" });
}

} // namespace

namespace {

// The demo database's helpers, on the database the logons of this suite use.
struct Db : EmbeddedTest
{
    using EmbeddedTest::agePassword;
    using EmbeddedTest::exec;
    using EmbeddedTest::logon;
    using EmbeddedTest::oraCode;
};

// A user whose password "Old1" has expired.
void expiredUser(const QString& name)
{
    const auto admin = Db::logon("KLADMIN", "kladmin");
    Db::exec(*admin, "CREATE USER " + name + " IDENTIFIED BY \"Old1\"");
    Db::exec(*admin, "GRANT CREATE SESSION TO " + name);
    Db::exec(*admin, "ALTER USER " + name + " PASSWORD EXPIRE");
}

} // namespace

TEST_F(LogonConnectTest, AnExpiredPasswordIsChangedAtTheLogonAndNeverSent)
{
    expiredUser("STALE1");
    platform::db::StatementLog log;
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("STALE1", "Old1", true));
    script.window("TfrmNewPassword", [](QDialog& shown) {
        auto& dialog = static_cast<TfrmNewPassword&>(shown);
        EXPECT_EQ(dialog.txtPassword1->echoMode(), QLineEdit::Password);
        dialog.txtPassword1->setText("New1");
        dialog.txtPassword2->setText("New2");
        dialog.accept();
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        dialog.txtPassword2->setText("New1");
        dialog.accept();
        return dialog.result();
    });
    script.message("パスワードが一致しません。", IDOK);
    EXPECT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(connections(), QStringList { "STALE1 @ KLDEMO" });
    auto* form = qobject_cast<TfrmObject*>(m_window->CurrentForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->dbsMain.params().password(), "New1");
    EXPECT_EQ(form->dbsBG.params().password(), "New1");
    EXPECT_FALSE(form->dbsMain.params().maskedLines().join('\n').contains("New1"));
    EXPECT_EQ(Db::oraCode([] { Db::logon("STALE1", "Old1"); }), 1017);
    EXPECT_EQ(Db::oraCode([] { Db::logon("STALE1", "New1"); }), 0);
    EXPECT_EQ(storedSecret(ReadSavedLogons().value(0).KeyName), "New1");
    EXPECT_FALSE(log.texts().join('\n').contains("New1"));
}

// A logon in the password's grace period tells the user the days left and opens the window.
TEST_F(LogonConnectTest, ALogonInThePasswordsGraceTimeWarnsAndLogsOn)
{
    const auto admin = Db::logon("KLADMIN", "kladmin");
    Db::exec(*admin, "CREATE PROFILE KL_GRACE LIMIT PASSWORD_LIFE_TIME 30 PASSWORD_GRACE_TIME 5");
    Db::exec(*admin, "CREATE USER AGING1 IDENTIFIED BY \"Old1\" PROFILE KL_GRACE");
    Db::exec(*admin, "GRANT CREATE SESSION TO AGING1");
    Db::agePassword("AGING1", 32);
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("AGING1", "Old1"));
    script.message("ORA-28002: the password will expire within 3 days", IDOK);
    EXPECT_TRUE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(connections(), QStringList { "AGING1 @ KLDEMO" });
}

TEST_F(LogonConnectTest, CancellingTheNewPasswordReportsTheExpiryAndAsksAgain)
{
    expiredUser("STALE2");
    testsupport::DialogScript script;
    script.window("TfrmLogon", typeLogon("STALE2", "Old1"));
    script.window("TfrmNewPassword", [](QDialog&) { return int(QDialog::Rejected); });
    script.message("ORA-28001", IDOK);
    script.window("TfrmLogon", [](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Db::oraCode([] { Db::logon("STALE2", "Old1"); }), 28001);
}
