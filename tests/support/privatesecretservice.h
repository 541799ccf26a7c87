#pragma once

#include <QString>

namespace testsupport {

// A D-Bus session bus and an unlocked keyring of the test run's own, so that saved passwords never reach
// the user's keyring. The bus lives until the test process ends (the process's connection to it must not
// see it go, or the process is ended with it) and is then ended with the process; the keyring is stopped
// by stopKeyring.
class PrivateSecretService
{
public:
    // Starts the bus (once per process) and the keyring, and waits until the keyring answers. Returns why it
    // could not, or an empty text when the secret store is ready.
    static QString start();
    static void stopKeyring();
};

} // namespace testsupport
