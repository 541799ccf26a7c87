#include "workbench/sqlhistory.h"

#include "shell/files.h"
#include "shell/mainwindow/sqllogindex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SqlHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.path() + QStringLiteral("/temp");
        QStringList none;
        SQLLogHisIndex().load(folder, none);
    }

    QString fileText(const QString& name) const
    {
        return ReadScriptFile(QDir(folder).filePath(name)).value_or("<none>");
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(SqlHistoryTest, FullHistoryDropsItsOldestLineAndReusesItsNumber)
{
    QStringList list;
    for (const char* text : { "SELECT 2 FROM DUAL", "SELECT 1 FROM DUAL", "SELECT 3 FROM DUAL" })
        ASSERT_TRUE(sqlhistory::AddHistoryEntry(list, folder, 3, text));
    // Newest first: files 3, 2, 1 in the order they were taken.
    EXPECT_EQ(list, QStringList({ "SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL" }));

    ASSERT_TRUE(sqlhistory::AddHistoryEntry(list, folder, 3, "SELECT 4 FROM DUAL"));
    EXPECT_EQ(list, QStringList({ "SQLLOG1.SQL", "SQLLOG3.SQL", "SQLLOG2.SQL" }));
    EXPECT_EQ(fileText("SQLLOG1.SQL"), "SELECT 4 FROM DUAL");

    QStringList index;
    ASSERT_TRUE(SQLLogHisIndex().load(folder, index));
    EXPECT_EQ(index, list);
}

TEST_F(SqlHistoryTest, TwoCopiesOnOneFolderNeverShareANumberNorLoseEachOthersLines)
{
    TSqlLogIndexFile other(QStringLiteral("SQLLOG.IDX"), TSqlLogIndexFile::TextEncoding::Detected);
    QStringList mine, theirs;
    ASSERT_TRUE(other.load(folder, theirs));

    ASSERT_TRUE(sqlhistory::AddHistoryEntry(mine, folder, 9, "SELECT 'A' FROM DUAL"));
    ASSERT_TRUE(sqlhistory::AddHistoryEntry(theirs, folder, 9, "SELECT 'B' FROM DUAL", other));
    EXPECT_EQ(theirs, QStringList({ "SQLLOG2.SQL", "SQLLOG1.SQL" }));
    EXPECT_EQ(fileText("SQLLOG1.SQL"), "SELECT 'A' FROM DUAL") << "the other copy's number is not taken again";
    ASSERT_TRUE(sqlhistory::AddHistoryEntry(mine, folder, 9, "SELECT 'C' FROM DUAL"));
    EXPECT_EQ(mine, QStringList({ "SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL" }));

    theirs.removeAll("SQLLOG1.SQL"); // deleted in the other copy's history list, written when it ends
    ASSERT_TRUE(other.save(folder, theirs));
    ASSERT_TRUE(SQLLogHisIndex().save(folder, mine));
    QStringList index;
    ASSERT_TRUE(SQLLogHisIndex().load(folder, index));
    EXPECT_EQ(index, QStringList({ "SQLLOG3.SQL", "SQLLOG2.SQL" }));
    EXPECT_EQ(mine, index);
}

TEST_F(SqlHistoryTest, LoweredBufferDropsOneLinePerRunUntilANumberIsFree)
{
    QStringList list { "SQLLOG1.SQL", "SQLLOG2.SQL", "SQLLOG3.SQL", "SQLLOG4.SQL", "SQLLOG5.SQL" };
    EXPECT_FALSE(sqlhistory::AddHistoryEntry(list, folder, 3, "X"));
    EXPECT_EQ(list.size(), 4);
    EXPECT_FALSE(sqlhistory::AddHistoryEntry(list, folder, 3, "X"));
    EXPECT_TRUE(sqlhistory::AddHistoryEntry(list, folder, 3, "Y"));
    EXPECT_EQ(list, QStringList({ "SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL" }));

    QStringList untouched { "SQLLOG1.SQL" };
    EXPECT_FALSE(sqlhistory::AddHistoryEntry(untouched, folder, 0, "Z"));
    EXPECT_EQ(untouched, QStringList { "SQLLOG1.SQL" });
}

TEST_F(SqlHistoryTest, PasswordsAfterIdentifiedByAreMaskedInTheStoredText)
{
    QStringList list;
    ASSERT_TRUE(sqlhistory::AddHistoryEntry(list, folder, 5,
        "ALTER USER SCOTT IDENTIFIED BY tiger;\n/\ncreate user \"X\" identified by \"p w\" default tablespace USERS\n"
        "CREATE DATABASE LINK L CONNECT TO A IDENTIFIED BY secret USING 'DB'"));
    const QString stored = fileText(list.first());
    EXPECT_FALSE(stored.contains("tiger"));
    EXPECT_FALSE(stored.contains("p w"));
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_TRUE(stored.contains("ALTER USER SCOTT IDENTIFIED BY *****"));
    EXPECT_TRUE(stored.contains("identified by ***** default tablespace USERS"));
    EXPECT_TRUE(stored.contains("USING 'DB'"));
}

TEST_F(SqlHistoryTest, FavouritesTakeTheLowestFreeNumberAndSplitAtTheFirstSqlExtension)
{
    QStringList history;
    ASSERT_TRUE(sqlhistory::AddHistoryEntry(history, folder, 5, "SELECT 'A' FROM DUAL"));
    ASSERT_TRUE(sqlhistory::AddHistoryEntry(history, folder, 5, "SELECT 'B' FROM DUAL"));

    QStringList favourites { "SQLLOGF2.SQL my.SQL query" };
    ASSERT_TRUE(sqlhistory::AddFavourite(favourites, folder, history[1]));
    ASSERT_TRUE(sqlhistory::AddFavourite(favourites, folder, history[0]));
    EXPECT_EQ(favourites,
        QStringList({ "SQLLOGF3.SQL お気に入りSQL", "SQLLOGF1.SQL お気に入りSQL", "SQLLOGF2.SQL my.SQL query" }));
    EXPECT_EQ(fileText("SQLLOGF1.SQL"), "SELECT 'A' FROM DUAL");
    EXPECT_EQ(sqlhistory::FavouriteFileName(favourites[2]), "SQLLOGF2.SQL");
    EXPECT_EQ(sqlhistory::FavouriteTitle(favourites[2]), "my.SQL query");

    // A deleted favourite's number is taken again, its old file overwritten.
    favourites.removeAt(1);
    ASSERT_TRUE(sqlhistory::AddFavourite(favourites, folder, history[1]));
    EXPECT_EQ(sqlhistory::FavouriteFileName(favourites[0]), "SQLLOGF1.SQL");

    EXPECT_FALSE(sqlhistory::AddFavourite(favourites, folder, "SQLLOG9.SQL"));
}

} // namespace
