#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"
#include "platform/db/embedded/sql/number/exactsum.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <map>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

// The places argument of ROUND and TRUNC.
int placesOf(int argc, sqlite3_value** argv)
{
    return argc < 2 ? 0 : Decimal::roundingPlaces(number(argv[1]));
}

// A value as a number in its exact stored form: a number as it is, a text read with the session's decimal character
// (a short one with the point without a Decimal).
void resultNumberOf(sqlite3_context* ctx, sqlite3_value* v)
{
    if (isNumeric(v)) {
        sqlite3_result_value(ctx, v);
        return;
    }
    if (sqlite3_value_type(v) == SQLITE_TEXT && DecimalCharacter::current() == u'.') {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const std::optional<ScaledNumber> n = scaledOf(QLatin1String(text, sqlite3_value_bytes(v)));
        if (n && resultScaled(ctx, n->units, n->places))
            return;
    }
    resultDecimal(ctx, decimalOf(v));
}

// SQRT, EXP, LN and the trigonometric functions to the server's digits.
void mathFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString name = QString::fromUtf8(static_cast<const char*>(sqlite3_user_data(ctx)));
    resultDecimal(ctx, *Decimal::function(name, decimalOf(argv[0])));
}

// SUM and AVG add exactly (exactsum.h); a moving window takes rows away again.

template <bool subtract> void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return;
    guarded(ctx, [&] {
        ExactSum* s = aggregateState<ExactSum>(ctx, true);
        if (!s)
            return;
        s->add(argv[0], subtract);
        s->count += subtract ? -1 : 1;
    });
}

void resultTotal(sqlite3_context* ctx, const ExactSum& s, bool average)
{
    if (const std::optional<double> special = s.nonFiniteTotal()) {
        resultBinary(ctx, *special);
        return;
    }
    if (!average && s.form == ExactSum::Form::Whole) {
        sqlite3_result_int64(ctx, s.whole);
        return;
    }
    if (!average && s.form == ExactSum::Form::Scaled && resultScaled(ctx, s.units, s.places))
        return;
    const Decimal total = s.total();
    resultDecimal(ctx, average ? total.dividedBy(Decimal::fromInteger(s.count)) : total);
}

template <bool average> void sumValue(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        const ExactSum* s = aggregateState<ExactSum>(ctx, false);
        if (!s || s->count == 0)
            sqlite3_result_null(ctx);
        else
            resultTotal(ctx, *s, average);
    });
}

// KL_ADD(a, b, ...): the exact sum of its arguments.
void addAll(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc == 2) {
        resultSum(ctx, argv[0], argv[1], false);
        return;
    }
    ExactSum s;
    for (int i = 0; i < argc; ++i)
        s.add(argv[i], false);
    resultTotal(ctx, s, false);
}

template <bool average> void sumFinal(sqlite3_context* ctx)
{
    sumValue<average>(ctx);
    delete aggregateState<ExactSum>(ctx, false);
}

// A value as a number when it is one or a text that reads as one.
std::optional<Decimal> asNumber(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return decimalOf(v);
    case SQLITE_BLOB:
        return storedDecimal(v);
    default:
        return readNumberText(text(v), DecimalCharacter::current());
    }
}

// KL_NUM_CMP(a, b): the order of two values of which one may be a long number (-1, 0, 1): numbers (and texts that
// read as numbers) by value, before other values, which keep SQLite's order.
int orderOf(sqlite3_value* a, sqlite3_value* b)
{
    if ((isNumeric(a) && isNumeric(b)) || nonFiniteBinary(a) || nonFiniteBinary(b))
        return compareNumbers(a, b);
    const std::optional<Decimal> x = asNumber(a);
    const std::optional<Decimal> y = asNumber(b);
    if (x && y)
        return Decimal::compare(*x, *y);
    if (x || y)
        return x ? -1 : 1;
    return compareValues(a, b, false);
}

// KL_MIN and KL_MAX: the least and greatest number of a group or window by their order keys, which a moving window
// takes away again.
using NumberKeys = std::map<QByteArray, qint64>;

template <bool remove> void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return;
    guarded(ctx, [&] {
        NumberKeys* keys = aggregateState<NumberKeys>(ctx, true);
        if (!keys)
            return;
        const QByteArray key = decimalOf(argv[0]).oracleBytes();
        if (!remove)
            ++(*keys)[key];
        else if (const auto it = keys->find(key); it != keys->end() && --it->second == 0)
            keys->erase(it);
    });
}

