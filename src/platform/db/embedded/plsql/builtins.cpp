/*
 * Evaluates PL/SQL's built-in functions and the routines, types, variables and constants of the
 * server packages. bindNativeFunction gives a call its C++ function from the natives table by name
 * and argument count, with whole-number and short-form variants where the table has them; a
 * variant returns false when it cannot give the result. Work left to SQL, such as formats and
 * dates, passes through sqlFunctionValue, which binds the arguments and selects the expression
 * from DUAL. Package members live in static tables that the find functions fill on first use
 * through ensureServerPackages. BuiltinCallExpr and BuiltinVarExpr evaluate against those tables,
 * while the current value of a package variable comes from the runtime.
 */
#include "platform/db/embedded/plsql/builtins.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/interval.h"

#include <QDateTime>

#include <cmath>

namespace platform::db::embedded::plsql {

namespace {

bool anyNull(Value* args, int count)
{
    for (int i = 0; i < count; ++i) {
        if (args[i].isNull())
            return true;
    }
    return false;
}

// Nulls pass as numbers here, so a numeric function given a null answers it natively instead of
// running a query.
bool allNumbers(Value* args, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!args[i].isNumber() && !args[i].isNull())
            return false;
    }
    return true;
}

// Leaves the enclosing function with SQL's result when an argument is neither a number nor null,
// as with a date given to ROUND. It relies on the names ctx, args and count in the function that
// uses it, and must stand before code that reads the arguments as numbers.
#define NUMERIC_OR_SQL(name)                                                                                           \
    if (!allNumbers(args, count))                                                                                      \
        return sqlFunctionValue(ctx, QStringLiteral(name), args, count);

Value fnMod(Context&, Value* a, int)
{
    return modulo(a[0], a[1]);
}

// MOD on 64-bit integers. A zero divisor gives the dividend back, and -1 is answered with 0
// without dividing, because the smallest qint64 % -1 overflows in C++. Otherwise % keeps the sign
// of the dividend: -7 and 3 give -1.
bool wholeMod(const qint64* a, int, qint64& result)
{
    result = a[1] == 0 ? a[0] : a[1] == -1 ? 0 : a[0] % a[1];
    return true;
}

// The short form of a native function's result from a short-form operation on its first two arguments.
template <typename Operation>
bool shortOfTwo(Context& ctx, const std::vector<ExprPtr>& args, ShortNumber& result, const Operation& operation)
{
    ShortNumber a;
    ShortNumber b;
    // The second argument is not tried when the first has no short form. The result is written
    // only on success, so a false return leaves the caller's number as it was.
    if (!args[0]->shortForm(ctx, a) || !args[1]->shortForm(ctx, b))
        return false;
    const std::optional<ShortNumber> r = operation(unitsOf(a), unitsOf(b));
    if (r)
        result = *r;
    return r.has_value();
}

bool shortMod(Context& ctx, const std::vector<ExprPtr>& args, ShortNumber& result)
{
    return shortOfTwo(ctx, args, result, shortModulo);
}

Value fnAbs(Context&, Value* a, int)
{
    if (a[0].isNull())
        return {};
    // The smallest qint64 has no positive counterpart in 64 bits, so negating it would overflow;
    // it takes the Decimal path below instead.
    if (a[0].type == Value::Type::Integer && a[0].i != std::numeric_limits<qint64>::min())
        return Value::integer(a[0].i < 0 ? -a[0].i : a[0].i);
    return Value::exact(a[0].toDecimal().abs());
}

bool wholeAbs(const qint64* a, int, qint64& result)
{
    // Declines the one value whose absolute value does not fit; fnAbs computes that one as a
    // Decimal.
    if (a[0] == std::numeric_limits<qint64>::min())
        return false;
    result = a[0] < 0 ? -a[0] : a[0];
    return true;
}

Value fnNvl(Context&, Value* a, int)
{
    // A value that carries a record or a collection counts as present even when isNull says
    // otherwise, so NVL keeps it and does not put the second argument in its place.
    return a[0].isNull() && !a[0].record && !a[0].collection ? a[1] : a[0];
}

Value fnNvl2(Context&, Value* a, int)
{
    return a[0].isNull() ? a[2] : a[1];
}

Value fnCoalesce(Context&, Value* a, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!a[i].isNull())
            return a[i];
    }
    return {};
}

Value fnUpper(Context& ctx, Value* a, int)
{
    return Value::text(implicitText(a[0], ctx).toUpper());
}

