#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/number/exactsum.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

enum class Statistic {
    VarPop,
    VarSamp,
    Variance,
    StddevPop,
    StddevSamp,
    Stddev,
    CovarPop,
    CovarSamp,
    Corr,
    RegrSlope,
    RegrIntercept,
    RegrCount,
    RegrR2,
    RegrAvgX,
    RegrAvgY,
    RegrSxx,
    RegrSyy,
    RegrSxy,
    SkewnessPop,
    SkewnessSamp,
    KurtosisPop,
    KurtosisSamp,
};

struct StatisticDefinition
{
    const char* name;
    Statistic statistic;
    int args;
};

constexpr StatisticDefinition kStatistics[] = {
    { "VAR_POP", Statistic::VarPop, 1 },
    { "VAR_SAMP", Statistic::VarSamp, 1 },
    { "VARIANCE", Statistic::Variance, 1 },
    { "STDDEV_POP", Statistic::StddevPop, 1 },
    { "STDDEV_SAMP", Statistic::StddevSamp, 1 },
    { "STDDEV", Statistic::Stddev, 1 },
    { "COVAR_POP", Statistic::CovarPop, 2 },
    { "COVAR_SAMP", Statistic::CovarSamp, 2 },
    { "CORR", Statistic::Corr, 2 },
    { "REGR_SLOPE", Statistic::RegrSlope, 2 },
    { "REGR_INTERCEPT", Statistic::RegrIntercept, 2 },
    { "REGR_COUNT", Statistic::RegrCount, 2 },
    { "REGR_R2", Statistic::RegrR2, 2 },
    { "REGR_AVGX", Statistic::RegrAvgX, 2 },
    { "REGR_AVGY", Statistic::RegrAvgY, 2 },
    { "REGR_SXX", Statistic::RegrSxx, 2 },
    { "REGR_SYY", Statistic::RegrSyy, 2 },
    { "REGR_SXY", Statistic::RegrSxy, 2 },
    { "SKEWNESS_POP", Statistic::SkewnessPop, 1 },
    { "SKEWNESS_SAMP", Statistic::SkewnessSamp, 1 },
    { "KURTOSIS_POP", Statistic::KurtosisPop, 1 },
    { "KURTOSIS_SAMP", Statistic::KurtosisSamp, 1 },
};

// A row counts when none of its arguments is NULL.
bool countsRow(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return false;
    }
    return true;
}

// A value less its series' first one: whole units of their places when both are short numbers, else exact.
struct Deviation
{
    bool scaled = false;
    WideUnits units = 0;
    int places = 0;
    Decimal exact;

    Decimal value() const { return scaled ? unitsDecimal(units, places) : exact; }
};

struct Series
{
    bool started = false;
    std::optional<ScaledNumber> firstScaled;
    Decimal first;
    ExactSum sum; // of the deviations
    ExactSum squares; // of the squared deviations
    ExactSum cubes; // and of their third and fourth powers, kept for the skewness and kurtosis only
    ExactSum fourths;

    Deviation deviation(sqlite3_value* v)
    {
        if (!started) {
            started = true;
            firstScaled = scaledOf(v);
            first = decimalOf(v);
        }
        Deviation d;
        if (const auto s = firstScaled ? scaledOf(v) : std::nullopt) {
            d.scaled = true;
            d.places = std::max(s->places, firstScaled->places);
            d.units = WideUnits(s->units) * wideTen(d.places - s->places)
                - WideUnits(firstScaled->units) * wideTen(d.places - firstScaled->places);
        } else {
            d.exact = decimalOf(v).minus(first);
        }
        return d;
    }

    Decimal mean(const Decimal& n) const { return first.plus(sum.total().dividedBy(n)); }
};

void addTerm(ExactSum& sum, const Deviation& d, bool subtract)
{
    if (!(d.scaled && sum.addUnits(d.units, d.places, subtract)))
        sum.addExact(d.value(), subtract);
}

void addProduct(ExactSum& sum, const Deviation& a, const Deviation& b, bool subtract)
{
    // Two factors below 10^18 make a product below the sum's limit of 10^36.
    constexpr WideUnits kFactorLimit = 1000000000000000000LL;
    const bool small = a.scaled && b.scaled && a.units < kFactorLimit && a.units > -kFactorLimit
        && b.units < kFactorLimit && b.units > -kFactorLimit;
    if (!(small && sum.addUnits(a.units * b.units, a.places + b.places, subtract)))
        sum.addExact(a.value().times(b.value()), subtract);
}

