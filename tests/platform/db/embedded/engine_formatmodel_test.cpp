/*
 * Checks datetime and number format models in both directions: TO_CHAR against fixed values, then
 * TO_DATE and TO_NUMBER on text. Tables of expressions run through one-row selects on DUAL, and
 * the text that comes back is compared with the expected string, blanks included, since padding
 * and sign positions are part of the result. Models and input that must be refused run in a lambda
 * given to oraCode, and their ORA number is compared.
 */
#include "embeddedfixture.h"

using namespace platform::db;

TEST_F(EmbeddedTest, DateFormatElements)
{
    auto c = logon("SCOTT", "tiger");
    // The expected day names and spelled numbers are English, so the date language is set here
    // instead of left to the session's default.
    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = AMERICAN");
    // 2024-03-05 is a Tuesday, the 65th day of the year, in ISO week 10.
    const QString date = "TO_DATE('2024-03-05 13:05:09', 'YYYY-MM-DD HH24:MI:SS')";
    // Case in the model carries over to the result, and fm drops padding. Day is padded to nine
    // letters, so Tuesday has two blanks after it; RM is padded to four. SSSSS counts seconds
    // since midnight: 13 * 3600 + 5 * 60 + 9 = 47109.
    const QList<QPair<QString, QString>> cases = {
        { "DDTH", "05TH" },
        { "fmDDTH", "5TH" },
        { "DdSp", "Five" },
        { "DDSPTH", "FIFTH" },
        { "ddspth", "fifth" },
        { "DDD", "065" },
        { "D DY Day", "3 TUE Tuesday  " },
        { "W WW IW", "1 10 10" },
        { "Q RM fmRM", "1 III  III" },
        { "CC SCC", "21  21" },
        { "YEAR", "TWENTY TWENTY-FOUR" },
        { "Year", "Twenty Twenty-Four" },
        { "Y,YYY YYY YY Y", "2,024 024 24 4" },
        { "IYYY IY", "2024 24" },
        { "J", "2460375" },
        { "SSSSS", "47109" },
        { "HH12 AM A.M. pm", "01 PM P.M. pm" },
        { "AD B.C.", "AD A.D." },
        { "\"Quarter \"Q", "Quarter 1" },
        { "YYYY-MM-DD\"T\"HH24:MI", "2024-03-05T13:05" },
        { "FF3", "000" },
    };
    for (const auto& [model, expected] : cases)
        EXPECT_EQ(value(*c, QStringLiteral("SELECT TO_CHAR(%1, '%2') FROM DUAL").arg(date, model)), expected)
            << model.toStdString();
    // 1 January 2021 is a Friday, so ISO rules put it in the week of Thursday 31 December 2020,
    // week 53 of 2020.
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(DATE '2021-01-01', 'IYYY-IW') FROM DUAL"), "2020-53");
    for (const char* model : { "YYYY-MM-DD HH24:MI:SSZ", "ABC" })
        EXPECT_EQ(
            oraCode([&] { value(*c, QStringLiteral("SELECT TO_CHAR(SYSDATE, '%1') FROM DUAL").arg(model)); }), 1821)
            << model;
}