Value fnLower(Context& ctx, Value* a, int)
{
    return Value::text(implicitText(a[0], ctx).toLower());
}

Value fnLength(Context& ctx, Value* a, int)
{
    if (a[0].isNull())
        return {};
    return Value::integer(implicitText(a[0], ctx).size());
}

// SUBSTR with positions counted from 1. Start 0 is taken as 1, and a negative start counts from
// the end: for 'HELLO' and -3 it becomes 5 - 3 + 1 = 3, which gives 'LLO'. A start that still
// falls outside the text, such as -6 here, gives null.
Value fnSubstr(Context& ctx, Value* a, int count)
{
    if (anyNull(a, count))
        return {};
    const QString s = implicitText(a[0], ctx);
    qint64 start = a[1].toInteger();
    if (start == 0)
        start = 1;
    if (start < 0)
        start = s.size() + start + 1;
    if (start < 1 || start > s.size())
        return {};
    if (count < 3)
        return Value::text(s.mid(start - 1));
    // A fractional length is rounded down, so 2.9 takes two characters and 0.5 takes none, which
    // is null. A length past the end is harmless, as mid stops at the end of the text.
    const qint64 length = qint64(std::floor(a[2].toDouble()));
    if (length < 1)
        return {};
    return Value::text(s.mid(start - 1, length));
}

Value fnInstr(Context& ctx, Value* a, int count)
{
    if (anyNull(a, count))
        return {};
    // A start position or an occurrence is left to SQL; the plain two-argument search is done
    // here.
    if (count > 2)
        return sqlFunctionValue(ctx, QStringLiteral("INSTR"), a, count);
    // indexOf counts from 0 and gives -1 for no match, so adding 1 yields both the 1-based
    // position and the 0 that means not found.
    return Value::integer(implicitText(a[0], ctx).indexOf(implicitText(a[1], ctx)) + 1);
}

Value fnReplace(Context& ctx, Value* a, int count)
{
    if (a[0].isNull())
        return {};
    QString s = implicitText(a[0], ctx);
    const QString what = a[1].toText();
    // With nothing to search for, the first argument goes back as it is, in its own type and not
    // as text.
    if (what.isEmpty())
        return a[0];
    // Without a third argument the matches are replaced by an empty string, which removes them.
    return Value::text(s.replace(what, count > 2 ? a[2].toText() : QString()));
}

Value fnChr(Context&, Value* a, int)
{
    if (a[0].isNull())
        return {};
    return Value::text(QString(QChar(char16_t(a[0].toInteger()))));
}

Value fnAscii(Context&, Value* a, int)
{
    const QString s = a[0].toText();
    return s.isEmpty() ? Value() : Value::integer(s[0].unicode());
}

// The set is a collection of single characters, not a prefix or suffix: trimming 'xyxHi' on the
// left with 'xy' gives 'Hi'. The range from..to only shrinks, and the second loop stops at from,
// so a text made up wholly of trimmed characters ends as an empty range and not a negative one.
Value fnTrimSide(const Value& v, bool leading, bool trailing, const QString& set)
{
    QString s = v.toText();
    qsizetype from = 0;
    qsizetype to = s.size();
    while (leading && from < to && set.contains(s[from]))
        ++from;
    while (trailing && to > from && set.contains(s[to - 1]))
        --to;
    return Value::text(s.mid(from, to - from));
}

Value fnTrim(Context&, Value* a, int)
{
    return fnTrimSide(a[0], true, true, QStringLiteral(" "));
}

Value fnLtrim(Context&, Value* a, int count)
{
    return fnTrimSide(a[0], true, false, count > 1 ? a[1].toText() : QStringLiteral(" "));
}

Value fnRtrim(Context&, Value* a, int count)
{
    return fnTrimSide(a[0], false, true, count > 1 ? a[1].toText() : QStringLiteral(" "));
}

// Shared by LPAD and RPAD. A width of zero or less gives null, and a text already as long as the
// width is cut to its first characters on either side of padding: 'HELLO' to width 3 is 'HEL' for
// both.
Value pad(Context& ctx, Value* a, int count, bool left)
{
    if (anyNull(a, count))
        return {};
    const QString s = implicitText(a[0], ctx);
    const qint64 width = a[1].toInteger();
    const QString fill = count > 2 ? a[2].toText() : QStringLiteral(" ");
    if (width <= 0)
        return {};
    if (s.size() >= width)
        return Value::text(s.left(width));
    QString padding;
    // The fill is repeated until it covers the gap and then cut to fit. For 'xy', width 5 and fill
    // 'ab' the gap is 3: 'abab' is cut to 'aba', so LPAD gives 'abaxy' and RPAD 'xyaba'.
    while (padding.size() < width - s.size())
        padding += fill;
    padding.truncate(width - s.size());
    return Value::text(left ? padding + s : s + padding);
}

