#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/number/numbervalue.h"
#include "platform/db/embedded/sql/objectreference.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <cstring>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

// Characters of a UTF-8 text: the bytes that start one.
qint64 utf8Characters(const unsigned char* bytes, int length)
{
    qint64 count = 0;
    for (int i = 0; i < length; ++i)
        count += (bytes[i] & 0xC0) != 0x80;
    return count;
}

[[noreturn]] void tooLarge(sqlite3_value* column, qint64 actual, qint64 maximum)
{
    raise(ora::kValueTooLargeForColumnActual, { text(column), QString::number(actual), QString::number(maximum) });
}

// Whether a short number (numbervalue.h) fits NUMBER(precision, scale) as it is: no more places than the scale and no
// more digits before the point than the precision leaves.
bool fitsAsItIs(const ScaledNumber& n, int precision, int scale)
{
    if (n.places > scale)
        return false;
    const int before = precision - scale;
    // Any 64-bit count of units stays below a limit of 10^19 or more, which a qint64 does not hold.
    constexpr int kWidestLimit = 19;
    return before >= 18 || before + n.places >= kWidestLimit
        || (before >= 0 && std::abs(n.units) < qint64(powerOf10(before + n.places)));
}

// KL_FIT_NUMBER(value, precision, scale, column): the value rounded to the scale of a NUMBER(p,s) column;
// ORA-01438 when it needs more digits than the precision allows. A text is read as a number (ORA-01722), also for
// a NUMBER column without precision or scale, which takes other values as they are.
void fitNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 0)) {
            sqlite3_result_null(ctx);
            return;
        }
        const bool stored = isNumeric(argv[0]) || storedDecimal(argv[0]);
        if (isNull(argv[1]) && isNull(argv[2])) {
            if (stored)
                sqlite3_result_value(ctx, argv[0]);
            else
                resultDecimal(ctx, decimalOf(argv[0]));
            return;
        }
        const int scale = isNull(argv[2]) ? 0 : sqlite3_value_int(argv[2]);
        const int precision = isNull(argv[1]) ? Decimal::kDigits : sqlite3_value_int(argv[1]);
        if (const auto n = scaledOf(argv[0]); n && fitsAsItIs(*n, precision, scale)) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        const Decimal rounded = decimalOf(argv[0]).rounded(scale);
        if (!isNull(argv[1]) && !rounded.isZero() && rounded.magnitude() >= precision - scale)
            raise(ora::kValueLargerThanPrecision);
        resultDecimal(ctx, rounded);
    });
}

// KL_FIT_FLOAT(value, binary precision): the value kept to the decimal digits a FLOAT(b) column holds.
void fitFloat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double value = number(argv[0]);
        const int digits = int(std::ceil(sqlite3_value_int(argv[1]) * 0.30103));
        if (value == 0 || digits >= 17) {
            resultNumber(ctx, value);
            return;
        }
        resultNumber(ctx, QString::number(value, 'g', digits).toDouble());
    });
}

// KL_FIT_BINARY(value, single): the value as a BINARY_DOUBLE (or, single, a BINARY_FLOAT) column stores it: a text
// read as a number (Nan, Inf and -Inf in any case among them; ORA-01722 for other words), a float's value rounded to
// single precision.
void fitBinary(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 0)) {
            sqlite3_result_null(ctx);
            return;
        }
        const bool single = sqlite3_value_int(argv[1]) != 0;
        if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && !single) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        const std::optional<double> special = nonFiniteBinary(argv[0]);
        resultBinary(ctx, special ? *special : number(argv[0]), single);
    });
}

// KL_FIT_TEXT(value, maximum, in characters, column, pad): a text for a VARCHAR2 or CHAR column; ORA-12899 when
// it is longer than the column allows, blank-padded to the length for CHAR.
void fitText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 maximum = sqlite3_value_int64(argv[1]);
        const bool characters = sqlite3_value_int(argv[2]) != 0;
        const bool pad = sqlite3_value_int(argv[4]) != 0;
        const auto* bytes = sqlite3_value_text(argv[0]);
        const int length = sqlite3_value_bytes(argv[0]);
        const qint64 actual = characters ? utf8Characters(bytes, length) : length;
        if (actual > maximum)
            tooLarge(argv[3], actual, maximum);
        if (pad && actual < maximum) {
            QByteArray padded(reinterpret_cast<const char*>(bytes), length);
            padded.append(QByteArray(int(maximum - actual), ' '));
            sqlite3_result_text(ctx, padded.constData(), int(padded.size()), SQLITE_TRANSIENT);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            sqlite3_result_value(ctx, argv[0]);
        else
            sqlite3_result_text(ctx, reinterpret_cast<const char*>(bytes), length, SQLITE_TRANSIENT);
    });
}

