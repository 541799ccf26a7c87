#pragma once

#include "platform/db/embedded/sql/number/fixedsum.h"
#include "platform/db/embedded/sql/number/numbervalue.h"

#include <memory>

namespace platform::db::embedded::sqlfn {

// The number units / 10^places.
Decimal unitsDecimal(WideUnits units, int places);

// An exact running sum, to which terms are added and from which they are taken away again (a moving window): whole
// numbers add in 64 bits, short numbers (decimal.h) and products of two as whole units of their places in 128
// bits, long numbers in a fixed-point sum of machine words (fixedsum.h), anything else as a Decimal.
struct ExactSum
{
    enum class Form { Whole, Scaled, Fixed, Wide };
    Form form = Form::Whole;
    qint64 whole = 0;
    WideUnits units = 0;
    int places = 0;
    std::unique_ptr<FixedSum> fixed;
    std::unique_ptr<Decimal> wide;
    qint64 count = 0;
    // the binary doubles no NUMBER holds among the terms, which make the sum one of them
    qint64 nans = 0;
    qint64 positiveInfinities = 0;
    qint64 negativeInfinities = 0;

    Decimal total() const;
    // NaN where a term is NaN or infinities of both signs meet, else an infinity where there is one; none when the
    // sum is a number.
    std::optional<double> nonFiniteTotal() const;
    void add(sqlite3_value* v, bool subtract);
    // Adds term / 10^termPlaces; false, leaving the sum as it was, when the sum needs the wide form for it.
    bool addUnits(WideUnits term, int termPlaces, bool subtract);
    void addExact(const Decimal& term, bool subtract);

private:
    bool addScaled(WideUnits term, int termPlaces, bool subtract);
    // Moves a whole or scaled sum into the fixed-point form; false when it does not fit there.
    bool becomeFixed();
};

// The state of an aggregate's group or window, made at its first row; the final step deletes it.
template <typename State> State* aggregateState(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(State*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new State;
    return *slot;
}

} // namespace platform::db::embedded::sqlfn