Value fnLpad(Context& ctx, Value* a, int count)
{
    return pad(ctx, a, count, true);
}

Value fnRpad(Context& ctx, Value* a, int count)
{
    return pad(ctx, a, count, false);
}

// Sign is 1 for the greatest and -1 for the least, which turns the comparison round. One null
// argument makes the whole result null, and between equal values the earlier one is kept.
Value fnExtreme(Value* a, int count, int sign)
{
    Value best = a[0];
    // Starts at 0 although best already holds the first value, so that the first argument gets the
    // null check too.
    for (int i = 0; i < count; ++i) {
        if (a[i].isNull())
            return {};
        if (compareValues(a[i], best) * sign > 0)
            best = a[i];
    }
    return best;
}

Value fnGreatest(Context&, Value* a, int count)
{
    return fnExtreme(a, count, 1);
}

Value fnLeast(Context&, Value* a, int count)
{
    return fnExtreme(a, count, -1);
}

Value fnFloor(Context& ctx, Value* args, int count)
{
    NUMERIC_OR_SQL("FLOOR")
    return args[0].isNull() ? Value() : Value::exact(args[0].toDecimal().floor());
}

Value fnCeil(Context& ctx, Value* args, int count)
{
    NUMERIC_OR_SQL("CEIL")
    return args[0].isNull() ? Value() : Value::exact(args[0].toDecimal().ceil());
}

// ROUND when round is true, TRUNC when it is false; the number of places is 0 unless a second
// argument gives it. The short form is tried first, and a number it cannot hold or round goes
// through Decimal.
Value rounded(Value* args, int count, bool round)
{
    if (anyNull(args, count))
        return {};
    const int places = count > 1 ? Decimal::roundingPlaces(args[1].toDouble()) : 0;
    if (const auto n = scaledValue(args[0])) {
        if (const auto r = shortRounded(*n, places, round))
            return shortValue(*r);
    }
    const Decimal d = args[0].toDecimal();
    return Value::exact(round ? d.rounded(places) : d.truncated(places));
}

// ROUND or TRUNC in the short form; a quotient is rounded without finding its 40 digits first.
template <bool Round> bool shortRounding(Context& ctx, const std::vector<ExprPtr>& args, ShortNumber& result)
{
    qint64 places = 0;
    // Places that are not available as a whole number end the attempt before the first argument is
    // looked at.
    if (args.size() > 1 && !args[1]->wholeNumber(ctx, places))
        return false;
    const int at = Decimal::roundingPlaces(double(places));
    std::optional<ShortNumber> r;
    ScaledNumber dividend;
    ScaledNumber divisor;
    // A number declared in an if condition stays in scope in the else branch, which is where n is
    // filled. The quotient is tried first, since asking for the short form of a division would
    // mean working the division out.
    if (ShortNumber n; args[0]->shortQuotientOperands(ctx, dividend, divisor))
        r = roundedQuotient(dividend, divisor, at, Round);
    else if (args[0]->shortForm(ctx, n))
        r = shortRounded(unitsOf(n), at, Round);
    if (r)
        result = *r;
    return r.has_value();
}

Value fnRound(Context& ctx, Value* args, int count)
{
    NUMERIC_OR_SQL("ROUND")
    return rounded(args, count, true);
}

Value fnTrunc(Context& ctx, Value* args, int count)
{
    NUMERIC_OR_SQL("TRUNC")
    return rounded(args, count, false);
}

Value fnPower(Context&, Value* a, int count)
{
    if (anyNull(a, count))
        return {};
    return Value::exact(a[0].toDecimal().raisedTo(a[1].toDecimal()));
}

Value fnSqrt(Context&, Value* a, int)
{
    if (a[0].isNull())
        return {};
    return Value::exact(*Decimal::function(QStringLiteral("SQRT"), a[0].toDecimal()));
}

Value fnSign(Context&, Value* a, int)
{
    if (a[0].isNull())
        return {};
    const double d = a[0].toDouble();
    return Value::integer(d > 0 ? 1 : d < 0 ? -1 : 0);
}

Value fnToChar(Context& ctx, Value* a, int count)
{
    // A format, or a date even without one, needs SQL's formatting; other single values use their
    // own text.
    if (count > 1 || a[0].type == Value::Type::Date)
        return sqlFunctionValue(ctx, QStringLiteral("TO_CHAR"), a, count);
    return Value::text(a[0].toText());
}