// KL_FIT_RAW(value, maximum, column): bytes for a RAW column; a text is read as hexadecimal digits (ORA-01465).
void fitRaw(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray bytes = rawBytes(argv[0]);
        const qint64 maximum = sqlite3_value_int64(argv[1]);
        if (bytes.size() > maximum)
            tooLarge(argv[2], bytes.size(), maximum);
        if (bytes.isEmpty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    });
}

// KL_NO_CYCLE(found): 1, or ORA-01436 when a row of a hierarchy is its own ancestor.
// KL_NOT_NULL(value, column): an UPDATE's value for a column whose NULLs an INSERT replaces by its default, which
// an UPDATE may not set to NULL (ORA-01407).
void notNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            raise(ora::kCannotUpdateToNull, { text(argv[1]) });
        sqlite3_result_value(ctx, argv[0]);
    });
}

void noCycle(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_int(argv[0]) != 0)
            raise(ora::kConnectByLoopInUserData);
        sqlite3_result_int(ctx, 1);
    });
}

// A value as text that sorts byte by byte as Oracle orders the value (numbers by value, texts by their bytes, NULL
// where the flags put it: 1 descending, 2 NULLs first). Each key delimits itself, so keys put one after another
// sort as the sequences of their values.
QString sortKey(sqlite3_value* v, int flags)
{
    const bool descending = flags & 1;
    const bool nullsFirst = flags & 2;
    QString key;
    if (isNull(v)) {
        key = nullsFirst != descending ? QStringLiteral("0") : QStringLiteral("f");
    } else if (isNumeric(v)) {
        const double value = sqlite3_value_double(v) + 0.0; // -0 as 0
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = bits >> 63 ? ~bits : bits | (quint64(1) << 63);
        key = QStringLiteral("1%1").arg(bits, 16, 16, QLatin1Char('0'));
    } else {
        const QByteArray bytes(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        key = u'2' + QString::fromLatin1(bytes.toHex()) + QStringLiteral("00");
    }
    if (descending) {
        for (QChar& digit : key)
            digit = QChar(u"fedcba9876543210"[QStringView(u"0123456789abcdef").indexOf(digit)]);
    }
    return key;
}

QString sortKeys(int from, int argc, sqlite3_value** argv, bool flagged)
{
    QString keys;
    for (int i = from; i < argc; i += flagged ? 2 : 1)
        keys += sortKey(argv[i], flagged && i + 1 < argc ? sqlite3_value_int(argv[i + 1]) : 0);
    return keys;
}

// KL_SEARCH_KEY(prefix, value, flags, ...): the search order key of a recursive WITH row, its parent's followed by
// its own values'.
void searchKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(
        ctx, [&] { resultText(ctx, (isNull(argv[0]) ? QString() : text(argv[0])) + sortKeys(1, argc, argv, true)); });
}

// KL_CYCLE_PATH(path, value, ...): the cycle keys of a recursive WITH row's ancestors and its own, each between bars.
void cyclePath(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        resultText(
            ctx, (isNull(argv[0]) ? QStringLiteral("|") : text(argv[0])) + sortKeys(1, argc, argv, false) + u'|');
    });
}

// KL_IN_CYCLE(path, value, ...): 1 when the values are those of an ancestor on the path, else 0.
void inCycle(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const QString key = u'|' + sortKeys(1, argc, argv, false) + u'|';
        sqlite3_result_int(ctx, !isNull(argv[0]) && text(argv[0]).contains(key) ? 1 : 0);
    });
}

