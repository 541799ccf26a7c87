#include "shell/settings/klsavedpassword.h"

#include "platform/win/secretstore.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klscrambler.h"

#include <QStringDecoder>

#include <map>
#include <set>
#include <utility>

namespace {

using platform::win::SecretStore;

const auto kSecretService = QStringLiteral("Zentravik KL13");
// The longest a read waits for the desktop's keyring; a keyring that has not answered by then counts as
// not available.
constexpr std::chrono::seconds kKeyringWait { 3 };
// The code page older versions converted passwords to before scrambling them.
constexpr auto kOldPasswordCodePage = "CP932";

const char* const kNotSavedNotice = "パスワードは保存されませんでした。パスワードを安全に保管する"
                                    "デスクトップのキーリングが利用できません。次回、もう一度入力してください。";

// What this run last read or saved for a password, to leave an unchanged one alone.
struct KnownPassword
{
    QString text;
    bool registryCopy = false;
};

struct PasswordState
{
    std::map<QString, KnownPassword> known; // by upper-case secret name
    QStringList notices;
    bool deferReads = false;
    std::set<QString> unread; // upper-case secret names whose reading was left for later
};

PasswordState& state()
{
    static PasswordState s;
    return s;
}

const SecretStore& secretStore()
{
    static const SecretStore store(kSecretService, kKeyringWait);
    return store;
}

// The registry path of the value without the leading separator, e.g. "Software\Zentravik\KL13\EXPORT\Pass".
QString secretName(const TklRegistry& registry, const QString& valueName)
{
    QString key = registry.currentPath();
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    return key + u'\\' + valueName;
}

QString oldRegistryPassword(const TklRegistry& registry, const QString& valueName, TklOldPasswordForm oldForm)
{
    const QString stored = registry.GetString(valueName, {});
    if (oldForm == TklOldPasswordForm::Plain || stored.isEmpty())
        return stored;
    QStringDecoder decoder(kOldPasswordCodePage);
    return decoder.isValid() ? decoder.decode(UnscrambleText(stored.toLatin1())) : QString();
}

// The secret store's password, else the one the registry held; remembered as read.
QString readPassword(const QString& secret, bool registryCopy, const QString& registryPassword)
{
    const SecretStore::Secret stored = secretStore().read(secret);
    const QString password = stored.status == SecretStore::Status::Ok ? stored.text : registryPassword;
    state().unread.erase(secret.toUpper());
    state().known[secret.toUpper()] = { password, registryCopy };
    return password;
}

} // namespace

QString ReadSavedPassword(const TklRegistry& registry, const QString& valueName, TklOldPasswordForm oldForm)
{
    return readPassword(secretName(registry, valueName), registry.valueExists(valueName),
        oldRegistryPassword(registry, valueName, oldForm));
}

void WriteSavedPassword(TklRegistry& registry, const QString& valueName, const QString& password)
{
    const QString secret = secretName(registry, valueName);
    auto& known = state().known;
    const auto it = known.find(secret.toUpper());
    if (it != known.end() && it->second.text == password && !it->second.registryCopy)
        return;

    registry.deleteValue(valueName);
    const SecretStore::Status status
        = password.isEmpty() ? secretStore().remove(secret) : secretStore().write(secret, password);
    const bool kept
        = status == SecretStore::Status::Ok || (password.isEmpty() && status == SecretStore::Status::NotFound);
    // A password the store would not take is not offered to it again (at the program's end) until it changes: the
    // user was told it was not saved.
    known[secret.toUpper()] = { password, false };
    if (!kept && !password.isEmpty())
        state().notices << QString::fromUtf8(kNotSavedNotice);
}

QStringList TakePasswordNotices()
{
    QStringList notices = std::exchange(state().notices, {});
    notices.removeDuplicates();
    return notices;
}

void ShowPasswordNotices()
{
    for (const QString& notice : TakePasswordNotices())
        ShowMessageBox(notice, MB_OK | MB_ICONWARNING);
}

void ForgetPasswordState()
{
    state() = PasswordState {};
}

TklDeferredPasswordReads::TklDeferredPasswordReads()
{
    state().deferReads = true;
}

TklDeferredPasswordReads::~TklDeferredPasswordReads()
{
    state().deferReads = false;
}

bool IsPasswordReadDeferred(const TklRegistry& registry, const QString& valueName)
{
    return state().unread.contains(secretName(registry, valueName).toUpper());
}

TklSettingValue PasswordValue(const QString& name, QString& field, TklOldPasswordForm oldForm)
{
    const auto load = [name, &field, oldForm](const TklRegistry& r) {
        if (!state().deferReads) {
            field = ReadSavedPassword(r, name, oldForm);
            return;
        }
        field.clear();
        state().unread.insert(secretName(r, name).toUpper());
    };
    return { name, load, [name, &field](TklRegistry& r) { WriteSavedPassword(r, name, field); } };
}
