#include "shell/settings/klregistry.h"
#include "tuning/perform/statsnapshots.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace statsnapshots;

namespace {

class SnapshotFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSettingsUnit();
        QDir(Folder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(Folder()).removeRecursively();
        FinalizeSettingsUnit();
    }
};

} // namespace

TEST(SnapshotValues, HistoryValuesFollowTheirKeyNeverTheirLine)
{
    struct Case
    {
        const char* what;
        QStringList keys;
        QList<TSnapshotLine> lines;
        QStringList values;
    };
    const Case cases[] = {
        { "same rows in another order", { "A", "B", "C" }, { { "C", "3" }, { "A", "1" }, { "B", "2" } },
            { "1", "2", "3" } },
        { "a filtered list: as many lines as rows, other keys", { "B", "X" }, { { "A", "1" }, { "B", "2" } },
            { "2", "" } },
        { "a row missing from the snapshot stays empty", { "A", "NEW" }, { { "A", "1" } }, { "1", "" } },
        { "a repeated key matches its rows in turn", { "P", "P", "Q" }, { { "P", "1" }, { "Q", "3" }, { "P", "2" } },
            { "1", "2", "3" } },
        { "keys compare with case", { "a" }, { { "A", "1" } }, { "" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchByKey(c.keys, c.lines), c.values) << c.what;
}

TEST(SnapshotValues, DifferencesTakeEachValueLessTheOneToItsRight)
{
    struct Case
    {
        QStringList values;
        QStringList differences;
    };
    const Case cases[] = {
        { { "100", "40", "10" }, { "60", "30", "10" } },
        { { "7", "" }, { "7", "" } },
        { { "5", "abc", "2" }, { "5", "-2", "2" } },
        { { "9" }, { "9" } },
        { { "9000000000", "1" }, { "8999999999", "1" } },
    };
    for (const Case& c : cases) {
        QStringList values = c.values;
        ApplyDifferences(values);
        EXPECT_EQ(values, c.differences) << c.values.join(u',').toStdString();
    }
}

TEST_F(SnapshotFilesTest, TwoSavesInOneMinuteKeepBothAndTheNewestAreShown)
{
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6));
    const QString first = Save("SYSSTAT", "KLDEMO", { { "   1logons", "10" }, { "x", "\t2" } }, time);
    const QString second = Save("SYSSTAT", "KLDEMO", {}, time);
    EXPECT_EQ(first, "SYSSTATKLDEMO202603040506.log");
    EXPECT_EQ(second, "SYSSTATKLDEMO20260304050601.log");
    EXPECT_EQ(FileNameToDate(second, "KLDEMO"), "26/03/04 05:06");
    EXPECT_EQ(Read(first), (QList<TSnapshotLine> { { "   1logons", "10" }, { "x", "\t2" } }));
    EXPECT_TRUE(Read(second).isEmpty());
    EXPECT_TRUE(Read("SYSSTATKLDEMO209901010000.log").isEmpty());
    QFile raw(Folder() + first);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray("   1logons\t10\r\nx\t\t2\r\n"));

    for (int day = 5; day <= 7; ++day)
        Save("SYSSTAT", "KLDEMO", {}, QDateTime(QDate(2026, 3, day), QTime(0, 0)));
    Save("SGASTAT", "KLDEMO", {}, time);
    Save("SYSSTAT", "OTHER", {}, time);
    const QStringList files = Files("SYSSTAT", "KLDEMO");
    ASSERT_EQ(files.size(), 5);
    EXPECT_EQ(files.front(), first);
    EXPECT_EQ(Newest(files, 3), files.mid(2));
    EXPECT_EQ(Newest(files, 9), files);
    EXPECT_TRUE(Newest(files, 0).isEmpty());
}

TEST_F(SnapshotFilesTest, ADatabaseNameUnfitForFileNamesIsSanitisedAndTheDateStillFound)
{
    const QString database = "host:1521/ORCL";
    const QString file = Save("PGASTAT", database, { { "k", "v" } }, QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
    EXPECT_FALSE(file.contains(u'/'));
    EXPECT_FALSE(file.contains(u':'));
    EXPECT_EQ(Files("PGASTAT", database), QStringList { file });
    EXPECT_EQ(FileNameToDate(file, database), "25/12/31 23:59");
}
