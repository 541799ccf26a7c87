#include "shell/mainwindow/klcmdline.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase
{
    const char* name;
    QStringList params;
    TCommandLine expected;
};

TCommandLine logon(const char* user, const char* password, const char* database, int mode = 0)
{
    TCommandLine cmd;
    cmd.User = QString::fromUtf8(user);
    cmd.Password = QString::fromUtf8(password);
    cmd.Database = QString::fromUtf8(database);
    cmd.ConnectMode = mode;
    return cmd;
}

TCommandLine with(TCommandLine cmd, auto change)
{
    change(cmd);
    return cmd;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, Parses)
{
    const CommandLineCase& c = GetParam();
    const TCommandLine got = ParseCommandLine(c.params);
    EXPECT_EQ(got.User, c.expected.User);
    EXPECT_EQ(got.Password, c.expected.Password);
    EXPECT_EQ(got.Database, c.expected.Database);
    EXPECT_EQ(got.ConnectMode, c.expected.ConnectMode);
    EXPECT_EQ(got.CharSet, c.expected.CharSet);
    EXPECT_EQ(got.AccessPoint, c.expected.AccessPoint);
    EXPECT_EQ(got.DBVersion, c.expected.DBVersion);
    EXPECT_EQ(got.Debug, c.expected.Debug);
}

const CommandLineCase kCases[] = {
    { "NothingGiven", {}, {} },
    { "UnknownParametersIgnored", { "scott", "-x", "/X=1", "/SYSDBAX", "/DEBUG" }, {} },
    { "FullLogonWithSeparateSysdba", { "/U=scott/tiger@orcl", "/SYSDBA" }, logon("scott", "tiger", "orcl", 1) },
    { "UserAtDatabaseHasNoPassword", { "/U=scott@orcl" }, logon("scott", "", "orcl") },
    { "LowerCasePrefixKeepsValueCase", { "/u=Scott/Tiger@Db" }, logon("Scott", "Tiger", "Db") },
    { "UserOnly", { "/U=scott" }, logon("scott", "", "") },
    { "PasswordWithoutDatabase", { "/U=scott/tiger" }, logon("scott", "tiger", "") },
    { "PasswordCutAtFirstAt", { "/U=u/p@a@b" }, logon("u", "p", "a@b") },
    { "SecondLogonReplacesAllParts", { "/U=a/b@c", "/U=x" }, logon("x", "", "") },
    { "LaterModeOverrides", { "/SYSOPER", "/sysdba" }, logon("", "", "", 1) },
    { "Sysoper", { "/sysoper" }, logon("", "", "", 2) },
    { "CharsetInUpperCase", { "/charset=ja16sjis" }, with(TCommandLine {}, [](auto& c) { c.CharSet = "JA16SJIS"; }) },
    { "AnyRdsPrefix", { "/rdsWhatever" }, with(TCommandLine {}, [](auto& c) { c.AccessPoint = 1; }) },
    { "RdsStaysSet", { "/RDS", "/U=a" }, with(logon("a", "", ""), [](auto& c) { c.AccessPoint = 1; }) },
    { "Version", { "/V=121" }, with(TCommandLine {}, [](auto& c) { c.DBVersion = 121; }) },
    { "VersionNotANumber", { "/v=abc" }, {} },
    { "LaterVersionNotANumberGivesZero", { "/V=90200", "/V=x" }, {} },
    { "Debug", { "/d" }, with(TCommandLine {}, [](auto& c) { c.Debug = true; }) },
};

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

// The arguments as the system lays them out for a process (one block of strings, each ended by a zero byte), read
// back as another user's process list reads them: the zero bytes as separators.
TEST(CommandLinePasswordTest, ThePasswordLeavesTheArgumentsAfterTheyAreRead)
{
    const struct
    {
        QStringList arguments;
        QString shown; // the arguments after the program name, blanked
    } cases[] = {
        { { "/U=SCOTT/tiger@KLDEMO", "/SYSDBA" }, "/U=SCOTT/@KLDEMO /SYSDBA" },
        { { "/u=Scott/Tiger", "/U=a/p@a@b" }, "/u=Scott/ /U=a/@a@b" },
        { { "/U=scott@orcl", "/U=ユーザー/秘密の語@DB" }, "/U=scott@orcl /U=ユーザー/@DB" },
        { { "/charset=x/y@z", "/U=a/@b" }, "/charset=x/y@z /U=a/@b" },
    };
    for (const auto& c : cases) {
        QByteArray block("kl13");
        QList<qsizetype> starts;
        for (const QString& argument : c.arguments) {
            block.append('\0');
            starts.append(block.size());
            block.append(argument.toUtf8());
        }
        block.append('\0');
        std::vector<char*> argv { block.data() };
        for (const qsizetype start : starts)
            argv.push_back(block.data() + start);
        const TCommandLine before = ParseCommandLine(c.arguments);
        BlankCommandLinePasswords(int(argv.size()), argv.data());
        QStringList shown = QString::fromUtf8(block).split(QChar(0), Qt::SkipEmptyParts);
        shown.removeFirst();
        EXPECT_EQ(shown.join(' '), c.shown);
        if (!before.Password.isEmpty())
            EXPECT_FALSE(QString::fromUtf8(block).contains(before.Password)) << c.shown.toStdString();
    }
}

} // namespace