// The exact sums of the deviations of one or two series (y, x) from their first values, their squares and their
// products (and for the shape of one series its third and fourth powers): the statistics are exact NUMBERs of them,
// whatever the values' size, and a row leaves a moving window as exactly as it entered.
struct ExactMoments
{
    qint64 n = 0;
    Series y;
    Series x;
    ExactSum products;

    void step(int argc, sqlite3_value** argv, bool subtract, bool shape)
    {
        n += subtract ? -1 : 1;
        const Deviation dy = y.deviation(argv[0]);
        addTerm(y.sum, dy, subtract);
        addProduct(y.squares, dy, dy, subtract);
        if (shape) {
            const Decimal d = dy.value();
            const Decimal cube = d.times(d).times(d);
            y.cubes.addExact(cube, subtract);
            y.fourths.addExact(cube.times(d), subtract);
        }
        if (argc < 2)
            return;
        const Deviation dx = x.deviation(argv[1]);
        addTerm(x.sum, dx, subtract);
        addProduct(x.squares, dx, dx, subtract);
        addProduct(products, dy, dx, subtract);
    }
};

const StatisticDefinition& definitionOf(sqlite3_context* ctx)
{
    return *static_cast<const StatisticDefinition*>(sqlite3_user_data(ctx));
}

bool isShape(Statistic statistic)
{
    return statistic >= Statistic::SkewnessPop;
}

template <bool adding> void exactStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (!countsRow(argc, argv))
            return;
        if (ExactMoments* m = aggregateState<ExactMoments>(ctx, true))
            m->step(argc, argv, !adding, isShape(definitionOf(ctx).statistic));
    });
}

Decimal squareRoot(const Decimal& d)
{
    return *Decimal::function(QStringLiteral("SQRT"), d);
}