Value fnToNumber(Context& ctx, Value* a, int count)
{
    if (count > 1)
        return sqlFunctionValue(ctx, QStringLiteral("TO_NUMBER"), a, count);
    if (a[0].isNull() || a[0].isNumber())
        return a[0];
    if (a[0].type == Value::Type::Text) {
        // Texts that fit the short form are converted without building a Decimal. The others fall
        // through to toDecimal below.
        if (const auto n = scaledOf(QStringView(a[0].s))) {
            if (const auto s = shortNumber(n->units, n->places))
                return shortValue(*s);
        }
    }
    return Value::exact(a[0].toDecimal());
}

// TO_NUMBER of a number, or of a text of a number of the short form.
bool shortToNumber(Context& ctx, const std::vector<ExprPtr>& args, ShortNumber& result)
{
    if (args.size() != 1)
        return false;
    if (args[0]->shortForm(ctx, result))
        return true;
    // The evaluated value is dropped when it turns out not to fit the short form. An argument that
    // may change variables is therefore not evaluated here, or its change could happen once for
    // nothing and again in the ordinary call.
    if (args[0]->mayChangeVariables())
        return false;
    const Value text = args[0]->eval(ctx);
    const std::optional<ScaledNumber> n = text.type == Value::Type::Text ? scaledOf(QStringView(text.s)) : std::nullopt;
    const std::optional<ShortNumber> s = n ? shortNumber(n->units, n->places) : std::nullopt;
    if (s)
        result = *s;
    return s.has_value();
}

Value fnSysdate(Context&, Value*, int)
{
    return Value::date(storeDate(QDateTime::currentDateTime()));
}

Value fnUser(Context& ctx, Value*, int)
{
    return Value::text(ctx.runtime.host().sessionUser());
}

Value fnRaiseApplicationError(Context&, Value* a, int)
{
    const qint64 code = a[0].toInteger();
    // Accepts codes from -20999 to -20000, both included; another code raises an error of its own
    // that names the number given.
    if (code > -20000 || code < -20999)
        raise(ora::kApplicationErrorNumberOutOfRange, { QString::number(code) });
    Raised r;
    // The code is kept positive: -20001 is thrown as 20001.
    r.code = int(-code);
    r.message = a[1].toText();
    throw r;
}

// INSERTING, UPDATING and DELETING in a trigger: which statement fired it.
Value fnInserting(Context& ctx, Value*, int)
{
    return Value::boolean(ctx.runtime.triggerEvent().kind == u"INSERT");
}

// UPDATING('column'): whether the UPDATE sets that column.
Value fnUpdating(Context& ctx, Value* a, int count)
{
    const TriggerEvent& event = ctx.runtime.triggerEvent();
    // With a column name the test also needs the UPDATE to set that column. The name is
    // upper-cased before the lookup, so 'salary' matches SALARY, and a null name gives false.
    if (count == 1)
        return Value::boolean(
            event.kind == u"UPDATE" && !a[0].isNull() && event.columns.contains(a[0].toText().toUpper()));
    return Value::boolean(event.kind == u"UPDATE");
}

Value fnDeleting(Context& ctx, Value*, int)
{
    return Value::boolean(ctx.runtime.triggerEvent().kind == u"DELETE");
}

Value fnBulkRowCount(Context& ctx, Value* a, int count)
{
    if (count == 0)
        raise(ora::kPlsqlCompilationError,
            { QString(), QString(),
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                               "'BULK_ROWCOUNT'") });
    // An index with no recorded count raises no data found instead of returning 0.
    const auto it = ctx.bulkRowCounts.find(a[0].toInteger());
    if (it == ctx.bulkRowCounts.end())
        raise(ora::kNoDataFound);
    return Value::integer(it->second);
}

Value fnBulkExceptions(Context& ctx, Value* a, int count)
{
    // Without an index the result is the number of errors kept; with one, counted from 1, it is
    // that error.
    if (count == 0)
        return Value::integer(qint64(ctx.bulkErrors.size()));
    const qint64 i = a[0].toInteger();
    if (i < 1 || i > qint64(ctx.bulkErrors.size()))
        raise(ora::kSubscriptBeyondCount);
    return ctx.bulkErrors[size_t(i - 1)];
}

