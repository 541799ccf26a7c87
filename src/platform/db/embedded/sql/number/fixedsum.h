#pragma once

#include "platform/db/embedded/sql/number/shortnumber.h"

#include <array>

namespace platform::db::embedded {

// A running sum exact to 72 places after the point, of terms below 10^36: the long numbers a SUM meets (quotients of
// 40 digits among them) add up here in machine words, and the total is rounded to the server's digits only once,
// when it is read.
class FixedSum
{
public:
    // Adds, or takes away, the number of the server's bytes (decimal.h); false, leaving the sum as it was, for a number
    // outside the sum's range or bytes that are none.
    bool addBytes(const unsigned char* bytes, int length, bool subtract);
    // Adds, or takes away, units / 10^places; false, leaving the sum as it was, outside the sum's range.
    bool addUnits(WideUnits units, int places, bool subtract);
    Decimal total() const;

private:
    static constexpr int kLimbs = 7;
    static constexpr int kLowestPlace = -72;
    static constexpr int kLimbDigits = 18;
    // Terms stay below 10^kTopPlace, so that carries gather in the top limb.
    static constexpr int kTopPlace = kLowestPlace + kLimbDigits * (kLimbs - 1);

    // Adds magnitude * 10^lowestPlace (negated when `negative`) to the limbs, without carrying.
    void addMagnitude(WideMagnitude magnitude, int lowestPlace, bool negative);
    void carry();

    // Limb i holds the digits of the places from kLowestPlace + 18 * i up, from 0 to 10^18 after each term; the last
    // one, signed, holds what is above 10^36 and the sign of the sum.
    std::array<qint64, kLimbs> m_limbs {};
};

} // namespace platform::db::embedded
