#include "tuning/loadtest/loadcommands.h"

#include <gtest/gtest.h>

using namespace loadcommands;

TEST(LoadCommands, ScriptsSplitAtSlashLinesAndTraceBlocksEachGiveACommand)
{
    EXPECT_EQ(FromScript("SELECT 1 FROM DUAL\r\n/\r\n\r\nUPDATE T\r\nSET A = 1\r\n/\r\nDELETE FROM T\r\n"),
        (QStringList { "SELECT 1 FROM DUAL", "\r\nUPDATE T\r\nSET A = 1", "DELETE FROM T" }));
    EXPECT_EQ(FromScript("SELECT 1\nFROM DUAL\n"), QStringList { "SELECT 1\r\nFROM DUAL" }) << "no slash line";
    EXPECT_TRUE(FromScript("/\n/\n").isEmpty());

    const QStringList trace = { "=====================", "PARSING IN CURSOR #1 len=8 dep=0", "SELECT 1", "END OF STMT",
        "=====================", "not a block", "=====================", "PARSING IN CURSOR #2 len=8 dep=0", "SELECT 1",
        "END OF STMT", "=====================", "PARSING IN CURSOR #3 len=0", "END OF STMT" };
    EXPECT_EQ(FromTrace(trace), (QStringList { "SELECT 1", "SELECT 1", "" }));
}

TEST(LoadCommands, AFinalSemicolonGoesFromSqlStatementsNeverFromBlocks)
{
    struct Case
    {
        QString command;
        QString runnable;
    };
    const Case cases[] = {
        { "SELECT * FROM EMP;", "SELECT * FROM EMP" },
        { "SELECT * FROM EMP\r\n/\r\n", "SELECT * FROM EMP" },
        { "BEGIN NULL; END;", "BEGIN NULL; END;" },
        { "declare x number; begin x := 1; end;\n/", "declare x number; begin x := 1; end;" },
        { "CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;", "CREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;" },
        { "UPDATE T SET A = '/'", "UPDATE T SET A = '/'" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunnableText(c.command), c.runnable) << c.command.toStdString();
    EXPECT_EQ(ToScript({ " SELECT 1 FROM DUAL; ", "/", "", "BEGIN NULL; END;" }),
        (QStringList { "SELECT 1 FROM DUAL", "/", "BEGIN NULL; END;", "/" }));
}
