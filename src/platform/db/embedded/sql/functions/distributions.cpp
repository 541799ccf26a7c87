#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <algorithm>
#include <vector>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

// The rows of a group each as the values of its sort keys, with each key's flags (1 descending, 2 NULLs first).
struct KeyedRows
{
    std::vector<std::vector<sqlite3_value*>> rows;
    std::vector<int> flags;
    std::vector<sqlite3_value*> fixed; // the arguments that are the same in every row
    bool sorted = false;

    KeyedRows() = default;
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    ~KeyedRows()
    {
        for (auto& row : rows)
            release(row);
        release(fixed);
    }

    static void release(std::vector<sqlite3_value*>& values)
    {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
    }

    static std::vector<sqlite3_value*> copied(sqlite3_value** from, int count, int step = 1)
    {
        std::vector<sqlite3_value*> values;
        for (int i = 0; i < count; i += step)
            values.push_back(sqlite3_value_dup(from[i]));
        return values;
    }

    int compare(const std::vector<sqlite3_value*>& a, const std::vector<sqlite3_value*>& b) const
    {
        for (size_t k = 0; k < a.size() && k < flags.size(); ++k) {
            const bool descending = flags[k] & 1;
            const bool nullsFirst = flags[k] & 2;
            const int c = compareValues(a[k], b[k], descending ? !nullsFirst : nullsFirst);
            if (c != 0)
                return descending ? -c : c;
        }
        return 0;
    }

    void sort()
    {
        if (!sorted)
            std::stable_sort(
                rows.begin(), rows.end(), [this](const auto& a, const auto& b) { return compare(a, b) < 0; });
        sorted = true;
    }
};

KeyedRows* rowsOf(sqlite3_context* ctx, bool create)
{
    auto** slot = static_cast<KeyedRows**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(KeyedRows*)) : 0));
    if (!slot)
        return nullptr;
    if (create && !*slot)
        *slot = new KeyedRows;
    return *slot;
}

template <void (*value)(sqlite3_context*)> void rowsFinal(sqlite3_context* ctx)
{
    value(ctx);
    delete rowsOf(ctx, false);
}

// The analytic forms take the whole partition as their window, so no row ever leaves it.
void rowsInverse(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_error(ctx, "ordered aggregate over a moving window", -1);
}

// KL_PERCENTILE(discrete, fraction, value, flags): PERCENTILE_CONT and PERCENTILE_DISC (fraction) WITHIN GROUP
// (ORDER BY value), MEDIAN(value) being the continuous one at 0.5. NULL values are left out.
void percentileStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        KeyedRows* r = rowsOf(ctx, true);
        if (!r)
            return;
        if (r->fixed.empty()) {
            if (!isNull(argv[1])) {
                const double fraction = number(argv[1]);
                if (fraction < 0 || fraction > 1)
                    raise(ora::kPercentileOutOfRange);
            }
            r->fixed = KeyedRows::copied(argv, 2);
            r->flags = { sqlite3_value_int(argv[3]) };
        }
        if (!isNull(argv[2])) {
            r->rows.push_back(KeyedRows::copied(argv + 2, 1));
            r->sorted = false;
        }
    });
}

// A value between two neighbours of a continuous percentile: numbers and dates are interpolated.
void interpolated(sqlite3_context* ctx, sqlite3_value* low, sqlite3_value* high, const Decimal& weight)
{
    if (weight.isZero() || compareValues(low, high, false) == 0) {
        sqlite3_result_value(ctx, low);
        return;
    }
    if (sqlite3_value_type(low) == SQLITE_TEXT) {
        const std::optional<QDateTime> from = readStoredDate(text(low));
        const std::optional<QDateTime> to = readStoredDate(text(high));
        if (from && to) {
            resultText(ctx, storeDate(from->addMSecs(qint64(double(from->msecsTo(*to)) * weight.toDouble()))));
            return;
        }
    }
    const Decimal a = decimalOf(low);
    resultDecimal(ctx, a.plus(decimalOf(high).minus(a).times(weight)));
}

