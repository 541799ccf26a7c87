// The user commands of a connection window: placeholders filled per selected object, the walk over the
// selection, and the main window's user-command menu they come from.
#include "../fobjectfixture.h"

#include "connections/commands/commandplaceholders.h"
#include "connections/commands/objectusercommands.h"
#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "platform/db/recorder.h"
#include "shell/documents/usercommand.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/usercommandmenu.h"
#include "shell/sqlquoting.h"
#include "support/dialogscript.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

struct PlaceholderCase
{
    const char* sql;
    QStringList values;
    const char* expected;
};

TEST(CommandPlaceholdersTest, ValuesGoInAsTheirPlaceInTheStatementNeeds)
{
    const QStringList emp = { "EMP", "SCOTT", "TABLE" };
    const QStringList six = { "EMP", "SCOTT", "TABLE", "VALID", "2026/12/15", "D5", "LAST" };
    const PlaceholderCase cases[] = {
        { "ANALYZE TABLE &OWNER.&NAME COMPUTE STATISTICS", emp, "ANALYZE TABLE SCOTT.EMP COMPUTE STATISTICS" },
        { "ANALYZE TABLE &owner.&name", emp, "ANALYZE TABLE SCOTT.EMP" },
        { "SELECT * FROM &1.&0", emp, "SELECT * FROM SCOTT.EMP" },
        { "ALTER &TYPE &NAME COMPILE", { "PKG", "SCOTT", "PACKAGE BODY" }, "ALTER PACKAGE BODY PKG COMPILE" },
        { "DROP TABLE &OWNER.&NAME", { "O'Hara", "SCOTT", "TABLE" }, "DROP TABLE SCOTT.\"O'Hara\"" },
        { "SELECT '&NAME' FROM DUAL", { "O'Hara", "SCOTT", "TABLE" }, "SELECT 'O''Hara' FROM DUAL" },
        { "DROP TABLE &NAME", { "MY TABLE; DROP USER X", "SCOTT", "TABLE" }, "DROP TABLE \"MY TABLE; DROP USER X\"" },
        { "SELECT * FROM &NAME", { "社員", "SCOTT", "TABLE" }, "SELECT * FROM \"社員\"" },
        { "SELECT * FROM \"&NAME\"", { "lower case", "SCOTT", "TABLE" }, "SELECT * FROM \"lower case\"" },
        { "SELECT 1 FROM DUAL /* &NAME */", { "A*/B", "SCOTT", "TABLE" }, "SELECT 1 FROM DUAL /* A* /B */" },
        { "-- &NAME\nSELECT &3 FROM DUAL", { "X", "S", "T", "VALID", "LAST" }, "-- X\nSELECT VALID FROM DUAL" },
        // the last detail column has no numbered placeholder
        { "SELECT &3 FROM DUAL", { "X", "S", "T", "VALID" }, "SELECT &3 FROM DUAL" },
        { "&5 &6", six, "D5 &6" },
        { "&12", emp, "SCOTT2" },
        { "&4", six, "2026/12/15" },
        { "SELECT &3 FROM DUAL", { "X", "S", "T", "it's", "LAST" }, "SELECT \"it's\" FROM DUAL" },
        { "SELECT '&' || 'x' FROM DUAL", emp, "SELECT '&' || 'x' FROM DUAL" },
    };
    for (const PlaceholderCase& c : cases)
        EXPECT_EQ(SubstitutePlaceholders(QString::fromUtf8(c.sql), c.values), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(CommandPlaceholdersTest, ANameWithADoubleQuoteIsRefused)
{
    EXPECT_THROW(SubstitutePlaceholders("DROP TABLE &NAME", { "A\"B", "SCOTT", "TABLE" }), EInvalidIdentifier);
    EXPECT_THROW(SubstitutePlaceholders("DROP TABLE \"&NAME\"", { "A\"B", "SCOTT", "TABLE" }), EInvalidIdentifier);
}

class UserCommandTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        QDir(UserCommandFolder()).removeRecursively();
        GlobalOption.TreeSort = 0;
    }
    void TearDown() override
    {
        QDir(UserCommandFolder()).removeRecursively();
        ConnectionWindowTest::TearDown();
    }

    static void write(const QString& name, const QString& sql, bool ignoreError = false, int seq = 0, int shortcut = 0)
    {
        TUserCommand command;
        command.Name = name;
        command.SQL = sql;
        command.IgnoreError = ignoreError;
        command.Seq = seq;
        command.ShortCut = shortcut;
        WriteUserCommand(command);
    }

    static QStringList selected(TfrmObject& form)
    {
        QStringList names;
        for (const auto& object : form.ObjectPane()->SelectedObjects())
            names.append(object.Name);
        return names;
    }

    static QString tableComment(TfrmObject& form, const QString& table)
    {
        platform::db::Query& query
            = form.OpenSQL("SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = :NAME", { table });
        return query.eof() ? QString() : query.field(0).asString();
    }
};

