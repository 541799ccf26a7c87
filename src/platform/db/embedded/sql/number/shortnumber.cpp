/*
 * Does decimal arithmetic on numbers held as 64-bit units divided by a power of ten, using 64-bit
 * and 128-bit integers. Doubles, texts and Decimals are first read into units and places; sums,
 * products, quotients, remainders and roundings then work on the units. Their results pass through
 * shortNumber, which decides whether the number is a 64-bit integer or an exact-enough double. An
 * empty optional is not an error but means that the number does not fit this form and the caller
 * must compute it in a wider one. Only a division by zero raises.
 */
#include "platform/db/embedded/sql/number/shortnumber.h"

#include "platform/db/embedded/oraerror.h"

#include <array>
#include <cmath>

namespace platform::db::embedded {

namespace {

constexpr qint64 kShortLimit = 1000000000000000LL; // 10^15
constexpr int kExactPowers = 22; // 10^22 is the last power of ten a double holds exactly
// A chunk of 18 digits is below 10^18 and so fits a signed 64-bit integer. It is also the highest
// exponent tenTo accepts, which is why shifts are checked against it.
constexpr int kChunkDigits = 18;
constexpr quint64 kTenTo18 = 1000000000000000000ULL; // 10^18

// The exponent has to be 0 to kExactPowers; it indexes the table unchecked.
double powerOfTen(int exponent)
{
    static constexpr double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    return kPowers[exponent];
}

// The exponent has to be 0 to 18; callers check their shifts first, as the table is indexed
// unchecked.
quint64 tenTo(int exponent)
{
    static constexpr quint64 kPowers[] = { 1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
        100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
        100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, kTenTo18 };
    return kPowers[exponent];
}

quint64 magnitudeOf(qint64 v)
{
    // The subtraction is done unsigned because the smallest qint64 has no positive counterpart:
    // negating it as signed would overflow, while this gives 2^63.
    return v < 0 ? 0 - quint64(v) : quint64(v);
}

// Writes the decimal digits of v (at least one) at `out`; returns how many.
int writeDigits(quint64 v, char* out)
{
    // The largest 64-bit value has 20 digits, so the buffer, filled from its end, is just enough.
    char buffer[20];
    int at = 20;
    do {
        buffer[--at] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = at; i < 20; ++i)
        *out++ = buffer[i];
    return 20 - at;
}

// Writes the 9 digits of a number below 10^9, leading zeros kept.
void writeNine(quint32 v, char* out)
{
    for (int i = 8; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

// Writes the 18 digits of a chunk below 10^18, leading zeros kept: its halves in 32 bits, which divide faster.
void writeChunk(quint64 v, char* out)
{
    constexpr quint64 kTenTo9 = 1000000000;
    writeNine(quint32(v / kTenTo9), out);
    writeNine(quint32(v % kTenTo9), out + 9);
}

// rest * 10^18 / divisor and its remainder, for rest below the divisor (so that the quotient is below 10^18): one
// machine division where there is one for 128 bits by 64.
quint64 chunkOf(quint64 rest, quint64 divisor, quint64& remainder)
{
    // The product stays below 2^64 * 10^18, which fits 128 bits.
    const WideMagnitude scaled = (WideMagnitude)rest * kTenTo18;
#if defined(__x86_64__)
    quint64 quotient = 0;
    // divq traps when the quotient exceeds 64 bits, so the rule that rest is below the divisor
    // must hold here.
    __asm__("divq %4"
            : "=a"(quotient), "=d"(remainder)
            : "a"(quint64(scaled)), "d"(quint64(scaled >> 64)), "rm"(divisor));
    return quotient;
#else
    const auto quotient = quint64(scaled / divisor);
    remainder = quint64(scaled - (WideMagnitude)quotient * divisor);
    return quotient;
#endif
}

// Gives 0 for zero, unlike writeDigits, which writes one digit; the count of significant digits in
// quotientDigits relies on that.
int decimalDigitCount(quint64 v)
{
    int n = 0;
    for (; v; v /= 10)
        ++n;
    return n;
}

} // namespace

WideUnits wideTen(int exponent)
{
    // 10^38 is the last power of ten that fits a signed 128-bit integer, so the exponent has to be
    // 0 to 38.
    static constexpr auto kPowers = [] {
        std::array<WideUnits, 39> powers {};
        powers[0] = 1;
        for (size_t i = 1; i < powers.size(); ++i)
            powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    return kPowers[size_t(exponent)];
}

std::optional<ScaledNumber> scaledOf(double value)
{
    const double magnitude = std::fabs(value);
    // Written as a negated comparison so that NaN is refused along with infinities and large
    // values; the casts to qint64 below need that.
    if (!(magnitude < double(kShortLimit)))
        return std::nullopt;
    if (value == double(qint64(value)))
        return ScaledNumber { qint64(value), 0 };
    // Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the nearest whole number, ties to even.
    constexpr double kRounder = 6755399441055744.0;
    // Looks for the fewest places that give the double back. For 0.25, one place gives 2.5,
    // rounded to 2, and 2 / 10 is not 0.25; two places give 25, and 25 / 100 is, so the result is
    // 25 at 2 places.
    for (int places = 1; places <= kShortDigits; ++places) {
        const double scaled = value * powerOfTen(places);
        // More places only make the units larger, so the search ends here.
        if (std::fabs(scaled) >= double(kShortLimit))
            break;
        const double units = (scaled + kRounder) - kRounder;
        if (std::fabs(units) >= double(kShortLimit))
            break;
        // Units and power are both exact doubles, so the quotient is the double nearest to that
        // decimal. Equality means that the decimal stands for the value.
        if (units / powerOfTen(places) == value)
            return ScaledNumber { qint64(units), places };
    }
    return std::nullopt;
}

namespace {

// Reads an optional sign, digits and at most one point. An exponent, a second point, inner spaces
// or too many digits give nullopt.
template <typename Text> std::optional<ScaledNumber> scaledOfText(Text text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i].unicode() == u'-';
    if (i < text.size() && (text[i].unicode() == u'-' || text[i].unicode() == u'+'))
        ++i;
    qint64 units = 0;
    int digits = 0;
    int places = -1;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && places < 0) {
            places = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        if (places >= 0)
            ++places;
        // Leading zeros add no digit but have already counted as places: ".05" becomes units 5 at
        // 2 places.
        if (units == 0 && c == u'0')
            continue;
        if (++digits > kShortDigits)
            return std::nullopt;
        units = units * 10 + (c - u'0');
    }
    // An empty text, a lone sign and a lone point end here.
    if (!anyDigit)
        return std::nullopt;
    return ScaledNumber { negative ? -units : units, std::max(places, 0) };
}

} // namespace

std::optional<ScaledNumber> scaledOf(QStringView text)
{
    return scaledOfText(text);
}

std::optional<ScaledNumber> scaledOf(QLatin1String text)
{
    return scaledOfText(text);
}

std::optional<ScaledNumber> scaledOf(const Decimal& value)
{
    // The digit, exponent and magnitude limits together keep the units within 64 bits through both
    // loops below.
    if (value.significantDigits() > kShortDigits || value.exponent() < -kShortDigits
        || value.magnitude() >= kShortDigits)
        return std::nullopt;
    qint64 units = 0;
    for (const char digit : value.digits())
        units = units * 10 + (digit - '0');
    // A positive exponent is folded into the units, as the result has no negative places: digits
    // 12 with exponent 2 give 1200 at 0 places, and with exponent -1 give 12 at 1 place.
    for (int e = 0; e < value.exponent(); ++e)
        units *= 10;
    return ScaledNumber { value.isNegative() ? -units : units, std::max(-value.exponent(), 0) };
}

// Brings units / 10^places to its shortest form and then picks the type: 200 at 2 places becomes
// the integer 2, 250 at 2 places the double 2.5.
std::optional<ShortNumber> shortNumber(WideUnits units, int places)
{
    if (units == 0)
        return ShortNumber {};
    // Units that fit 64 bits lose their trailing zeros in narrow division; the wide loop below
    // then finds nothing more to strip.
    if (places > 0 && units >= WideUnits(INT64_MIN) && units <= WideUnits(INT64_MAX)) {
        qint64 narrow = qint64(units);
        for (; places > 0 && narrow % 10 == 0; --places)
            narrow /= 10;
        units = narrow;
    }
    while (places > 0 && units % 10 == 0) {
        units /= 10;
        --places;
    }
    // Negative places mean zeros to append. The range is tested before each step, so the 128-bit
    // product cannot overflow, and the last product is tested below.
    for (; places < 0; ++places) {
        if (units > WideUnits(INT64_MAX) || units < WideUnits(INT64_MIN))
            return std::nullopt;
        units *= 10;
    }
    if (places == 0) {
        if (units < WideUnits(INT64_MIN) || units > WideUnits(INT64_MAX))
            return std::nullopt;
        return ShortNumber { true, qint64(units), 0 };
    }
    // Trailing zeros are gone by now, so units of 10^15 or more really have too many digits for a
    // double to keep.
    if (places > kExactPowers || units <= -kShortLimit || units >= kShortLimit)
        return std::nullopt;
    // both exact in a double, so the quotient is the double nearest to the number
    return ShortNumber { false, 0, double(qint64(units)) / powerOfTen(places), { qint64(units), places } };
}

Decimal decimalOf(const ScaledNumber& n)
{
    // Other places become the exponent with its sign turned, so 15 at 1 place is the digits 15
    // with exponent -1.
    if (n.places == 0)
        return Decimal::fromInteger(n.units);
    char digits[20];
    const int count = writeDigits(magnitudeOf(n.units), digits);
    return Decimal::fromDigits(n.units < 0, QByteArray(digits, count), -n.places);
}

std::optional<ShortNumber> shortSum(const ScaledNumber& a, const ScaledNumber& b, bool subtract)
{
    const int places = std::max(a.places, b.places);
    // With places of 0 to 18 both shifts stay within tenTo's table, and a 64-bit value times
    // 10^18, even added to another, fits 128 bits.
    if (places > kChunkDigits)
        return std::nullopt;
    // Both operands are brought to the larger number of places: 1.5 + 0.25 is 150 + 25 = 175 at 2
    // places.
    const WideUnits l = WideUnits(a.units) * tenTo(places - a.places);
    const WideUnits r = WideUnits(b.units) * tenTo(places - b.places);
    return shortNumber(subtract ? l - r : l + r, places);
}

std::optional<ShortNumber> shortProduct(const ScaledNumber& a, const ScaledNumber& b)
{
    // Two 64-bit factors give at most 2^126, so the product cannot overflow. 0.5 * 0.2 is 10 at 2
    // places, which shortNumber reduces to 0.1.
    return shortNumber(WideUnits(a.units) * b.units, a.places + b.places);
}

std::optional<ShortNumber> shortQuotient(const ScaledNumber& a, const ScaledNumber& b)
{
    // Tested before the zero dividend, so 0 / 0 raises too.
    if (b.units == 0)
        raise(ora::kDivisorIsZero);
    if (a.units == 0)
        return ShortNumber {};
    const bool negative = (a.units < 0) != (b.units < 0);
    const quint64 divisor = magnitudeOf(b.units);
    const quint64 whole = magnitudeOf(a.units) / divisor;
    const quint64 rest = magnitudeOf(a.units) % divisor;
    // The units are divided as if they were whole numbers; this difference puts the decimal point
    // back afterwards and may be negative.
    const int shift = a.places - b.places;
    const auto signedUnits = [negative](quint64 units) { return negative ? -WideUnits(units) : WideUnits(units); };
    if (!rest)
        return shortNumber(signedUnits(whole), shift);
    // most quotients of short numbers end within 18 places
    quint64 remainder = 0;
    quint64 chunk = chunkOf(rest, divisor, remainder);
    if (remainder)
        return std::nullopt;
    int places = kChunkDigits;
    // The chunk is not zero here, since a rest above zero was divided without remainder, so the
    // loop ends.
    for (; chunk % 10 == 0; chunk /= 10)
        --places;
    const quint64 scale = places <= kShortDigits ? tenTo(places) : 0;
    // Keeps whole * scale + chunk below 10^15. A scale of 0 marks a fraction with too many places
    // and has to be tested before the division.
    if (!scale || whole >= quint64(kShortLimit) / scale)
        return std::nullopt;
    return shortNumber(signedUnits(whole * scale + chunk), places + shift);
}

std::variant<ShortNumber, LongQuotient> quotientDigits(const ScaledNumber& a, const ScaledNumber& b)
{
    // This also raises for a zero divisor and settles a zero dividend, so the code below has a
    // divisor to divide by and at least one nonzero digit.
    if (const std::optional<ShortNumber> exact = shortQuotient(a, b))
        return *exact;
    const bool negative = (a.units < 0) != (b.units < 0);
    const quint64 divisor = magnitudeOf(b.units);
    const quint64 whole = magnitudeOf(a.units) / divisor;
    quint64 rest = magnitudeOf(a.units) % divisor;
    const int shift = a.places - b.places;
    // The digits of the quotient, the whole ones first, then chunks of the fraction until it ends or one digit
    // beyond the kept ones is known.
    LongQuotient result;
    char* digits = result.digits.data();
    int count = whole ? writeDigits(whole, digits) : 0;
    int significant = count;
    int fraction = 0;
    while (rest && significant <= Decimal::kDigits) {
        // The rest is passed by value as well as by reference, so it is read before the remainder
        // replaces it, as in long division.
        const quint64 chunk = chunkOf(rest, divisor, rest);
        writeChunk(chunk, digits + count);
        // Zeros before the first nonzero digit are not significant: 1 / 3000 starts with the chunk
        // 000333333333333333, which counts 15 digits, not 18.
        significant = significant ? significant + kChunkDigits : decimalDigitCount(chunk);
        count += kChunkDigits;
        fraction += kChunkDigits;
    }
    const int places = fraction + shift;
    // The quotient ended exactly, so it may still be short once the zeros at both ends are
    // dropped, although shortQuotient gave up on it.
    if (!rest) {
        int end = count;
        while (digits[end - 1] == '0')
            --end;
        int begin = 0;
        while (digits[begin] == '0')
            ++begin;
        // At most 18 digits fit the 64-bit units. Dropped trailing zeros reduce the places by the
        // same count.
        if (end - begin <= kChunkDigits) {
            qint64 units = 0;
            for (int i = begin; i < end; ++i)
                units = units * 10 + (digits[i] - '0');
            if (const auto s = shortNumber(negative ? -WideUnits(units) : WideUnits(units), places - (count - end)))
                return *s;
        }
    }
    result.negative = negative;
    // The digits keep their leading and trailing zeros; read as one whole number and divided by
    // 10^places they give the quotient.
    result.count = count;
    result.places = places;
    return result;
}

std::variant<ShortNumber, Decimal> quotientOf(const ScaledNumber& a, const ScaledNumber& b)
{
    const std::variant<ShortNumber, LongQuotient> q = quotientDigits(a, b);
    if (const auto* s = std::get_if<ShortNumber>(&q))
        return *s;
    return decimalOf(std::get<LongQuotient>(q));
}

Decimal decimalOf(const LongQuotient& q)
{
    return Decimal::fromDigits(q.negative, QByteArray(q.digits.data(), q.count), -qint64(q.places));
}

// Divides once in whole numbers at the wanted places. For 2 / 3 at 2 places that is 200 / 3 = 66
// with remainder 2; twice 2 reaches 3, so rounding gives 67, or 0.67, and truncating 0.66.
std::optional<ShortNumber> roundedQuotient(const ScaledNumber& a, const ScaledNumber& b, int places, bool round)
{
    if (b.units == 0)
        raise(ora::kDivisorIsZero);
    // quotient * 10^places = |a.units| * 10^scale / |b.units|
    const int scale = b.places - a.places + places;
    // Beyond 18 the power is not in tenTo's table; within it the scaled side still fits 128 bits.
    if (scale > kChunkDigits || scale < -kChunkDigits)
        return std::nullopt;
    WideMagnitude dividend = magnitudeOf(a.units);
    WideMagnitude divisor = magnitudeOf(b.units);
    if (scale >= 0)
        dividend *= tenTo(scale);
    else
        divisor *= tenTo(-scale);
    const WideMagnitude truncated = dividend / divisor;
    // Leaves room for the 1 that rounding may add.
    if (truncated >= WideMagnitude(INT64_MAX))
        return std::nullopt;
    // The quotient to the server's digits is within half a unit of its 40th digit of the exact one, and the exact one
    // is at least 1 / (2 * divisor) units of `places` from the rounding point unless it is on it: while the divisor is
    // below 10^(39 - its digits), rounding the quotient first changes nothing.
    const int digits = decimalDigitCount(quint64(truncated) + 1);
    // The digits are 1 to 19 here, so the exponent stays within wideTen's table. An empty result
    // means that the last digit cannot be settled this way.
    if (divisor >= WideMagnitude(wideTen(39 - digits)))
        return std::nullopt;
    // Works on magnitudes, so a half is rounded away from zero for either sign.
    const bool up = round && 2 * (dividend % divisor) >= divisor;
    const auto kept = WideUnits(truncated + (up ? 1 : 0));
    return shortNumber((a.units < 0) != (b.units < 0) ? -kept : kept, places);
}

std::optional<ShortNumber> shortModulo(const ScaledNumber& a, const ScaledNumber& b)
{
    // A zero divisor gives back the dividend. A divisor of -1 is answered directly, because the
    // smallest qint64 % -1 overflows. The remainder takes the sign of the dividend: -7 and 3 give
    // -1.
    if (a.places == b.places) // the usual case, in 64 bits
        return shortNumber(b.units == 0 ? a.units : b.units == -1 ? 0 : a.units % b.units, a.places);
    const int places = std::max(a.places, b.places);
    if (places > kChunkDigits)
        return std::nullopt;
    const WideUnits x = WideUnits(a.units) * tenTo(places - a.places);
    const WideUnits y = WideUnits(b.units) * tenTo(places - b.places);
    return shortNumber(y == 0 ? x : x % y, places);
}

int compareShort(const ShortNumber& a, const ShortNumber& b)
{
    // a long double holds every 64-bit integer and every double
    const long double x = a.whole ? (long double)a.integer : a.real;
    const long double y = b.whole ? (long double)b.integer : b.real;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Expects places of 0 to kExactPowers. The buffer is filled from its end: 5 at 2 places gives
// ".05", with no zero before the point, and -1250 at 2 places gives "-12.5". No terminator is
// written; the return value is the length.
int writeScaledText(const ScaledNumber& n, char decimal, char* out)
{
    quint64 magnitude = magnitudeOf(n.units);
    int places = n.places;
    if (magnitude == 0) {
        *out = '0';
        return 1;
    }
    for (; places > 0 && magnitude % 10 == 0; --places)
        magnitude /= 10;
    char buffer[kMaxScaledText];
    int at = kMaxScaledText;
    // Runs for each place even when the magnitude has reached 0, which supplies the zeros after
    // the point.
    for (int i = 0; i < places; ++i, magnitude /= 10)
        buffer[--at] = char('0' + magnitude % 10);
    if (places > 0)
        buffer[--at] = decimal;
    for (; magnitude; magnitude /= 10)
        buffer[--at] = char('0' + magnitude % 10);
    if (n.units < 0)
        buffer[--at] = '-';
    std::copy(buffer + at, buffer + kMaxScaledText, out);
    return kMaxScaledText - at;
}

QString scaledText(const ScaledNumber& n)
{
    // writeScaledText would ignore negative places and lose their zeros, so those go through the
    // Decimal, as do places too many for the buffer.
    if (n.places < 0 || n.places > kExactPowers)
        return decimalOf(n).toText();
    char text[kMaxScaledText];
    return QString::fromLatin1(text, writeScaledText(n, '.', text));
}

std::optional<ScaledNumber> roundedUnits(const ScaledNumber& n, int places, bool round)
{
    // Nothing is cut, and the number keeps its own places; it is not padded to the wanted ones.
    if (places >= n.places)
        return n;
    // `places` may be negative: 1234 cut to -2 places has the unit 100 and leaves 12 at -2 places,
    // which is 1200.
    const int cut = n.places - places;
    if (cut > kChunkDigits) // below half a unit of the cut only when below 10^18
        return magnitudeOf(n.units) < kTenTo18 ? std::optional(ScaledNumber { 0, places }) : std::nullopt;
    const auto unit = qint64(tenTo(cut));
    qint64 kept = n.units / unit;
    const qint64 rest = n.units % unit;
    // Division drops toward zero and the rest has the sign of the number, so the step goes away
    // from zero: -25 at 1 place cut to 0 has kept -2 and rest -5, and becomes -3.
    if (round && magnitudeOf(rest) * 2 >= quint64(unit))
        kept += n.units < 0 ? -1 : 1;
    return ScaledNumber { kept, places };
}

std::optional<ShortNumber> shortRounded(const ScaledNumber& n, int places, bool round)
{
    const std::optional<ScaledNumber> r = roundedUnits(n, places, round);
    // shortNumber turns the negative places of a rounding left of the point back into a plain
    // integer.
    return r ? shortNumber(r->units, r->places) : std::nullopt;
}

int scaledMagnitude(const ScaledNumber& n)
{
    // The power of ten of the first digit: 123.45 gives 5 - 1 - 2 = 2, and 0.05 gives 1 - 1 - 2 =
    // -2. Zero has no first digit and gives 0.
    return n.units == 0 ? 0 : decimalDigitCount(magnitudeOf(n.units)) - 1 - n.places;
}

} // namespace platform::db::embedded