// Skewness and excess kurtosis of the n values of a series (n > 0) from n·m2, n²·m3 and n³·m4, its central moments
// (sums of the powers of the deviations from the mean) times powers of n: 0 for one or two values, none where the
// values do not vary or the sample form divides by zero.
std::optional<Decimal> shapeOf(Statistic statistic, const ExactMoments& m)
{
    if (m.n <= 2)
        return Decimal();
    const Decimal n = Decimal::fromInteger(m.n);
    const Decimal s1 = m.y.sum.total();
    const Decimal s2 = m.y.squares.total();
    const Decimal s3 = m.y.cubes.total();
    const Decimal s4 = m.y.fourths.total();
    const Decimal s1s1 = s1.times(s1);
    const auto integer = [](qint64 i) { return Decimal::fromInteger(i); };
    const Decimal m2 = n.times(s2).minus(s1s1);
    if (m2.isZero() || m2.isNegative())
        return std::nullopt;
    const Decimal m3
        = n.times(n).times(s3).minus(integer(3).times(n).times(s1).times(s2)).plus(integer(2).times(s1s1).times(s1));
    const Decimal m4 = n.times(n)
                           .times(n)
                           .times(s4)
                           .minus(integer(4).times(n).times(n).times(s1).times(s3))
                           .plus(integer(6).times(n).times(s1s1).times(s2))
                           .minus(integer(3).times(s1s1).times(s1s1));
    const Decimal skewness = m3.dividedBy(m2.times(squareRoot(m2)));
    const Decimal kurtosis = m4.dividedBy(m2.times(m2)).minus(integer(3));
    switch (statistic) {
    case Statistic::SkewnessPop:
        return skewness;
    case Statistic::SkewnessSamp:
        return skewness.times(squareRoot(n.times(integer(m.n - 1)))).dividedBy(integer(m.n - 2));
    case Statistic::KurtosisPop:
        return kurtosis;
    case Statistic::KurtosisSamp:
        if (m.n == 3)
            return std::nullopt;
        return integer(m.n - 1)
            .dividedBy(integer(m.n - 2).times(integer(m.n - 3)))
            .times(integer(m.n + 1).times(kurtosis).plus(integer(6)));
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> exactStatistic(Statistic statistic, const ExactMoments& m)
{
    if (statistic == Statistic::RegrCount)
        return Decimal::fromInteger(m.n);
    if (m.n == 0)
        return std::nullopt;
    if (isShape(statistic))
        return shapeOf(statistic, m);
    const Decimal n = Decimal::fromInteger(m.n);
    const Decimal samples = n.times(Decimal::fromInteger(m.n - 1));
    // n times the sums of the squared deviations from the means and of their products: n·Σd² − (Σd)², never below
    // zero for squares.
    const auto spread = [&](const ExactSum& products, const Series& a, const Series& b) {
        return n.times(products.total()).minus(a.sum.total().times(b.sum.total()));
    };
    const auto squares = [&](const Series& s) {
        const Decimal d = spread(s.squares, s, s);
        return d.isNegative() ? Decimal() : d;
    };
    const Decimal syy = squares(m.y);
    const Decimal sxx = squares(m.x);
    const Decimal sxy = spread(m.products, m.y, m.x);
    switch (statistic) {
    case Statistic::VarPop:
        return syy.dividedBy(n.times(n));
    case Statistic::VarSamp:
        return m.n < 2 ? std::nullopt : std::optional(syy.dividedBy(samples));
    case Statistic::Variance:
        return m.n < 2 ? Decimal() : syy.dividedBy(samples);
    case Statistic::StddevPop:
        return squareRoot(syy.dividedBy(n.times(n)));
    case Statistic::StddevSamp:
        return m.n < 2 ? std::nullopt : std::optional(squareRoot(syy.dividedBy(samples)));
    case Statistic::Stddev:
        return m.n < 2 ? Decimal() : squareRoot(syy.dividedBy(samples));
    case Statistic::CovarPop:
        return sxy.dividedBy(n.times(n));
    case Statistic::CovarSamp:
        return m.n < 2 ? std::nullopt : std::optional(sxy.dividedBy(samples));
    case Statistic::Corr:
        return sxx.isZero() || syy.isZero() ? std::nullopt : std::optional(sxy.dividedBy(squareRoot(sxx.times(syy))));
    case Statistic::RegrSlope:
        return sxx.isZero() ? std::nullopt : std::optional(sxy.dividedBy(sxx));
    case Statistic::RegrIntercept:
        if (sxx.isZero())
            return std::nullopt;
        return m.y.mean(n).minus(sxy.dividedBy(sxx).times(m.x.mean(n)));
    case Statistic::RegrR2:
        if (sxx.isZero())
            return std::nullopt;
        return syy.isZero() ? Decimal::fromInteger(1) : sxy.times(sxy).dividedBy(sxx.times(syy));
    case Statistic::RegrAvgX:
        return m.x.mean(n);
    case Statistic::RegrAvgY:
        return m.y.mean(n);
    case Statistic::RegrSxx:
        return sxx.dividedBy(n);
    case Statistic::RegrSyy:
        return syy.dividedBy(n);
    case Statistic::RegrSxy:
        return sxy.dividedBy(n);
    default:
        return std::nullopt;
    }
}

void exactValue(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        static const ExactMoments kNoRows;
        const ExactMoments* m = aggregateState<ExactMoments>(ctx, false);
        if (const std::optional<Decimal> value = exactStatistic(definitionOf(ctx).statistic, m ? *m : kNoRows))
            resultDecimal(ctx, *value);
        else
            sqlite3_result_null(ctx);
    });
}

void exactFinal(sqlite3_context* ctx)
{
    exactValue(ctx);
    delete aggregateState<ExactMoments>(ctx, false);
}

} // namespace

void registerMomentAggregates(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const StatisticDefinition& d : kStatistics) {
        auto* definition = const_cast<StatisticDefinition*>(&d);
        sqlite3_create_window_function(
            db, d.name, d.args, flags, definition, exactStep<true>, exactFinal, exactValue, exactStep<false>, nullptr);
    }
}

bool isMomentAggregate(const QString& name)
{
    for (const StatisticDefinition& d : kStatistics) {
        if (name == QLatin1String(d.name))
            return true;
    }
    return false;
}

} // namespace platform::db::embedded