template <bool greatest> void extremeValue(sqlite3_context* ctx)
{
    guarded(ctx, [&] {
        const NumberKeys* keys = aggregateState<NumberKeys>(ctx, false);
        if (!keys || keys->empty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray& key = greatest ? keys->rbegin()->first : keys->begin()->first;
        resultDecimal(ctx, *Decimal::fromOracleBytes(key.constData(), int(key.size())));
    });
}

template <bool greatest> void extremeFinal(sqlite3_context* ctx)
{
    extremeValue<greatest>(ctx);
    delete aggregateState<NumberKeys>(ctx, false);
}

// KL_GREATEST and KL_LEAST: the greatest or least of numbers (texts read as numbers), NULL when any is NULL.
void resultExtreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    sqlite3_value* best = argv[0];
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
        const int c = compareNumbers(argv[i], best);
        if (greatest ? c > 0 : c < 0)
            best = argv[i];
    }
    if (isNumeric(best) || storedDecimal(best))
        sqlite3_result_value(ctx, best);
    else
        resultDecimal(ctx, decimalOf(best));
}

// KL_IEEE(op, a, b, single) and KL_IEEE('-', a): arithmetic on BINARY_DOUBLE (or, single, BINARY_FLOAT) values as
// IEEE doubles do it: a zero divisor gives an infinity or NaN, a NaN operand a NaN.
void ieeeOperation(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const double a = number(argv[1]);
    if (argc == 2) {
        resultBinary(ctx, -a);
        return;
    }
    const double b = number(argv[2]);
    const char op = *reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const double r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
    resultBinary(ctx, r, sqlite3_value_int(argv[3]) != 0);
}

// KL_TO_CHAR_BINARY(value, single): a BINARY_DOUBLE's (or, single, a BINARY_FLOAT's) text: its shortest digits that
// read back as the same double (nine digits of a float) in the scientific form "1.5E+003"; 0, Nan, Inf, -Inf.
QString binaryText(double value, bool single)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0)
        return QStringLiteral("0");
    const QString e
        = single ? QString::number(value, 'e', 8) : QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype at = e.indexOf(u'e');
    QString mantissa = e.left(at);
    if (mantissa.contains(u'.')) {
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
    } else {
        mantissa += u'.';
    }
    if (mantissa.endsWith(u'.'))
        mantissa += u'0';
    const int exponent = e.mid(at + 1).toInt();
    return mantissa
        + QStringLiteral("E%1%2")
              .arg(QChar(exponent < 0 ? u'-' : u'+'))
              .arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
}

