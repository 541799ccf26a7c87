#pragma once

#include "platform/db/embedded/sql/number/shortnumber.h"

#include <sqlite3.h>

#include <optional>

namespace platform::db::embedded::sqlfn {

// The exact number an argument holds: an INTEGER or REAL as it stands for (decimal.h), a BLOB of the server's
// number bytes, a text read as a number (ORA-01722 when it is none).
Decimal decimalOf(sqlite3_value* v);
// The number a BLOB of the server's number bytes holds; nullopt for any other value.
std::optional<Decimal> storedDecimal(sqlite3_value* v);
// The number a BLOB holds in the exact stored form of long numbers (the server's bytes of a number no shorter form
// holds); nullopt for any other value, RAW bytes among them.
std::optional<Decimal> wideNumber(sqlite3_value* v);
// The number a value holds where Oracle writes it otherwise than SQLite's text of it does: a REAL (".5", not
// "0.5") or a long number in its exact stored form; nullopt for an INTEGER, a non-finite REAL and any other value.
std::optional<Decimal> writtenNumber(sqlite3_value* v);
// The number in the stored form that keeps it exact (INTEGER, REAL or the server's bytes).
void resultDecimal(sqlite3_context* ctx, const Decimal& value);

// A BINARY_DOUBLE result, or a BINARY_FLOAT one (`single`, rounded to a float): a NaN, which SQLite would store as
// NULL, as the text Nan.
void resultBinary(sqlite3_context* ctx, double value, bool single = false);
// A BINARY_DOUBLE or BINARY_FLOAT value no NUMBER holds: an infinity (a REAL) or NaN (the text Nan); none for any
// other value.
std::optional<double> nonFiniteBinary(sqlite3_value* v);
// The order of two binary doubles (-1, 0, 1) as the server orders them: NaN equal to NaN and above +Inf.
int compareBinary(double a, double b);

// The INTEGER and REAL values of numbers as units of their places (shortnumber.h); nullopt for any other value.
std::optional<ScaledNumber> scaledOf(sqlite3_value* v);
// A BLOB of the server's number bytes cut after `places` places (digits beyond them dropped), when what is kept
// fits 18 digits; nullopt for any other value.
std::optional<ScaledNumber> storedUnits(sqlite3_value* v, int places);
void resultShort(sqlite3_context* ctx, const ShortNumber& value);
// The stored form of units / 10^places when it is an INTEGER or REAL, computed without wide arithmetic; false when
// the number needs the wide form.
bool resultScaled(sqlite3_context* ctx, WideUnits units, int places);

// The exact sum, difference and product of two numbers and the quotient to the server's digits: two INTEGERs and
// two short numbers are added and multiplied without wide arithmetic. ORA-01426 beyond the range.
void resultSum(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool subtract);
void resultProduct(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b);
void resultQuotient(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b);
// The order of two numbers (-1, 0, 1) whatever their stored forms.
int compareNumbers(sqlite3_value* a, sqlite3_value* b);
// ROUND (half away from zero) or TRUNC of a number to the places of its second argument (0 without one).
void resultRounded(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round);

} // namespace platform::db::embedded::sqlfn

namespace platform::db::embedded {

// The exact arithmetic, comparison, order key, conversion, rounding and mathematical functions of numbers and the
// exact SUM and AVG, over the built-in ones of the same names.
void registerNumberFunctions(sqlite3* db);

} // namespace platform::db::embedded
