/*
 * Turns SQLite values into numbers and numbers back into SQLite results, so that arithmetic and
 * comparison stay exact across INTEGER, REAL, BLOB and text. A result takes the smallest form that
 * keeps it: INTEGER first, then REAL for few digits, then a BLOB of number bytes. The sum, product
 * and quotient follow one path: they read both arguments as scaled 64-bit units, try the short
 * arithmetic, and build Decimals when an argument or the result does not fit. Comparison instead
 * tries native types first, then non-finite values, then Decimals. No state is kept between calls.
 */
#include "platform/db/embedded/sql/number/numbervalue.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::db::embedded::sqlfn {

namespace {

QString storedText(sqlite3_value* v)
{
    // The text is fetched before its length, because fetching it may convert the value and so
    // change the byte count.
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

} // namespace

std::optional<Decimal> storedDecimal(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_BLOB)
        return std::nullopt;
    return Decimal::fromOracleBytes(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
}

std::optional<Decimal> wideNumber(sqlite3_value* v)
{
    const std::optional<Decimal> d = storedDecimal(v);
    // A number that an INTEGER or a REAL could hold is refused even when its bytes decode, since
    // resultDecimal would not have stored it as a BLOB.
    if (!d || d->toInteger() || d->significantDigits() <= kShortDigits)
        return std::nullopt;
    // Decoding alone proves little, as other bytes may happen to decode. The BLOB counts as a
    // number only when encoding the decoded value gives the same bytes again.
    const QByteArray bytes = d->oracleBytes();
    if (bytes.size() != sqlite3_value_bytes(v) || std::memcmp(bytes.constData(), sqlite3_value_blob(v), bytes.size()))
        return std::nullopt;
    return d;
}

std::optional<Decimal> writtenNumber(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_FLOAT ? Decimal::fromDouble(sqlite3_value_double(v)) : wideNumber(v);
}

Decimal decimalOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        // A double without a Decimal leaves the switch and ends in the raise below, like a bad
        // BLOB or unreadable text.
        if (const auto d = Decimal::fromDouble(sqlite3_value_double(v)))
            return *d;
        break;
    case SQLITE_BLOB:
        if (const auto d = storedDecimal(v))
            return *d;
        break;
    case SQLITE_NULL:
        // NULL gives a default Decimal and does not raise, so a caller that needs NULL to yield
        // NULL has to test for it first.
        return {};
    default:
        if (const auto d = readNumberText(storedText(v), DecimalCharacter::current()))
            return *d;
        break;
    }
    raise(ora::kInvalidNumber);
}