struct NumberFunction
{
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const NumberFunction kFunctions[] = {
    { "KL_ADD", -1, KL_LIBRARY_FN(addAll(ctx, argc, argv)) },
    { "KL_SUB", 2, KL_LIBRARY_FN(resultSum(ctx, argv[0], argv[1], true)) },
    { "KL_MUL", 2, KL_LIBRARY_FN(resultProduct(ctx, argv[0], argv[1])) },
    { "KL_DIV", 2, KL_LIBRARY_FN(resultQuotient(ctx, argv[0], argv[1])) },
    { "KL_NEG", 1, KL_LIBRARY_FN({
         if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) != INT64_MIN)
             sqlite3_result_int64(ctx, -sqlite3_value_int64(argv[0]));
         else
             resultDecimal(ctx, decimalOf(argv[0]).negated());
     }) },
    { "KL_TO_CHAR_BINARY", 2,
        KL_LIBRARY_FN(resultText(ctx, binaryText(number(argv[0]), sqlite3_value_int(argv[1]) != 0))) },
    { "KL_IEEE", -1, KL_LIBRARY_FN(ieeeOperation(ctx, argc, argv)) },
    { "KL_GREATEST", -1, KL_LIBRARY_FN(resultExtreme(ctx, argc, argv, true)) },
    { "KL_LEAST", -1, KL_LIBRARY_FN(resultExtreme(ctx, argc, argv, false)) },
    { "KL_NUM_CMP", 2, KL_LIBRARY_FN(sqlite3_result_int(ctx, orderOf(argv[0], argv[1]))) },
    // The order key of a number: the server's bytes, which compare as the numbers do whatever their stored form.
    { "KL_NUM_KEY", 1, KL_LIBRARY_FN({
         const QByteArray bytes = decimalOf(argv[0]).oracleBytes();
         sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
     }) },
    // A value as a number in its exact stored form (CAST to NUMBER, TO_NUMBER of a text).
    { "KL_NUMBER", 1, KL_LIBRARY_FN(resultNumberOf(ctx, argv[0])) },
    // TO_NUMBER with a format model reads it with the session's characters (functions.cpp).
    { "TO_NUMBER", 1, KL_LIBRARY_FN(resultNumberOf(ctx, argv[0])) },
    { "KL_ROUND_NUM", -1, KL_LIBRARY_FN(resultRounded(ctx, argc, argv, true)) },
    { "KL_TRUNC_NUM", -1, KL_LIBRARY_FN(resultRounded(ctx, argc, argv, false)) },
    { "KL_ABS", 1, KL_LIBRARY_FN({
         if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) != INT64_MIN)
             sqlite3_result_int64(ctx, std::abs(sqlite3_value_int64(argv[0])));
         else
             resultDecimal(ctx, decimalOf(argv[0]).abs());
     }) },
    { "SIGN", 1, KL_LIBRARY_FN({
         const Decimal d = decimalOf(argv[0]);
         sqlite3_result_int(ctx, d.isZero() ? 0 : d.isNegative() ? -1 : 1);
     }) },
    { "CEIL", 1, KL_LIBRARY_FN(resultDecimal(ctx, decimalOf(argv[0]).ceil())) },
    { "FLOOR", 1, KL_LIBRARY_FN(resultDecimal(ctx, decimalOf(argv[0]).floor())) },
    { "MOD", 2, KL_LIBRARY_FN({
         if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
             const qint64 n = sqlite3_value_int64(argv[1]);
             sqlite3_result_int64(ctx,
                 n == 0 || n == -1 ? (n == 0 ? sqlite3_value_int64(argv[0]) : 0) : sqlite3_value_int64(argv[0]) % n);
             return;
         }
         resultDecimal(ctx, decimalOf(argv[0]).modulo(decimalOf(argv[1])));
     }) },
    { "REMAINDER", 2, KL_LIBRARY_FN({
         const Decimal divisor = decimalOf(argv[1]);
         if (divisor.isZero())
             raise(ora::kDivisorIsZero);
         resultDecimal(ctx, decimalOf(argv[0]).remainder(divisor));
     }) },
    { "POWER", 2, KL_LIBRARY_FN(resultDecimal(ctx, decimalOf(argv[0]).raisedTo(decimalOf(argv[1])))) },
    { "LOG", 2, KL_LIBRARY_FN(resultDecimal(ctx, Decimal::logarithm(decimalOf(argv[0]), decimalOf(argv[1])))) },
    { "ATAN2", 2, KL_LIBRARY_FN(resultDecimal(ctx, Decimal::arcTangent2(decimalOf(argv[0]), decimalOf(argv[1])))) },
};

const char* const kMathFunctions[]
    = { "SQRT", "EXP", "LN", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "SINH", "COSH", "TANH" };

} // namespace

void sqlfn::resultRounded(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    const int places = placesOf(argc, argv);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    std::optional<ScaledNumber> n = scaledOf(argv[0]);
    if (!n)
        n = storedUnits(argv[0], places + 1);
    if (n) {
        if (const auto s = shortRounded(*n, places, round)) {
            resultShort(ctx, *s);
            return;
        }
    }
    const Decimal d = decimalOf(argv[0]);
    resultDecimal(ctx, round ? d.rounded(places) : d.truncated(places));
}

void registerNumberFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const NumberFunction& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    for (const char* name : kMathFunctions) {
        sqlite3_create_function_v2(db, name, 1, flags, const_cast<char*>(name),
            KL_LIBRARY_FN(mathFunction(ctx, argc, argv)), nullptr, nullptr, nullptr);
    }
    sqlite3_create_window_function(
        db, "SUM", 1, flags, nullptr, sumStep<false>, sumFinal<false>, sumValue<false>, sumStep<true>, nullptr);
    sqlite3_create_window_function(db, "KL_MIN", 1, flags, nullptr, extremeStep<false>, extremeFinal<false>,
        extremeValue<false>, extremeStep<true>, nullptr);
    sqlite3_create_window_function(db, "KL_MAX", 1, flags, nullptr, extremeStep<false>, extremeFinal<true>,
        extremeValue<true>, extremeStep<true>, nullptr);
    sqlite3_create_window_function(
        db, "AVG", 1, flags, nullptr, sumStep<false>, sumFinal<true>, sumValue<true>, sumStep<true>, nullptr);
}

} // namespace platform::db::embedded
