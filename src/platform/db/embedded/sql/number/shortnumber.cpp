#include "platform/db/embedded/sql/number/shortnumber.h"

#include "platform/db/embedded/oraerror.h"

#include <cmath>

namespace platform::db::embedded {

namespace {

constexpr qint64 kShortLimit = 1000000000000000LL; // 10^15
constexpr int kExactPowers = 22; // 10^22 is the last power of ten a double holds exactly
constexpr int kChunkDigits = 18;
constexpr quint64 kTenTo18 = 1000000000000000000ULL; // 10^18

double powerOfTen(int exponent)
{
    static constexpr double kPowers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
        1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    return kPowers[exponent];
}

quint64 tenTo(int exponent)
{
    static constexpr quint64 kPowers[] = { 1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
        100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
        100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, kTenTo18 };
    return kPowers[exponent];
}

quint64 magnitudeOf(qint64 v)
{
    return v < 0 ? 0 - quint64(v) : quint64(v);
}

// Writes the decimal digits of v (at least one) at `out`; returns how many.
int writeDigits(quint64 v, char* out)
{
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

// Writes the 18 digits of a chunk below 10^18, leading zeros kept.
void writeChunk(quint64 v, char* out)
{
    for (int i = kChunkDigits - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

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
    WideUnits p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

std::optional<ScaledNumber> scaledOf(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < double(kShortLimit)))
        return std::nullopt;
    if (value == double(qint64(value)))
        return ScaledNumber { qint64(value), 0 };
    // Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the nearest whole number, ties to even.
    constexpr double kRounder = 6755399441055744.0;
    for (int places = 1; places <= kShortDigits; ++places) {
        const double scaled = value * powerOfTen(places);
        if (std::fabs(scaled) >= double(kShortLimit))
            break;
        const double units = (scaled + kRounder) - kRounder;
        if (std::fabs(units) >= double(kShortLimit))
            break;
        if (units / powerOfTen(places) == value)
            return ScaledNumber { qint64(units), places };
    }
    return std::nullopt;
}

std::optional<ScaledNumber> scaledOf(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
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
        if (units == 0 && c == u'0')
            continue;
        if (++digits > kShortDigits)
            return std::nullopt;
        units = units * 10 + (c - u'0');
    }
    if (!anyDigit)
        return std::nullopt;
    return ScaledNumber { negative ? -units : units, std::max(places, 0) };
}

std::optional<ScaledNumber> scaledOf(const Decimal& value)
{
    if (value.significantDigits() > kShortDigits || value.exponent() < -kShortDigits
        || value.magnitude() >= kShortDigits)
        return std::nullopt;
    qint64 units = 0;
    for (const char digit : value.digits())
        units = units * 10 + (digit - '0');
    for (int e = 0; e < value.exponent(); ++e)
        units *= 10;
    return ScaledNumber { value.isNegative() ? -units : units, std::max(-value.exponent(), 0) };
}

std::optional<ShortNumber> shortNumber(WideUnits units, int places)
{
    if (units == 0)
        return ShortNumber {};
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
    if (places > kExactPowers || units <= -kShortLimit || units >= kShortLimit)
        return std::nullopt;
    // both exact in a double, so the quotient is the double nearest to the number
    return ShortNumber { false, 0, double(qint64(units)) / powerOfTen(places), { qint64(units), places } };
}

namespace {

// A quotient that needs no rounding in its short form; the long form when it has none.
std::variant<ShortNumber, Decimal> shortOrNone(bool negative, quint64 units, int places)
{
    const WideUnits signedUnits = negative ? -WideUnits(units) : WideUnits(units);
    if (const auto s = shortNumber(signedUnits, places))
        return *s;
    char digits[20];
    return Decimal::fromDigits(negative, QByteArray(digits, writeDigits(units, digits)), -qint64(places));
}

} // namespace

Decimal decimalOf(const ScaledNumber& n)
{
    if (n.places == 0)
        return Decimal::fromInteger(n.units);
    char digits[20];
    const int count = writeDigits(magnitudeOf(n.units), digits);
    return Decimal::fromDigits(n.units < 0, QByteArray(digits, count), -n.places);
}

std::optional<ShortNumber> shortSum(const ScaledNumber& a, const ScaledNumber& b, bool subtract)
{
    const int places = std::max(a.places, b.places);
    if (places > kChunkDigits)
        return std::nullopt;
    const WideUnits l = WideUnits(a.units) * tenTo(places - a.places);
    const WideUnits r = WideUnits(b.units) * tenTo(places - b.places);
    return shortNumber(subtract ? l - r : l + r, places);
}

std::optional<ShortNumber> shortProduct(const ScaledNumber& a, const ScaledNumber& b)
{
    return shortNumber(WideUnits(a.units) * b.units, a.places + b.places);
}

std::variant<ShortNumber, Decimal> quotientOf(const ScaledNumber& a, const ScaledNumber& b)
{
    if (b.units == 0)
        raise(ora::kDivisorIsZero);
    if (a.units == 0)
        return ShortNumber {};
    const bool negative = (a.units < 0) != (b.units < 0);
    const quint64 divisor = magnitudeOf(b.units);
    const quint64 whole = magnitudeOf(a.units) / divisor;
    quint64 rest = magnitudeOf(a.units) % divisor;
    const int shift = a.places - b.places;
    if (!rest)
        return shortOrNone(negative, whole, shift);
    // most quotients of short numbers end within 18 places
    const unsigned __int128 first = (unsigned __int128)rest * kTenTo18;
    if (first % divisor == 0) {
        quint64 chunk = quint64(first / divisor);
        int places = kChunkDigits;
        for (; chunk % 10 == 0; chunk /= 10)
            --places;
        const quint64 scale = places <= kShortDigits ? tenTo(places) : 0;
        if (scale && whole < quint64(kShortLimit) / scale)
            return shortOrNone(negative, whole * scale + chunk, places + shift);
    }
    // The digits of the quotient, the whole ones first, then chunks of the fraction until it ends or one digit
    // beyond the kept ones is known.
    char digits[20 + 5 * kChunkDigits];
    int count = whole ? writeDigits(whole, digits) : 0;
    int significant = count;
    int fraction = 0;
    while (rest && significant <= Decimal::kDigits) {
        const unsigned __int128 scaled = (unsigned __int128)rest * kTenTo18;
        const auto chunk = quint64(scaled / divisor);
        rest = quint64(scaled % divisor);
        writeChunk(chunk, digits + count);
        significant = significant ? significant + kChunkDigits : decimalDigitCount(chunk);
        count += kChunkDigits;
        fraction += kChunkDigits;
    }
    const int places = fraction + shift;
    if (!rest) {
        int end = count;
        while (digits[end - 1] == '0')
            --end;
        int begin = 0;
        while (digits[begin] == '0')
            ++begin;
        if (end - begin <= kChunkDigits) {
            qint64 units = 0;
            for (int i = begin; i < end; ++i)
                units = units * 10 + (digits[i] - '0');
            if (const auto s = shortNumber(negative ? -WideUnits(units) : WideUnits(units), places - (count - end)))
                return *s;
        }
    }
    // rounded on the digit beyond the kept ones, which the truncated division has given exactly
    return Decimal::fromDigits(negative, QByteArray(digits, count), -qint64(places));
}

std::optional<ScaledNumber> roundedUnits(const ScaledNumber& n, int places, bool round)
{
    if (places >= n.places)
        return n;
    const int cut = n.places - places;
    if (cut > kChunkDigits) // below half a unit of the cut only when below 10^18
        return magnitudeOf(n.units) < kTenTo18 ? std::optional(ScaledNumber { 0, places }) : std::nullopt;
    const auto unit = qint64(tenTo(cut));
    qint64 kept = n.units / unit;
    const qint64 rest = n.units % unit;
    if (round && magnitudeOf(rest) * 2 >= quint64(unit))
        kept += n.units < 0 ? -1 : 1;
    return ScaledNumber { kept, places };
}

std::optional<ShortNumber> shortRounded(const ScaledNumber& n, int places, bool round)
{
    const std::optional<ScaledNumber> r = roundedUnits(n, places, round);
    return r ? shortNumber(r->units, r->places) : std::nullopt;
}

int scaledMagnitude(const ScaledNumber& n)
{
    return n.units == 0 ? 0 : decimalDigitCount(magnitudeOf(n.units)) - 1 - n.places;
}

} // namespace platform::db::embedded
