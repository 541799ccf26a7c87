#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/number/shortnumber.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::db::embedded;

namespace {

// Numbers of every sign, size and count of places the short form holds, the edges of 64 bits among them.
const ScaledNumber kOperands[] = { { 0, 0 }, { 1, 0 }, { -1, 0 }, { 7, 0 }, { 3, 0 }, { 100, 0 }, { 5, 1 }, { -25, 1 },
    { 105, 2 }, { 123456, 2 }, { -99999, 3 }, { 1005, 3 }, { 333333333333333, 15 }, { 999999999999999, 0 },
    { -999999999999999, 4 }, { 12345678901, 7 }, { 1, 15 }, { 9223372036854775807, 0 }, { -9223372036854775807 - 1, 0 },
    { 4611686018427387904, 0 } };

// The number of a result, whose units say the same as its double.
Decimal decimalOfShort(const ShortNumber& n)
{
    if (n.whole)
        return Decimal::fromInteger(n.integer);
    const Decimal d = *Decimal::fromDouble(n.real);
    EXPECT_EQ(decimalOf(n.units), d);
    return d;
}

std::string describe(const ScaledNumber& a, const ScaledNumber& b)
{
    return decimalOf(a).toText().toStdString() + ", " + decimalOf(b).toText().toStdString();
}

} // namespace

// Sums, products, quotients and rounding in machine words give the general decimal's result.
TEST(ShortNumber, ArithmeticAgreesWithTheGeneralDecimal)
{
    for (const ScaledNumber& a : kOperands) {
        for (const ScaledNumber& b : kOperands) {
            SCOPED_TRACE(describe(a, b));
            const Decimal x = decimalOf(a);
            const Decimal y = decimalOf(b);
            for (const bool subtract : { false, true }) {
                const Decimal expected = subtract ? x.minus(y) : x.plus(y);
                if (const auto s = shortSum(a, b, subtract))
                    EXPECT_EQ(decimalOfShort(*s), expected);
            }
            if (const auto p = shortProduct(a, b))
                EXPECT_EQ(decimalOfShort(*p), x.times(y));
            if (b.units == 0)
                continue;
            const std::variant<ShortNumber, Decimal> q = quotientOf(a, b);
            const Decimal expected = x.dividedBy(y);
            if (const auto* s = std::get_if<ShortNumber>(&q))
                EXPECT_EQ(decimalOfShort(*s), expected);
            else
                EXPECT_EQ(std::get<Decimal>(q), expected);
        }
    }
    EXPECT_EQ(std::get<Decimal>(quotientOf({ 1, 0 }, { 3, 0 })).toText(), ".3333333333333333333333333333333333333333");
    EXPECT_EQ(
        std::get<Decimal>(quotientOf({ -2, 0 }, { 3, 0 })).toText(), "-.6666666666666666666666666666666666666667");
    EXPECT_EQ(std::get<ShortNumber>(quotientOf({ 3, 0 }, { 100, 0 })).real, 0.03);
}

TEST(ShortNumber, RoundingAgreesWithTheGeneralDecimal)
{
    for (const ScaledNumber& n : kOperands) {
        for (int places = -20; places <= 16; ++places) {
            SCOPED_TRACE(decimalOf(n).toText().toStdString() + " at " + std::to_string(places));
            for (const bool round : { true, false }) {
                const Decimal d = decimalOf(n);
                const Decimal expected = round ? d.rounded(places) : d.truncated(places);
                if (const auto r = shortRounded(n, places, round))
                    EXPECT_EQ(decimalOfShort(*r), expected);
            }
        }
    }
}

// MOD, the order of two numbers and their text in machine words agree with the general decimal's; a long quotient's
// digits give the server's bytes of its Decimal.
TEST(ShortNumber, ModuloOrderTextAndBytesAgreeWithTheGeneralDecimal)
{
    for (const ScaledNumber& a : kOperands) {
        EXPECT_EQ(scaledText(a), decimalOf(a).toText());
        for (const ScaledNumber& b : kOperands) {
            SCOPED_TRACE(describe(a, b));
            const Decimal x = decimalOf(a);
            const Decimal y = decimalOf(b);
            if (const auto m = shortModulo(a, b))
                EXPECT_EQ(decimalOfShort(*m), x.modulo(y));
            const auto sa = shortNumber(a.units, a.places);
            const auto sb = shortNumber(b.units, b.places);
            if (sa && sb)
                EXPECT_EQ(compareShort(*sa, *sb), Decimal::compare(x, y));
            if (b.units == 0)
                continue;
            const std::variant<ShortNumber, LongQuotient> quotient = quotientDigits(a, b);
            if (const auto* q = std::get_if<LongQuotient>(&quotient)) {
                char bytes[Decimal::kMaxOracleBytes];
                const int length
                    = Decimal::writeOracleBytes(q->negative, q->digits.data(), q->count, -qint64(q->places), bytes);
                EXPECT_EQ(QByteArray(bytes, length), x.dividedBy(y).oracleBytes());
            }
        }
    }
    EXPECT_EQ(decimalOfShort(*shortModulo({ -75, 1 }, { 2, 0 })).toText(), "-1.5");
    EXPECT_EQ(decimalOfShort(*shortModulo({ 725, 2 }, { 0, 0 })).toText(), "7.25");
    EXPECT_EQ(scaledText({ -1, 5 }), "-.00001");
    EXPECT_EQ(compareShort(*shortNumber(875, 3), *shortNumber(1, 0)), -1);
}

