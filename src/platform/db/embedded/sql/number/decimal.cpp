#include "platform/db/embedded/sql/number/decimal.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/exactnumber.h"

#include <boost/multiprecision/cpp_dec_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform::db::embedded {

namespace {

namespace mp = boost::multiprecision;
using Wide = mp::cpp_int;
using Real = mp::number<mp::cpp_dec_float<50>>;

constexpr int kMaxMagnitude = 125; // below 1E126
constexpr int kMinMagnitude = -130; // from 1E-130
constexpr int kOracleMaxDigits = 20;
// Digits beyond the kept ones that can still move a result's rounding.
constexpr int kGuard = 2;

Wide wideOf(const QByteArray& digits)
{
    if (digits.size() <= 18)
        return Wide(digits.isEmpty() ? 0LL : std::strtoll(digits.constData(), nullptr, 10));
    return Wide(digits.toStdString());
}

Wide pow10Wide(qint64 exponent)
{
    return mp::pow(Wide(10), unsigned(exponent));
}

// A signed whole coefficient times 10^exponent, before rounding to the kept digits.
Decimal fromWide(const Wide& coefficient, qint64 exponent)
{
    const bool negative = coefficient < 0;
    const std::string text = (negative ? Wide(-coefficient) : coefficient).str();
    return Decimal::fromDigits(negative, QByteArray::fromStdString(text), exponent);
}

Wide signedWide(const Decimal& d)
{
    const Wide w = wideOf(d.digits());
    return d.isNegative() ? Wide(-w) : w;
}

Real realOf(const Decimal& d)
{
    if (d.isZero())
        return Real(0);
    return Real((d.isNegative() ? std::string("-") : std::string()) + d.digits().toStdString() + 'e'
        + std::to_string(d.exponent()));
}

Decimal fromReal(const Real& r)
{
    if (mp::isnan(r) || mp::isinf(r))
        raise(ora::kNumericOverflow);
    const std::string text = r.str(Decimal::kDigits + kGuard, std::ios_base::scientific);
    return *Decimal::parse(QString::fromStdString(text));
}

// ORA-01428 for an argument outside a function's domain.
void requireInDomain(bool inDomain, const Decimal& argument)
{
    if (!inDomain)
        raise(ora::kArgumentOutOfRange, { argument.toText() });
}

// Adds one to the last of the decimal digits, carrying; true when the carry made them one digit longer.
bool addOneUnit(QByteArray& digits)
{
    qsizetype at = digits.size() - 1;
    while (at >= 0 && digits[at] == '9')
        digits[at--] = '0';
    if (at >= 0) {
        ++digits[at];
        return false;
    }
    digits.prepend('1');
    return true;
}

// Two numbers as whole coefficients of the same power of ten, the lesser of their exponents.
struct Aligned
{
    Wide a;
    Wide b;
    int exponent;
};

Aligned aligned(const Decimal& x, const Decimal& y)
{
    const int e = std::min(x.exponent(), y.exponent());
    return { signedWide(x) * pow10Wide(x.exponent() - e), signedWide(y) * pow10Wide(y.exponent() - e), e };
}

Decimal roundedOrTruncated(const Decimal& d, int scale, bool round)
{
    if (d.isZero() || d.exponent() >= -scale)
        return d;
    const qint64 cut = qint64(-scale) - d.exponent();
    const qint64 keep = d.digits().size() - cut;
    if (keep < 0)
        return {};
    QByteArray prefix = d.digits().left(keep);
    if (round && d.digits()[keep] >= '5')
        addOneUnit(prefix);
    return Decimal::fromDigits(d.isNegative(), prefix, -scale);
}

} // namespace

Decimal Decimal::fromDigits(bool negative, QByteArray digits, qint64 exponent)
{
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.remove(0, lead);
    if (digits.size() > kDigits) {
        const bool up = digits[kDigits] >= '5';
        exponent += digits.size() - kDigits;
        digits.truncate(kDigits);
        if (up && addOneUnit(digits)) {
            digits.chop(1);
            ++exponent;
        }
    }
    qsizetype end = digits.size();
    while (end > 0 && digits[end - 1] == '0')
        --end;
    exponent += digits.size() - end;
    digits.truncate(end);
    Decimal d;
    if (digits.isEmpty())
        return d;
    const qint64 magnitude = exponent + digits.size() - 1;
    if (magnitude > kMaxMagnitude)
        raise(ora::kNumericOverflow);
    if (magnitude < kMinMagnitude)
        return d;
    d.m_negative = negative;
    d.m_exponent = int(exponent);
    d.m_digits = std::move(digits);
    return d;
}

