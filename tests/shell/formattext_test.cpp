#include "shell/formattext.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatText, FormatsEachKindOfSpecifier)
{
    const struct
    {
        QString format;
        QVariantList args;
        QString expected;
    } cases[] = {
        { "%s を %d 件", { "EMP", 12 }, "EMP を 12 件" },
        { "%5d|%-5d|%.3d", { 42, 42, -7 }, "   42|42   |-007" },
        { "%x %.4x", { 255, 10 }, "FF 000A" },
        { "%u", { 7u }, "7" },
        { "%f %.1f %.0f", { 1.004, 2.26, 3.6 }, "1.00 2.3 4" },
        { "%n", { 1234567.891 }, "1,234,567.89" },
        { "%.0n", { -1234567 }, "-1,234,567" },
        { "%e", { 1234.5 }, "1.23450000000000E+003" },
        { "%g %g", { 0.5, 1e20 }, "0.5 1E+20" },
        { "%.3s|%8s", { "ABCDEF", "ab" }, "ABC|      ab" },
        { "100%% %s", { "OK" }, "100% OK" },
        { "%1:s %0:s %s", { "A", "B" }, "B A B" },
        { "%*d", { 4, 7 }, "   7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format.toStdString();
}

TEST(FormatText, ASpecifierWithoutArgumentOrKnownTypeStaysAsWritten)
{
    EXPECT_EQ(FormatText("%s と %s", { "A" }), "A と %s");
    EXPECT_EQ(FormatText("%q %d", { 1 }), "%q 1");
    EXPECT_EQ(FormatText("末尾 %", {}), "末尾 %");
}

} // namespace
