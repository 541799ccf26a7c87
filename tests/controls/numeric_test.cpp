#include "controls/klstdctl.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TextToFloatCase
{
    const char* text;
    double expected;
};

TEST(TextToFloatDef, ConvertsNumbersAndFallsBackToTheDefault)
{
    constexpr double fallback = -7.25;
    const TextToFloatCase cases[] = {
        { "1.5", 1.5 },
        { "-2.5", -2.5 },
        { "+3", 3 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1e3", 1000 },
        { "1.5E-2", 0.015 },
        { " 12 ", 12 },
        { "0", 0 },
        { "", fallback },
        { "   ", fallback },
        { "1,000", fallback },
        { "1.2.3", fallback },
        { "12abc", fallback },
        { "abc", fallback },
        { "-", fallback },
        { "\xef\xbc\x91\xef\xbc\x92", fallback }, // full-width digits
        { "inf", fallback },
        { "nan", fallback },
        { "1e400", fallback },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToFloatDef(QString::fromUtf8(c.text), fallback), c.expected) << c.text;
}

struct FilterCase
{
    const char* input;
    bool allowMinus;
    const char* expected;
};

TEST(TklNumEdit, FiltersEveryTextItIsGiven)
{
    const FilterCase cases[] = {
        { "1,234.5", false, "1234.5" },
        { "1.2.3", false, "12.3" },
        { "12-3", true, "-123" },
        { "12-3", false, "123" },
        { "--5", true, "-5" },
        { "-", true, "-" },
        { "a.b.", false, "." },
        { " 4 2 ", false, "42" },
        { "\xef\xbc\x91\xef\xbc\x92"
          "3",
            false, "3" }, // full-width digits are dropped
        { "1e20", false, "120" },
    };
    for (const auto& c : cases) {
        TklNumEdit edit;
        edit.SetAllowMinus(c.allowMinus);
        edit.setText(QString::fromUtf8(c.input));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.expected)) << c.input << " allowMinus=" << c.allowMinus;
    }
}

TEST(TklNumEdit, TypedTextIsFilteredBeforeTextChangedIsEmitted)
{
    TklNumEdit edit;
    QStringList emitted;
    QObject::connect(&edit, &QLineEdit::textChanged, [&emitted](const QString& text) { emitted << text; });
    QTest::keyClicks(&edit, "1a,2.3.4");
    EXPECT_EQ(edit.text(), "123.4"); // typing "." twice keeps only the later point
    const QRegularExpression filtered("^[0-9]*\\.?[0-9]*$");
    for (const QString& text : emitted)
        EXPECT_TRUE(filtered.match(text).hasMatch()) << text.toStdString();
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_EQ(emitted.last(), "123.4");
}

TEST(TklNumEdit, TypedMinusGoesInFrontAndTheCaretStaysAtTheEnd)
{
    TklNumEdit edit;
    edit.SetAllowMinus(true);
    QTest::keyClicks(&edit, "12-3");
    EXPECT_EQ(edit.text(), "-123");
    EXPECT_EQ(edit.cursorPosition(), 4);
}

struct ReadCase
{
    const char* text;
    bool allowMinus;
    qint32 valueInt;
    double valueFloat;
};

TEST(TklNumEdit, ReadsItsTextAsNumber)
{
    constexpr qint32 maxInt = std::numeric_limits<qint32>::max();
    constexpr qint32 minInt = std::numeric_limits<qint32>::min();
    const ReadCase cases[] = {
        { "", false, 0, 0 },
        { ".", false, 0, 0 },
        { "-", true, 0, 0 },
        { "42", false, 42, 42 },
        { "2.5", false, 2, 2.5 },
        { "3.5", false, 4, 3.5 },
        { "-2.5", true, -2, -2.5 },
        { "2.51", false, 3, 2.51 },
        { "99999999999", false, maxInt, 99999999999.0 },
        { "-99999999999", true, minInt, -99999999999.0 },
    };
    for (const auto& c : cases) {
        TklNumEdit edit;
        edit.SetAllowMinus(c.allowMinus);
        edit.setText(c.text);
        EXPECT_EQ(edit.ValueInt(), c.valueInt) << c.text;
        EXPECT_EQ(edit.ValueFloat(), c.valueFloat) << c.text;
    }
}

TEST(TklNumEdit, EmptyEditIsNullAndStaysNullWhenZeroIsWritten)
{
    TklNumEdit edit;
    edit.Save();
    EXPECT_TRUE(edit.IsNull());
    edit.SetValueInt(0);
    edit.SetValueFloat(0);
    edit.SetValueFloat(-0.0);
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.IsNull());
    EXPECT_FALSE(edit.IsChanged());
}

struct WriteIntCase
{
    const char* before;
    bool allowMinus;
    qint32 value;
    const char* after;
};

TEST(TklNumEdit, WritesIntegers)
{
    const WriteIntCase cases[] = {
        { "", false, 0, "" },
        { "5", false, 0, "0" },
        { "", false, 12, "12" },
        { "7", false, 12, "12" },
        { "", false, -5, "5" },
        { "", true, -5, "-5" },
        { "", true, std::numeric_limits<qint32>::min(), "-2147483648" },
    };
    for (const auto& c : cases) {
        TklNumEdit edit;
        edit.SetAllowMinus(c.allowMinus);
        edit.setText(c.before);
        edit.SetValueInt(c.value);
        EXPECT_EQ(edit.text(), c.after) << c.before << " <- " << c.value;
    }
}

struct WriteFloatCase
{
    const char* before;
    double value;
    const char* after;
};

TEST(TklNumEdit, WritesFloatsWithFifteenSignificantDigitsAndNoExponent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WriteFloatCase cases[] = {
        { "", 0.0, "" },
        { "9", 0.0, "0" },
        { "", 2.5, "2.5" },
        { "", 0.1 + 0.2, "0.3" },
        { "", 1.0 / 3.0, "0.333333333333333" },
        { "", 123456789012345678.0, "123456789012346000" },
        { "", 1e20, "100000000000000000000" },
        { "", 1.5e-6, "0.0000015" },
        { "", nan, "" },
        { "", inf, "" },
        { "7", nan, "0" },
        { "7", inf, "0" },
    };
    for (const auto& c : cases) {
        TklNumEdit edit;
        edit.setText(c.before);
        edit.SetValueFloat(c.value);
        EXPECT_EQ(edit.text(), c.after) << c.before << " <- " << c.value;
    }
}

TEST(TklNumEdit, WrittenNegativeFloatKeepsItsSignOnlyWithAllowMinus)
{
    TklNumEdit edit;
    edit.SetValueFloat(-1.5e-6);
    EXPECT_EQ(edit.text(), "0.0000015");
    TklNumEdit signedEdit;
    signedEdit.SetAllowMinus(true);
    signedEdit.SetValueFloat(-1.5e-6);
    EXPECT_EQ(signedEdit.text(), "-0.0000015");
    EXPECT_DOUBLE_EQ(signedEdit.ValueFloat(), -1.5e-6);
}

} // namespace
