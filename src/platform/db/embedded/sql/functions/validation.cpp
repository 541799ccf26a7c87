#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/nlssettings.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

enum class Target { Number, YearToMonth, DayToSecond, Date, Timestamp, TimestampWithZone, None };

Target targetOf(const QString& type)
{
    if (type.startsWith(u"INTERVAL"))
        return type.contains(u"YEAR") ? Target::YearToMonth : Target::DayToSecond;
    static const QStringList numbers = { "NUMBER", "BINARY_", "FLOAT", "INT", "DEC", "SMALLINT", "REAL" };
    for (const QString& number : numbers) {
        if (type.startsWith(number))
            return Target::Number;
    }
    if (type == u"DATE")
        return Target::Date;
    if (type.startsWith(u"TIMESTAMP"))
        return type.contains(u"TIME ZONE") ? Target::TimestampWithZone : Target::Timestamp;
    return Target::None;
}

// Converts a value to a type as CAST and the TO_ functions do, raising their errors where it does not read.
void convertTo(Target target, sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto& state = *static_cast<const SessionState*>(sqlite3_user_data(ctx));
    const QString value = text(argv[0]);
    const QString format = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QString();
    const QString nls = argc > 2 && !isNull(argv[2]) ? text(argv[2]) : QString();
    switch (target) {
    case Target::Number:
        if (format.isNull())
            decimalOf(argv[0]);
        else
            parseNumber(value, format, numberSymbolsOf(state, nls));
        return;
    case Target::YearToMonth:
    case Target::DayToSecond:
        Interval::fromText(value, target == Target::YearToMonth);
        return;
    default:
        break;
    }
    if (format.isNull() && readStoredDate(value))
        return;
    const QString sessionFormat = target == Target::Date ? state.nlsDateFormat
        : target == Target::Timestamp                    ? state.nlsTimestampFormat
                                                         : state.nlsTimestampTzFormat;
    parseDate(value, format.isNull() ? sessionFormat : format, dateLanguageOf(state, nls));
}

// KL_VALIDATE_CONVERSION(type, value [, format [, nls]]): 1 where the value converts to the type (a NULL does),
// else 0; ORA-00902 for a type it cannot tell.
void validateConversion(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const Target target = targetOf(text(argv[0]).toUpper());
    if (target == Target::None) {
        guarded(ctx, [] { raise(ora::kInvalidDatatype); });
        return;
    }
    if (isNull(argv[1])) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    try {
        convertTo(target, ctx, argc - 1, argv + 1);
        sqlite3_result_int(ctx, 1);
    } catch (const DatabaseError&) {
        sqlite3_result_int(ctx, 0);
    }
}

} // namespace

void registerValidationFunctions(sqlite3* db, SessionState* state)
{
    sqlite3_create_function_v2(
        db, "KL_VALIDATE_CONVERSION", -1, SQLITE_UTF8, state, validateConversion, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
