// The rules' exact numbers: what a typed text reads as, how it is written back, and the sums and comparisons the
// generator makes of them.
#include "testdata/rulenumber.h"

#include <gtest/gtest.h>

namespace {

TEST(RuleNumber, TextsReadAndWrittenBackWithEveryDigit)
{
    struct Case
    {
        const char* typed;
        const char* text; // nullptr: no number
        const char* general;
    };
    const Case cases[] = {
        { "9999999999999999", "9999999999999999", "9999999999999999" },
        { "-0.000123456789012345678", "-0.000123456789012345678", "-0.000123456789012345678" },
        { "12.50", "12.5", "12.5" },
        { "007", "7", "7" },
        { "1E20", "100000000000000000000", "1E20" },
        { "1.5e-7", "0.00000015", "1.5E-7" },
        { "+.5", "0.5", "0.5" },
        { "0.000", "0", "0" },
        { "-", nullptr, nullptr },
        { "1.2.3", nullptr, nullptr },
        { "1E40", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        const auto number = TRuleNumber::Parse(QString::fromLatin1(c.typed));
        ASSERT_EQ(number.has_value(), c.text != nullptr) << c.typed;
        if (!number)
            continue;
        EXPECT_EQ(number->Text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(number->GeneralText(), QString::fromLatin1(c.general)) << c.typed;
    }
    EXPECT_EQ(TRuleNumber(999.99).Text(), "999.99") << "a double in code is its shortest text";
}

TEST(RuleNumber, SumsProductsAndOrderAreExact)
{
    const auto n = [](const char* text) { return *TRuleNumber::Parse(QString::fromLatin1(text)); };
    EXPECT_EQ((n("9999999999999999") - n("0")).UnitsAt(4), TRuleUnits(9999999999999999) * 10000);
    EXPECT_EQ((n("0.1") + n("0.2")).Text(), "0.3");
    EXPECT_EQ((n("123456789012345678") + n("0.000000000000000001")).Text(), "123456789012345678.000000000000000001");
    EXPECT_EQ((n("-10") + TRuleNumber::FromUnits(1234, 2)).Text(), "2.34");
    EXPECT_EQ((n("0.5") * 2147483647).Text(), "1073741823.5");
    EXPECT_LT(n("9999999999999999"), n("10000000000000000"));
    EXPECT_LT(n("-1.5"), n("-1.25"));
    EXPECT_EQ(n("2.50"), n("2.5"));
    EXPECT_EQ(n("9999999999999999").CompareToPowerOfTen(16), -1);
    EXPECT_EQ(n("10000000000000000").CompareToPowerOfTen(16), 0);
    EXPECT_EQ(n("0.01").CompareToPowerOfTen(-3), 1);
    EXPECT_EQ(n("5").CompareToPowerOfTen(40), -1);
}

} // namespace
