#include "connections/fobject.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase
{
    const char* text;
    int dbVer;
    int dbVerEx;
};

TEST(ConnectionWindowRules, VersionTextGivesBothVersionNumbers)
{
    const VersionCase cases[] = {
        { "11.2.0.4.0", 110200, 11020004 },
        { "12.1.0.2.0", 120100, 12010002 },
        { "10.2.0.4.0", 100200, 10020004 },
        { "19.0.0.0.0", 190000, 19000000 },
        { "8.1.7.4.1", 80107, 8010704 },
        { "10.2.0.4.", 100200, 10020004 },
        // the parts that are there: four, two, a part that is no number ends the walk
        { "10.2.0.4", 100200, 10020004 },
        { "10.2", 100200, 10020000 },
        { "10.x.0.4.0", 100000, 10000000 },
        { "18", 180000, 18000000 },
    };
    for (const VersionCase& c : cases) {
        const std::optional<TDBVersion> version = ParseDBVersion(QString::fromLatin1(c.text));
        ASSERT_TRUE(version.has_value()) << c.text;
        EXPECT_EQ(version->DBVer, c.dbVer) << c.text;
        EXPECT_EQ(version->DBVerEx, c.dbVerEx) << c.text;
    }
    for (const char* unreadable : { "", "x.2.0", "Release" })
        EXPECT_FALSE(ParseDBVersion(QString::fromLatin1(unreadable)).has_value()) << unreadable;
}

TEST(ConnectionWindowRules, TaskCaptionLongerThanTwelveIsCutToTenAndEllipsis)
{
    EXPECT_EQ(ConnectionTaskCaption("SCOTT", "KLDEMO"), "SCOTT@KLDEMO");
    EXPECT_EQ(ConnectionTaskCaption("ABCD", "EFGHI"), "ABCD@EFGHI");
    EXPECT_EQ(ConnectionTaskCaption("SCOTT", "KLDEMO1"), QStringLiteral("SCOTT@KLDE…"));
    EXPECT_EQ(ConnectionTaskCaption("LONGUSER", "LONGDB12"), QStringLiteral("LONGUSER@L…"));
}

TEST(ConnectionWindowRules, WideMemoMappingBelowNineAndFromElevenUnlessUTF8)
{
    EXPECT_TRUE(NeedsWideMemoMapping(80107, "JA16SJIS"));
    EXPECT_FALSE(NeedsWideMemoMapping(90200, "JA16SJIS"));
    EXPECT_FALSE(NeedsWideMemoMapping(100200, "JA16SJIS"));
    EXPECT_TRUE(NeedsWideMemoMapping(110000, "JA16SJIS"));
    EXPECT_TRUE(NeedsWideMemoMapping(120100, "AL32UTF8"));
    EXPECT_TRUE(NeedsWideMemoMapping(120100, ""));
    EXPECT_FALSE(NeedsWideMemoMapping(120100, "UTF8"));
    EXPECT_FALSE(NeedsWideMemoMapping(80107, "UTF8"));
}

TEST(ConnectionWindowRules, TraceFileNameFollowsTheServerVersion)
{
    EXPECT_EQ(TraceFileBaseName(80005, "ORCL", "1a2b"), "ora06699");
    EXPECT_EQ(TraceFileBaseName(80005, "ORCL", "1F2A3B"), "ora10811"); // low 16 bits of 0x1F2A3B
    EXPECT_EQ(TraceFileBaseName(80005, "ORCL", "zz"), "ora00000");
    EXPECT_EQ(TraceFileBaseName(80100, "ORCL", " 4711 "), "ora04711");
    EXPECT_EQ(TraceFileBaseName(81700, "ORCL", "12ab"), "ora00000");
    EXPECT_EQ(TraceFileBaseName(90000, "ORCL", " 4711 "), "ORCL_ora_4711");
    EXPECT_EQ(TraceFileBaseName(190000, "KLDEMO", "12345"), "KLDEMO_ora_12345");
}

TEST(ConnectionWindowRules, TraceFolderIsTheDatabasesEntry)
{
    const QStringList lines { "ORCL=/srv/trace/orcl/", "KLDEMO=/srv/trace/kldemo/" };
    EXPECT_EQ(TraceFolderOf(lines, "KLDEMO"), "/srv/trace/kldemo/");
    EXPECT_EQ(TraceFolderOf(lines, "kldemo"), "/srv/trace/kldemo/");
    EXPECT_EQ(TraceFolderOf(lines, "KLDEM"), "");
    EXPECT_EQ(TraceFolderOf({}, "KLDEMO"), "");
}

} // namespace