void percentileValue(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        KeyedRows* r = rowsOf(ctx, false);
        if (!r || r->rows.empty() || isNull(r->fixed[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        r->sort();
        const bool discrete = sqlite3_value_int(r->fixed[0]) != 0;
        const double fraction = number(r->fixed[1]);
        const auto count = double(r->rows.size());
        if (discrete) {
            // The first value whose cumulative distribution reaches the fraction.
            const auto at = size_t(std::max(0.0, std::ceil(fraction * count) - 1));
            sqlite3_result_value(ctx, r->rows[std::min(at, r->rows.size() - 1)][0]);
            return;
        }
        const Decimal position = decimalOf(r->fixed[1]).times(Decimal::fromInteger(qint64(r->rows.size()) - 1));
        const Decimal below = position.floor();
        const auto at = [&](const Decimal& index) { return r->rows[size_t(*index.toInteger())][0]; };
        interpolated(ctx, at(below), at(position.ceil()), position.minus(below));
    });
}

// STATS_MODE(value): the value met most often; of values met equally often, the first in their order.
void modeStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    KeyedRows* r = rowsOf(ctx, true);
    if (r && !isNull(argv[0])) {
        r->flags = { 0 };
        r->rows.push_back(KeyedRows::copied(argv, 1));
        r->sorted = false;
    }
}

void modeValue(sqlite3_context* ctx)
{
    KeyedRows* r = rowsOf(ctx, false);
    if (!r || r->rows.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    r->sort();
    size_t best = 0;
    size_t bestCount = 0;
    for (size_t i = 0; i < r->rows.size();) {
        size_t j = i + 1;
        while (j < r->rows.size() && r->compare(r->rows[i], r->rows[j]) == 0)
            ++j;
        if (j - i > bestCount) {
            best = i;
            bestCount = j - i;
        }
        i = j;
    }
    sqlite3_result_value(ctx, r->rows[best][0]);
}

// KL_HYPOTHETICAL(function, value..., key, flags, ...): RANK, DENSE_RANK, PERCENT_RANK or CUME_DIST (value...)
// WITHIN GROUP (ORDER BY key...): the rank a row of those values would take among the group's rows.
void hypotheticalStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    KeyedRows* r = rowsOf(ctx, true);
    if (!r)
        return;
    const int keys = (argc - 1) / 3;
    if (r->fixed.empty()) {
        r->fixed = KeyedRows::copied(argv, 1 + keys);
        for (int k = 0; k < keys; ++k)
            r->flags.push_back(sqlite3_value_int(argv[1 + keys + 2 * k + 1]));
    }
    r->rows.push_back(KeyedRows::copied(argv + 1 + keys, 2 * keys, 2));
}

void hypotheticalValue(sqlite3_context* ctx)
{
    KeyedRows* r = rowsOf(ctx, false);
    const QString function = r ? text(r->fixed[0]) : QString();
    qint64 before = 0; // rows ordered before the hypothetical one
    qint64 notAfter = 0; // rows ordered before it or with it
    qint64 distinctBefore = 0;
    const qint64 count = r ? qint64(r->rows.size()) : 0;
    if (r) {
        r->sort();
        const std::vector<sqlite3_value*> probe(r->fixed.begin() + 1, r->fixed.end());
        const std::vector<sqlite3_value*>* previous = nullptr;
        for (const auto& row : r->rows) {
            const int c = r->compare(row, probe);
            if (c < 0) {
                ++before;
                if (!previous || r->compare(*previous, row) != 0)
                    ++distinctBefore;
                previous = &row;
            }
            if (c <= 0)
                ++notAfter;
        }
    }
    if (function == u"DENSE_RANK")
        sqlite3_result_int64(ctx, distinctBefore + 1);
    else if (function == u"PERCENT_RANK")
        resultNumber(ctx, count == 0 ? 0.0 : double(before) / double(count));
    else if (function == u"CUME_DIST")
        resultNumber(ctx, double(notAfter + 1) / double(count + 1));
    else
        sqlite3_result_int64(ctx, before + 1);
}

} // namespace

void registerDistributionAggregates(sqlite3* db)
{
    sqlite3_create_window_function(db, "KL_PERCENTILE", 4, SQLITE_UTF8, nullptr, percentileStep,
        rowsFinal<percentileValue>, percentileValue, rowsInverse, nullptr);
    sqlite3_create_window_function(
        db, "STATS_MODE", 1, SQLITE_UTF8, nullptr, modeStep, rowsFinal<modeValue>, modeValue, rowsInverse, nullptr);
    sqlite3_create_window_function(db, "KL_HYPOTHETICAL", -1, SQLITE_UTF8, nullptr, hypotheticalStep,
        rowsFinal<hypotheticalValue>, hypotheticalValue, rowsInverse, nullptr);
}

} // namespace platform::db::embedded
