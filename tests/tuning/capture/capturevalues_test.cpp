#include "tuning/capture/capturevalues.h"

#include <gtest/gtest.h>

TEST(CaptureValues, OneExecutionShowsItsSumsMoreShowTheirAverages)
{
    struct Case
    {
        const char* what;
        TTraceItem item;
        QStringList texts;
    };
    const Case cases[] = {
        { "executed once", { "SELECT 1", "12", 1, 1234567, 2000000, 3, 4, 5, 42 },
            { "12", "1", "1.2346", "2.0000", "3.0", "4.0", "5.0", "42.0", "SELECT 1" } },
        { "parsed, never executed", { "SELECT 2", "*", 0, 500, 700, 0, 1, 0, 0 },
            { "*", "0", "0.0005", "0.0007", "0.0", "1.0", "0.0", "0.0", "SELECT 2" } },
        { "executed four times", { "SELECT 3", "7", 4, 4000000, 2000000, 2, 6, 0, 10 },
            { "7", "4", "1.0000", "0.5000", "0.5", "1.5", "0.0", "2.5", "SELECT 3" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureRowTexts(c.item), c.texts) << c.what;
}
