/*
 * Gives a SQLite connection scalar functions that behave as Oracle's: conversion, text, date,
 * session and sequence functions. kDefinitions pairs names and argument counts with lambdas;
 * registerFunctions installs them with the SessionState as user data, then calls the registrars of
 * further function families. During a call, stateOf or momentArg takes that pointer back to find
 * formats, languages and identities. Dates travel as stored text: an argument is read into a
 * Moment or QDateTime, worked on, and written back by resultDate or storeTimestamp. KL_NEXTVAL
 * records its value in the session, and KL_CURRVAL raises an error for a sequence with no recorded
 * value.
 */
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/dateunits.h"
#include "platform/db/embedded/sql/functions/functionlibrary.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/nlssettings.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"
#include "platform/db/embedded/sql/number/numbervalue.h"
#include "platform/db/embedded/sql/rowid.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace platform::db::embedded {

// Reads a date argument in two steps: first as stored text, then as text in the session's date
// format. A text that fits neither ends in the ORA error parseMoment raises, so callers need no
// check of their own.
Moment sqlfn::momentArg(sqlite3_context* ctx, sqlite3_value* v)
{
    const QString t = text(v);
    // The stored form has to come first. It does not depend on the session, so a value read from a
    // column keeps its meaning whatever NLS_DATE_FORMAT is set to.
    if (auto stored = readStoredMoment(t))
        return *stored;
    // The user data must be a SessionState, because the fallback dereferences it. A function that
    // calls momentArg or dateArg therefore has to be registered with the session as its user data.
    const SessionState* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
    return parseMoment(t, state->nlsDateFormat, dateLanguageOf(*state));
}

// For functions that work to the millisecond or coarser. What the Moment's nanos hold below the
// millisecond is dropped here, so a function that must keep the whole fraction has to call
// momentArg.
QDateTime sqlfn::dateArg(sqlite3_context* ctx, sqlite3_value* v)
{
    return momentArg(ctx, v).value;
}

namespace {

using namespace sqlfn;
using Args = sqlite3_value**;

// The pointer is the one registerFunctions gave SQLite for the table's rows. It is borrowed, and
// writes through it, such as those of KL_NEXTVAL, are seen by later calls in the same session.
SessionState* stateOf(sqlite3_context* ctx)
{
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

// A conversion function's NLS argument at a position, or a null text when the call has none.
QString nlsArgument(int argc, Args argv, int at)
{
    // A missing argument and an SQL NULL both come back as a null QString, so callers can pass the
    // result on without testing argc again.
    return argc > at && !isNull(argv[at]) ? text(argv[at]) : QString();
}

// The stored date form ends at the seconds, so a fraction in the value does not reach the result.
// Timestamp functions write with storeTimestamp instead.
void resultDate(sqlite3_context* ctx, const QDateTime& value)
{
    resultText(ctx, storeDate(value));
}

// A text in the stored form of a date with its time ("yyyy-MM-dd HH:mm:ss"), which reads as itself.
bool isStoredDate(sqlite3_value* v)
{
    // Four digits of year, five fields of two digits and five separators: 4 + 10 + 5 = 19 bytes.
    constexpr int kStoredLength = 19;
    // The type is tested first, because asking SQLite for the bytes of a number would convert it
    // to text. The exact length matters too: isStoredDateAndTime looks only at how the text
    // begins, so a timestamp with a fraction or a zone would otherwise pass as a plain date.
    return sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == kStoredLength
        && isStoredDateAndTime(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), kStoredLength));
}

// KL_HASH_BUCKET(count, key...): the hash partition (0 to count - 1) of a key. Equal keys hash alike whatever
// their storage class; the buckets follow linear hashing, so that adding a partition moves the rows of one only.
int hashBucket(int argc, Args argv)
{
    const qint64 count = sqlite3_value_int64(argv[0]);
    // The hash takes in one byte at a time, an xor followed by a multiplication that wraps modulo
    // 2^64. The constants, the order of the two steps and the byte form of the keys decide which
    // partition a row belongs to, so changing any of them would send existing keys to other
    // buckets.
    quint64 hash = 14695981039346656037ULL;
    for (int i = 1; i < argc; ++i) {
        QByteArray bytes;
        if (isNumeric(argv[i])) {
            // Numbers are hashed by their decimal text, so the INTEGER 5 and the REAL 5.0 both
            // give "5". The limit 9e15 lies below 2^53, where a double still holds whole numbers
            // exactly and the cast to qint64 cannot overflow. Fractions and larger values take 17
            // significant digits, enough to tell any two doubles apart.
            const double d = sqlite3_value_double(argv[i]);
            bytes = d == std::floor(d) && std::fabs(d) < 9e15 ? QByteArray::number(qint64(d))
                                                              : QByteArray::number(d, 'g', 17);
        } else if (!isNull(argv[i])) {
            bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i]));
        }
        // The zero byte closes each key part, so ("ab", "c") and ("a", "bc") feed different bytes
        // to the hash. A NULL part adds this byte alone and so hashes like an empty text.
        bytes.append('\0');
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 1099511628211ULL;
    }
    // This also stops a zero or negative count: cast to quint64, a negative one would be larger
    // than any power of two, and the doubling loop below would never end.
    if (count <= 1)
        return 0;
    // The smallest power of two that is not below count. For 6 partitions it is 8, so the low
    // three bits of the hash pick the bucket.
    quint64 buckets = 1;
    while (buckets < quint64(count))
        buckets <<= 1;
    const quint64 bucket = hash & (buckets - 1);
    // A bucket past the last partition folds back by dropping its top bit. With 6 partitions, low
    // bits 7 give 7 & 3 = 3. Going from 5 partitions to 6, a hash with low bits 5 moves from 5 & 3
    // = 1 to its own bucket 5, and the other rows stay where they are.
    return int(bucket < quint64(count) ? bucket : hash & (buckets / 2 - 1));
}

