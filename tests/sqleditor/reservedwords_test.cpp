#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "shell/shellhooks.h"
#include "sqleditor/klreserve.h"
#include "support/scopedoverride.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

TEST(ReservedWords, LoadAppendsTheBuiltInWordsInOrderWithoutClearing)
{
    QStringList list { "MINE" };
    LoadReservedWords(list);
    ASSERT_EQ(list.size(), 962);
    EXPECT_EQ(list.first(), "MINE");
    EXPECT_EQ(list[1], "ABS");
    EXPECT_EQ(list.last(), "ZONE");
    // URL stands before UPPER; otherwise "_" sorts before the letters.
    EXPECT_EQ(list.indexOf("URL") + 1, list.indexOf("UPPER"));
    EXPECT_LT(list.indexOf("ALL_ROWS"), list.indexOf("ALLOCATE"));
    EXPECT_EQ(QSet<QString>(list.begin() + 1, list.end()).size(), 961);
}

TEST(ReservedWords, BuiltInTestIgnoresCaseAndTheUsersWords)
{
    EXPECT_TRUE(IsBuiltInReservedWord(u"select"));
    EXPECT_TRUE(IsBuiltInReservedWord(u"Sys_Op_Ntcimg$"));
    EXPECT_TRUE(IsBuiltInReservedWord(u"ZONE"));
    EXPECT_FALSE(IsBuiltInReservedWord(u"EMP"));
    EXPECT_FALSE(IsBuiltInReservedWord(u""));
    EXPECT_FALSE(IsBuiltInReservedWord(u"SELECTX"));
    EXPECT_FALSE(IsBuiltInReservedWord(u"ｓｅｌｅｃｔ"));
    EXPECT_EQ(BuiltInReservedWordCount(), 961);
}

TEST(ReservedWords, EmptyReserveKeyLoadsTheBuiltInWordsSorted)
{
    testsupport::resetRegistry();
    InitializeSettingsUnit();
    testsupport::ScopedOverride<ShellHooks> hooks(shellHooks(), {});
    shellHooks().builtInReservedWords = LoadReservedWords;
    LoadSettings();
    EXPECT_EQ(ReserveWords.size(), 961);
    EXPECT_TRUE(ReserveWords.contains("ZONE"));
    EXPECT_TRUE(std::is_sorted(ReserveWords.begin(), ReserveWords.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    // URL sorts after UPPER once the list is sorted.
    EXPECT_LT(ReserveWords.indexOf("UPPER"), ReserveWords.indexOf("URL"));
    FinalizeSettingsUnit();
}
