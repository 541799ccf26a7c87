#include "shell/klobjtype.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjectKindCodes, EveryNamedCodeGoesToItsNameAndBack)
{
    const int codes[] = { 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
        68, 69, 70, 72, 73, 74, 129, 138 };
    for (int code : codes) {
        const QString name = ObjectTypeName(code);
        EXPECT_FALSE(name.isEmpty()) << code;
        EXPECT_EQ(ObjectTypeCode(name), code) << name.toStdString();
    }
    EXPECT_EQ(ObjectTypeName(54), "PACKAGE BODY");
    EXPECT_EQ(ObjectTypeName(62), "MATERIALIZED VIEW LOG");
    EXPECT_EQ(ObjectTypeName(129), "TABLE SUBPARTITION");
}

TEST(ObjectKindCodes, BothUserCodesAreNamedUserAndTheNameGivesAnotherUser)
{
    EXPECT_EQ(ObjectTypeName(2), "USER");
    EXPECT_EQ(ObjectTypeName(3), "USER");
    EXPECT_EQ(ObjectTypeCode(ObjectTypeName(3)), 2);
}

TEST(ObjectKindCodes, NamesMatchInAnyCaseButOnlyExactly)
{
    const struct
    {
        QString name;
        int code;
    } cases[] = {
        { "table", 45 },
        { "Package Body", 54 },
        { "materialized view", 61 },
        { "PACKAGE  BODY", -1 },
        { " TABLE", -1 },
        { "TABLE ", -1 },
        { "", -1 },
        { "QUEUE", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectTypeCode(c.name), c.code) << c.name.toStdString();
}

TEST(ObjectKindCodes, CodesWithoutAKindHaveNoName)
{
    for (int code : { -1, 0, 1, 4, 44, 71, 75, 128, 130, 139 })
        EXPECT_TRUE(ObjectTypeName(code).isEmpty()) << code;
}

} // namespace