TEST_F(UserCommandTest, ACommandWithPlaceholdersRunsOncePerSelectedTableAndDeselectsEach)
{
    TfrmObject* form = scott();
    write("MARK", "COMMENT ON TABLE &OWNER.&NAME IS 'checked &NAME'");
    selectListed(*form, "TABLE", { "EMP", "DEPT" });
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("コマンドを実行しました。", IDOK);
        TObjectUserCommands(*form).UserCommandClick("MARK");
    }
    EXPECT_EQ(log.texts().filter("COMMENT ON TABLE").size(), 2);
    EXPECT_EQ(tableComment(*form, "EMP"), "checked EMP");
    EXPECT_EQ(tableComment(*form, "DEPT"), "checked DEPT");
    EXPECT_TRUE(selected(*form).isEmpty());
}

TEST_F(UserCommandTest, WithoutPlaceholdersTheCommandRunsOnceWhateverIsSelected)
{
    TfrmObject* form = scott();
    write("ONCE", "COMMENT ON TABLE DEPT IS 'once'");
    selectListed(*form, "TABLE", { "EMP", "DEPT", "BONUS" });
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("コマンドを実行しました。", IDOK);
        TObjectUserCommands(*form).UserCommandClick("ONCE");
    }
    EXPECT_EQ(log.texts().filter("COMMENT ON TABLE").size(), 1);
    EXPECT_EQ(selected(*form).size(), 3);
}

TEST_F(UserCommandTest, IgnoringErrorsKeepsTheFailedObjectsSelectedAndCountsThem)
{
    TfrmObject* form = scott();
    write("DNAME", "COMMENT ON COLUMN &NAME.DNAME IS 'x'", true);
    selectListed(*form, "TABLE", { "EMP", "DEPT" });
    {
        testsupport::DialogScript script;
        script.message("1 件のオブジェクトでエラーが発生しました", IDOK);
        TObjectUserCommands(*form).UserCommandClick("DNAME");
    }
    EXPECT_EQ(selected(*form), QStringList({ "EMP" }));
}

TEST_F(UserCommandTest, WithoutIgnoringErrorsTheFirstFailureEndsTheWalkWithTheStatement)
{
    TfrmObject* form = scott();
    write("DNAME", "COMMENT ON COLUMN &NAME.DNAME IS 'x'");
    selectListed(*form, "TABLE", { "EMP", "DEPT", "SALGRADE" });
    testsupport::DialogScript script;
    script.message("COMMENT ON COLUMN EMP.DNAME IS 'x'", IDOK);
    TObjectUserCommands(*form).UserCommandClick("DNAME");
    EXPECT_EQ(selected(*form), QStringList({ "EMP", "SALGRADE" }));
    EXPECT_EQ(script.asked().size(), 1);
}

TEST_F(UserCommandTest, ACommandFileOthersMayWriteIsRefused)
{
    TfrmObject* form = scott();
    write("OPEN", "COMMENT ON TABLE DEPT IS 'open'");
    const QString file = UserCommandFile("OPEN");
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteGroup);
    try {
        TObjectUserCommands(*form).UserCommandClick("OPEN");
        FAIL() << "the command ran";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString::fromStdString(error.what()), usercommandmsg::Untrusted);
    }
    EXPECT_NE(tableComment(*form, "DEPT"), "open");
}

TEST_F(UserCommandTest, TheMenuOrdersCommandsByNumberWithTheExchangeSortAndCarriesTheirShortcuts)
{
    write("A", "SELECT 1 FROM DUAL", false, 2, 0x4000 | 'Q');
    write("B", "SELECT 1 FROM DUAL", false, 1);
    write("C", "SELECT 1 FROM DUAL", false, 1);
    QFile newer(UserCommandFile("D"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("<KLDOC KLDOC-VERSION=\"3\"><USERCMD SEQ=\"-5\" SHORTCUT=\"65\" SQL=\"x\"/></KLDOC>");
    newer.close();
    SetCommandList();
    QStringList captions;
    QList<TUserCommandMenuItem> items = UserCommandMenuItems();
    for (const TUserCommandMenuItem& item : items)
        captions.append(item.Caption);
    EXPECT_EQ(captions, QStringList({ "D", "C", "B", "A" }));
    EXPECT_TRUE(items[0].ShortCut.isEmpty());
    EXPECT_EQ(items[3].ShortCut, QKeySequence("Ctrl+Q"));
}

} // namespace
