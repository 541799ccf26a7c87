#include "platform/db/embedded/sql/number/fixedsum.h"

namespace platform::db::embedded {

namespace {

constexpr qint64 kLimbBase = 1000000000000000000LL; // 10^18

} // namespace

void FixedSum::addMagnitude(WideMagnitude magnitude, int lowestPlace, bool negative)
{
    const int offset = lowestPlace - kLowestPlace;
    int limb = offset / kLimbDigits;
    const int shift = offset % kLimbDigits;
    // the part below the first limb boundary, then whole limbs; a magnitude of 64 bits (the usual one) divides in 64
    const auto firstRoom = quint64(wideTen(kLimbDigits - shift));
    const auto scale = quint64(wideTen(shift));
    qint64 part = 0;
    if (magnitude >> 64 == 0) {
        part = qint64(quint64(magnitude) % firstRoom * scale);
        magnitude = quint64(magnitude) / firstRoom;
    } else {
        part = qint64(quint64(magnitude % firstRoom) * scale);
        magnitude /= firstRoom;
    }
    while (true) {
        m_limbs[size_t(limb)] += negative ? -part : part;
        if (!magnitude)
            break;
        ++limb;
        if (magnitude < WideMagnitude(kLimbBase)) {
            part = qint64(magnitude);
            magnitude = 0;
        } else {
            part = qint64(magnitude % kLimbBase);
            magnitude /= kLimbBase;
        }
    }
}

void FixedSum::carry()
{
    for (size_t i = 0; i + 1 < m_limbs.size(); ++i) {
        qint64 over = m_limbs[i] / kLimbBase;
        m_limbs[i] %= kLimbBase;
        if (m_limbs[i] < 0) {
            m_limbs[i] += kLimbBase;
            --over;
        }
        m_limbs[i + 1] += over;
    }
}

bool FixedSum::addUnits(WideUnits units, int places, bool subtract)
{
    if (units == 0)
        return true;
    const bool negative = (units < 0) != subtract;
    const WideMagnitude magnitude = units < 0 ? 0 - (WideMagnitude)units : (WideMagnitude)units;
    // below 10^(kTopPlace + places) units, which 128 bits hold whenever that power passes 38
    const int topDigits = kTopPlace + places;
    if (-places < kLowestPlace || topDigits <= 0 || (topDigits <= 38 && magnitude >= WideMagnitude(wideTen(topDigits))))
        return false;
    addMagnitude(magnitude, -places, negative);
    carry();
    return true;
}

bool FixedSum::addBytes(const unsigned char* bytes, int length, bool subtract)
{
    if (length < 1 || length > 22)
        return false;
    if (bytes[0] == 0x80)
        return length == 1;
    const bool negative = bytes[0] < 0x80;
    const int exponent = negative ? 63 - bytes[0] : bytes[0] - 192;
    if (negative && bytes[length - 1] == 102)
        --length;
    // the pair at i holds the digits of 100^(exponent - i)
    if (length < 2 || 2 * exponent > kTopPlace || 2 * (exponent - (length - 1)) < kLowestPlace)
        return false;
    const std::array<qint64, kLimbs> before = m_limbs;
    // nine pairs at a time, the lowest first
    for (int end = length; end > 1; end -= 9) {
        const int begin = std::max(1, end - 9);
        quint64 chunk = 0;
        for (int i = begin; i < end; ++i) {
            const int pair = negative ? 101 - bytes[i] : bytes[i] - 1;
            if (pair < 0 || pair > 99) {
                m_limbs = before;
                return false;
            }
            chunk = chunk * 100 + quint64(pair);
        }
        addMagnitude(chunk, 2 * (exponent - (end - 1)), negative != subtract);
    }
    carry();
    return true;
}

Decimal FixedSum::total() const
{
    std::array<qint64, kLimbs> limbs = m_limbs;
    const bool negative = limbs.back() < 0;
    if (negative) {
        for (qint64& limb : limbs)
            limb = -limb;
        for (size_t i = 0; i + 1 < limbs.size(); ++i) {
            if (limbs[i] < 0) {
                limbs[i] += kLimbBase;
                --limbs[i + 1];
            }
        }
    }
    QByteArray digits = QByteArray::number(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;)
        digits += QByteArray::number(limbs[i]).rightJustified(kLimbDigits, '0');
    return Decimal::fromDigits(negative, digits, kLowestPlace);
}

} // namespace platform::db::embedded
