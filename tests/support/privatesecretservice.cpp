#include "support/privatesecretservice.h"

#include "platform/win/secretstore.h"
#include "support/testenvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A bus that activates no services: only the keyring started here answers for secrets.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

QString g_busAddress;
std::unique_ptr<QProcess> g_keyring;

// Starts dbus-daemon as a child that is killed when this process ends, and reads the address it prints.
QString startBus()
{
    const QString configPath = testsupport::testFolders().home + "/session-bus.conf";
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(kBusConfig) < 0)
        return "cannot write " + configPath;
    config.close();

    const QByteArray configArgument = "--config-file=" + QFile::encodeName(configPath);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return "cannot make a pipe for dbus-daemon";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "cannot start dbus-daemon";
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out[1], STDOUT_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        ::execlp("dbus-daemon", "dbus-daemon", configArgument.constData(), "--nofork", "--print-address=1",
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray address;
    const QDeadlineTimer deadline(20000);
    char c = 0;
    while (!address.endsWith('\n')) {
        pollfd readable { out[0], POLLIN, 0 };
        if (::poll(&readable, 1, int(deadline.remainingTime())) <= 0 || ::read(out[0], &c, 1) != 1)
            break;
        address.append(c);
    }
    ::close(out[0]);
    if (!address.endsWith('\n'))
        return "dbus-daemon printed no address (is the dbus package installed?)";
    g_busAddress = QString::fromUtf8(address.trimmed());
    return {};
}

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
    if (g_busAddress.isEmpty()) {
        const QString error = startBus();
        if (!error.isEmpty())
            return error;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", g_busAddress.toUtf8());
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
