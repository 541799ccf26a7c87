#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/number/exactsum.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

namespace platform::db::embedded {

namespace {

using namespace sqlfn;
using Args = sqlite3_value**;

bool anyNull(int argc, Args argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

Interval intervalArg(sqlite3_value* v)
{
    if (isNumeric(v))
        raise(ora::kInconsistentDatatypes, { QStringLiteral("INTERVAL"), QStringLiteral("NUMBER") });
    const auto interval = Interval::read(text(v));
    if (!interval)
        raise(ora::kIntervalIsInvalid);
    return *interval;
}

// A date or timestamp moved by an interval, in the stored form of its kind: a timestamp keeps its fractional
// seconds and its zone, a date neither.
QString storedMoment(const Moment& value, sqlite3_value* original)
{
    const bool timestamp = sqlite3_value_type(original) == SQLITE_TEXT && sqlite3_value_bytes(original) > 19
        && sqlite3_value_text(original)[19] == '.';
    return timestamp ? storeTimestamp(value, storedWithZone(text(original))) : storeDate(value.value);
}

// KL_IV_FIT(value, yearToMonth, leading, fraction): a value as it goes into an interval column or CAST; a text in
// the SQL form converts, an interval of the other kind gives ORA-00932.
void fit(sqlite3_context* ctx, Args argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const bool yearToMonth = sqlite3_value_int(argv[1]) != 0;
    const auto stored = isNumeric(argv[0]) ? std::nullopt : Interval::read(text(argv[0]));
    const Interval value = stored ? *stored
        : isNumeric(argv[0])      ? intervalArg(argv[0])
                                  : Interval::fromText(text(argv[0]), yearToMonth);
    if (value.isYearToMonth() != yearToMonth)
        raise(ora::kInconsistentDatatypes, { intervalKindName(yearToMonth), intervalKindName(value.isYearToMonth()) });
    resultText(ctx, value.fitted(sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3])).text());
}

// The running total of KL_IV_SUM and KL_IV_AVG: months or nanoseconds, exact; the kind is the first value's.
struct IntervalTotal
{
    bool yearToMonth = false;
    Nanos units = 0;
    qint64 count = 0;
};

template <bool subtract> void totalStep(sqlite3_context* ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return;
    guarded(ctx, [&] {
        IntervalTotal* t = aggregateState<IntervalTotal>(ctx, true);
        if (!t)
            return;
        const Interval value = intervalArg(argv[0]);
        if (t->count == 0)
            t->yearToMonth = value.isYearToMonth();
        else if (value.isYearToMonth() != t->yearToMonth)
            raise(ora::kInconsistentDatatypes,
                { intervalKindName(t->yearToMonth), intervalKindName(value.isYearToMonth()) });
        t->units += subtract ? -value.units() : value.units();
        t->count += subtract ? -1 : 1;
    });
}

// The average of a day-to-second total rounds half away from zero to the nanosecond; of a year-to-month total it
// drops the part of a month, as dividing such an interval does.
Nanos averageUnits(const IntervalTotal& t)
{
    if (t.yearToMonth)
        return t.units / t.count;
    const Nanos magnitude = ((t.units < 0 ? -t.units : t.units) + t.count / 2) / t.count;
    return t.units < 0 ? -magnitude : magnitude;
}

template <bool average> void totalValue(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        const IntervalTotal* t = aggregateState<IntervalTotal>(ctx, false);
        if (!t || t->count == 0)
            return sqlite3_result_null(ctx);
        const Interval total = Interval::ofUnits(t->yearToMonth, average ? averageUnits(*t) : t->units);
        resultText(ctx, total.fitted(Interval::kMaxPrecision, Interval::kMaxPrecision).text());
    });
}

template <bool average> void totalFinal(sqlite3_context* ctx)
{
    totalValue<average>(ctx);
    delete aggregateState<IntervalTotal>(ctx, false);
}

struct Entry
{
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
};

#define KL_IV_FN(body)                                                                                                 \
    [](sqlite3_context* ctx, int argc, Args argv) {                                                                    \
        if (anyNull(argc, argv))                                                                                       \
            return sqlite3_result_null(ctx);                                                                           \
        guarded(ctx, [&] { body; });                                                                                   \
    }

