#include "embeddedfixture.h"
#include "shell/kldict.h"

#include <gtest/gtest.h>

TEST(ColumnSizeText, FollowsTheTypeAndTheLengthSemantics)
{
    const QVariant null;
    const struct
    {
        const char* type;
        TColumnSizeValues values;
        const char* session;
        const char* text;
    } cases[] = {
        { "VARCHAR2", { 40, null, null, 10, "C" }, "BYTE", "10 CHAR" },
        { "VARCHAR2", { 40, null, null, 10, "C" }, "CHAR", "10" },
        { "CHAR", { 10, null, null, 10, "B" }, "CHAR", "10 BYTE" },
        { "NCHAR", { 20, null, null, 0, "C" }, "BYTE", "20" },
        { "NUMBER", { 22, 10, 2, 0, "" }, "BYTE", "10,2" },
        { "NUMBER", { 22, 5, null, 0, "" }, "BYTE", "5" },
        { "NUMBER", { 22, null, null, 0, "" }, "BYTE", "" },
        { "NUMBER", { 22, null, 0, 0, "" }, "BYTE", "*,0" },
        { "RAW", { 16, null, null, 0, "" }, "BYTE", "16" },
        { "FLOAT", { 22, 126, null, 0, "" }, "BYTE", "126" },
        { "DATE", { 7, null, null, 0, "" }, "BYTE", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnSizeText(c.type, c.values, c.session), QString::fromUtf8(c.text)) << c.type << " " << c.text;
}

TEST_F(EmbeddedTest, DictionaryHelpersBindTheNamesTheyAreGiven)
{
    auto scott = logon("SCOTT", "tiger");
    platform::db::Query query(scott.get());
    EXPECT_EQ(TruncateNameBytes(QString(30, u'N'), query), QString(19, u'N'));
    EXPECT_EQ(TruncateNameBytes("IT'S", query), "IT'S");
    QList<TGetStrByte> words { { "A", 0 }, { QStringLiteral("あ"), 0 }, { "O'K", 0 } };
    ASSERT_TRUE(GetByteSizes(query, words));
    EXPECT_EQ(words[0].iByte, 1);
    EXPECT_EQ(words[1].iByte, 3);
    EXPECT_EQ(words[2].iByte, 3);
    QList<TGetStrByte> none;
    EXPECT_FALSE(GetByteSizes(query, none));
    EXPECT_FALSE(query.isOpen());
}