// KL_NO_RECURSIVE_CYCLE(found): 0, or ORA-32044 when a row of a recursive WITH query repeats an ancestor.
void noRecursiveCycle(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_int(argv[0]) != 0)
            raise(ora::kRecursiveWithCycle);
        sqlite3_result_int(ctx, 0);
    });
}

// KL_FITS_PARTITION(fits): 1, or ORA-14401 when a row inserted into a named partition belongs to another.
void fitsPartition(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_int(argv[0]) == 0)
            raise(ora::kPartitionKeyOutsidePartition);
        sqlite3_result_int(ctx, 1);
    });
}

// KL_CHECK_OPTION(condition, value): the value, or ORA-01402 when the row it goes into fails the condition of a view
// WITH CHECK OPTION (false or NULL: the view would not show the row).
void checkOption(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || sqlite3_value_int(argv[0]) == 0)
            raise(ora::kCheckOptionViolated);
        sqlite3_result_value(ctx, argv[1]);
    });
}

// KL_FIT_REF(value, scope): a value for a REF column: a REF (ORA-00932 for any other value) that points into the
// table the scope names, when the column has one (ORA-22889).
void fitRef(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString value = text(argv[0]);
        if (!isReference(value))
            raise(ora::kInconsistentDatatypes, { QStringLiteral("REF"), QStringLiteral("CHAR") });
        if (!isNull(argv[1]) && referencedTable(value) != text(argv[1]))
            raise(ora::kRefOutsideScope);
        sqlite3_result_value(ctx, argv[0]);
    });
}

// The type a stored object or collection value names ("OWNER.NAME"), read from its leading {"t":"..."; empty for
// any other value.
QByteArrayView storedTypeName(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return {};
    const QByteArrayView stored(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    constexpr QByteArrayView kHead = R"({"t":")";
    if (!stored.startsWith(kHead))
        return {};
    const qsizetype end = stored.indexOf('"', kHead.size());
    return end < 0 ? QByteArrayView() : stored.sliced(kHead.size(), end - kHead.size());
}

// The data type of a value that is no object, as ORA-00932 names it.
QString builtInTypeName(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return QStringLiteral("NUMBER");
    case SQLITE_BLOB:
        return storedDecimal(v) ? QStringLiteral("NUMBER") : QStringLiteral("BINARY");
    default:
        return QStringLiteral("CHAR");
    }
}

// KL_FIT_OBJECT(value, type, subtypes...): a value for a column of an object or collection type: a stored value of
// the type or of one of its subtypes; ORA-00932 for anything else, a text above all.
void fitObject(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArrayView type = storedTypeName(argv[0]);
        for (int i = 1; i < argc && !type.isEmpty(); ++i) {
            if (type
                == QByteArrayView(
                    reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]))) {
                sqlite3_result_value(ctx, argv[0]);
                return;
            }
        }
        raise(ora::kInconsistentDatatypes,
            { text(argv[1]), type.isEmpty() ? builtInTypeName(argv[0]) : QString::fromUtf8(type) });
    });
}

} // namespace

void registerColumnRules(sqlite3* db)
{
    struct Entry
    {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    for (const Entry& e :
        { Entry { "KL_FIT_NUMBER", 4, fitNumber }, Entry { "KL_FIT_FLOAT", 2, fitFloat },
            Entry { "KL_FIT_BINARY", 2, fitBinary }, Entry { "KL_FIT_TEXT", 5, fitText },
            Entry { "KL_FIT_RAW", 3, fitRaw }, Entry { "KL_NOT_NULL", 2, notNull }, Entry { "KL_NO_CYCLE", 1, noCycle },
            Entry { "KL_FITS_PARTITION", 1, fitsPartition }, Entry { "KL_FIT_REF", 2, fitRef },
            Entry { "KL_FIT_OBJECT", -1, fitObject }, Entry { "KL_CHECK_OPTION", 2, checkOption },
            Entry { "KL_SEARCH_KEY", -1, searchKey }, Entry { "KL_CYCLE_PATH", -1, cyclePath },
            Entry { "KL_IN_CYCLE", -1, inCycle }, Entry { "KL_NO_RECURSIVE_CYCLE", 1, noRecursiveCycle } })
        sqlite3_create_function_v2(
            db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, e.fn, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
