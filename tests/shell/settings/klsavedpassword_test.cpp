#include "shell/settingsfixture.h"
#include "support/privatesecretservice.h"

#include "platform/win/secretstore.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"
#include "shell/settings/klscrambler.h"

#include <QSet>
#include <QStringEncoder>

// The suites without a secret store run on the test program's session bus before the one that starts a private
// keyring on it.

namespace {

const QString kPasswordRoot = QStringLiteral("\\Software\\Zentravik\\KL13");

TEST(ScramblerTest, LengthDependsOnThePaddedText)
{
    const std::pair<QByteArray, qsizetype> cases[] = { { "", 0 }, { "a", 132 }, { QByteArray(64, 'x'), 132 },
        { QByteArray(65, 'x'), 134 }, { QByteArray(100, 'x'), 204 } };
    for (const auto& [plain, length] : cases)
        EXPECT_EQ(ScrambleText(plain).size(), length) << plain.size();
}

TEST(ScramblerTest, RoundTripGivesThePasswordWithoutOuterBlanks)
{
    QByteArray printable;
    for (char c = '!'; printable.size() < 64; ++c)
        printable.append(c);
    const std::pair<QByteArray, QByteArray> cases[] = { { "a", "a" }, { "tiger", "tiger" },
        { "P@ss w0rd!", "P@ss w0rd!" }, { printable, printable }, { "tiger   ", "tiger" }, { "  lead", "lead" },
        { QByteArray(90, 'z'), QByteArray(90, 'z') }, { "\x83\x70\x83\x58", "\x83\x70\x83\x58" } };
    for (const auto& [plain, back] : cases)
        EXPECT_EQ(UnscrambleText(ScrambleText(plain)), back) << plain.constData();
}

TEST(ScramblerTest, EachScramblingDiffersAndUsesSixteenSymbols)
{
    QSet<char> symbols;
    QSet<QByteArray> forms;
    for (int i = 0; i < 50; ++i) {
        const QByteArray scrambled = ScrambleText("scott");
        forms.insert(scrambled);
        for (char c : scrambled)
            symbols.insert(c);
        EXPECT_EQ(UnscrambleText(scrambled), "scott");
    }
    EXPECT_GT(forms.size(), 1);
    EXPECT_EQ(ScrambleText("scott") == ScrambleText("scott"), false) << "two scramblings in a row differ";
    EXPECT_LE(symbols.size(), 16);
}

TEST(ScramblerTest, TextsItDidNotMakeGiveNothingOrSomething)
{
    EXPECT_EQ(UnscrambleText(""), "");
    EXPECT_EQ(UnscrambleText("KLZ7Q"), "");
    QByteArray broken = ScrambleText("tiger");
    broken[10] = '#';
    EXPECT_EQ(UnscrambleText(broken), "");
}

class PasswordTest : public SettingsFixture
{
protected:
    // Passwords as an older version kept them in the registry.
    static void writeOldPasswords()
    {
        QStringEncoder cp932("CP932");
        ASSERT_TRUE(cp932.isValid());
        writeString(kPasswordRoot + "\\EXPORT", "Pass", QString::fromLatin1(ScrambleText("tiger")));
        writeString(kPasswordRoot + "\\TRACE", "PlanPass",
            QString::fromLatin1(ScrambleText(cp932.encode(QStringLiteral("パス1")))));
        writeString(kPasswordRoot + "\\DBTEST", "Password", "plain old");
    }
};

class PasswordWithoutSecretStoreTest : public PasswordTest
{
protected:
    void SetUp() override
    {
        PasswordTest::SetUp();
        ASSERT_EQ(platform::win::SecretStore("probe").read("probe").status, platform::win::SecretStore::Status::Failed)
            << "this suite needs a session without a secret store";
        TakePasswordNotices();
    }
};

TEST_F(PasswordWithoutSecretStoreTest, OldRegistryPasswordsAreRead)
{
    writeOldPasswords();
    LoadSettings();
    EXPECT_EQ(GlobalExpOption.Pass, "tiger");
    EXPECT_EQ(GlobalTrcOption.PlanPass, "パス1");
    EXPECT_EQ(GlobalDBTestOption.Password, "plain old");
    EXPECT_EQ(GlobalImpOption.Pass, "");
}

TEST_F(PasswordWithoutSecretStoreTest, PasswordIsNotSavedAndTheUserIsTold)
{
    writeOldPasswords();
    LoadSettings();
    GlobalLoadOption.Pass = "new secret";
    ASSERT_TRUE(SaveSettings());

    const QStringList notices = TakePasswordNotices();
    // one notice for all the passwords, naming none of the keys they are filed under
    ASSERT_EQ(notices.size(), 1) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices.first().startsWith("パスワードは保存されませんでした。"));
    EXPECT_FALSE(notices.first().contains(u'\\'));
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
    for (const auto& [key, name] :
        { std::pair { "LOADER", "Pass" }, { "EXPORT", "Pass" }, { "TRACE", "PlanPass" }, { "DBTEST", "Password" } })
        EXPECT_FALSE(storedValue(kPasswordRoot + "\\" + key, name).has_value())
            << key << " keeps no copy in the registry";

    restart();
    EXPECT_EQ(GlobalLoadOption.Pass, "");
    EXPECT_EQ(GlobalExpOption.Pass, "");
}

