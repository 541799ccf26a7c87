#include "platform/db/connectionparams.h"
#include "tuning/statspack/statspackscripts.h"
#include "tuning/statspack/statspacksql.h"
#include "tuning/statspack/statspacktexts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace statspackscripts;

TEST(StatspackSql, LevelsAndTheSnapshotBlockFollowTheVersion)
{
    const struct
    {
        int version;
        QStringList levels;
    } cases[] = {
        { 80107, { "LEVEL0", "LEVEL5 (既定値)" } },
        { 90000, { "LEVEL0", "LEVEL5 (既定値)" } },
        { 90001, { "LEVEL0", "LEVEL5 (既定値)", "LEVEL6" } },
        { 90199, { "LEVEL0", "LEVEL5 (既定値)", "LEVEL6" } },
        { 90200, { "LEVEL0", "LEVEL5 (既定値)", "LEVEL6", "LEVEL7", "LEVEL10" } },
    };
    for (const auto& c : cases) {
        QStringList captions;
        QList<int> numbers;
        for (const statspacksql::TSnapLevel& level : statspacksql::SnapLevels(c.version)) {
            captions.append(level.Caption);
            numbers.append(level.Level);
        }
        EXPECT_EQ(captions, c.levels) << c.version;
        EXPECT_EQ(numbers, QList<int>({ 0, 5, 6, 7, 10 }).mid(0, numbers.size())) << c.version;
    }
    EXPECT_EQ(statspacksql::SnapBlock(80107, 5), "BEGIN\n    statspack.snap(5);\nEND;");
    EXPECT_EQ(
        statspacksql::SnapBlock(90000, 10), "DECLARE\n    RET INTEGER;\nBEGIN\n    RET := statspack.snap(10);\nEND;");
}

TEST(StatspackScripts, ReportAnswersTakeTheSmallerIdFirstAndQuoteTheReportFile)
{
    const QStringList expected = { "3", "7", "\"/tmp/report dir/REPORT.LST\"", "EXIT" };
    EXPECT_EQ(ReportAnswers(3, 7, "/tmp/report dir/REPORT.LST", 190000), expected);
    EXPECT_EQ(ReportAnswers(7, 3, "/tmp/report dir/REPORT.LST", 190000), expected);
    EXPECT_FALSE(ReportAnswers(4, 4, "/tmp/r.LST", 190000));
    EXPECT_FALSE(ReportAnswers(-1, 4, "/tmp/r.LST", 190000));

    // Before version 10 the file goes unquoted, its folder made first.
    QTemporaryDir dir;
    const QString report = dir.path() + "/with blanks/REPORT.LST";
    const std::optional<QStringList> old = ReportAnswers(1, 2, report, 90201);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->value(2), dir.path() + "/with blanks/REPORT.LST");
    EXPECT_TRUE(QFileInfo(dir.path() + "/with blanks").isDir());

    EXPECT_EQ(PurgeAnswers(12), QStringList({ "12", "12", "EXIT" }));
    EXPECT_EQ(TruncateAnswers(), QStringList({ "", "EXIT" }));
}

TEST(StatspackScripts, StockScriptNamesIgnoreLetterCase)
{
    EXPECT_TRUE(IsReportScript("/a/spreport.sql"));
    EXPECT_TRUE(IsReportScript("/a/statsrep.sql"));
    EXPECT_TRUE(IsReportScript("STATSREP.SQL"));
    EXPECT_FALSE(IsReportScript("/a/myreport.sql"));
    EXPECT_TRUE(IsPurgeScript("/a/SpPurge.Sql"));
    EXPECT_FALSE(IsPurgeScript("/a/sptrunc.sql"));
    EXPECT_TRUE(IsTruncateScript("/a/sptrunc.sql"));
    EXPECT_FALSE(IsTruncateScript("/a/sptruncate.sql"));
}

