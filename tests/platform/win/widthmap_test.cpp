#include "platform/win/widthmap.h"

#include <gtest/gtest.h>

using platform::win::toFullWidth;
using platform::win::toHalfWidth;

namespace {

TEST(WidthMap, ConvertsBetweenHalfAndFullWidth)
{
    const struct
    {
        QString half;
        QString full;
    } cases[] = {
        { "SELECT * FROM emp;", "ＳＥＬＥＣＴ　＊　ＦＲＯＭ　ｅｍｐ；" },
        { "!~\"'\\", "！～＂＇＼" },
        { "ｱｲｳｴｵ ｧｯｰ", "アイウエオ　ァッー" },
        { "｡｢｣､･", "。「」、・" },
        { "ｶﾞｷﾞﾄﾞﾊﾞﾎﾟｳﾞ", "ガギドバポヴ" },
        { "¥¢£¬", "￥￠￡￢" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toFullWidth(c.half), c.full) << c.half.toStdString();
        EXPECT_EQ(toHalfWidth(c.full), c.half) << c.full.toStdString();
    }
}

TEST(WidthMap, MarksJoinOnlyKanaThatTakeThem)
{
    EXPECT_EQ(toFullWidth("ｱﾞ"), "ア゛");
    EXPECT_EQ(toFullWidth("ｶﾟ"), "カ゜");
    EXPECT_EQ(toFullWidth("ﾞ"), "゛");
    EXPECT_EQ(toFullWidth("ﾊﾟﾞ"), "パ゛");
}

TEST(WidthMap, LeavesOtherCharactersAlone)
{
    EXPECT_EQ(toFullWidth("漢字ひらがな\t\n"), "漢字ひらがな\t\n");
    EXPECT_EQ(toHalfWidth("漢字ひらがなヵヶヰ"), "漢字ひらがなヵヶヰ");
    EXPECT_EQ(toHalfWidth(""), "");
}

// Long texts convert completely, also where a half-width result grows past the length of the input.
TEST(WidthMap, ConvertsTextsOfAnyLength)
{
    const QString voiced = QString("ガ").repeated(60000);
    const QString half = toHalfWidth(voiced);
    EXPECT_EQ(half, QString("ｶﾞ").repeated(60000));
    EXPECT_EQ(toFullWidth(half), voiced);
    const QString ascii = QString("abc123 ").repeated(20000);
    EXPECT_EQ(toHalfWidth(toFullWidth(ascii)), ascii);
    EXPECT_EQ(toFullWidth(ascii).size(), ascii.size());
}

} // namespace
