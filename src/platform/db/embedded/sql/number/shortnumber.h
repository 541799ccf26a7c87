#pragma once

#include "platform/db/embedded/sql/number/decimal.h"

#include <array>
#include <optional>
#include <variant>

namespace platform::db::embedded {

__extension__ typedef __int128 WideUnits;
__extension__ typedef unsigned __int128 WideMagnitude;

// The most significant digits of a number kept in the short form (decimal.h).
inline constexpr int kShortDigits = 15;

// 10^exponent for an exponent from 0 to 38.
WideUnits wideTen(int exponent);

// A number as a whole count of units of its places (units / 10^places): the form in which the stored INTEGER and
// REAL values of numbers (decimal.h) add, multiply, divide and round in machine words, without a Decimal.
struct ScaledNumber
{
    qint64 units = 0;
    int places = 0;
};

// A number in its short stored form: a whole number of 64 bits, or else the double of a number of at most 15
// significant digits, with the units of its places that the double stands for.
struct ShortNumber
{
    bool whole = true;
    qint64 integer = 0;
    double real = 0;
    ScaledNumber units;
};

// The units of a number in the short form.
inline ScaledNumber unitsOf(const ShortNumber& n)
{
    return n.whole ? ScaledNumber { n.integer, 0 } : n.units;
}

// The number a whole number or the double of a short number stands for; nullopt for a double that is the double of
// no number of at most 15 digits below 10^15 (a NaN, an infinity, a whole number beyond 64 bits).
std::optional<ScaledNumber> scaledOf(double value);
inline ScaledNumber scaledOf(qint64 value)
{
    return { value, 0 };
}
// The number of a text of at most 15 significant digits without an exponent ([+-]digits[.digits], blanks around);
// nullopt for any other text.
std::optional<ScaledNumber> scaledOf(QStringView text);
std::optional<ScaledNumber> scaledOf(QLatin1String text);
// The number of a Decimal below 10^15 of at most 15 significant digits and places; nullopt for any other.
std::optional<ScaledNumber> scaledOf(const Decimal& value);
// units / 10^places (places below zero multiply) in the short form; nullopt when the number needs a longer one.
std::optional<ShortNumber> shortNumber(WideUnits units, int places);
Decimal decimalOf(const ScaledNumber& n);

// The exact sum or difference and product; nullopt when the result has no short form.
std::optional<ShortNumber> shortSum(const ScaledNumber& a, const ScaledNumber& b, bool subtract);
std::optional<ShortNumber> shortProduct(const ScaledNumber& a, const ScaledNumber& b);
// The digits of a quotient that has no short form, digits * 10^-places, to one digit beyond the server's, which the
// truncated division gives exactly: Decimal::fromDigits rounds them to the quotient.
struct LongQuotient
{
    bool negative = false;
    int count = 0;
    int places = 0;
    std::array<char, 20 + 5 * 18> digits; // the whole digits and at most five chunks of 18 of the fraction
};
std::variant<ShortNumber, LongQuotient> quotientDigits(const ScaledNumber& a, const ScaledNumber& b);
Decimal decimalOf(const LongQuotient& q);
// The quotient to the server's digits as Decimal::dividedBy gives it, by long division in machine words: the short
// form when the quotient has one, else a Decimal. ORA-01476 for a zero divisor.
std::variant<ShortNumber, Decimal> quotientOf(const ScaledNumber& a, const ScaledNumber& b);
// The same when the quotient is exact in the short form, found in a few machine divisions; nullopt for any other
// (without the long division). ORA-01476 for a zero divisor.
std::optional<ShortNumber> shortQuotient(const ScaledNumber& a, const ScaledNumber& b);
// ROUND or TRUNC of the quotient to `places`, as of the quotient to the server's digits, without finding those digits;
// nullopt when the result has no short form or rounding the quotient first could change it. ORA-01476 for a zero
// divisor.
std::optional<ShortNumber> roundedQuotient(const ScaledNumber& a, const ScaledNumber& b, int places, bool round);
// MOD: the remainder with the dividend's sign, the dividend itself for a zero divisor; nullopt when the result has no
// short form.
std::optional<ShortNumber> shortModulo(const ScaledNumber& a, const ScaledNumber& b);
// The order of two numbers (-1, 0, 1).
int compareShort(const ShortNumber& a, const ShortNumber& b);
// Oracle's text of the number: no leading zero before the point ("-.5"), no trailing zeros after it.
QString scaledText(const ScaledNumber& n);
// The longest that text is for places from 0 to 22.
inline constexpr int kMaxScaledText = 48;
// The same text with `decimal` for the point, written at `out` (room for kMaxScaledText); returns its length. The
// places must be from 0 to 22.
int writeScaledText(const ScaledNumber& n, char decimal, char* out);
// Rounded half away from zero, or truncated, to `places` after the point (before it when negative); nullopt when
// the result has no short form.
std::optional<ShortNumber> shortRounded(const ScaledNumber& n, int places, bool round);
// The same as units of `places` (or of n's places where it has fewer); nullopt when they pass 64 bits.
std::optional<ScaledNumber> roundedUnits(const ScaledNumber& n, int places, bool round);
// The power of ten of the first significant digit (2 for 345.6); 0 for zero, as Decimal::magnitude gives it.
int scaledMagnitude(const ScaledNumber& n);

} // namespace platform::db::embedded