// One row of the function table. The same name may stand in several rows with different argument
// counts, as TO_NUMBER does, and SQLite then picks the row by the number of arguments in the call.
struct Definition
{
    const char* name;
    int args; // -1 for any number
    // True tells SQLite that equal arguments give equal results within a statement, so it may run
    // a call once and reuse the value. The clock functions, SYS_GUID and KL_NEXTVAL must keep it
    // false, or several rows could share one result.
    bool deterministic;
    // A plain function pointer, which is why the lambdas of the table capture nothing and fetch
    // the session from ctx.
    void (*fn)(sqlite3_context*, int, Args);
};

// Parameters of the session as a JSON object of their values (null for none).
QString parametersJson(const QHash<QString, QString>& parameters)
{
    // QJsonObject keeps its keys sorted, so the text comes out in the same order for the same
    // parameters, although the iteration order of a QHash is not fixed.
    QJsonObject values;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        values.insert(it.key(), it->isEmpty() ? QJsonValue() : QJsonValue(*it));
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Wraps a body as a function SQLite can call. The body becomes an inner lambda handed to guarded,
// so a return in it, including the one in NULL_IF_ANY_NULL, leaves the body only. The preprocessor
// does not see braces as grouping: a comma in a body that stands outside parentheses, as in "int
// a, b;", would split the macro's argument and fail to compile.
#define KL_FN(body)                                                                                                    \
    [](sqlite3_context* ctx, int argc, Args argv) {                                                                    \
        Q_UNUSED(argc);                                                                                                \
        Q_UNUSED(argv);                                                                                                \
        guarded(ctx, [&] { body; });                                                                                   \
    }

// Returns NULL when any argument is NULL (the rule of most Oracle functions).
#define NULL_IF_ANY_NULL                                                                                               \
    for (int i = 0; i < argc; ++i) {                                                                                   \
        if (isNull(argv[i])) {                                                                                         \
            sqlite3_result_null(ctx);                                                                                  \
            return;                                                                                                    \
        }                                                                                                              \
    }

// Turns an Oracle position into an index from 0. Position 0 counts as 1, and a negative one counts
// from the end: with length 5, position 2 gives 1 and -2 gives 3. The result is not clamped, so -9
// gives -4 and callers must test both ends.
qsizetype oracleStart(qsizetype start, qsizetype length)
{
    if (start == 0)
        start = 1;
    return start > 0 ? start - 1 : length + start;
}

// Positions count UTF-16 code units. For "ABCDE" with start -3 and length 2 the index is 2 and the
// result "CD".
QString substring(const QString& s, double start, std::optional<double> length)
{
    const qsizetype from = oracleStart(qsizetype(start), s.size());
    // The length is compared before it is cut to a whole number, so 0.5 gives a null text, while
    // 1.9 passes and takes one character. A length that runs past the end is no error: mid stops
    // there.
    if (from < 0 || from >= s.size() || (length && *length < 1))
        return {};
    return length ? s.mid(from, qsizetype(*length)) : s.mid(from);
}

// Finds the nth occurrence and returns its position from 1, or 0 when there is none. A negative
// start searches towards the beginning, yet the position returned still counts from the front.
qsizetype instr(const QString& s, const QString& what, qsizetype start, qsizetype nth)
{
    // The occurrence is checked before the start, so a bad occurrence raises the error even where
    // start 0 would simply return 0.
    if (nth < 1)
        raise(ora::kArgumentOutOfRange, { QString::number(nth) });
    if (start == 0)
        return 0;
    if (start > 0) {
        // Two below the start, because the start counts from 1 and the loop searches from pos + 1.
        // Moving on by one character rather than by the length of the match lets matches overlap:
        // the second "AA" in "AAAA" is at position 2.
        qsizetype pos = start - 2;
        for (qsizetype k = 0; k < nth; ++k) {
            pos = s.indexOf(what, pos + 1);
            if (pos < 0)
                return 0;
        }
        return pos + 1;
    }
    // One past the index where the first search begins, since the loop searches from pos - 1. For
    // "C" in "ABCABC" with start -1, pos is 6, the search goes back from index 5, and the result
    // is position 6.
    qsizetype pos = s.size() + start + 1;
    for (qsizetype k = 0; k < nth; ++k) {
        pos = s.lastIndexOf(what, pos - 1);
        if (pos < 0)
            return 0;
    }
    return pos + 1;
}

// The columns a character takes on a terminal: two for the wide and full-width East Asian characters, else one.
int displayColumns(char32_t c)
{
    // The ranges are code points, not UTF-16 units, so callers must pass whole characters. The gap
    // between U+FF60 and U+FFE0 is meant to be there: the half-width Katakana and Hangul forms in
    // it take one column.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// The leading characters of s that fit in the columns, and the columns they take.
std::pair<QString, qsizetype> fitted(const QString& s, qsizetype columns)
{
    // The second value can be one less than the columns asked for, when a wide character comes up
    // with a single column left. Callers have to fill that column themselves.
    QString kept;
    qsizetype used = 0;
    // Going through UCS-4 keeps a surrogate pair together, so a cut never leaves half a character
    // behind.
    for (const char32_t c : s.toUcs4()) {
        const int w = displayColumns(c);
        // The first character that does not fit ends the text, even if a narrower one follows;
        // going on would skip characters in the middle.
        if (used + w > columns)
            break;
        kept += QString::fromUcs4(&c, 1);
        used += w;
    }
    return { kept, used };
}

// RPAD and LPAD: the length is the text's display length, as a terminal shows it; a text longer is cut to it.
QString padded(const QString& s, qsizetype width, const QString& fill, bool left)
{
    // An empty fill gives a null text even when the input is already long enough. The test also
    // keeps the division by fill.size() below from dividing by zero.
    if (width <= 0 || fill.isEmpty())
        return {};
    const auto [kept, used] = fitted(s, width);
    // Covers a text of exactly the width as well as a longer one that was cut to it. If the cut
    // fell before a wide character, one column is still open and gets padded: "あい" to 3 columns
    // with "*" on the left gives "*あ".
    if (used == width)
        return kept;
    // The extra repetition makes up for what the integer division drops. For 3 open columns and
    // the fill "ab", 3 / 2 + 1 = 2 repetitions give "abab", which fitted cuts to "aba".
    const auto [padding, padColumns] = fitted(fill.repeated((width - used) / fill.size() + 1), width - used);
    // a wide fill character that does not fit ends in a blank
    const QString fillUp = padding + QString(width - used - padColumns, u' ');
    return left ? fillUp + kept : kept + fillUp;
}

// The set is a collection of single characters, not a word to match. Trimming "xxyAx" on both
// sides with "xy" moves b to 3 and e to 4 and leaves "A".
QString trimmed(const QString& s, const QString& set, bool leading, bool trailing)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // The test b < e ends the loop when the whole text consists of characters of the set. The
    // second loop stops at b for the same reason, so the length passed to mid is never negative.
    while (leading && b < e && set.contains(s[b]))
        ++b;
    while (trailing && e > b && set.contains(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QDateTime addMonths(const QDateTime& d, int months)
{
    const QDate date = d.date();
    // QDate moves a day the target month lacks to that month's last day, so 31 January plus one
    // month is 28 or 29 February.
    QDate shifted = date.addMonths(months);
    // Oracle's rule that the last day of a month stays a last day: 28 February 2023 plus one month
    // is 31 March, where QDate alone would give 28 March. The time of day is carried over
    // unchanged.
    if (date.day() == date.daysInMonth())
        shifted = QDate(shifted.year(), shifted.month(), shifted.daysInMonth());
    return QDateTime(shifted, d.time());
}

// Counts in UTF-8, the encoding of the database character set. INSTRB uses it to turn a character
// position into a byte position, by measuring the text in front of the match.
int byteLength(const QString& s)
{
    return int(s.toUtf8().size());
}

// TO_CHAR of an INTEGER or REAL number without a format (at most 15 places), written without a Decimal or a QString;
// false for any other value.
bool resultShortText(sqlite3_context* ctx, sqlite3_value* v)
{
    // The short way for the common numbers. On false nothing has been set as the result, and the
    // caller must go on to toCharAny.
    const std::optional<ScaledNumber> n = scaledOf(v);
    const QChar decimal = stateOf(ctx)->nlsNumericCharacters[0];
    // The writer takes the decimal character as a single char, so one outside ASCII has to go the
    // longer way through QString.
    if (!n || decimal.unicode() > 0x7f)
        return false;
    char text[kMaxScaledText];
    // The buffer lives on the stack, so SQLITE_TRANSIENT is needed to make SQLite copy the text
    // before this function returns.
    sqlite3_result_text(ctx, text, writeScaledText(*n, char(decimal.unicode()), text), SQLITE_TRANSIENT);
    return true;
}

// Writes a number by the format when there is one, otherwise in its plain form with the session's
// decimal character. KL_SUBSTR and KL_LENGTH call it with argc 1 to work on the text of a number.
QString toCharAny(sqlite3_context* ctx, int argc, Args argv)
{
    // Infinity is answered before any Decimal is made, and a format given in the call is ignored
    // for it.
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && std::isinf(sqlite3_value_double(argv[0])))
        return sqlite3_value_double(argv[0]) < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    const std::optional<Decimal> stored = wideNumber(argv[0]);
    if (isNumeric(argv[0]) || stored) {
        // The number wideNumber read is preferred; decimalOf is asked only when there is none.
        const Decimal value = stored ? *stored : decimalOf(argv[0]);
        if (argc == 1)
            return decimalText(value, stateOf(ctx)->nlsNumericCharacters[0]);
        return formatNumber(value, text(argv[1]), numberSymbolsOf(*stateOf(ctx), nlsArgument(argc, argv, 2)));
    }
    // A text that is no number comes back as it is, even when the call gives a format.
    return text(argv[0]);
}

// TO_NUMBER(text, model [, nls]): the text read with the model and the session's or the argument's characters.
void resultNumberRead(sqlite3_context* ctx, int argc, Args argv)
{
    // The macro returns from this helper itself, with the NULL result already set. It needs the
    // names ctx, argc and argv, which is why the parameters are called so.
    NULL_IF_ANY_NULL;
    resultDecimal(
        ctx, parseNumber(text(argv[0]), text(argv[1]), numberSymbolsOf(*stateOf(ctx), nlsArgument(argc, argv, 2))));
}

// The operands of "||" joined when one is a number that SQLite's text of it would not write as Oracle does (a
// fraction, a long number); a null text when none is.
QString joinedWithNumbers(int argc, Args argv, QChar decimal)
{
    // Two passes: the first finds out whether any operand needs Oracle's way of writing, the
    // second joins. Keeping the numbers by operand index saves reading them twice. The null text
    // for "none" tells KL_CONCAT to join the stored bytes itself.
    std::vector<std::optional<Decimal>> numbers;
    numbers.resize(size_t(argc));
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        numbers[size_t(i)] = writtenNumber(argv[i]);
        any = any || numbers[size_t(i)];
    }
    if (!any)
        return {};
    QString joined;
    for (int i = 0; i < argc; ++i)
        joined += numbers[size_t(i)] ? decimalText(*numbers[size_t(i)], decimal) : text(argv[i]);
    return joined;
}

// The bind variables of a statement's text in their order, as ":NAME", a name again each time it comes.
QString bindNamesJson(const QString& sql)
{
    QJsonArray names;
    try {
        for (const Token& token : tokenize(sql)) {
            if (token.type == TokenType::Bind)
                names.append(u':' + token.text);
        }
    } catch (const DatabaseError&) {
        // a text the lexer cannot read names no binds
    }
    return QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
}

// Rows with a fixed count leave the check of the argument count to SQLite. In rows with -1 the
// body looks at argc before it touches an optional argument. Date arithmetic is in days, as in
// Oracle: KL_DATE_ADD turns 0.5 into 43,200,000 milliseconds, and KL_DATE_DIFF divides by
// 86,400,000 to get back to days.
const Definition kDefinitions[] = {
    { "KL_SQL_BINDS", 1, true, KL_FN(resultText(ctx, bindNamesJson(text(argv[0])))) },
    { "KL_SYSDATE", 0, false, KL_FN(resultDate(ctx, QDateTime::currentDateTime())) },
    // SYSTIMESTAMP: the computer's clock with its offset from UTC
    { "KL_SYSTIMESTAMP_TZ", 0, false, KL_FN(resultText(ctx, storeTimestamp(currentMoment(), true))) },
    // the computer's clock without its offset, which the column defaults of earlier versions name
    { "KL_SYSTIMESTAMP", 0, false, KL_FN(resultText(ctx, storeTimestamp(currentMoment(), false))) },
    { "KL_USER", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->who.user)) },
    { "KL_UID", 0, false, KL_FN(sqlite3_result_int64(ctx, stateOf(ctx)->who.userId)) },
    { "KL_SESSION_USER", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->sessionUser)) },
    { "KL_SESSION_UID", 0, false, KL_FN(sqlite3_result_int64(ctx, stateOf(ctx)->sessionUserId)) },
    { "KL_SID", 0, false, KL_FN(sqlite3_result_int64(ctx, stateOf(ctx)->sid)) },
    { "KL_INDEX_STATS", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->indexStats)) },
    { "KL_LOGS_CHANGES", 0, false, KL_FN(sqlite3_result_int(ctx, !stateOf(ctx)->runningDdl)) },
    { "KL_SESSIONS_JSON", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->sessionsJson())) },
    { "KL_CON_ID", 0, false, KL_FN(sqlite3_result_int(ctx, stateOf(ctx)->conId)) },
    { "KL_CONTAINERS_JSON", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->containersJson())) },
    { "KL_CONTAINER_FILES_JSON", 0, false, KL_FN(resultText(ctx, stateOf(ctx)->containerFilesJson())) },
    { "KL_SESSION_PARAMETERS", 0, false, KL_FN(resultText(ctx, parametersJson(stateOf(ctx)->parameters))) },
    { "KL_LOGON_PARAMETERS", 0, false, KL_FN(resultText(ctx, parametersJson(stateOf(ctx)->deferredAtLogon))) },
    { "KL_DIAG", 1, false, KL_FN(resultText(ctx, stateOf(ctx)->diagnosticInfo(text(argv[0])))) },
    { "KL_IS_GRANTEE", 1, false, KL_FN(sqlite3_result_int(ctx, stateOf(ctx)->who.grantees.contains(text(argv[0])))) },
    { "KL_HAS_PRIV", 1, false, KL_FN(sqlite3_result_int(ctx, stateOf(ctx)->who.hasPrivilege(text(argv[0])))) },
    { "KL_NLS_JSON", 0, false, KL_FN({
         const SessionState* s = stateOf(ctx);
         const QString json = QStringLiteral(
             R"({"NLS_LANGUAGE":"%1","NLS_TERRITORY":"%2","NLS_CURRENCY":"%6","NLS_ISO_CURRENCY":"%8",)"
             R"("NLS_NUMERIC_CHARACTERS":"%9","NLS_CALENDAR":"GREGORIAN","NLS_DATE_FORMAT":"%3",)"
             R"("NLS_DATE_LANGUAGE":"%7","NLS_SORT":"BINARY","NLS_TIME_FORMAT":"HH24:MI:SSXFF",)"
             R"("NLS_TIMESTAMP_FORMAT":"%4","NLS_TIME_TZ_FORMAT":"HH24:MI:SSXFF TZR",)"
             R"("NLS_TIMESTAMP_TZ_FORMAT":"%5","NLS_DUAL_CURRENCY":"%10",)"
             R"("NLS_COMP":"BINARY","NLS_LENGTH_SEMANTICS":"BYTE","NLS_NCHAR_CONV_EXCP":"FALSE"})")
                                  .arg(s->nlsLanguage, s->nlsTerritory, s->nlsDateFormat, s->nlsTimestampFormat,
                                      s->nlsTimestampTzFormat, s->nlsCurrency, s->nlsDateLanguage, s->nlsIsoCurrency,
                                      s->nlsNumericCharacters, s->nlsDualCurrency);
         resultText(ctx, json);
     }) },
    { "KL_NEXTVAL", 1, false, KL_FN({
         SessionState* s = stateOf(ctx);
         const qint64 id = sqlite3_value_int64(argv[0]);
         const qint64 value = s->nextValue(id);
         s->currentValues[id] = value;
         sqlite3_result_int64(ctx, value);
     }) },
    { "KL_CURRVAL", 1, false, KL_FN({
         const qint64 id = sqlite3_value_int64(argv[0]);
         const auto it = stateOf(ctx)->currentValues.constFind(id);
         if (it == stateOf(ctx)->currentValues.constEnd())
             raise(ora::kCurrvalNotYetDefined, { QString::number(id) });
         sqlite3_result_int64(ctx, it.value());
     }) },
    { "KL_ROWID", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultText(ctx, encodeRowid(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
     }) },
    { "KL_ROWID_ROW", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         sqlite3_result_int64(ctx, rowidRow(text(argv[0])).value_or(-1));
     }) },
    { "KL_PATH_VALUE", 2, true, KL_FN({
         // A value SYS_CONNECT_BY_PATH joins: holding the separator, it would make the path ambiguous.
         const QString separator = text(argv[1]);
         if (!separator.isEmpty() && text(argv[0]).contains(separator))
             raise(ora::kSeparatorInPathValue);
         sqlite3_result_value(ctx, argv[0]);
     }) },
    { "KL_CONCAT", -1, true, KL_FN({
         // Oracle's "||" over a run of operands: a NULL counts as an empty text, and an empty result is NULL. The
         // texts are joined as they are stored, without a round trip through QString; numbers other than whole
         // ones are written as Oracle writes them.
         const QChar decimal = stateOf(ctx)->nlsNumericCharacters[0];
         if (const QString withNumbers = joinedWithNumbers(argc, argv, decimal); !withNumbers.isNull()) {
             resultText(ctx, withNumbers);
             return;
         }
         qint64 total = 0;
         for (int i = 0; i < argc; ++i) {
             sqlite3_value_text(argv[i]); // the text form, which the byte count then measures
             total += sqlite3_value_bytes(argv[i]);
         }
         if (total == 0) {
             // Only here does the result become NULL: one operand with any text is enough to make
             // the NULL operands around it count as empty.
             sqlite3_result_null(ctx);
             return;
         }
         auto* joined = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(total)));
         if (!joined) {
             sqlite3_result_error_nomem(ctx);
             return;
         }
         char* end = joined;
         for (int i = 0; i < argc; ++i) {
             // The text forms were made in the first pass and stay with the values, so these
             // counts are the ones summed into total and the copies fill the buffer exactly. No
             // terminator is written, since the length goes with the result. SQLite then owns the
             // buffer and releases it with sqlite3_free, which is why it must come from
             // sqlite3_malloc64.
             const int bytes = sqlite3_value_bytes(argv[i]);
             // A NULL operand has no text pointer, and memcpy must not be given a null pointer
             // even for zero bytes.
             if (bytes > 0)
                 std::memcpy(end, sqlite3_value_text(argv[i]), size_t(bytes));
             end += bytes;
         }
         sqlite3_result_text64(ctx, joined, sqlite3_uint64(total), sqlite3_free, SQLITE_UTF8);
     }) },
    { "KL_DATE_ADD", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultDate(ctx, dateArg(ctx, argv[0]).addMSecs(qint64(std::llround(number(argv[1]) * 86400000.0))));
     }) },
    { "KL_DATE_DIFF", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultNumber(ctx, dateArg(ctx, argv[1]).msecsTo(dateArg(ctx, argv[0])) / 86400000.0);
     }) },
    { "KL_TO_DATE", -1, false, KL_FN({
         NULL_IF_ANY_NULL;
         if (argc == 1 && isStoredDate(argv[0])) {
             // Hands the value back without parsing and formatting it, as the result would be the
             // same text.
             sqlite3_result_value(ctx, argv[0]);
             return;
         }
         const QString t = text(argv[0]);
         if (argc == 1) {
             // Without a model, dateArg takes other stored forms, such as a timestamp with a
             // fraction, and then the session's date format.
             resultDate(ctx, dateArg(ctx, argv[0]));
             return;
         }
         resultDate(ctx, parseDate(t, text(argv[1]), dateLanguageOf(*stateOf(ctx), nlsArgument(argc, argv, 2))));
     }) },
    { "TO_DATE", -1, false, KL_FN({
         NULL_IF_ANY_NULL;
         resultDate(ctx,
             argc > 1
                 ? parseDate(text(argv[0]), text(argv[1]), dateLanguageOf(*stateOf(ctx), nlsArgument(argc, argv, 2)))
                 : dateArg(ctx, argv[0]));
     }) },
    { "TO_TIMESTAMP", -1, false, KL_FN({
         NULL_IF_ANY_NULL;
         const Moment d = argc > 1
             ? parseMoment(text(argv[0]), text(argv[1]), dateLanguageOf(*stateOf(ctx), nlsArgument(argc, argv, 2)))
             : momentArg(ctx, argv[0]);
         resultText(ctx, storeTimestamp(d, false));
     }) },
    // KL_FIT_DATE(value): a value for a DATE column: a timestamp keeps its wall clock to the second, without its
    // fraction or zone; anything else goes in as it is.
    { "KL_FIT_DATE", 1, true, KL_FN({
         constexpr int kDateAndTime = 19;
         if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_bytes(argv[0]) <= kDateAndTime) {
             // Numbers, blobs, NULL and texts of at most 19 bytes have nothing after the seconds
             // to cut off, so they pass through unread.
             sqlite3_result_value(ctx, argv[0]);
             return;
         }
         const std::optional<Moment> stamp = readStoredMoment(
             reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
         if (stamp)
             resultDate(ctx, stamp->value);
         else
             sqlite3_result_value(ctx, argv[0]);
     }) },
    // KL_FIT_TIMESTAMP(value, digits, zoned): a value for a TIMESTAMP(digits) column, its fraction rounded to the
    // column's digits; a text reads in the session's timestamp format, with its zone for a zoned column. A column
    // without a zone keeps the wall clock of a value with one.
    { "KL_FIT_TIMESTAMP", 3, false, KL_FN({
         NULL_IF_ANY_NULL;
         if (sqlite3_value_type(argv[0]) == SQLITE_TEXT
             && storedTimestampFits(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0])),
                 sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]) != 0)) {
             // A text that already has the column's digits and zone is returned untouched, which
             // spares the parsing and writing below.
             sqlite3_result_value(ctx, argv[0]);
             return;
         }
         const QString t = text(argv[0]);
         const bool zoned = sqlite3_value_int(argv[2]) != 0;
         if (const std::optional<Moment> stored = readStoredMoment(t)) {
             // Rounding can carry into the seconds and beyond: 23:59:59.9996 at 3 digits becomes
             // midnight of the next day. The zone is written only when the column keeps one and
             // the text has one, so a zoned column does not turn a plain timestamp into one with a
             // zone.
             resultText(ctx, storeTimestamp(stored->rounded(sqlite3_value_int(argv[1])), zoned && storedWithZone(t)));
             return;
         }
         const SessionState* s = stateOf(ctx);
         const Moment read
             = parseMoment(t, zoned ? s->nlsTimestampTzFormat : s->nlsTimestampFormat, dateLanguageOf(*s));
         resultText(ctx, storeTimestamp(read.rounded(sqlite3_value_int(argv[1])), zoned));
     }) },
    { "KL_TO_CHAR_DATE", -1, false, KL_FN({
         NULL_IF_ANY_NULL;
         const Moment d = momentArg(ctx, argv[0]);
         const SessionState* s = stateOf(ctx);
         resultText(ctx,
             formatDate(
                 d, argc > 1 ? text(argv[1]) : s->nlsDateFormat, dateLanguageOf(*s, nlsArgument(argc, argv, 2))));
     }) },
    { "TO_NUMBER", 2, true, KL_FN(resultNumberRead(ctx, argc, argv)) },
    { "TO_NUMBER", 3, true, KL_FN(resultNumberRead(ctx, argc, argv)) },
    { "KL_TO_CHAR_NUM", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         if (argc == 1 && resultShortText(ctx, argv[0]))
             return;
         resultText(ctx, toCharAny(ctx, argc, argv));
     }) },
    // An argument of no known type (a bind, a stored function's value) is a date or timestamp when it reads as one
    // and a format is given.
    { "KL_TO_CHAR_ANY", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         if (argc > 1 && !isNumeric(argv[0])) {
             // Numbers were sorted out before this, so none is taken for a date. A text that is no
             // stored date or timestamp falls through to toCharAny, which returns it unchanged
             // unless it holds a number.
             if (const std::optional<Moment> moment = readStoredMoment(text(argv[0]))) {
                 resultText(ctx, formatDate(*moment, text(argv[1]), dateLanguageOf(*stateOf(ctx))));
                 return;
             }
         }
         resultText(ctx, toCharAny(ctx, argc, argv));
     }) },
    { "KL_TRUNC_DATE", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultDate(ctx, truncatedDate(dateArg(ctx, argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
     }) },
    { "KL_ROUND_DATE", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultDate(ctx, roundedDate(dateArg(ctx, argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
     }) },
    // An argument of no known type (a bind) is a date when it reads as one.
    { "KL_TRUNC_ANY", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         if (!isNumeric(argv[0]) && readStoredDate(text(argv[0]))) {
             // Without a unit the date is cut to the day. A number, or a text that is no stored
             // date, goes on to resultRounded, where false stands for cutting and the true in
             // KL_ROUND_ANY for rounding.
             resultDate(ctx, truncatedDate(dateArg(ctx, argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
             return;
         }
         resultRounded(ctx, argc, argv, false);
     }) },
    { "KL_ROUND_ANY", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         if (!isNumeric(argv[0]) && readStoredDate(text(argv[0]))) {
             resultDate(ctx, roundedDate(dateArg(ctx, argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral("DD")));
             return;
         }
         resultRounded(ctx, argc, argv, true);
     }) },
    { "KL_SUBSTR", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString s = isNumeric(argv[0]) ? toCharAny(ctx, 1, argv) : text(argv[0]);
         resultText(
             ctx, substring(s, number(argv[1]), argc > 2 ? std::optional<double>(number(argv[2])) : std::nullopt));
     }) },
    { "SUBSTRB", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QByteArray bytes = text(argv[0]).toUtf8();
         qsizetype from = oracleStart(qsizetype(number(argv[1])), bytes.size());
         qsizetype length = argc > 2 ? qsizetype(number(argv[2])) : bytes.size();
         if (from < 0 || from >= bytes.size() || length < 1) {
             // Start and length count UTF-8 bytes here. In "aあb", five bytes long, start 3 and
             // length 3 take the last two bytes of the wide character and the "b"; the loop below
             // drops the two continuation bytes and leaves "b".
             sqlite3_result_null(ctx);
             return;
         }
         // A character cut in the middle is left out, as Oracle pads it with blanks.
         QByteArray part = bytes.mid(from, length);
         while (!part.isEmpty() && (uchar(part.front()) & 0xC0) == 0x80)
             part.remove(0, 1);
         QStringDecoder decoder(QStringDecoder::Utf8);
         QString result = decoder.decode(part);
         if (result.endsWith(QChar::ReplacementCharacter))
             result.chop(1);
         resultText(ctx, result);
     }) },
    { "KL_INSTR", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         sqlite3_result_int64(ctx,
             instr(text(argv[0]), text(argv[1]), argc > 2 ? qsizetype(number(argv[2])) : 1,
                 argc > 3 ? qsizetype(number(argv[3])) : 1));
     }) },
    { "INSTRB", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString s = text(argv[0]);
         const qsizetype pos = instr(
             s, text(argv[1]), argc > 2 ? qsizetype(number(argv[2])) : 1, argc > 3 ? qsizetype(number(argv[3])) : 1);
         sqlite3_result_int64(ctx, pos == 0 ? 0 : byteLength(s.left(pos - 1)) + 1);
     }) },
    { "KL_LENGTH", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         sqlite3_result_int64(ctx, isNumeric(argv[0]) ? toCharAny(ctx, 1, argv).size() : text(argv[0]).size());
     }) },
    { "LENGTHB", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
     }) },
    { "LPAD", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultText(ctx,
             padded(text(argv[0]), qsizetype(number(argv[1])), argc > 2 ? text(argv[2]) : QStringLiteral(" "), true));
     }) },
    { "RPAD", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultText(ctx,
             padded(text(argv[0]), qsizetype(number(argv[1])), argc > 2 ? text(argv[2]) : QStringLiteral(" "), false));
     }) },
    { "KL_UPPER", 1, true, KL_FN(NULL_IF_ANY_NULL; resultText(ctx, text(argv[0]).toUpper())) },
    { "KL_LOWER", 1, true, KL_FN(NULL_IF_ANY_NULL; resultText(ctx, text(argv[0]).toLower())) },
    { "INITCAP", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         QString s = text(argv[0]).toLower();
         bool start = true;
         for (QChar& c : s) {
             // Digits count as part of a word, so only a character that is neither letter nor
             // digit starts a new one: "3rd st" becomes "3rd St" and "o'neil" becomes "O'Neil".
             // The text was lowered first, so the other letters need no work.
             if (start && c.isLetter())
                 c = c.toUpper();
             start = !c.isLetterOrNumber();
         }
         resultText(ctx, s);
     }) },
    { "KL_LTRIM", -1, true,
        KL_FN(NULL_IF_ANY_NULL;
              resultText(ctx, trimmed(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), true, false))) },
    { "KL_RTRIM", -1, true,
        KL_FN(NULL_IF_ANY_NULL;
              resultText(ctx, trimmed(text(argv[0]), argc > 1 ? text(argv[1]) : QStringLiteral(" "), false, true))) },
    { "KL_TRIM", -1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString mode = text(argv[0]);
         if (argc > 2 && text(argv[2]).size() != 1)
             raise(ora::kTrimSetOfOneCharacter);
         resultText(ctx,
             trimmed(text(argv[1]), argc > 2 ? text(argv[2]) : QStringLiteral(" "), mode != u"TRAILING",
                 mode != u"LEADING"));
     }) },
    { "KL_REPLACE", -1, true, KL_FN({
         if (isNull(argv[0])) {
             // Only a NULL text makes the result NULL. The usual macro would be wrong here, since
             // a NULL search text changes nothing and a NULL replacement deletes the matches.
             sqlite3_result_null(ctx);
             return;
         }
         // (text, from, to, from, to ...): the pairs of a run of nested REPLACE calls, applied in turn.
         QString s = text(argv[0]);
         for (int i = 1; i < argc; i += 2) {
             // Each pair works on the result of the one before: "ab" with the pairs a to b and b
             // to c becomes "bb" and then "cc". The order of the arguments therefore matters.
             const QString from = text(argv[i]);
             // An empty search text has to be skipped, because QString::replace would find it
             // between all characters. A last search text without a partner deletes its matches.
             if (!from.isEmpty())
                 s.replace(from, i + 1 < argc ? text(argv[i + 1]) : QString());
         }
         resultText(ctx, s);
     }) },
    { "TRANSLATE", 3, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString from = text(argv[1]);
         const QString to = text(argv[2]);
         QString out;
         for (QChar c : text(argv[0])) {
             // The first place of a character in the from list decides. One whose place lies
             // beyond the end of the to list is dropped: from "abc" to "x" turns "aabz" into
             // "xxz".
             const qsizetype i = from.indexOf(c);
             if (i < 0)
                 out += c;
             else if (i < to.size())
                 out += to[i];
         }
         resultText(ctx, out);
     }) },
    { "UNISTR", 1, true, KL_FN({
         // "\xxxx" is the UTF-16 code unit xxxx and "\\" a backslash.
         NULL_IF_ANY_NULL;
         const QString in = text(argv[0]);
         QString out;
         for (qsizetype i = 0; i < in.size(); ++i) {
             if (in[i] != u'\\') {
                 out += in[i];
             } else if (in.mid(i + 1, 1) == u"\\") {
                 out += u'\\';
                 // Steps over the second backslash, which would otherwise start an escape of its
                 // own.
                 ++i;
             } else {
                 bool ok = false;
                 const ushort unit = in.mid(i + 1, 4).toUShort(&ok, 16);
                 // The length is tested as well, because mid returns fewer characters near the end
                 // of the text and "41" alone would still read as a number.
                 if (!ok || in.mid(i + 1, 4).size() != 4)
                     raise(ora::kBackslashNeedsFourHexDigits);
                 out += QChar(unit);
                 // Skips the four digits; the loop's own step passes the backslash. A character
                 // outside the basic plane takes two escapes in a row, whose units join into a
                 // surrogate pair.
                 i += 4;
             }
         }
         resultText(ctx, out);
     }) },
    { "ASCIISTR", 1, true, KL_FN({
         // Characters outside ASCII, and the backslash, become "\xxxx" with their UTF-16 code units.
         NULL_IF_ANY_NULL;
         QString out;
         for (QChar ch : text(argv[0])) {
             // The backslash is escaped too, as "\005C", so that UNISTR can read the result back
             // without ambiguity. The loop runs over UTF-16 units, so a character outside the
             // basic plane gives two escapes.
             if (ch.unicode() < 0x80 && ch != u'\\')
                 out += ch;
             else
                 out += QStringLiteral("\\%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
         }
         resultText(ctx, out);
     }) },
    { "CHR", 1, true, KL_FN(NULL_IF_ANY_NULL; resultText(ctx, QString(QChar(char16_t(number(argv[0])))))) },
    // The code of the first character in the database character set (AL32UTF8): its bytes as one number.
    { "ASCII", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString s = text(argv[0]);
         const QByteArray first = s.left(!s.isEmpty() && s.front().isHighSurrogate() ? 2 : 1).toUtf8();
         qint64 code = 0;
         for (const char byte : first)
             code = code * 256 + quint8(byte);
         sqlite3_result_int64(ctx, code);
     }) },
    { "BITAND", 2, true,
        KL_FN(NULL_IF_ANY_NULL; sqlite3_result_int64(ctx, qint64(number(argv[0])) & qint64(number(argv[1])))) },
    { "ADD_MONTHS", 2, true,
        KL_FN(NULL_IF_ANY_NULL; resultDate(ctx, addMonths(dateArg(ctx, argv[0]), int(number(argv[1]))))) },
    { "LAST_DAY", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QDateTime d = dateArg(ctx, argv[0]);
         resultDate(ctx, QDateTime(QDate(d.date().year(), d.date().month(), d.date().daysInMonth()), d.time()));
     }) },
    { "NEXT_DAY", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QDateTime d = dateArg(ctx, argv[0]);
         const int weekday = dayOfWeekNamed(text(argv[1]), dateLanguageOf(*stateOf(ctx)));
         if (!weekday)
             raise(ora::kNotAValidDayOfTheWeek);
         const int ahead = (weekday - d.date().dayOfWeek() + 6) % 7 + 1;
         resultDate(ctx, d.addDays(ahead));
     }) },
    { "MONTHS_BETWEEN", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QDateTime a = dateArg(ctx, argv[0]);
         const QDateTime b = dateArg(ctx, argv[1]);
         const int months = (a.date().year() - b.date().year()) * 12 + a.date().month() - b.date().month();
         const bool whole = a.date().day() == b.date().day()
             || (a.date().day() == a.date().daysInMonth() && b.date().day() == b.date().daysInMonth());
         const double fraction
             = whole ? 0.0 : (a.date().day() - b.date().day() + (b.time().secsTo(a.time()) / 86400.0)) / 31.0;
         resultNumber(ctx, months + fraction);
     }) },
    { "KL_EXTRACT", 2, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QString unit = text(argv[0]);
         if (const auto interval = Interval::read(text(argv[1]))) {
             // The interval has to be tried before momentArg, which raises an error for a text
             // that is no date.
             resultNumber(ctx, interval->field(unit));
             return;
         }
         const Moment moment = momentArg(ctx, argv[1]);
         const QDateTime& value = moment.value;
         const int offset = value.offsetFromUtc();
         if (unit == u"TIMEZONE_REGION" || unit == u"TIMEZONE_ABBR") {
             // Only a value with a named time zone has a region and an abbreviation. One with a
             // plain offset from UTC, or with no zone, gives UNKNOWN and UNK.
             const bool region = value.timeSpec() == Qt::TimeZone;
             resultText(ctx,
                 unit == u"TIMEZONE_ABBR" ? (region ? value.timeZoneAbbreviation() : QStringLiteral("UNK"))
                                          : (region ? zoneNameOf(value) : QStringLiteral("UNKNOWN")));
             return;
         }
         if (unit == u"TIMEZONE_HOUR" || unit == u"TIMEZONE_MINUTE") {
             // The offset is in seconds: +05:30 is 19800, which gives 5 and 330 % 60 = 30. Integer
             // division cuts towards zero, so -03:30 gives -3 and -30, both parts with the sign.
             sqlite3_result_int(ctx, unit == u"TIMEZONE_HOUR" ? offset / 3600 : offset / 60 % 60);
             return;
         }
         // the fields of a value with a zone are those of its moment in UTC
         const QDateTime d = storedWithZone(text(argv[1])) ? value.toUTC() : value;
         if (unit == u"SECOND") {
             // The fraction comes from the Moment, since QDateTime stops at milliseconds: 5
             // seconds with 250,000,000 nanoseconds give 5.25. The change to UTC above does not
             // affect it.
             resultNumber(ctx, d.time().second() + moment.nanos / double(Moment::kNanosPerSecond));
             return;
         }
         const int v = unit == u"YEAR" ? d.date().year()
             : unit == u"MONTH"        ? d.date().month()
             : unit == u"DAY"          ? d.date().day()
             : unit == u"HOUR"         ? d.time().hour()
                                       : d.time().minute();
         sqlite3_result_int(ctx, v);
     }) },
    { "SYS_CONTEXT", -1, false, KL_FN({
         const QString name = text(argv[1]).toUpper();
         const SessionState* s = stateOf(ctx);
         if (name == u"SESSION_USER")
             resultText(ctx, s->sessionUser);
         else if (name == u"CURRENT_USER")
             resultText(ctx, s->who.user);
         else if (name == u"SESSION_USERID")
             resultText(ctx, QString::number(s->sessionUserId));
         else if (name == u"CURRENT_USERID")
             resultText(ctx, QString::number(s->who.userId));
         else if (name == u"CURRENT_SCHEMA")
             resultText(ctx, s->who.schema);
         else if (name == u"SID" || name == u"SESSIONID")
             resultText(ctx, QString::number(s->sid));
         else if (name == u"INSTANCE")
             resultText(ctx, QStringLiteral("1"));
         else if (name == u"CON_ID")
             resultText(ctx, QString::number(s->conId));
         else if (name == u"CON_NAME")
             resultText(ctx, s->conName);
         else if (name == u"DB_NAME" || name == u"INSTANCE_NAME")
             resultText(ctx, QStringLiteral("KLDEMO"));
         else if (name == u"LANGUAGE")
             resultText(ctx, s->nlsLanguage + u'_' + s->nlsTerritory + QStringLiteral(".AL32UTF8"));
         else
             sqlite3_result_null(ctx);
     }) },
    { "RAWTOHEX", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         resultText(ctx, QString::fromLatin1(rawBytes(argv[0]).toHex().toUpper()));
     }) },
    { "HEXTORAW", 1, true, KL_FN({
         NULL_IF_ANY_NULL;
         const QByteArray bytes = rawBytes(argv[0]);
         if (bytes.isEmpty())
             sqlite3_result_null(ctx);
         else
             sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
     }) },
    { "SYS_GUID", 0, false, KL_FN({
         const QByteArray guid = QUuid::createUuid().toRfc4122();
         sqlite3_result_blob(ctx, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
     }) },
    { "KL_HASH_BUCKET", -1, true, KL_FN(sqlite3_result_int(ctx, hashBucket(argc, argv))) },
    { "TO_CLOB", 1, true, KL_FN(sqlite3_result_value(ctx, argv[0])) },
    // An empty LOB is a value of length 0, which unlike NULL can be written into through a locator.
    { "EMPTY_CLOB", 0, true, KL_FN(sqlite3_result_text(ctx, "", 0, SQLITE_STATIC)) },
    { "EMPTY_BLOB", 0, true, KL_FN(sqlite3_result_zeroblob(ctx, 0)) },
    { "TO_NCHAR", -1, true, KL_FN(sqlite3_result_value(ctx, argv[0])) },
    { "TO_NCLOB", 1, true, KL_FN(sqlite3_result_value(ctx, argv[0])) },
};

} // namespace