Decimal Decimal::fromInteger(qint64 value)
{
    Decimal d;
    if (value == 0)
        return d;
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    char buffer[24];
    int at = 24;
    while (magnitude) {
        buffer[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    int exponent = 0;
    int end = 24;
    while (buffer[end - 1] == '0') {
        --end;
        ++exponent;
    }
    d.m_negative = value < 0;
    d.m_exponent = exponent;
    d.m_digits = QByteArray(buffer + at, end - at);
    return d;
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return std::nullopt;
    if (value == std::floor(value) && std::fabs(value) < 9.2e18)
        return fromInteger(qint64(value));
    // A number of at most 15 digits with few places after the point is found by scaling: the double of such a number
    // is the one nearest to it, and no other number of at most 15 digits has that double.
    static constexpr double kPowers[]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude >= 1e-3) {
        for (int places = 1; places <= 15; ++places) {
            const double scaled = std::nearbyint(value * kPowers[places]);
            if (std::fabs(scaled) >= 1e15)
                break;
            if (scaled / kPowers[places] == value)
                return fromDigits(scaled < 0, QByteArray::number(qint64(std::fabs(scaled))), -places);
        }
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    return parse(QString::fromLatin1(buffer));
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    const std::optional<DecimalDigits> d = parseDecimalDigits(text.trimmed());
    if (!d)
        return std::nullopt;
    return fromDigits(d->negative, d->digits, d->point - d->digits.size());
}

std::optional<Decimal> Decimal::fromOracleBytes(const char* bytes, int length)
{
    if (length < 1 || length > kOracleMaxDigits + 2)
        return std::nullopt;
    const auto head = uchar(bytes[0]);
    if (head == 0x80)
        return length == 1 ? std::optional<Decimal>(Decimal()) : std::nullopt;
    const bool negative = head < 0x80;
    const int exponent = negative ? 63 - head : head - 192;
    int end = length;
    if (negative && uchar(bytes[end - 1]) == 102)
        --end;
    if (end < 2)
        return std::nullopt;
    char digits[2 * (kOracleMaxDigits + 1)];
    int count = 0;
    for (int i = 1; i < end; ++i) {
        const int pair = negative ? 101 - uchar(bytes[i]) : uchar(bytes[i]) - 1;
        if (pair < 0 || pair > 99)
            return std::nullopt;
        digits[count++] = char('0' + pair / 10);
        digits[count++] = char('0' + pair % 10);
    }
    return fromDigits(negative, QByteArray(digits, count), 2 * qint64(exponent) - count);
}

std::optional<qint64> Decimal::toInteger() const
{
    if (isZero())
        return 0;
    if (m_exponent < 0 || m_digits.size() + m_exponent > 19)
        return std::nullopt;
    const QByteArray whole = m_digits + QByteArray(m_exponent, '0');
    bool ok = false;
    const qint64 v = (m_negative ? '-' + whole : whole).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

double Decimal::toDouble() const
{
    if (isZero())
        return 0;
    const QByteArray text = (m_negative ? "-" : "") + m_digits + 'e' + QByteArray::number(m_exponent);
    return std::strtod(text.constData(), nullptr);
}

int Decimal::writeOracleBytes(bool negative, const char* digits, qsizetype count, qint64 exponent, char* out)
{
    for (; count > 0 && *digits == '0'; --count)
        ++digits;
    char rounded[kDigits];
    if (count > kDigits) {
        const bool up = digits[kDigits] >= '5';
        exponent += count - kDigits;
        count = kDigits;
        std::copy(digits, digits + count, rounded);
        digits = rounded;
        qsizetype at = count - 1;
        for (; up && at >= 0 && rounded[at] == '9'; --at)
            rounded[at] = '0';
        if (up && at >= 0) {
            ++rounded[at];
        } else if (up) {
            // 99...9 rounded up: 100...0, one place higher
            rounded[0] = '1';
            ++exponent;
        }
    }
    for (; count > 0 && digits[count - 1] == '0'; --count)
        ++exponent;
    const qint64 magnitude = exponent + count - 1;
    if (count > 0 && magnitude > kMaxMagnitude)
        raise(ora::kNumericOverflow);
    if (count == 0 || magnitude < kMinMagnitude) {
        out[0] = char(0x80);
        return 1;
    }
    // Base-100 digits run in pairs from the decimal point: a zero leads an odd count of digits before it.
    const auto before = int(magnitude + 1);
    const int lead = before % 2 != 0 ? 1 : 0;
    const int power = (before + lead) / 2;
    const auto digitAt = [&](qsizetype at) { return at >= 0 && at < count ? digits[at] - '0' : 0; };
    int length = 0;
    out[length++] = char(negative ? 63 - power : 192 + power);
    for (qsizetype at = -lead; at < count; at += 2) {
        const int pair = digitAt(at) * 10 + digitAt(at + 1);
        out[length++] = char(negative ? 101 - pair : pair + 1);
    }
    if (negative && length <= kOracleMaxDigits)
        out[length++] = char(102);
    return length;
}

QByteArray Decimal::oracleBytes() const
{
    char bytes[kMaxOracleBytes];
    return QByteArray(bytes, writeOracleBytes(m_negative, m_digits.constData(), m_digits.size(), m_exponent, bytes));
}

QString Decimal::toText() const
{
    if (isZero())
        return QStringLiteral("0");
    const int mag = magnitude();
    QString out = m_negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(m_digits);
    if (mag >= kDigits || mag < -kDigits) {
        out += digits.left(1) + u'.' + (digits.size() > 1 ? digits.mid(1) : QStringLiteral("0"));
        return out + (mag < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QStringLiteral("%1").arg(std::abs(mag), 2, 10, QLatin1Char('0'));
    }
    if (m_exponent >= 0)
        return out + digits + QString(m_exponent, u'0');
    if (mag >= 0)
        return out + digits.left(mag + 1) + u'.' + digits.mid(mag + 1);
    return out + u'.' + QString(-mag - 1, u'0') + digits;
}

Decimal Decimal::negated() const
{
    Decimal d = *this;
    if (!d.isZero())
        d.m_negative = !d.m_negative;
    return d;
}

Decimal Decimal::abs() const
{
    Decimal d = *this;
    d.m_negative = false;
    return d;
}

Decimal Decimal::plus(const Decimal& other) const
{
    if (other.isZero())
        return *this;
    if (isZero())
        return other;
    // A term below the other's last kept digit and its guard leaves the other's rounding as it is.
    if (other.magnitude() < m_exponent - kGuard && other.magnitude() < magnitude() - kDigits - kGuard)
        return *this;
    if (magnitude() < other.m_exponent - kGuard && magnitude() < other.magnitude() - kDigits - kGuard)
        return other;
    const auto [a, b, e] = aligned(*this, other);
    return fromWide(a + b, e);
}

Decimal Decimal::times(const Decimal& other) const
{
    if (isZero() || other.isZero())
        return {};
    return fromWide(signedWide(*this) * signedWide(other), qint64(m_exponent) + other.m_exponent);
}

Decimal Decimal::dividedBy(const Decimal& other) const
{
    if (other.isZero())
        raise(ora::kDivisorIsZero);
    if (isZero())
        return {};
    const qint64 shift = std::max<qint64>(0, kDigits + kGuard + other.m_digits.size() - m_digits.size());
    const Wide q = signedWide(*this) * pow10Wide(shift) / signedWide(other);
    return fromWide(q, qint64(m_exponent) - other.m_exponent - shift);
}

Decimal Decimal::modulo(const Decimal& other) const
{
    if (other.isZero())
        return *this;
    const auto [a, b, e] = aligned(*this, other);
    return fromWide(a % b, e);
}

Decimal Decimal::remainder(const Decimal& other) const
{
    if (other.isZero())
        return *this;
    const auto [a, b, e] = aligned(*this, other);
    Wide q = a / b;
    const Wide r = a - q * b;
    // the nearest quotient, the even one of two as near
    const Wide twice = mp::abs(r) * 2;
    const Wide divisor = mp::abs(b);
    if (twice > divisor || (twice == divisor && (q & 1) != 0))
        q += ((a < 0) != (b < 0)) ? -1 : 1;
    return fromWide(a - q * b, e);
}

Decimal Decimal::power(qint64 exponent) const
{
    if (exponent == 0)
        return fromInteger(1);
    if (isZero()) {
        if (exponent < 0)
            raise(ora::kDivisorIsZero);
        return {};
    }
    const qint64 n = exponent < 0 ? -exponent : exponent;
    if (std::abs(double(magnitude()) * double(n)) > 1000 && !(m_digits == "1" && m_exponent == 0)) {
        if ((magnitude() >= 0) == (exponent > 0))
            raise(ora::kNumericOverflow);
        return {};
    }
    // The exact power of the coefficient, rounded once.
    const Wide base = signedWide(*this);
    const Wide whole = mp::pow(base, unsigned(std::min<qint64>(n, 100000)));
    const qint64 scale = qint64(m_exponent) * n;
    if (exponent > 0)
        return fromWide(whole, scale);
    const std::string digits = Wide(mp::abs(whole)).str();
    const qint64 shift = kDigits + kGuard + qint64(digits.size());
    const Wide q = pow10Wide(shift) / whole;
    return fromWide(q, -shift - scale);
}

Decimal Decimal::raisedTo(const Decimal& exponent) const
{
    if (exponent.isWhole()) {
        if (const std::optional<qint64> whole = exponent.toInteger())
            return power(*whole);
    }
    requireInDomain(!m_negative, *this);
    if (isZero())
        return {};
    return fromReal(mp::pow(realOf(*this), realOf(exponent)));
}

int Decimal::roundingPlaces(double places)
{
    return int(std::clamp(std::trunc(places), -200.0, 200.0));
}

Decimal Decimal::rounded(int scale) const
{
    return roundedOrTruncated(*this, scale, true);
}

Decimal Decimal::truncated(int scale) const
{
    return roundedOrTruncated(*this, scale, false);
}

Decimal Decimal::floor() const
{
    const Decimal whole = truncated(0);
    return m_negative && !(whole == *this) ? whole.minus(fromInteger(1)) : whole;
}

Decimal Decimal::ceil() const
{
    const Decimal whole = truncated(0);
    return !m_negative && !(whole == *this) ? whole.plus(fromInteger(1)) : whole;
}

std::optional<Decimal> Decimal::function(const QString& name, const Decimal& argument)
{
    if (name == u"SQRT")
        requireInDomain(!argument.isNegative(), argument);
    if (name == u"LN")
        requireInDomain(!argument.isNegative() && !argument.isZero(), argument);
    if (name == u"ASIN" || name == u"ACOS")
        requireInDomain(compare(argument.abs(), fromInteger(1)) <= 0, argument);
    const Real x = realOf(argument);
    Real r;
    if (name == u"SQRT")
        r = mp::sqrt(x);
    else if (name == u"EXP")
        r = mp::exp(x);
    else if (name == u"LN")
        r = mp::log(x);
    else if (name == u"LOG10")
        r = mp::log10(x);
    else if (name == u"SIN")
        r = mp::sin(x);
    else if (name == u"COS")
        r = mp::cos(x);
    else if (name == u"TAN")
        r = mp::tan(x);
    else if (name == u"ASIN")
        r = mp::asin(x);
    else if (name == u"ACOS")
        r = mp::acos(x);
    else if (name == u"ATAN")
        r = mp::atan(x);
    else if (name == u"SINH")
        r = mp::sinh(x);
    else if (name == u"COSH")
        r = mp::cosh(x);
    else if (name == u"TANH")
        r = mp::tanh(x);
    else
        return std::nullopt;
    return fromReal(r);
}

Decimal Decimal::logarithm(const Decimal& base, const Decimal& n)
{
    requireInDomain(!base.isNegative() && !base.isZero() && !(base == fromInteger(1)), base);
    requireInDomain(!n.isNegative() && !n.isZero(), n);
    return function(QStringLiteral("LN"), n)->dividedBy(*function(QStringLiteral("LN"), base));
}

Decimal Decimal::arcTangent2(const Decimal& y, const Decimal& x)
{
    return fromReal(mp::atan2(realOf(y), realOf(x)));
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    if (a.m_negative != b.m_negative)
        return a.m_negative ? -1 : 1;
    const int sign = a.m_negative ? -1 : 1;
    if (a.isZero() || b.isZero())
        return a.isZero() == b.isZero() ? 0 : (a.isZero() ? -sign : sign);
    if (a.magnitude() != b.magnitude())
        return a.magnitude() < b.magnitude() ? -sign : sign;
    const int c = std::memcmp(
        a.m_digits.constData(), b.m_digits.constData(), size_t(std::min(a.m_digits.size(), b.m_digits.size())));
    if (c != 0)
        return c < 0 ? -sign : sign;
    return a.m_digits.size() == b.m_digits.size() ? 0 : (a.m_digits.size() < b.m_digits.size() ? -sign : sign);
}

} // namespace platform::db::embedded