// How a native function is called: its ordinary form, the argument counts it takes (both limits
// included), and the faster forms, which stay null where there are none.
struct NativeEntry
{
    NativeFunction function;
    int minArgs;
    int maxArgs;
    WholeNumberFunction wholeNumber = nullptr;
    ShortFormFunction shortForm = nullptr;
};

// Built once, on first use, and unchanged afterwards. Keys are in upper case and are matched
// exactly. A function's code can index arguments up to its minimum count without checking, because
// nativeFunction refuses a shorter call.
const QHash<QString, NativeEntry>& natives()
{
    static const QHash<QString, NativeEntry> table = {
        { "MOD", { fnMod, 2, 2, wholeMod, shortMod } },
        { "ABS", { fnAbs, 1, 1, wholeAbs } },
        { "NVL", { fnNvl, 2, 2 } },
        { "NVL2", { fnNvl2, 3, 3 } },
        { "COALESCE", { fnCoalesce, 1, 255 } },
        { "UPPER", { fnUpper, 1, 1 } },
        { "LOWER", { fnLower, 1, 1 } },
        { "LENGTH", { fnLength, 1, 1 } },
        { "SUBSTR", { fnSubstr, 2, 3 } },
        { "INSTR", { fnInstr, 2, 4 } },
        { "REPLACE", { fnReplace, 2, 3 } },
        { "CHR", { fnChr, 1, 1 } },
        { "ASCII", { fnAscii, 1, 1 } },
        { "TRIM", { fnTrim, 1, 1 } },
        { "LTRIM", { fnLtrim, 1, 2 } },
        { "RTRIM", { fnRtrim, 1, 2 } },
        { "LPAD", { fnLpad, 2, 3 } },
        { "RPAD", { fnRpad, 2, 3 } },
        { "GREATEST", { fnGreatest, 1, 255 } },
        { "LEAST", { fnLeast, 1, 255 } },
        { "FLOOR", { fnFloor, 1, 1 } },
        { "CEIL", { fnCeil, 1, 1 } },
        { "ROUND", { fnRound, 1, 2, nullptr, shortRounding<true> } },
        { "TRUNC", { fnTrunc, 1, 2, nullptr, shortRounding<false> } },
        { "POWER", { fnPower, 2, 2 } },
        { "SQRT", { fnSqrt, 1, 1 } },
        { "SIGN", { fnSign, 1, 1 } },
        { "TO_CHAR", { fnToChar, 1, 3 } },
        { "TO_NUMBER", { fnToNumber, 1, 3, nullptr, shortToNumber } },
        { "SYSDATE", { fnSysdate, 0, 0 } },
        { "USER", { fnUser, 0, 0 } },
        { "RAISE_APPLICATION_ERROR", { fnRaiseApplicationError, 2, 3 } },
        { "SQL%BULK_ROWCOUNT", { fnBulkRowCount, 0, 1 } },
        { "INSERTING", { fnInserting, 0, 0 } },
        { "UPDATING", { fnUpdating, 0, 1 } },
        { "DELETING", { fnDeleting, 0, 0 } },
        { "SQL%BULK_EXCEPTIONS", { fnBulkExceptions, 0, 1 } },
    };
    return table;
}

// The tables of package members are statics inside functions, so each exists by the time a
// registration first reaches it, whatever the order in which source files are initialized.
QHash<QString, BuiltinRoutine>& routines()
{
    static QHash<QString, BuiltinRoutine> table;
    return table;
}

QHash<QString, TypeSpec>& types()
{
    static QHash<QString, TypeSpec> table;
    return table;
}

QHash<QString, Value>& variables()
{
    static QHash<QString, Value> table;
    return table;
}

QSet<QString>& constants()
{
    static QSet<QString> names;
    return names;
}

// The static's initializer runs the registration a single time, even with several threads asking
// at once. The register functions must not call this, nor may registration code use the find
// functions: entering the initializer again while it runs is undefined in C++.
void ensureServerPackages()
{
    static const bool registered = [] {
        registerServerPackages();
        return true;
    }();
    Q_UNUSED(registered);
}

// The SQL type a date or timestamp value goes to SQL as: a DATE while it has neither fraction nor zone.
QString sqlTypeOf(const Value& date)
{
    // The length decides: text no longer than the stored date format carries no fraction or zone.
    if (date.s.size() <= kStoredDateFormat.size())
        return QStringLiteral("DATE");
    return storedWithZone(date.s) ? QStringLiteral("TIMESTAMP(9) WITH TIME ZONE") : QStringLiteral("TIMESTAMP(9)");
}

} // namespace