// Has to run for each connection, as SQLite keeps functions per connection. The session pointer is
// handed over without a destructor, so the state stays the caller's and must live as long as these
// functions can be called.
void registerFunctions(sqlite3* db, SessionState* state)
{
    for (const Definition& d : kDefinitions) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // A row with -1 goes through createVariadicFunction; the others are registered directly
        // with their exact count.
        if (d.args < 0)
            sqlfn::createVariadicFunction(db, d.name, flags, state, d.fn);
        else
            sqlite3_create_function_v2(db, d.name, d.args, flags, state, d.fn, nullptr, nullptr, nullptr);
    }
    // SQLite replaces a function when the same name, argument count and encoding are registered
    // again. A registrar below that repeats a name from the table would therefore take its place,
    // which makes the order of these calls matter for any shared name.
    registerPatternFunctions(db);
    // Of these registrars, only those for intervals, time zones and validation receive the
    // session. Another family that comes to need NLS settings or the current user must be given
    // the state as well.
    registerIntervalFunctions(db, state);
    registerXmlFunctions(db);
    registerTextQueryFunctions(db);
    registerAggregates(db);
    registerMomentAggregates(db);
    registerDistributionAggregates(db);
    registerEncodingFunctions(db);
    registerConversionFunctions(db);
    registerTimeZoneFunctions(db, state);
    registerCharacterSetFunctions(db);
    registerBitAggregates(db);
    registerValidationFunctions(db, state);
    registerMultisetFunctions(db);
    registerColumnRules(db);
    registerJsonFunctions(db);
    registerNumberFunctions(db);
}

} // namespace platform::db::embedded
