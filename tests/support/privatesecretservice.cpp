#include "support/privatesecretservice.h"

#include "platform/win/secretstore.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>

namespace testsupport {

namespace {

std::unique_ptr<QProcess> g_keyring;

QString startKeyring()
{
    g_keyring = std::make_unique<QProcess>();
    g_keyring->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    g_keyring->setProcessChannelMode(QProcess::MergedChannels);
    g_keyring->start("gnome-keyring-daemon", { "--foreground", "--unlock", "--components=secrets" });
    if (!g_keyring->waitForStarted(10000))
        return "cannot start gnome-keyring-daemon (is the gnome-keyring package installed?)";
    g_keyring->write("keyring-of-the-tests");
    g_keyring->closeWriteChannel();

    const platform::win::SecretStore store("Zentravik KL13 test probe", std::chrono::seconds(5));
    const QDeadlineTimer deadline(30000);
    while (store.write("probe", "ready") != platform::win::SecretStore::Status::Ok) {
        if (g_keyring->state() == QProcess::NotRunning)
            return "gnome-keyring-daemon ended: " + QString::fromLocal8Bit(g_keyring->readAll());
        if (deadline.hasExpired())
            return "the keyring did not answer: " + store.lastError();
        QThread::msleep(50);
    }
    store.remove("probe");
    return {};
}

} // namespace

QString PrivateSecretService::start()
{
    return g_keyring ? QString() : startKeyring();
}

void PrivateSecretService::stopKeyring()
{
    if (!g_keyring)
        return;
    g_keyring->terminate();
    if (!g_keyring->waitForFinished(10000))
        g_keyring->kill();
    g_keyring.reset();
}

} // namespace testsupport