// Digits rounded to the server's 40 as they are written to bytes, a carry through nines among them.
TEST(ShortNumber, DigitsWriteTheBytesOfTheirRoundedNumber)
{
    const struct
    {
        QByteArray digits;
        qint64 exponent;
    } cases[] = { { "00012345", -3 }, { QByteArray(41, '9'), -45 }, { QByteArray(45, '7'), 10 }, { "5", 0 },
        { "1000", 2 }, { QByteArray(40, '1') + "49", -60 }, { "0", 0 }, { "1", -140 } };
    for (const auto& c : cases) {
        for (const bool negative : { false, true }) {
            SCOPED_TRACE(c.digits.toStdString() + "e" + std::to_string(c.exponent));
            char bytes[Decimal::kMaxOracleBytes];
            const int length
                = Decimal::writeOracleBytes(negative, c.digits.constData(), c.digits.size(), c.exponent, bytes);
            EXPECT_EQ(QByteArray(bytes, length), Decimal::fromDigits(negative, c.digits, c.exponent).oracleBytes());
        }
    }
}

// A quotient rounded or truncated without its 40 digits is the quotient of 40 digits rounded or truncated.
TEST(ShortNumber, RoundedQuotientsAgreeWithTheGeneralDecimal)
{
    for (const ScaledNumber& a : kOperands) {
        for (const ScaledNumber& b : kOperands) {
            if (b.units == 0)
                continue;
            const Decimal q = decimalOf(a).dividedBy(decimalOf(b));
            for (const int places : { -3, 0, 1, 2, 7, 15 }) {
                SCOPED_TRACE(describe(a, b) + " at " + std::to_string(places));
                for (const bool round : { true, false }) {
                    if (const auto r = roundedQuotient(a, b, places, round))
                        EXPECT_EQ(decimalOfShort(*r), round ? q.rounded(places) : q.truncated(places));
                }
            }
        }
    }
    EXPECT_EQ(decimalOfShort(*roundedQuotient({ 1, 0 }, { 7, 0 }, 2, true)).toText(), ".14");
    EXPECT_EQ(decimalOfShort(*roundedQuotient({ -5, 0 }, { 8, 0 }, 2, true)).toText(), "-.63");
    EXPECT_EQ(decimalOfShort(*roundedQuotient({ -2, 0 }, { 3, 0 }, 1, false)).toText(), "-.6");
    EXPECT_EQ(decimalOfShort(*roundedQuotient({ 12345, 2 }, { 7, 1 }, -1, true)).toText(), "180");
}

TEST(ShortNumber, DivisionByZeroIsRefused)
{
    const std::function<void()> divisions[] = { [] {
                                                   quotientOf({ 1, 2 }, { 0, 0 });
                                               },
        [] {
            roundedQuotient({ 1, 2 }, { 0, 0 }, 2, true);
        },
        [] {
            shortQuotient({ 0, 0 }, { 0, 3 });
        } };
    for (const auto& divide : divisions) {
        try {
            divide();
            FAIL() << "no error";
        } catch (const platform::db::DatabaseError& e) {
            EXPECT_EQ(e.code(), 1476);
        }
    }
}

// The double of a short number reads back as that number; other doubles have no short form.
TEST(ShortNumber, DoublesReadBackAsTheirNumbers)
{
    const struct
    {
        double value;
        qint64 units;
        int places;
    } cases[] = { { 0.1, 1, 1 }, { -1234.56, -123456, 2 }, { 1e-15, 1, 15 }, { 0.3, 3, 1 }, { 42.0, 42, 0 },
        { 123456789012345.0, 123456789012345, 0 }, { 0.000123, 123, 6 } };
    for (const auto& c : cases) {
        const auto s = scaledOf(c.value);
        ASSERT_TRUE(s) << c.value;
        EXPECT_EQ(s->units, c.units);
        EXPECT_EQ(s->places, c.places);
    }
    EXPECT_FALSE(scaledOf(0.1 + 0.2));
    EXPECT_FALSE(scaledOf(1e300));
}

// Texts of short numbers read without a Decimal; any other text is left to the general reading.
TEST(ShortNumber, TextsOfShortNumbersRead)
{
    const struct
    {
        const char* text;
        qint64 units;
        int places;
    } cases[] = { { " -12.50 ", -1250, 2 }, { "+.5", 5, 1 }, { "7.", 7, 0 }, { "000123", 123, 0 },
        { "0.000000000000001", 1, 15 }, { "-0", 0, 0 }, { "123456789012345", 123456789012345, 0 } };
    for (const auto& c : cases) {
        const auto s = scaledOf(QStringView(QString::fromLatin1(c.text)));
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->units, c.units) << c.text;
        EXPECT_EQ(s->places, c.places) << c.text;
    }
    for (const char* other : { "", ".", "-", "1.2.3", "1e5", "1 2", "1234567890123456", "abc" })
        EXPECT_FALSE(scaledOf(QStringView(QString::fromLatin1(other)))) << other;
}

// A Decimal the short form holds reads as its units without its double; longer and larger ones do not.
TEST(ShortNumber, DecimalsOfShortNumbersReadAsUnits)
{
    const struct
    {
        const char* text;
        qint64 units;
        int places;
    } cases[] = { { "12.5", 125, 1 }, { "-0.000000000000001", -1, 15 }, { "123456789012345", 123456789012345, 0 },
        { "4E3", 4000, 0 }, { "-999999999999.999", -999999999999999, 3 } };
    for (const auto& c : cases) {
        const auto s = scaledOf(*Decimal::parse(QString::fromLatin1(c.text)));
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->units, c.units) << c.text;
        EXPECT_EQ(s->places, c.places) << c.text;
    }
    for (const char* other : { "1E15", "0.1234567890123456", "1E-16", "12345678901234567890" })
        EXPECT_FALSE(scaledOf(*Decimal::parse(QString::fromLatin1(other)))) << other;
}
