#pragma once

#include "shell/settings/klsettingsection.h"

// Saved passwords live in the desktop's secret store (a read waits at most 3 seconds for it, a save for its answer,
// since the store may first ask the user to unlock or create the keyring), filed under
// the registry key and value name they belong to. Older versions kept them in the registry value itself; such a copy is
// still read when the store has none, and removed when the password is saved again.

enum class TklOldPasswordForm { Scrambled, Plain };

// The saved password of a value of the registry's current key: the secret store's, else the registry's
// (unscrambled when it was kept scrambled), else empty.
QString ReadSavedPassword(const TklRegistry& registry, const QString& valueName, TklOldPasswordForm oldForm);

// Saves the password of a value of the registry's current key in the secret store (an empty password
// removes it) and removes the registry copy. A password unchanged since it was last read or saved is left
// as it is. When the store cannot take it, the password is not saved, a notice for the user is kept and the same
// password is not offered to the store again.
void WriteSavedPassword(TklRegistry& registry, const QString& valueName, const QString& password);

// The notices about passwords that could not be saved, each given once; the caller shows them to the user.
QStringList TakePasswordNotices();

// Shows the notices about passwords that could not be saved; called right after saving.
void ShowPasswordNotices();

// Forgets what was read and saved, the reads left for later and any notices (the program's end).
void ForgetPasswordState();

// While one lives, the password fields of option records that are loaded are left empty and marked as not read: the
// start-up neither waits for the secret store nor loads its client. A window that shows a record's password reads
// the record's unread ones first (ReadSavedPasswords of kloption.h), and so does a save of the settings.
class TklDeferredPasswordReads
{
public:
    TklDeferredPasswordReads();
    ~TklDeferredPasswordReads();
    TklDeferredPasswordReads(const TklDeferredPasswordReads&) = delete;
    TklDeferredPasswordReads& operator=(const TklDeferredPasswordReads&) = delete;
};

// Whether the password of a value of the registry's current key was loaded without being read.
bool IsPasswordReadDeferred(const TklRegistry& registry, const QString& valueName);

// A password field of an option record, read and written through the functions above.
TklSettingValue PasswordValue(const QString& name, QString& field, TklOldPasswordForm oldForm);
