#include "tuning/trace/tkprofcommand.h"

#include <gtest/gtest.h>

TEST(TkprofCommandTest, SortItemsPutTheirKeyAtColumn41CountingFullWidthCharactersTwice)
{
    const auto& items = TkprofSortItems();
    ASSERT_EQ(items.size(), 23);
    EXPECT_EQ(TkprofSortItemText(items[0]), QStringLiteral("解析処理 回数") + QString(27, u' ') + "PRSCNT");
    // Half-width katakana take one column each.
    EXPECT_EQ(TkprofSortItemText(items[3]), QStringLiteral("解析処理 ﾃﾞｨｽｸｱｸｾｽ数") + QString(20, u' ') + "PRSDSK");
    EXPECT_EQ(TkprofSortItemText(items[22]), QStringLiteral("ﾕｰｻﾞｰID") + QString(33, u' ') + "USERID");
    for (const TTkprofSortItem& item : items)
        EXPECT_EQ(TkprofSortKeyOf(TkprofSortItemText(item)), item.Key);
}

TEST(TkprofCommandTest, TheArgumentsFollowTheSettingsWithoutThePassword)
{
    TTkprofRun run;
    run.TraceFile = "/trace/KLDEMO_ora_10001.trc";
    run.ReportFile = "/tmp/KLDEMO_ora_10001.prf";
    run.ExplainLogon = "SCOTT@KLDEMO";
    run.ExplainPassword = "tiger";
    run.PlanTable = "SCOTT.PLAN_TABLE";
    struct Case
    {
        bool explain;
        int print;
        bool aggregate;
        bool sys;
        QStringList sort;
        QStringList expected;
    };
    const QStringList files { run.TraceFile, run.ReportFile };
    const Case cases[] = {
        { false, 0, true, false, {}, files + QStringList { "Aggregate=yes", "sys=no" } },
        { false, 5, false, true, { "EXECU", "FCHDSK" },
            files + QStringList { "print=5", "Aggregate=no", "sys=yes", "sort=EXECU,FCHDSK" } },
        { true, 0, true, false, { "PRSCNT" },
            files
                + QStringList { "explain=SCOTT@KLDEMO", "table=SCOTT.PLAN_TABLE", "Aggregate=yes", "sys=no",
                    "sort=PRSCNT" } },
    };
    for (const Case& c : cases) {
        run.Explain = c.explain;
        run.Print = c.print;
        run.Aggregate = c.aggregate;
        run.Sys = c.sys;
        run.SortKeys = c.sort;
        const QStringList arguments = TkprofArguments(run);
        EXPECT_EQ(arguments, c.expected);
        EXPECT_FALSE(arguments.join(u' ').contains("tiger"));
    }
}

TEST(TkprofCommandTest, TheTraceFolderOfADatabaseIsReplacedOrRemoved)
{
    QStringList lines { "ORCL=/u01/trace/", "KLDEMO=/old/" };
    SetTraceFolder(lines, "kldemo", "/data/diag/trace");
    EXPECT_EQ(lines, (QStringList { "ORCL=/u01/trace/", "kldemo=/data/diag/trace/" }));
    SetTraceFolder(lines, "ORCL", QString());
    EXPECT_EQ(lines, (QStringList { "kldemo=/data/diag/trace/" }));
}