TEST_F(EmbeddedTest, DatesReadWithFormatModels)
{
    auto c = logon("SCOTT", "tiger");
    // RR picks the century from the current year: while that lies in 2000 to 2049, 24 reads as
    // 2024 and 99 as 1999, so these cases depend on the clock. Day 65 is 31 + 29 + 5, as 2024 is a
    // leap year.
    const QList<QPair<QString, QString>> cases = {
        { "TO_DATE('2024-065', 'YYYY-DDD')", "2024-03-05 00:00:00" },
        { "TO_DATE('2460375', 'J')", "2024-03-05 00:00:00" },
        { "TO_DATE('2024-03-05 47109', 'YYYY-MM-DD SSSSS')", "2024-03-05 13:05:09" },
        { "TO_DATE('5 March 2024', 'DD MONTH YYYY')", "2024-03-05 00:00:00" },
        { "TO_DATE('2024-III-05', 'YYYY-RM-DD')", "2024-03-05 00:00:00" },
        { "TO_DATE('20240305', 'YYYYMMDD')", "2024-03-05 00:00:00" },
        { "TO_DATE('05-MAR-24 1:05 PM', 'DD-MON-RR HH:MI AM')", "2024-03-05 13:05:00" },
        { "TO_DATE('05-MAR-99', 'DD-MON-RR')", "1999-03-05 00:00:00" },
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(
            value(*c, QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(call)), expected)
            << call.toStdString();
    // Q cannot be read back (1820), February 2024 has 29 days (1839), text is left over after the
    // model (1830), and FX demands all four year digits (1862).
    const QList<QPair<QString, int>> errors = {
        { "TO_DATE('2024 1', 'YYYY Q')", 1820 },
        { "TO_DATE('2024-02-30', 'YYYY-MM-DD')", 1839 },
        { "TO_DATE('2024-13-01', 'YYYY-MM-DD')", 1843 },
        { "TO_DATE('2024-367', 'YYYY-DDD')", 1848 },
        { "TO_DATE('2024-01-01 extra', 'YYYY-MM-DD')", 1830 },
        { "TO_DATE('24-1-1', 'FXYYYY-MM-DD')", 1862 },
    };
    for (const auto& [call, code] : errors)
        EXPECT_EQ(oraCode([&, &call = call] { value(*c, "SELECT " + call + " FROM DUAL"); }), code)
            << call.toStdString();
}

TEST_F(EmbeddedTest, NumberFormatElements)
{
    auto c = logon("SCOTT", "tiger");
    // Width is one place for the sign plus the model's digits and point, so 99.99 gives six
    // characters. B blanks a zero, V99 shifts by two places (12 becomes 1200), and 1234 in 99
    // overflows to three # signs. L and C show the session's currency, which this test does not
    // set.
    const QList<std::tuple<QString, QString, QString>> cases = {
        { "0", "99.99", "   .00" },
        { "0.1", "99.99", "   .10" },
        { "-0.2", "99.99", "  -.20" },
        { "0", "90.99", "  0.00" },
        { "-0.2", "90.99", " -0.20" },
        { "0", "9999", "    0" },
        { "1", "9999", "    1" },
        { "0", "B9999", "     " },
        { "0", "B90.99", "      " },
        { "123.456", "999.999", " 123.456" },
        { "-123.456", "999.999", "-123.456" },
        { "123.456", "FM999.009", "123.456" },
        { "123", "FM999.009", "123.00" },
        { "123.45", "FM999.009", "123.45" },
        { "123.456", "FM9.9EEEE", "1.2E+02" },
        { "1234567890", "9999999999S", "1234567890+" },
        { "1234.5", "9,999.99", " 1,234.50" },
        { "1234.5", "9G999D99", " 1,234.50" },
        { "5", "0009", " 0005" },
        { "-5", "999MI", "  5-" },
        { "5", "999MI", "  5 " },
        { "-5", "999PR", "  <5>" },
        { "5", "999PR", "   5 " },
        { "5", "S999", "  +5" },
        { "255", "XXXX", "   FF" },
        { "255", "0xxx", " 00ff" },
        { "12", "99V99", " 1200" },
        { "1994", "RN", "        MCMXCIV" },
        { "1994", "FMrn", "mcmxciv" },
        { "1234", "99", "###" },
        { "12.5", "FML99.99", "￥12.5" },
        { "12.5", "FMC99.99", "JPY12.5" },
        { "1234.5", "TM", "1234.5" },
    };
    for (const auto& [number, model, expected] : cases)
        EXPECT_EQ(value(*c, QStringLiteral("SELECT TO_CHAR(%1, '%2') FROM DUAL").arg(number, model)), expected)
            << number.toStdString() << " " << model.toStdString();
    for (const char* model : { "99Z", "9.9.9", "X9", "$$99" })
        EXPECT_EQ(oraCode([&] { value(*c, QStringLiteral("SELECT TO_CHAR(12, '%1') FROM DUAL").arg(model)); }), 1481)
            << model;
    const QList<QPair<QString, QString>> read = {
        { "TO_NUMBER('1,234.50', '9,999.99')", "1234.5" },
        { "TO_NUMBER('<5>', '999PR')", "-5" },
        { "TO_NUMBER('5-', '999MI')", "-5" },
        { "TO_NUMBER('FF', 'XX')", "255" },
        { "TO_NUMBER('$12.50', '$99.99')", "12.5" },
        { "TO_NUMBER(' 42 ')", "42" },
    };
    for (const auto& [call, expected] : read)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    for (const char* call : { "TO_NUMBER('1,234')", "TO_NUMBER('12345', '999')", "TO_NUMBER('12a')" })
        EXPECT_EQ(oraCode([&] { value(*c, QStringLiteral("SELECT %1 FROM DUAL").arg(call)); }), 1722) << call;
}