const Entry kEntries[] = {
    { "KL_IV_FIT", 4,
        [](sqlite3_context* ctx, int argc, Args argv) {
            Q_UNUSED(argc);
            guarded(ctx, [&] { fit(ctx, argv); });
        } },
    { "KL_IV_ADD", 3,
        KL_IV_FN(resultText(ctx, intervalArg(argv[0]).plus(intervalArg(argv[1]), sqlite3_value_int(argv[2])).text())) },
    { "KL_IV_MUL", 2, KL_IV_FN(resultText(ctx, intervalArg(argv[0]).times(number(argv[1])).text())) },
    { "KL_IV_DIV", 2, KL_IV_FN({
         const double divisor = number(argv[1]);
         if (divisor == 0)
             raise(ora::kDivisorIsZero);
         resultText(ctx, intervalArg(argv[0]).times(1.0 / divisor).text());
     }) },
    { "KL_IV_KEY", 1, KL_IV_FN(sqlite3_result_double(ctx, intervalArg(argv[0]).orderKey())) },
    { "KL_DT_ADD_IV", 3, KL_IV_FN({
         const Moment moved = intervalArg(argv[1]).addTo(momentArg(ctx, argv[0]), sqlite3_value_int(argv[2]));
         resultText(ctx, storedMoment(moved, argv[0]));
     }) },
    // KL_DT_KEY(moment): a date or timestamp as seconds from 1970, the order key of a RANGE window with offsets.
    { "KL_DT_KEY", 1, KL_IV_FN({
         const Moment m = momentArg(ctx, argv[0]);
         const qint64 seconds = (m.value.toMSecsSinceEpoch() - m.value.time().msec()) / 1000;
         sqlite3_result_double(ctx, double(seconds) + double(m.nanos) / Moment::kNanosPerSecond);
     }) },
    // KL_DT_MONTH_KEY(moment): a date or timestamp as months from year 0, the time into its month a fraction of 31
    // days: the order key of a RANGE window with YEAR TO MONTH offsets.
    { "KL_DT_MONTH_KEY", 1, KL_IV_FN({
         const Moment m = momentArg(ctx, argv[0]);
         const QDate day = m.value.date();
         const double into = (day.day() - 1) * 86400.0 + m.value.time().msecsSinceStartOfDay() / 1000
             + double(m.nanos) / Moment::kNanosPerSecond;
         sqlite3_result_double(ctx, day.year() * 12.0 + day.month() - 1 + into / (31 * 86400.0));
     }) },
    { "KL_TS_DIFF", 2,
        KL_IV_FN(resultText(ctx, Interval::between(momentArg(ctx, argv[0]), momentArg(ctx, argv[1])).text())) },
    { "NUMTODSINTERVAL", 2,
        KL_IV_FN(resultText(ctx, Interval::fromNumber(number(argv[0]), text(argv[1]), false).text())) },
    { "NUMTOYMINTERVAL", 2,
        KL_IV_FN(resultText(ctx, Interval::fromNumber(number(argv[0]), text(argv[1]), true).text())) },
    { "TO_DSINTERVAL", 1, KL_IV_FN(resultText(ctx, Interval::fromText(text(argv[0]), false).text())) },
    { "TO_YMINTERVAL", 1, KL_IV_FN(resultText(ctx, Interval::fromText(text(argv[0]), true).text())) },
};

} // namespace

void registerIntervalFunctions(sqlite3* db, SessionState* state)
{
    for (const Entry& e : kEntries)
        sqlite3_create_function_v2(
            db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state, e.fn, nullptr, nullptr, nullptr);
    sqlite3_create_window_function(db, "KL_IV_SUM", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, totalStep<false>,
        totalFinal<false>, totalValue<false>, totalStep<true>, nullptr);
    sqlite3_create_window_function(db, "KL_IV_AVG", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, totalStep<false>,
        totalFinal<true>, totalValue<true>, totalStep<true>, nullptr);
}

} // namespace platform::db::embedded
