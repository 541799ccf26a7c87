#include "testdata/rulenumber.h"

#include "testdata/columnrule.h"

#include <QLocale>

#include <algorithm>

namespace {

constexpr int kMostDigits = 38;
constexpr int kGeneralDigits = 15;

TRuleUnits power10(int exponent)
{
    TRuleUnits power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

TRuleUnits magnitude(TRuleUnits units)
{
    return units < 0 ? -units : units;
}

int digitCount(TRuleUnits units)
{
    int count = 1;
    for (TRuleUnits rest = magnitude(units) / 10; rest != 0; rest /= 10)
        ++count;
    return count;
}

std::strong_ordering compareUnits(TRuleUnits a, TRuleUnits b)
{
    return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

// a ± b at the finest decimals both fit in.
TRuleNumber combined(const TRuleNumber& a, const TRuleNumber& b, bool subtract)
{
    for (int decimals = std::max(a.Decimals(), b.Decimals()); decimals >= 0; --decimals) {
        const auto x = a.UnitsAt(decimals);
        const auto y = b.UnitsAt(decimals);
        TRuleUnits sum = 0;
        if (x && y && !(subtract ? __builtin_sub_overflow(*x, *y, &sum) : __builtin_add_overflow(*x, *y, &sum)))
            return TRuleNumber::FromUnits(sum, decimals);
    }
    return a;
}

} // namespace

TRuleNumber::TRuleNumber(int value)
    : m_units(value)
{
}

TRuleNumber::TRuleNumber(double value)
{
    *this = Parse(QString::number(value, 'g', QLocale::FloatingPointShortest)).value_or(TRuleNumber());
}

std::optional<TRuleNumber> TRuleNumber::Parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    const bool negative = at < trimmed.size() && trimmed[at] == u'-';
    if (at < trimmed.size() && (trimmed[at] == u'-' || trimmed[at] == u'+'))
        ++at;
    QString digits;
    int fractionDigits = 0;
    bool point = false;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            fractionDigits += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    int exponent = 0;
    if (at < trimmed.size() && (trimmed[at] == u'e' || trimmed[at] == u'E')) {
        bool isNumber = false;
        exponent = trimmed.mid(at + 1).toInt(&isNumber);
        if (!isNumber)
            return std::nullopt;
        at = trimmed.size();
    }
    if (at != trimmed.size())
        return std::nullopt;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    int decimals = fractionDigits - exponent;
    if (decimals < 0) {
        digits += QString(-decimals, u'0');
        decimals = 0;
    }
    while (decimals > 0 && digits.size() > 1 && digits.endsWith(u'0')) {
        digits.chop(1);
        --decimals;
    }
    if (digits.size() > kMostDigits || decimals > kMostDecimals)
        return std::nullopt;
    TRuleUnits units = 0;
    for (const QChar c : std::as_const(digits))
        units = units * 10 + (c.unicode() - u'0');
    return FromUnits(negative ? -units : units, decimals);
}

TRuleNumber TRuleNumber::FromUnits(TRuleUnits units, int decimals)
{
    TRuleNumber number;
    number.m_units = units;
    number.m_decimals = std::clamp(decimals, 0, kMostDecimals);
    number.normalize();
    return number;
}

void TRuleNumber::normalize()
{
    if (m_units == 0)
        m_decimals = 0;
    while (m_decimals > 0 && m_units % 10 == 0) {
        m_units /= 10;
        --m_decimals;
    }
}

QString TRuleNumber::Text() const
{
    QString digits = UnitsText(magnitude(m_units));
    if (m_decimals > 0) {
        if (digits.size() <= m_decimals)
            digits.prepend(QString(m_decimals - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_decimals, u'.');
    }
    return m_units < 0 ? u'-' + digits : digits;
}

QString TRuleNumber::GeneralText() const
{
    TRuleUnits significant = m_units;
    while (significant != 0 && significant % 10 == 0)
        significant /= 10;
    if (digitCount(significant) > kGeneralDigits)
        return Text();
    return GeneralNumberText(Text().toDouble());
}

std::optional<TRuleUnits> TRuleNumber::UnitsAt(int decimals) const
{
    if (decimals <= m_decimals)
        return m_units / power10(m_decimals - decimals);
    TRuleUnits units = m_units;
    for (int i = m_decimals; i < decimals; ++i)
        if (__builtin_mul_overflow(units, 10, &units))
            return std::nullopt;
    return units;
}

int TRuleNumber::CompareToPowerOfTen(int exponent) const
{
    if (exponent > kMostDigits)
        return -1;
    if (exponent < -kMostDecimals)
        return m_units > 0 ? 1 : -1;
    const TRuleNumber power = exponent >= 0 ? FromUnits(power10(exponent), 0) : FromUnits(1, -exponent);
    const auto order = *this <=> power;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TRuleNumber operator+(const TRuleNumber& a, const TRuleNumber& b)
{
    return combined(a, b, false);
}

TRuleNumber operator-(const TRuleNumber& a, const TRuleNumber& b)
{
    return combined(a, b, true);
}

TRuleNumber operator*(const TRuleNumber& a, qint64 factor)
{
    for (int decimals = a.m_decimals; decimals >= 0; --decimals) {
        TRuleUnits product = 0;
        if (!__builtin_mul_overflow(*a.UnitsAt(decimals), TRuleUnits(factor), &product))
            return TRuleNumber::FromUnits(product, decimals);
    }
    return a;
}

std::strong_ordering operator<=>(const TRuleNumber& a, const TRuleNumber& b)
{
    const TRuleUnits wholeA = *a.UnitsAt(0);
    const TRuleUnits wholeB = *b.UnitsAt(0);
    if (wholeA != wholeB)
        return compareUnits(wholeA, wholeB);
    // Equal whole parts: the fractions, each below one, fit at the finer decimals.
    const int decimals = std::max(a.m_decimals, b.m_decimals);
    const TRuleUnits fractionA = (a.m_units - wholeA * power10(a.m_decimals)) * power10(decimals - a.m_decimals);
    const TRuleUnits fractionB = (b.m_units - wholeB * power10(b.m_decimals)) * power10(decimals - b.m_decimals);
    return compareUnits(fractionA, fractionB);
}

QString UnitsText(TRuleUnits units)
{
    QString digits;
    TRuleUnits rest = magnitude(units);
    do {
        digits.prepend(QChar(u'0' + int(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    return units < 0 ? u'-' + digits : digits;
}
