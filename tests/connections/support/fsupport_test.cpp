#include "../fobjectfixture.h"

#include "connections/support/fsupport.h"
#include "platform/win/filebitness.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::DialogScript;

namespace {

class SupportTest : public ConnectionWindowTest
{
};

QStringList linesAfter(const QStringList& lines, const QString& heading)
{
    const qsizetype at = lines.indexOf(heading);
    return at < 0 ? QStringList() : lines.mid(at + 1);
}

TEST_F(SupportTest, WithoutAConnectionTheTextEndsWithTheRequestToConnect)
{
    OciDllPath = "libclntsh.so";
    const QStringList lines = SupportInformation();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.first(), "【Kelvara情報】");
    EXPECT_EQ(lines.mid(lines.size() - 5),
        QStringList({ "【接続情報】", "現在データベースに接続していません。", "",
            "※KLサポートに当情報をお送りの際はエラーが発生したユーザーで接続し、",
            "　接続情報を表示していただければ幸いです。" }));
    EXPECT_TRUE(lines.contains("KLのビット数    ：64ビット")) << "the test program is a 64-bit ELF file";
    EXPECT_TRUE(lines.contains("libclntshのパス      ：Unknown")) << "a bare library name is no path";
    EXPECT_TRUE(lines.contains("UAC             ：未実装"));
}

TEST_F(SupportTest, EveryOpenConnectionGetsItsBlockWithItsServer)
{
    scott();
    kladmin();
    const QStringList lines = SupportInformation();
    EXPECT_FALSE(lines.contains("【接続情報】"));
    const QStringList first = linesAfter(lines, "【接続情報1】");
    const QStringList second = linesAfter(lines, "【接続情報2】");
    ASSERT_GE(first.size(), 10);
    ASSERT_GE(second.size(), 10);
    QStringList users { first[0], second[0] };
    users.sort();
    EXPECT_EQ(users, QStringList({ "ユーザー名         ：KLADMIN", "ユーザー名         ：SCOTT" }));
    const QStringList& admin = first[0].endsWith("KLADMIN") ? first : second;
    const QStringList& scottBlock = first[0].endsWith("SCOTT") ? first : second;
    EXPECT_EQ(admin[3], "ユーザー権限       ：DBA以上");
    EXPECT_EQ(scottBlock[3], "ユーザー権限       ：DBA未満");
    EXPECT_EQ(scottBlock[4], "接続文字コード     ：AL32UTF8");
    EXPECT_EQ(scottBlock[5], "接続先             ：通常接続");
    EXPECT_EQ(scottBlock[6], "DB種別             ：通常");
    EXPECT_TRUE(
        scottBlock[7].startsWith("サーバー文字コード ：NLS_CHARACTERSET = AL32UTF8 / NLS_NCHAR_CHARACTERSET = "))
        << scottBlock[7].toStdString();
    EXPECT_FALSE(scottBlock[7].endsWith("Unknown"));
    EXPECT_EQ(scottBlock[8], "Oracleバージョン   ：");
    EXPECT_EQ(scottBlock[9], "    Unknown") << "SCOTT may not read V$VERSION";
    EXPECT_EQ(admin[9], "    Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production");
}

TEST(SupportText, PathFoldersAndFileBitness)
{
    EXPECT_EQ(PathFolders("/usr/bin:/bin"), QStringList({ "/usr/bin", "/bin" }));
    EXPECT_EQ(PathFolders("/usr/bin:/bin:"), QStringList({ "/usr/bin", "/bin" }));
    EXPECT_EQ(PathFolders(""), QStringList());

    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_EQ(platform::win::ExecutableBits(write("elf32",
                  QByteArray("\x7F"
                             "ELF\x01\x01\x01",
                      7)
                      + QByteArray(60, '\0'))),
        32);
    EXPECT_EQ(platform::win::ExecutableBits(write("elf64",
                  QByteArray("\x7F"
                             "ELF\x02\x01\x01",
                      7)
                      + QByteArray(60, '\0'))),
        64);
    EXPECT_EQ(platform::win::ExecutableBits(write("text", "just text, with 00 50 45 00 00 64 86 in it")), 0);
    EXPECT_EQ(platform::win::ExecutableBits(write("short",
                  "\x7F"
                  "EL")),
        0);
    EXPECT_EQ(platform::win::ExecutableBits(dir.filePath("missing")), 0);
}

TEST_F(SupportTest, SaveAppendsTxtWritesTheAnsiCodePageAndRemembersTheFolder)
{
    QTemporaryDir dir;
    TfrmSupport window;
    EXPECT_TRUE(window.txtSupport->isReadOnly());
    {
        DialogScript script;
        script.saveFile("名前を付けて保存", dir.filePath("support"));
        script.message("ファイルに出力しました。", IDOK);
        window.actSaveFileExecute();
    }
    QFile saved(dir.filePath("support.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QStringDecoder decode("Shift_JIS");
    const QString text = decode(saved.readAll());
    EXPECT_TRUE(text.startsWith("【Kelvara情報】\r\n"));
    EXPECT_EQ(GlobalOption.FileDir, dir.path() + "/");
    {
        DialogScript script;
        script.saveFile("名前を付けて保存", dir.filePath("support.log"));
        script.message("ファイルに出力しました。", IDOK);
        window.actSaveFileExecute();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("support.log")));
    EXPECT_FALSE(QFile::exists(dir.filePath("support.log.txt")));
}

} // namespace