namespace {

// Values handed to SQL as binds: the placeholder each stands at in the SQL text, and the binds.
struct SqlArguments
{
    QStringList placeholders;
    std::vector<BindValue> binds;
};

// Placeholders carry the colon and the bind names do not. A date followed by a number gives
// CAST(:KL$A1 AS DATE) and :KL$A2, with binds KL$A1 and KL$A2 in the same order.
SqlArguments sqlArguments(const Value* args, int count)
{
    SqlArguments result;
    for (int i = 0; i < count; ++i) {
        // A bind alone is of no type to SQL: a date says so, that its format and arithmetic apply.
        const QString placeholder = QStringLiteral(":KL$A%1").arg(i + 1);
        result.placeholders.append(args[i].type == Value::Type::Date
                ? QStringLiteral("CAST(%1 AS %2)").arg(placeholder, sqlTypeOf(args[i]))
                : placeholder);
        result.binds.push_back({ QStringLiteral("KL$A%1").arg(i + 1), args[i].toVariant(), {} });
    }
    return result;
}

// Runs the expression as a one-row query and turns its first column into a value, using the
// column's description when the cursor has one. No row gives null.
Value selectedValue(Context& ctx, const QString& expression, const std::vector<BindValue>& binds)
{
    auto cursor = ctx.runtime.host().runSql(QStringLiteral("SELECT %1 FROM DUAL").arg(expression), binds, {});
    std::vector<QVariant> row;
    if (!cursor->fetch(row) || row.empty())
        return {};
    return Value::fromColumn(row[0], cursor->columns().empty() ? ColumnInfo {} : cursor->columns().front());
}

} // namespace

Value sqlFunctionValue(Context& ctx, const QString& name, const Value* args, int count)
{
    const SqlArguments sql = sqlArguments(args, count);
    // A function called without parentheses (SYSTIMESTAMP, CURRENT_DATE ...) is named alone.
    const QString call = count == 0 ? name : QStringLiteral("%1(%2)").arg(name, sql.placeholders.join(u", "));
    return selectedValue(ctx, call, sql.binds);
}

// The form is an SQL expression with markers %1, %2 and so on, one number per argument. Each arg
// call fills the lowest marker left, and the placeholders contain no percent sign, so a filled one
// is not mistaken for a marker.
Value sqlFormValue(Context& ctx, const QString& form, const Value* args, int count)
{
    const SqlArguments sql = sqlArguments(args, count);
    QString expression = form;
    for (const QString& placeholder : sql.placeholders)
        expression = expression.arg(placeholder);
    return selectedValue(ctx, expression, sql.binds);
}

// The first argument is the name of the field and the second the value it is taken from. A text
// that reads as an interval is answered here; the rest goes to SQL.
Value extractField(Context& ctx, Value* args, int)
{
    const Value& source = args[1];
    if (source.isNull())
        return {};
    if (const auto interval = source.type == Value::Type::Text ? Interval::read(source.s) : std::nullopt)
        return Value::real(interval->field(args[0].s));
    // Just the source is bound. The field name is a keyword of EXTRACT, which a bind cannot stand
    // for, so it is written into the expression.
    const SqlArguments sql = sqlArguments(&source, 1);
    return selectedValue(
        ctx, QStringLiteral("EXTRACT(%1 FROM %2)").arg(args[0].s, sql.placeholders.front()), sql.binds);
}

// Returns null for an unknown name and also for a known one with the wrong number of arguments:
// SUBSTR takes 2 or 3, so a call with 4 finds nothing here.
NativeFunction nativeFunction(const QString& name, int argumentCount)
{
    const auto it = natives().constFind(name);
    if (it == natives().cend() || argumentCount < it->minArgs || argumentCount > it->maxArgs)
        return nullptr;
    return it->function;
}

void bindNativeFunction(NativeCallExpr& call, int argumentCount)
{
    call.function = nativeFunction(call.name, argumentCount);
    // The faster forms are taken only when the argument count fitted. Otherwise the empty entry
    // clears them, so that MOD with three arguments does not keep a variant that expects two.
    const NativeEntry entry = call.function ? natives().value(call.name) : NativeEntry {};
    call.wholeNumberFunction = entry.wholeNumber;
    call.shortFormFunction = entry.shortForm;
}