void resultDecimal(sqlite3_context* ctx, const Decimal& value)
{
    // The order matters: a whole number of more than kShortDigits digits that still fits 64 bits
    // stays an INTEGER, and is not rounded to a double or written as bytes.
    if (const auto whole = value.toInteger()) {
        sqlite3_result_int64(ctx, *whole);
    } else if (value.significantDigits() <= kShortDigits) {
        sqlite3_result_double(ctx, value.toDouble());
    } else {
        const QByteArray bytes = value.oracleBytes();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the array dies at the end of this
        // block.
        sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
}

void resultBinary(sqlite3_context* ctx, double value, bool single)
{
    if (std::isnan(value))
        sqlite3_result_text(ctx, "Nan", 3, SQLITE_STATIC);
    else
        sqlite3_result_double(ctx, single ? double(float(value)) : value);
}

std::optional<double> nonFiniteBinary(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return std::isfinite(d) ? std::nullopt : std::optional(d);
    }
    case SQLITE_TEXT:
        // Only these three bytes in this case count as NaN; "NaN" or "nan" is ordinary text.
        if (sqlite3_value_bytes(v) == 3 && std::memcmp(sqlite3_value_text(v), "Nan", 3) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int compareBinary(double a, double b)
{
    // NaN fails both < and >, so without this step it would come out equal to everything. With it,
    // NaN against 1 gives 1 - 0 = 1, and NaN against NaN gives 0.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) - std::isnan(b);
    return a < b ? -1 : a > b ? 1 : 0;
}

std::optional<ScaledNumber> scaledOf(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER)
        return ScaledNumber { sqlite3_value_int64(v), 0 };
    if (type != SQLITE_FLOAT)
        return std::nullopt;
    // The qualifier is needed because the function of the same name in this namespace hides the
    // one that takes a double.
    return embedded::scaledOf(sqlite3_value_double(v));
}

std::optional<ScaledNumber> storedUnits(sqlite3_value* v, int places)
{
    if (sqlite3_value_type(v) != SQLITE_BLOB)
        return std::nullopt;
    const auto* bytes = static_cast<const uchar*>(sqlite3_value_blob(v));
    int length = sqlite3_value_bytes(v);
    // The single byte that stands for zero is refused here too, so a stored zero gives nullopt.
    if (length < 2 || length > 22 || bytes[0] == 0x80)
        return std::nullopt;
    const bool negative = bytes[0] < 0x80;
    const int exponent = negative ? 63 - bytes[0] : bytes[0] - 192;
    // A negative number may end in the byte 102, which is no digit pair: 101 - 102 would be -1 and
    // fail the range check below.
    if (negative && bytes[length - 1] == 102)
        --length;
    // the pair at i holds the digits of 100^(exponent - i), the lower one at 2 * (i + 1 - exponent) places
    qint64 units = 0;
    int kept = 0;
    int at = -2 * exponent;
    // 123.45 is stored as 194, 2, 24, 46, so the exponent is 2 and `at` starts at -4. Cut after 1
    // place, the pairs 1 and 23 are taken whole (units 123, at 0) and only the first digit of 45
    // is added: units 1234 at 1 place.
    for (int i = 1; i < length; ++i) {
        const int pair = negative ? 101 - bytes[i] : bytes[i] - 1;
        if (pair < 0 || pair > 99)
            return std::nullopt;
        if (at >= places)
            break;
        const bool whole = at + 2 <= places;
        kept += whole ? 2 : 1;
        // Checked before the units grow, so they stay below 10^18 and cannot overflow.
        if (kept > 18)
            return std::nullopt;
        units = whole ? units * 100 + pair : units * 10 + pair / 10;
        at += whole ? 2 : 1;
    }
    // `at` can be negative when the bytes end before the decimal point: 100 gives units 1 at -2
    // places.
    return ScaledNumber { negative ? -units : units, at };
}

void resultShort(sqlite3_context* ctx, const ShortNumber& value)
{
    if (value.whole)
        sqlite3_result_int64(ctx, value.integer);
    else
        sqlite3_result_double(ctx, value.real);
}

bool resultScaled(sqlite3_context* ctx, WideUnits units, int places)
{
    // On false no result has been set, and the caller has to set one from a wider form.
    const std::optional<ShortNumber> s = shortNumber(units, places);
    if (s)
        resultShort(ctx, *s);
    return s.has_value();
}

void resultSum(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool subtract)
{
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        qint64 r = 0;
        const qint64 x = sqlite3_value_int64(a);
        const qint64 y = sqlite3_value_int64(b);
        // An overflow is no error here. The largest 64-bit integer plus 1 fails this step and then
        // shortSum, and is added as Decimals.
        if (!(subtract ? __builtin_sub_overflow(x, y, &r) : __builtin_add_overflow(x, y, &r))) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    const auto x = scaledOf(a);
    const auto y = x ? scaledOf(b) : std::nullopt;
    if (x && y) {
        if (const auto s = shortSum(*x, *y, subtract)) {
            resultShort(ctx, *s);
            return;
        }
    }
    const Decimal l = decimalOf(a);
    const Decimal r = decimalOf(b);
    resultDecimal(ctx, subtract ? l.minus(r) : l.plus(r));
}

void resultProduct(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b)
{
    const auto x = scaledOf(a);
    const auto y = x ? scaledOf(b) : std::nullopt;
    if (x && y) {
        if (const auto s = shortProduct(*x, *y)) {
            resultShort(ctx, *s);
            return;
        }
    }
    resultDecimal(ctx, decimalOf(a).times(decimalOf(b)));
}

void resultQuotient(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b)
{
    const auto x = scaledOf(a);
    const auto y = x ? scaledOf(b) : std::nullopt;
    if (!x || !y) {
        resultDecimal(ctx, decimalOf(a).dividedBy(decimalOf(b)));
        return;
    }
    // A zero divisor raises inside this call, before any digits are made.
    const std::variant<ShortNumber, LongQuotient> q = quotientDigits(*x, *y);
    if (const auto* s = std::get_if<ShortNumber>(&q)) {
        resultShort(ctx, *s);
        return;
    }
    const auto& digits = std::get<LongQuotient>(q);
    char bytes[Decimal::kMaxOracleBytes];
    const int length
        = Decimal::writeOracleBytes(digits.negative, digits.digits.data(), digits.count, -qint64(digits.places), bytes);
    // Counts the digit pairs alone, without the exponent byte and the closing 102 of a negative
    // number.
    const int pairs = length - 1 - (digits.negative && bytes[length - 1] == char(102) ? 1 : 0);
    // The number of pairs before the decimal point. For 1 / 3 it is 0, so the first pair, 33,
    // already belongs to the fraction.
    const int power = digits.negative ? 63 - uchar(bytes[0]) : uchar(bytes[0]) - 192;
    // Nine pairs hold at least 16 digits, which no REAL keeps; a fraction is no INTEGER either: the bytes are the
    // stored form, written without making the Decimal.
    if (pairs >= 9 && pairs > power)
        sqlite3_result_blob(ctx, bytes, length, SQLITE_TRANSIENT);
    else
        resultDecimal(ctx, decimalOf(digits));
}

int compareNumbers(sqlite3_value* a, sqlite3_value* b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(a);
        const qint64 y = sqlite3_value_int64(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if ((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) {
        // a long double holds every 64-bit integer and every double
        const long double x = ta == SQLITE_INTEGER ? (long double)sqlite3_value_int64(a) : sqlite3_value_double(a);
        const long double y = tb == SQLITE_INTEGER ? (long double)sqlite3_value_int64(b) : sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // a number compared with a binary double no NUMBER holds is compared as a binary double
    const std::optional<double> x = nonFiniteBinary(a);
    // Both are tested before any Decimal is made, because decimalOf raises for an infinity and for
    // the text Nan.
    const std::optional<double> y = nonFiniteBinary(b);
    if (x || y)
        return compareBinary(x ? *x : decimalOf(a).toDouble(), y ? *y : decimalOf(b).toDouble());
    return Decimal::compare(decimalOf(a), decimalOf(b));
}

} // namespace platform::db::embedded::sqlfn
