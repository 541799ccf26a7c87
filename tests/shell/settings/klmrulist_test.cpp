#include "shell/settings/klmrulist.h"

#include "platform/win/inifile.h"
#include "shell/settings/kloption.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QStringList numbered(const QString& prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(prefix + QString::number(i));
    return lines;
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class MruListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(folder).removeRecursively();
        savedOption = GlobalOption;
        GlobalOption.TempDir = folder + "/";
        GlobalOption.Encoding = 2;
    }
    void TearDown() override { GlobalOption = savedOption; }

    QStringList load(const QString& subName = "SCOTT.EMP")
    {
        QStringList list { "left over" };
        LoadMruList("DATA", subName, list);
        return list;
    }

    const QString folder = testsupport::testFolders().home + "/mru/temp";
    const QString file = folder + "/DATA.SCOTT.EMP.ini";
    TklOption savedOption;
};

TEST_F(MruListTest, SaveKeepsTheFirstTwentyLinesInOrder)
{
    SaveMruList("DATA", "SCOTT.EMP", numbered("DEPTNO = ", 25));

    EXPECT_EQ(load(), numbered("DEPTNO = ", 20));
    const QString text = fileText(file);
    EXPECT_TRUE(text.contains("[WHERE]\r\n00=DEPTNO = 1\r\n01=DEPTNO = 2\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("19=DEPTNO = 20\r\n"));
    EXPECT_FALSE(text.contains("DEPTNO = 21"));
}

TEST_F(MruListTest, SaveReplacesTheStoredListSoDeletedEntriesStayDeleted)
{
    SaveMruList("DATA", "SCOTT.EMP", numbered("OLD ", 20));
    SaveMruList("DATA", "SCOTT.EMP", numbered("NEW ", 5));
    EXPECT_EQ(load(), numbered("NEW ", 5));

    SaveMruList("DATA", "SCOTT.EMP", { "A", "B", "C" });
    SaveMruList("DATA", "SCOTT.EMP", { "A", "C" });
    EXPECT_EQ(load(), QStringList({ "A", "C" }));

    SaveMruList("DATA", "SCOTT.EMP", {});
    EXPECT_TRUE(load().isEmpty());
}

TEST_F(MruListTest, LoadSkipsEmptyEntriesAndKeepsWhatElseTheFileHolds)
{
    QDir().mkpath(folder);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("[OTHER]\r\nkept=yes\r\n[WHERE]\r\n00=X\r\n01=\r\n03=Y\r\n20=beyond\r\n");
    raw.close();

    EXPECT_EQ(load(), QStringList({ "X", "Y" }));
    SaveMruList("DATA", "SCOTT.EMP", { "Z" });
    EXPECT_EQ(load(), QStringList({ "Z" }));
    EXPECT_EQ(platform::win::IniFile::load(file, "UTF-8").value("OTHER", "kept"), "yes");
}

TEST_F(MruListTest, EmptySubNameGivesAnEmptyListWithoutTouchingFiles)
{
    EXPECT_TRUE(load("").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MruListTest, MissingFileGivesAnEmptyListAndCreatesTheFolder)
{
    EXPECT_TRUE(load().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MruListTest, FileNameLosesCharactersNotAllowedInFileNamesButTheFolderKeepsThem)
{
    GlobalOption.TempDir = folder + "/a:b*c";
    SaveMruList("DATA", "SCOTT/\"T<1>|?\\", { "Q" });

    EXPECT_TRUE(QFileInfo::exists(folder + "/a:b*c/DATA.SCOTTT1.ini"));
    QStringList list;
    LoadMruList("DATA", "SCOTT/\"T<1>|?\\", list);
    EXPECT_EQ(list, QStringList({ "Q" }));
}

TEST_F(MruListTest, EntriesAreWrittenInTheScriptEncoding)
{
    GlobalOption.Encoding = 3;
    SaveMruList("DATA", "SCOTT.EMP", { "ENAME = '山田'" });

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(QByteArray("\xFF\xFE[\0W\0", 6)));
    EXPECT_EQ(load(), QStringList({ "ENAME = '山田'" }));
}

TEST_F(MruListTest, FileErrorsReachTheCaller)
{
    QDir().mkpath(file);
    QStringList list;
    EXPECT_ANY_THROW(LoadMruList("DATA", "SCOTT.EMP", list));
    EXPECT_ANY_THROW(SaveMruList("DATA", "SCOTT.EMP", { "X" }));
}

} // namespace