// The name must be in upper case. Several names, such as ROUND and SUBSTR, are in the natives
// table as well, so a true result does not mean that there is no native function.
bool isSqlFunction(const QString& name)
{
    static const QSet<QString> names = { "TO_CHAR", "TO_DATE", "TO_NUMBER", "TO_TIMESTAMP", "TO_CLOB", "TRUNC", "ROUND",
        "ADD_MONTHS", "MONTHS_BETWEEN", "LAST_DAY", "NEXT_DAY", "INITCAP", "TRANSLATE", "REGEXP_REPLACE",
        "REGEXP_SUBSTR", "REGEXP_INSTR", "REGEXP_COUNT", "INSTR", "SUBSTR", "LENGTH", "LENGTHB", "SUBSTRB", "INSTRB",
        "LPAD", "RPAD", "SYS_GUID", "DUMP", "VSIZE", "SOUNDEX", "EMPTY_CLOB", "EMPTY_BLOB", "HEXTORAW", "RAWTOHEX",
        "USERENV", "SYS_CONTEXT", "ORA_HASH", "NUMTODSINTERVAL", "NUMTOYMINTERVAL", "EXP", "LN", "LOG", "SIN", "COS",
        "TAN", "ATAN", "ASIN", "ACOS", "BITAND", "NANVL", "REMAINDER", "CONCAT", "SYSTIMESTAMP", "CURRENT_DATE",
        "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "UID", "NLS_UPPER", "NLS_LOWER", "NLS_INITCAP", "TO_SINGLE_BYTE",
        "TO_MULTI_BYTE", "ASCIISTR", "UNISTR", "TZ_OFFSET", "FROM_TZ", "TO_TIMESTAMP_TZ", "SYS_EXTRACT_UTC",
        "SESSIONTIMEZONE", "DBTIMEZONE", "TO_DSINTERVAL", "TO_YMINTERVAL", "NEW_TIME", "NLS_CHARSET_ID",
        "NLS_CHARSET_NAME", "NLS_CHARSET_DECL_LEN", "NLSSORT", "CONVERT", "CHR", "NCHR", "TO_NCHAR", "TO_NCLOB",
        "TO_BLOB", "UTL_RAW" };
    return names.contains(name);
}

// The pointer leads into the table itself, so do not keep it across a later registration, which
// may move the entries.
const BuiltinRoutine* findBuiltin(const QString& packageAndRoutine)
{
    ensureServerPackages();
    const auto it = routines().constFind(packageAndRoutine);
    return it == routines().cend() ? nullptr : &it.value();
}

void registerBuiltin(const QString& packageAndRoutine, BuiltinRoutine routine)
{
    // A second registration under the same name replaces the first.
    routines().insert(packageAndRoutine, std::move(routine));
}

const TypeSpec* findBuiltinType(const QString& packageAndType)
{
    ensureServerPackages();
    const auto it = types().constFind(packageAndType);
    return it == types().cend() ? nullptr : &it.value();
}

void registerBuiltinType(const QString& packageAndType, TypeSpec type)
{
    types().insert(packageAndType, std::move(type));
}

TypeSpec builtinScalarType(TypeSpec::Kind kind, const QString& name, int length)
{
    TypeSpec t;
    t.kind = kind;
    t.name = name;
    t.length = length;
    return t;
}

// Builds a record type whose names and field types run in parallel: the name at an index belongs
// to the type at that index. The order of the fields given is therefore the order of the record.
TypeSpec builtinRecordType(
    const QString& declaredIn, const QString& name, std::vector<std::pair<QString, TypeSpec>> fields)
{
    TypeSpec t;
    t.kind = TypeSpec::Kind::Record;
    t.name = name;
    t.declaredIn = declaredIn;
    auto record = std::make_shared<RecordType>();
    QStringList names;
    for (auto& [fieldName, type] : fields) {
        names.append(fieldName);
        record->fields.push_back(std::move(type));
    }
    record->names = std::make_shared<const QStringList>(names);
    t.record = record;
    return t;
}

// Finds constants too, since they are stored in the same table. For a variable this is the
// starting value, not the one a session may have assigned since.
const Value* findBuiltinVariable(const QString& packageAndVariable)
{
    ensureServerPackages();
    const auto it = variables().constFind(packageAndVariable);
    return it == variables().cend() ? nullptr : &it.value();
}

bool isBuiltinConstant(const QString& packageAndVariable)
{
    ensureServerPackages();
    return constants().contains(packageAndVariable);
}

void registerBuiltinVariable(const QString& packageAndVariable, Value initial)
{
    variables().insert(packageAndVariable, std::move(initial));
}

void registerBuiltinConstant(const QString& packageAndConstant, Value value)
{
    // A constant goes into both tables: its value where variables are looked up, and its name
    // where isBuiltinConstant tells the two apart.
    variables().insert(packageAndConstant, std::move(value));
    constants().insert(packageAndConstant);
}

