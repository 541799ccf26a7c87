/*
 * Runs the index files of the SQL log through load and save in a temporary folder and compares the
 * raw bytes. A TSqlLogIndexFile carries knowledge from load to save: whether the file could be
 * read, and which encoding it had. A load therefore comes before each save. The two instances
 * differ in how they treat a file without a byte order mark.
 */
#include "shell/mainwindow/sqllogindex.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SqlLogIndexTest : public ::testing::Test
{
protected:
    QByteArray read(const QString& name) const
    {
        // A file that cannot be opened gives the same empty result as an empty file, so
        // comparisons need expected bytes that are not empty.
        QFile file(QDir(folder.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(QDir(folder.path()).filePath(name));
        // ASSERT_TRUE leaves this helper only; the calling test goes on after a failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
    TSqlLogIndexFile history { "SQLLOG.IDX", TSqlLogIndexFile::TextEncoding::Detected };
    TSqlLogIndexFile favourites { "SQLLOGF.IDX", TSqlLogIndexFile::TextEncoding::Utf8 };
};

TEST_F(SqlLogIndexTest, MissingFileReadsEmptyAndIsWrittenLater)
{
    // The old line shows that load replaces the list instead of appending to it, even when there
    // is no file to read.
    QStringList lines { "left over" };
    EXPECT_TRUE(history.load(folder.path(), lines));
    EXPECT_TRUE(lines.isEmpty());
    lines = { "SQLLOG1.SQL" };
    EXPECT_TRUE(history.save(folder.path(), lines));
    EXPECT_EQ(read("SQLLOG.IDX"), QByteArray("SQLLOG1.SQL\r\n"));
}

TEST_F(SqlLogIndexTest, UnreadableFileIsNeverWrittenBack)
{
    // A folder with the index's name exists but cannot be opened as a file, which separates
    // "unreadable" from "missing". The failed load has to block the save that follows.
    ASSERT_TRUE(QDir(folder.path()).mkdir("SQLLOG.IDX"));
    QStringList lines;
    EXPECT_FALSE(history.load(folder.path(), lines));
    EXPECT_FALSE(history.save(folder.path(), lines));
    EXPECT_TRUE(QFileInfo(QDir(folder.path()).filePath("SQLLOG.IDX")).isDir());
}

TEST_F(SqlLogIndexTest, CodePageFileIsReadAndWrittenBackInTheCodePage)
{
    // The last line has no line break and the first does, so the saved bytes show that CR LF is
    // written after each line, including the last.
    const QByteArray shiftJis = QStringEncoder("CP932")(QString("社員一覧\r\nSELECT\n最後"));
    write("SQLLOG.IDX", shiftJis);
    QStringList lines;
    ASSERT_TRUE(history.load(folder.path(), lines));
    EXPECT_EQ(lines, QStringList({ "社員一覧", "SELECT", "最後" }));
    ASSERT_TRUE(history.save(folder.path(), lines));
    EXPECT_EQ(read("SQLLOG.IDX"), QStringEncoder("CP932")(QString("社員一覧\r\nSELECT\r\n最後\r\n")));
}

TEST_F(SqlLogIndexTest, FileWithByteOrderMarkKeepsItsEncoding)
{
    write("SQLLOG.IDX", QByteArray("\xEF\xBB\xBF") + QString("表①\r\n").toUtf8());
    QStringList lines;
    ASSERT_TRUE(history.load(folder.path(), lines));
    EXPECT_EQ(lines, QStringList { "表①" });
    ASSERT_TRUE(history.save(folder.path(), lines));
    EXPECT_EQ(read("SQLLOG.IDX"), QByteArray("\xEF\xBB\xBF") + QString("表①\r\n").toUtf8());
}

TEST_F(SqlLogIndexTest, FavouritesAreUtf8WithOrWithoutByteOrderMarkAndWrittenWithIt)
{
    // The first load meets plain UTF-8 without a mark. The save puts the mark in front, and the
    // second load has to strip it again, or it would stick to the first title.
    write("SQLLOGF.IDX", QString("お気に入り①\r\n二つ目").toUtf8());
    QStringList lines;
    ASSERT_TRUE(favourites.load(folder.path(), lines));
    EXPECT_EQ(lines, QStringList({ "お気に入り①", "二つ目" }));
    ASSERT_TRUE(favourites.save(folder.path(), lines));
    EXPECT_EQ(read("SQLLOGF.IDX"), QByteArray("\xEF\xBB\xBF") + QString("お気に入り①\r\n二つ目\r\n").toUtf8());
    ASSERT_TRUE(favourites.load(folder.path(), lines));
    EXPECT_EQ(lines, QStringList({ "お気に入り①", "二つ目" }));
}

} // namespace
