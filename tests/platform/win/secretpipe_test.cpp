#include "platform/win/secretpipe.h"
#include "platform/win/terminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::win::SecretPipe;

TEST(SecretPipeTest, ReaderGetsTheSecretOnceAndThePipeIsGone)
{
    SecretPipe* pipe = SecretPipe::create("logon.sql", "CONNECT scott/tiger@KLDEMO\n");
    ASSERT_NE(pipe, nullptr);
    const QString path = pipe->path();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    QSignalSpy finished(pipe, &SecretPipe::finished);
    QByteArray received;
    QThread* reader = QThread::create([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            received = file.readAll();
    });
    reader->start();
    ASSERT_TRUE(finished.wait(5000));
    reader->wait();
    delete reader;
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(received, "CONNECT scott/tiger@KLDEMO\n");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

TEST(SecretPipeTest, UnreadPipeIsRemovedAfterTheWait)
{
    SecretPipe* pipe = SecretPipe::create("logon.sql", "secret", 200);
    ASSERT_NE(pipe, nullptr);
    const QString path = pipe->path();
    QSignalSpy finished(pipe, &SecretPipe::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

TEST(TerminalTest, EachTerminalGetsItsOwnCommandOption)
{
    const QStringList args { "/nolog", "@/tmp/x/logon.sql" };
    EXPECT_EQ(platform::win::terminalCommandFor("/usr/bin/xterm", "/opt/sqlplus", args),
        QStringList({ "/usr/bin/xterm", "-e", "/opt/sqlplus", "/nolog", "@/tmp/x/logon.sql" }));
    EXPECT_EQ(platform::win::terminalCommandFor("/usr/bin/gnome-terminal", "/opt/sqlplus", args),
        QStringList({ "/usr/bin/gnome-terminal", "--", "/opt/sqlplus", "/nolog", "@/tmp/x/logon.sql" }));
    EXPECT_EQ(platform::win::terminalCommandFor("xfce4-terminal", "sqlplus", {}),
        QStringList({ "xfce4-terminal", "-x", "sqlplus" }));
}