// A constant is read straight from the shared table, a variable from its place in the runtime. The
// name must be registered, as the lookup is dereferenced unchecked.
Value BuiltinVarExpr::eval(Context& ctx) const
{
    return constant ? *findBuiltinVariable(name) : *locate(ctx);
}

// A constant has no place to assign to, so null is returned; a call that passes one to an OUT
// parameter then fails with PLS-00363. For a variable, the registered value is handed along as the
// one to start from.
Value* BuiltinVarExpr::locate(Context& ctx) const
{
    return constant ? nullptr : &ctx.runtime.serverVariable(name, *findBuiltinVariable(name));
}

// Calls a package routine in stages: defaults, then arguments, then the checks, then the places
// OUT values go to, and last the run itself. The order matters, because variables are emptied just
// before the run and nothing that can raise an argument error may come after that.
Value BuiltinCallExpr::eval(Context& ctx) const
{
    const BuiltinRoutine* routine = findBuiltin(name);
    // The message names the routine without its package: section drops what stands before the
    // first dot, so PKG.RUN is reported as RUN.
    const auto wrongArguments = [&] {
        raise(ora::kPlsqlCompilationError,
            { QString::number(line), QString::number(column),
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                    .arg(name.section(u'.', 1)) });
    };
    std::vector<Value> values(size_t(routine->parameters.size()));
    for (size_t i = 0; i < values.size() && i < routine->defaults.size(); ++i)
        values[i] = routine->defaults[i];
    // Remembers which expression supplied each parameter. Null means that the default stands,
    // which the check for required parameters and the handling of OUT parameters both depend on.
    std::vector<const Expr*> sources(values.size(), nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        // An unnamed argument takes the parameter at its own position, a named one the parameter
        // of that name. An unknown name gives -1 and a surplus argument an index past the end;
        // both are refused below.
        const qsizetype index = args[i].name.isEmpty() ? qsizetype(i) : routine->parameters.indexOf(args[i].name);
        if (index < 0 || index >= routine->parameters.size())
            wrongArguments();
        sources[size_t(index)] = args[i].value.get();
        values[size_t(index)] = args[i].value->eval(ctx);
    }
    // The required parameters are the first ones of the list, so a count is enough to check them.
    for (int i = 0; i < routine->required; ++i) {
        if (!sources[size_t(i)])
            wrongArguments();
    }
    // The out list may be empty for a routine without OUT parameters. An OUT parameter the call
    // leaves out has nowhere to return to and is skipped.
    const auto isOut = [&](size_t i) { return !routine->out.empty() && routine->out[i] && sources[i]; };
    std::vector<Value*> destinations(values.size(), nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        if (!isOut(i))
            continue;
        // All destinations are found before the first variable is emptied, so the error raised
        // here leaves the caller's variables intact.
        destinations[i] = sources[i]->locate(ctx);
        if (!destinations[i])
            raise(ora::kPlsqlCompilationError,
                { QString::number(line), QString::number(column),
                    QStringLiteral("PLS-00363: expression cannot be used as an assignment target") });
    }
    // An IN OUT argument is moved into the call and back, so that a routine changing a large value (a LOB appended
    // to) does not copy it; a call that fails leaves its variable with what the routine made of it.
    std::vector<bool> moved(values.size(), false);
    for (size_t i = 0; i < values.size(); ++i) {
        // When the types differ, the variable keeps its value and the routine works on the
        // evaluated copy, which is assigned back only on success.
        moved[i] = destinations[i] && values[i].type == destinations[i]->type;
        // The variable's value is taken, leaving it empty: the copy evaluated above goes, so nothing else shares it.
        if (moved[i])
            values[i] = std::exchange(*destinations[i], Value());
    }
    // After a failure (all is false) only the moved values go back, since the other variables
    // still hold their own. After success every OUT argument is assigned in parameter order, so a
    // variable passed twice ends with the later one.
    const auto giveBack = [&](bool all) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (destinations[i] && (all || moved[i]))
                *destinations[i] = std::move(values[i]);
        }
    };
    Value result;
    try {
        result = routine->run(ctx, values);
    } catch (...) {
        // Must come before the rethrow: the moved variables are empty at this point, and an
        // exception handler in the PL/SQL block could otherwise read them so.
        giveBack(false);
        throw;
    }
    giveBack(true);
    return result;
}

} // namespace platform::db::embedded::plsql
