#pragma once

#include "connections/logonhistory.h"
#include "platform/registry/registry.h"
#include "platform/win/secretstore.h"
#include "shell/settings/klregistry.h"
#include "shell/settings/klsavedpassword.h"
#include "shell/settings/klscrambler.h"
#include "support/privatesecretservice.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <optional>

// The private keyring is started once, by the first suite that needs it (a second start in one process finds
// the store's session gone), and stopped when the test run ends.
class PrivateKeyringEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { testsupport::PrivateSecretService::stopKeyring(); }
};
inline ::testing::Environment* const g_privateKeyring
    = ::testing::AddGlobalTestEnvironment(new PrivateKeyringEnvironment);

// A fresh HKEY_CURRENT_USER with the settings unit on it and a private secret store without saved passwords.
class LogonFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_startError = testsupport::PrivateSecretService::start(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_startError.isEmpty()) << "no private secret store: " << s_startError.toStdString();
        testsupport::resetRegistry();
        InitializeSettingsUnit();
        ForgetPasswordState();
        for (int number = 0; number < 8; ++number)
            ASSERT_NE(secretStore().remove(secretName(SavedLogonKeyName(number))),
                platform::win::SecretStore::Status::Failed);
    }

    void TearDown() override
    {
        ForgetPasswordState();
        FinalizeSettingsUnit();
    }

    static const platform::win::SecretStore& secretStore()
    {
        static const platform::win::SecretStore store(QStringLiteral("Zentravik KL13"));
        return store;
    }

    // Where a saved connection's password is filed in the secret store.
    static QString secretName(const QString& keyName)
    {
        return SavedLogonsKey().mid(1) + u'\\' + keyName + QStringLiteral("\\Password");
    }

    static std::optional<QString> storedSecret(const QString& keyName)
    {
        const auto secret = secretStore().read(secretName(keyName));
        if (secret.status == platform::win::SecretStore::Status::Ok)
            return secret.text;
        return std::nullopt;
    }

    // A saved connection as an older version wrote it: the password scrambled in the registry.
    static void writeOldEntry(const QString& keyName, const QString& user, const QString& database,
        const QByteArray& password, int mode = 0, const QString& os = QStringLiteral("0"))
    {
        platform::registry::Registry reg;
        ASSERT_TRUE(reg.openKey(SavedLogonsKey() + u'\\' + keyName, true));
        reg.writeString(QStringLiteral("UserID"), user);
        reg.writeString(QStringLiteral("Database"), database);
        reg.writeString(QStringLiteral("Password"), QString::fromLatin1(ScrambleText(password)));
        reg.writeInteger(QStringLiteral("Mode"), mode);
        reg.writeString(QStringLiteral("OS"), os);
        reg.closeKey();
    }

    static void writeSort(const QString& sort)
    {
        platform::registry::Registry reg;
        ASSERT_TRUE(reg.openKey(SavedLogonsKey(), true));
        reg.writeString(QStringLiteral("Sort"), sort);
        reg.closeKey();
    }

    static std::optional<platform::registry::Value> storedValue(const QString& key, const QString& name)
    {
        platform::registry::Registry reg;
        if (!reg.openKey(key, false))
            return std::nullopt;
        return reg.value(name);
    }

    static QString storedText(const QString& key, const QString& name)
    {
        const auto value = storedValue(key, name);
        return value ? value->text : QString();
    }

    static QStringList keyNames(const QList<TSavedLogon>& logons)
    {
        QStringList names;
        for (const TSavedLogon& logon : logons)
            names << logon.KeyName;
        return names;
    }

    inline static QString s_startError;
};