TEST(StatspackScripts, TheLogonGoesOnStandardInputNeverIntoTheArguments)
{
    const platform::db::ConnectionParams params(
        { "User_Name=PERFSTAT", "Password=Secret pw", "Database=KLDEMO", "AuthMode=Normal" });
    const platform::win::ProcessRequest run = ScriptRun("/opt/sqlplus", params, "/x/sppurge.sql", PurgeAnswers(4));
    EXPECT_EQ(run.program, "/opt/sqlplus");
    EXPECT_EQ(run.arguments, QStringList({ "-S", "/nolog" }));
    EXPECT_EQ(QString::fromUtf8(run.standardInput),
        "WHENEVER SQLERROR EXIT FAILURE\nCONNECT PERFSTAT/Secret pw@KLDEMO\n@\"/x/sppurge.sql\"\n4\n4\nEXIT\n");

    // A connection without a net service name logs on without "@".
    const platform::db::ConnectionParams local({ "User_Name=PERFSTAT", "Password=pw", "Database=<LOCAL>" });
    EXPECT_TRUE(QString::fromUtf8(ScriptRun("sqlplus", local, "/x/s.sql", {}).standardInput)
                    .contains("\nCONNECT PERFSTAT/pw\n"));
}

TEST(StatspackScripts, DefaultScriptsFillOnlyFieldsWithoutAFile)
{
    QTemporaryDir folder;
    for (const char* name : { "spreport.sql", "sppurge.sql" }) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir other;
    QFile own(other.filePath("mine.sql"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    TScriptFields fields { "/no/such/spreport.sql", other.filePath("out.LST"), own.fileName(), "" };
    SetDefaultScripts(fields, folder.path(), "/docs/REPORT.LST");
    EXPECT_EQ(fields.StatsPack, folder.filePath("spreport.sql"));
    EXPECT_EQ(fields.Report, other.filePath("out.LST")) << "its folder exists";
    EXPECT_EQ(fields.Purge, own.fileName()) << "an existing file stays";
    EXPECT_EQ(fields.Truncate, "") << "the folder has no truncate script";

    fields.Report = "/no/such/folder/out.LST";
    SetDefaultScripts(fields, folder.path(), "/docs/REPORT.LST");
    EXPECT_EQ(fields.Report, "/docs/REPORT.LST");
}

TEST(StatspackTexts, SectionTitlesWithTheirTwinsAndDescriptions)
{
    QStringList titles;
    QStringList descriptions;
    statspacktexts::GetItemDescTable(titles, descriptions);
    ASSERT_EQ(titles.size(), 75);
    ASSERT_EQ(descriptions.size(), 75);
    EXPECT_EQ(titles.first(), "DataBase");
    EXPECT_EQ(descriptions.first(), "インスタンス名やOracleバージョンなどの基本的な情報を表示します。");
    const auto at = [&titles](const char* title) { return titles.indexOf(QString::fromUtf8(title)); };
    EXPECT_EQ(at(" Wait Events"), at("Wait Events") + 1);
    EXPECT_EQ(at(" IO Stat by Function - summary") + 1, at("IO Stat by Function - summary"));
    EXPECT_EQ(at(" Foreground Wait Events"), -1) << "no twin";
    EXPECT_EQ(descriptions[at("Load Profile")],
        "LoadProfileセクションから、システムの負荷特性が分かります。この項目の情報を定期的に記録し、\r\n"
        "システム負荷の基準を策定することで、負荷変動を認識できます。");
    EXPECT_EQ(descriptions[at("Instance Efficiency Percentages")], descriptions[at("Instance Efficiency Indicators")]);
    EXPECT_EQ(descriptions[at("OS Statistics")], descriptions[at("OS Statistics - detail")]);
    EXPECT_EQ(descriptions[at("SGA Target Advisory")], descriptions[at("Shared Pool Advisory")]);
    EXPECT_EQ(descriptions[at(" init.ora Parameters")], descriptions[at("init.ora Parameters")]);
}

TEST(StatspackTexts, ReportTextAtTheCaretReadsAHeadingAsTheColouringDoes)
{
    const struct
    {
        const char* row;
        int index;
        const char* expected;
    } cases[] = {
        { "Load Profile                            Total", 2, "Load Profile" },
        { "Load Profile                            Total", 12, "Load Profile" },
        { "Top 5 Timed Events                      Waits", 4, "Top 5 Timed Events" },
        { " Wait Events   x", 3, " Wait Events" },
        { "init.ora Parameters", 10, "init.ora Parameters" },
        { "Load Profile                            Total", 20, "" },
        { "", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(statspacktexts::ReportTextAt(QString::fromUtf8(c.row), c.index), QString::fromUtf8(c.expected))
            << c.row << " @" << c.index;
}
