#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace platform::db::embedded {

struct Expr;
struct SessionState;

// VARIANCE, STDDEV and their _POP/_SAMP forms, COVAR_POP/SAMP, CORR and the REGR_ family, as aggregates and over
// any window (moments.cpp).
void registerMomentAggregates(sqlite3* db);
bool isMomentAggregate(const QString& name);
// The aggregates of a group's order: percentiles, STATS_MODE and the hypothetical ranks (distributions.cpp).
void registerDistributionAggregates(sqlite3* db);

// DUMP, VSIZE, ORA_HASH and STANDARD_HASH over the bytes the server keeps a value in (encoding.cpp).
void registerEncodingFunctions(sqlite3* db);

// The type of the value a server package's function (PACKAGE.FUNCTION or SYS.PACKAGE.FUNCTION) returns; empty for
// any other name.
QString serverFunctionType(QStringList name);

// REMAINDER, WIDTH_BUCKET, BIN_TO_NUM, NANVL, TO_BINARY_DOUBLE/FLOAT, ROWIDTOCHAR, CHARTOROWID, COMPOSE,
// DECOMPOSE, TO_MULTI_BYTE, TO_SINGLE_BYTE, SCN_TO_TIMESTAMP and TIMESTAMP_TO_SCN (conversions.cpp).
void registerConversionFunctions(sqlite3* db);

// FROM_TZ, SYS_EXTRACT_UTC, TO_TIMESTAMP_TZ, TZ_OFFSET, NEW_TIME and SESSIONTIMEZONE (zonefunctions.cpp).
void registerTimeZoneFunctions(sqlite3* db, SessionState* state);

// NLS_CHARSET_ID, NLS_CHARSET_NAME, NLS_CHARSET_DECL_LEN, CONVERT and NLSSORT (charsets.cpp).
void registerCharacterSetFunctions(sqlite3* db);
// BIT_AND_AGG, BIT_OR_AGG and BIT_XOR_AGG, as aggregates and over any window (bitaggregates.cpp).
void registerBitAggregates(sqlite3* db);
// KL_VALIDATE_CONVERSION, which VALIDATE_CONVERSION calls (validation.cpp).
void registerValidationFunctions(sqlite3* db, SessionState* state);

// KL_MULTISET, KL_SET, KL_MEMBER_OF, KL_SUBMULTISET and KL_IS_A_SET over stored nested tables (storednestedtables.cpp).
void registerMultisetFunctions(sqlite3* db);

// Whether a call is one of the library's aggregates, which make a query grouped as COUNT and SUM do.
bool isLibraryAggregate(const Expr& call);
// The type of a library call's result as its arguments' types give it (the first argument's type given);
// empty for a function not in the library.
QString libraryResultType(const Expr& call, const QString& firstArgumentType);

} // namespace platform::db::embedded
