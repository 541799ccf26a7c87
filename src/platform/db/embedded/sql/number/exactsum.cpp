#include "platform/db/embedded/sql/number/exactsum.h"

#include <cmath>
#include <limits>

namespace platform::db::embedded::sqlfn {

namespace {

constexpr WideUnits kLimit = WideUnits(1000000000000000000LL) * 1000000000000000000LL; // 10^36

bool withinLimit(WideUnits v)
{
    return v < kLimit && v > -kLimit;
}

} // namespace

Decimal unitsDecimal(WideUnits units, int places)
{
    const bool negative = units < 0;
    WideUnits magnitude = negative ? -units : units;
    QByteArray digits;
    do {
        digits.prepend(char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    return Decimal::fromDigits(negative, digits, -places);
}

Decimal ExactSum::total() const
{
    if (form == Form::Wide)
        return *wide;
    if (form == Form::Whole)
        return Decimal::fromInteger(whole);
    if (form == Form::Fixed)
        return fixed->total();
    return unitsDecimal(units, places);
}

bool ExactSum::becomeFixed()
{
    auto sum = std::make_unique<FixedSum>();
    if (!(form == Form::Whole ? sum->addUnits(whole, 0, false) : sum->addUnits(units, places, false)))
        return false;
    fixed = std::move(sum);
    form = Form::Fixed;
    return true;
}

bool ExactSum::addScaled(WideUnits term, int termPlaces, bool subtract)
{
    while (places < termPlaces) {
        if (!withinLimit(units))
            return false;
        units *= 10;
        ++places;
    }
    for (int p = termPlaces; p < places; ++p) {
        if (!withinLimit(term))
            return false;
        term *= 10;
    }
    if (!withinLimit(term))
        return false;
    units += subtract ? -term : term;
    return withinLimit(units);
}

bool ExactSum::addUnits(WideUnits term, int termPlaces, bool subtract)
{
    if (form == Form::Wide)
        return false;
    if (form == Form::Fixed)
        return fixed->addUnits(term, termPlaces, subtract);
    if (form == Form::Whole) {
        qint64 next = 0;
        if (termPlaces == 0 && term >= WideUnits(INT64_MIN) && term <= WideUnits(INT64_MAX)
            && !(subtract ? __builtin_sub_overflow(whole, qint64(term), &next)
                          : __builtin_add_overflow(whole, qint64(term), &next))) {
            whole = next;
            return true;
        }
        form = Form::Scaled;
        units = whole;
        places = 0;
    }
    const WideUnits before = units;
    const int placesBefore = places;
    if (addScaled(term, termPlaces, subtract))
        return true;
    units = before;
    places = placesBefore;
    return becomeFixed() && fixed->addUnits(term, termPlaces, subtract);
}

void ExactSum::addExact(const Decimal& term, bool subtract)
{
    if (form != Form::Wide) {
        wide = std::make_unique<Decimal>(total());
        form = Form::Wide;
    }
    *wide = subtract ? wide->minus(term) : wide->plus(term);
}

std::optional<double> ExactSum::nonFiniteTotal() const
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (nans > 0 || (positiveInfinities > 0 && negativeInfinities > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (positiveInfinities > 0)
        return kInfinity;
    if (negativeInfinities > 0)
        return -kInfinity;
    return std::nullopt;
}

void ExactSum::add(sqlite3_value* v, bool subtract)
{
    if (const std::optional<double> special = nonFiniteBinary(v)) {
        qint64& counted = std::isnan(*special) ? nans : *special > 0 ? positiveInfinities : negativeInfinities;
        counted += subtract ? -1 : 1;
        return;
    }
    if (form == Form::Whole && sqlite3_value_type(v) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(v);
        qint64 next = 0;
        if (!(subtract ? __builtin_sub_overflow(whole, x, &next) : __builtin_add_overflow(whole, x, &next))) {
            whole = next;
            return;
        }
    }
    if (form != Form::Wide) {
        if (const auto s = scaledOf(v); s && addUnits(s->units, s->places, subtract))
            return;
        if (sqlite3_value_type(v) == SQLITE_BLOB && (form == Form::Fixed || becomeFixed())
            && fixed->addBytes(
                static_cast<const unsigned char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v), subtract))
            return;
    }
    addExact(decimalOf(v), subtract);
}

} // namespace platform::db::embedded::sqlfn