TEST_F(PasswordWithoutSecretStoreTest, NothingToSaveGivesNoNotice)
{
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
}

class PasswordInSecretStoreTest : public PasswordTest
{
protected:
    static void SetUpTestSuite() { s_startError = testsupport::PrivateSecretService::start(); }
    static void TearDownTestSuite() { testsupport::PrivateSecretService::stopKeyring(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_startError.isEmpty()) << "no private secret store: " << s_startError.toStdString();
        PasswordTest::SetUp();
        const platform::win::SecretStore store("Zentravik KL13");
        for (const char* secret : { "EXPORT\\Pass", "IMPORT\\Pass", "EXPORT_DP\\Pass", "IMPORT_DP\\Pass",
                 "LOADER\\Pass", "TRACE\\PlanPass", "DBTEST\\Password" })
            ASSERT_NE(store.remove("Software\\Zentravik\\KL13\\" + QString(secret)),
                platform::win::SecretStore::Status::Failed);
        TakePasswordNotices();
    }

    static QString s_startError;
};
QString PasswordInSecretStoreTest::s_startError;

TEST_F(PasswordInSecretStoreTest, PasswordComesBackExactlyAndNeverReachesTheRegistry)
{
    LoadSettings();
    const QString password = QStringLiteral("  pa ss\t漢字é€😀  ");
    GlobalImpdpOption.Pass = password;
    GlobalDBTestOption.Password = " dbtest ";
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
    EXPECT_FALSE(storedValue(kPasswordRoot + "\\IMPORT_DP", "Pass").has_value());
    EXPECT_FALSE(storedValue(kPasswordRoot + "\\DBTEST", "Password").has_value());

    restart();
    EXPECT_EQ(GlobalImpdpOption.Pass, password);
    EXPECT_EQ(GlobalDBTestOption.Password, " dbtest ");
}

TEST_F(PasswordInSecretStoreTest, OldRegistryPasswordsMoveToTheStore)
{
    writeOldPasswords();
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
    EXPECT_FALSE(storedValue(kPasswordRoot + "\\EXPORT", "Pass").has_value());
    EXPECT_FALSE(storedValue(kPasswordRoot + "\\TRACE", "PlanPass").has_value());

    restart();
    EXPECT_EQ(GlobalExpOption.Pass, "tiger");
    EXPECT_EQ(GlobalTrcOption.PlanPass, "パス1");
    EXPECT_EQ(GlobalDBTestOption.Password, "plain old");
}

TEST_F(PasswordInSecretStoreTest, StoredPasswordWinsOverARegistryCopy)
{
    LoadSettings();
    GlobalExpOption.Pass = "from the store";
    ASSERT_TRUE(SaveSettings());
    writeOldPasswords();

    restart();
    EXPECT_EQ(GlobalExpOption.Pass, "from the store");
}

TEST_F(PasswordInSecretStoreTest, ClearedPasswordLeavesTheStore)
{
    LoadSettings();
    GlobalExpdpOption.Pass = "to be cleared";
    ASSERT_TRUE(SaveSettings());
    restart();
    ASSERT_EQ(GlobalExpdpOption.Pass, "to be cleared");

    GlobalExpdpOption.Pass.clear();
    ASSERT_TRUE(SaveSettings());
    restart();
    EXPECT_EQ(GlobalExpdpOption.Pass, "");
    EXPECT_EQ(platform::win::SecretStore("Zentravik KL13").read("Software\\Zentravik\\KL13\\EXPORT_DP\\Pass").status,
        platform::win::SecretStore::Status::NotFound);
}

TEST_F(PasswordInSecretStoreTest, DeferredReadsComeInPerSectionAndASaveBeforeThemKeepsTheStoredPasswords)
{
    LoadSettings();
    GlobalExpOption.Pass = "stored";
    ASSERT_TRUE(SaveSettings());
    writeString(kPasswordRoot + "\\DBTEST", "Password", "plain old");

    ForgetPasswordState();
    ReleaseOptionRecords();
    {
        const TklDeferredPasswordReads later;
        LoadSettings();
    }
    EXPECT_EQ(GlobalExpOption.Pass, "") << "not read yet";
    EXPECT_EQ(GlobalDBTestOption.Password, "");
    ReadSavedPasswords(ExpOptionSection());
    EXPECT_EQ(GlobalExpOption.Pass, "stored");
    EXPECT_EQ(GlobalDBTestOption.Password, "") << "another section's password stays unread";
    GlobalExpOption.Pass = "typed in the window";
    ReadSavedPasswords(ExpOptionSection());
    EXPECT_EQ(GlobalExpOption.Pass, "typed in the window") << "a password is read once";
    ReadSavedPasswords(DBTestOptionSection());
    EXPECT_EQ(GlobalDBTestOption.Password, "plain old") << "the registry copy";
    LoadSettings();
    EXPECT_EQ(GlobalExpOption.Pass, "stored") << "read at once outside a deferral";

    ForgetPasswordState();
    ReleaseOptionRecords();
    {
        const TklDeferredPasswordReads later;
        LoadSettings();
    }
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(TakePasswordNotices().isEmpty());
    restart();
    EXPECT_EQ(GlobalExpOption.Pass, "stored") << "the save read the deferred passwords before writing";
    EXPECT_EQ(GlobalDBTestOption.Password, "plain old");
}

} // namespace
