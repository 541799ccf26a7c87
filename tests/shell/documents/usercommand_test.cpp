// The user-command files: their document, their order and the shortcut code they store.
#include "../settingsfixture.h"

#include "shell/documents/kldoc.h"
#include "shell/documents/usercommand.h"

#include <QDir>
#include <QFile>

namespace {

class UserCommandFileTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        QDir(UserCommandFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(UserCommandFolder()).removeRecursively();
        SettingsFixture::TearDown();
    }

    static void writeRaw(const QString& name, const QByteArray& text)
    {
        QDir().mkpath(UserCommandFolder());
        QFile file(UserCommandFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(UserCommandFileTest, ACommandReadsBackAsItWasWrittenLineBreaksAndQuotesIncluded)
{
    TUserCommand command;
    command.Seq = 7;
    command.Name = "STATS";
    command.ShortCut = 0x4000 | 0x2000 | 'S';
    command.Dialog = true;
    command.IgnoreError = true;
    command.SQL = "BEGIN\r\n  DBMS_OUTPUT.PUT_LINE('<&NAME> \"x\"');\r\nEND;";
    WriteUserCommand(command);
    EXPECT_EQ(UserCommandNames(), QStringList({ "STATS" }));
    const std::optional<QDomElement> element = ReadUserCommandElement("STATS", KlDocMissingVersion);
    ASSERT_TRUE(element && !element->isNull());
    const TUserCommand read = UserCommandOf(*element);
    EXPECT_EQ(read.Seq, 7);
    EXPECT_EQ(read.ShortCut, command.ShortCut);
    EXPECT_TRUE(read.Dialog);
    EXPECT_FALSE(read.SqlWindow);
    EXPECT_TRUE(read.IgnoreError);
    EXPECT_EQ(read.SQL, command.SQL);
    EXPECT_EQ(UserCommandShortCut(read.ShortCut), QKeySequence("Ctrl+Shift+S"));
}

TEST_F(UserCommandFileTest, AMissingVersionIsAcceptedOrRefusedAsTheReaderSays)
{
    writeRaw("NOVERSION", "<KLDOC><USERCMD SEQ=\"4\"/></KLDOC>");
    writeRaw("NEWER", "<KLDOC KLDOC-VERSION=\"3\"><USERCMD SEQ=\"4\"/></KLDOC>");
    writeRaw("BROKEN", "<KLDOC KLDOC-VERSION=\"2\"><USERCMD SEQ=\"4\"");
    EXPECT_EQ(UserCommandSeq("NOVERSION", 0), 4);
    EXPECT_EQ(UserCommandSeq("NOVERSION", KlDocMissingVersion), 0);
    EXPECT_EQ(UserCommandSeq("NEWER", 0), 0);
    EXPECT_EQ(UserCommandSeq("BROKEN", 0), 0);
    EXPECT_THROW(ReadUserCommandElement("NEWER", 0), std::runtime_error);
}

TEST_F(UserCommandFileTest, FilesOrFoldersOthersMayWriteAreRefused)
{
    TUserCommand command;
    command.Name = "X";
    command.SQL = "SELECT 1 FROM DUAL";
    WriteUserCommand(command);
    const QString file = UserCommandFile("X");
    EXPECT_NO_THROW(CheckUserCommandFile(file));
    const QFileDevice::Permissions permissions = QFile::permissions(file);
    for (const QFileDevice::Permission extra : { QFileDevice::WriteGroup, QFileDevice::WriteOther }) {
        QFile::setPermissions(file, permissions | extra);
        EXPECT_THROW(CheckUserCommandFile(file), std::runtime_error);
        EXPECT_EQ(UserCommandSeq("X", 0), 0);
    }
    QFile::setPermissions(file, permissions);
    const QFileDevice::Permissions folder = QFile::permissions(UserCommandFolder());
    QFile::setPermissions(UserCommandFolder(), folder | QFileDevice::WriteOther);
    EXPECT_THROW(CheckUserCommandFile(file), std::runtime_error);
    QFile::setPermissions(UserCommandFolder(), folder);
}

TEST(UserCommandOrderTest, NumbersOrderTheListAndTheExchangeSortDecidesEqualOnes)
{
    QList<TUserCommandEntry> list = { { "c", 1 }, { "a", 2 }, { "B", 1 } };
    SortUserCommands(list);
    QStringList names;
    for (const TUserCommandEntry& entry : list)
        names.append(entry.Name);
    EXPECT_EQ(names, QStringList({ "B", "c", "a" }));

    QList<TUserCommandEntry> two = { { "X", 2 }, { "Y", 1 } };
    SortUserCommands(two);
    EXPECT_EQ(two.first().Name, "Y");
}

TEST(UserCommandShortCutTest, CodesAndShortcutsConvertBothWays)
{
    const std::pair<int, const char*> cases[] = {
        { 0x4000 | 'Q', "Ctrl+Q" },
        { 0x8000 | 0x2000 | 0x71, "Shift+Alt+F2" },
        { 0x2E, "Del" },
        { 0x4000 | '5', "Ctrl+5" },
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(UserCommandShortCut(code), QKeySequence(QString::fromLatin1(text))) << text;
        EXPECT_EQ(UserCommandShortCutCode(QKeySequence(QString::fromLatin1(text))), code) << text;
    }
    EXPECT_TRUE(UserCommandShortCut(0).isEmpty());
    EXPECT_EQ(UserCommandShortCutCode(QKeySequence()), 0);
}

} // namespace
