#pragma once

#include <QString>

namespace testsupport {

// An unlocked keyring of the test run's own on the test program's private session bus, so that saved passwords
// never reach the user's keyring. The keyring is stopped by stopKeyring, or ends with the test program.
class PrivateSecretService
{
public:
    // Starts the keyring and waits until it answers. Returns why it could not, or an empty text when the secret
    // store is ready.
    static QString start();
    static void stopKeyring();
};

} // namespace testsupport
