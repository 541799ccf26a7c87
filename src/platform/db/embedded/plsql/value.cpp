#include "platform/db/embedded/plsql/value.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/objectvalues.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/number/shortnumber.h"
#include "platform/db/exactnumber.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>

#include <cmath>

namespace platform::db::embedded::plsql {

namespace {

[[noreturn]] void numericError(const QString& detail)
{
    raise(ora::kPlsqlNumericOrValueError, { detail });
}

// A double that is a whole number in range goes back to the integer form.
Value normalised(double v)
{
    if (std::isnan(v) || std::isinf(v))
        raise(ora::kNumericOverflow);
    if (v == std::floor(v) && std::fabs(v) < 9e15)
        return Value::integer(qint64(v));
    Value r;
    r.type = Value::Type::Real;
    r.d = v;
    return r;
}

} // namespace

std::optional<ScaledNumber> scaledValue(const Value& v)
{
    if (v.type == Value::Type::Integer)
        return ScaledNumber { v.i, 0 };
    if (v.type == Value::Type::Real)
        return v.realUnits.places > 0 ? std::optional(v.realUnits) : scaledOf(v.d);
    return std::nullopt;
}

bool shortFormOf(const Value& v, ShortNumber& out)
{
    if (v.type == Value::Type::Integer) {
        out = ShortNumber { true, v.i, 0, {} };
        return true;
    }
    const std::optional<ScaledNumber> units = v.type == Value::Type::Real ? scaledValue(v) : std::nullopt;
    if (units)
        out = ShortNumber { false, 0, v.d, *units };
    return units.has_value();
}

Value shortValue(const ShortNumber& n)
{
    Value r;
    r.setShort(n);
    return r;
}

void Value::setShort(const ShortNumber& n)
{
    if (n.whole) {
        type = Type::Integer;
        i = n.integer;
        return;
    }
    type = Type::Real;
    d = n.real;
    realUnits = n.units;
}

Value Value::real(double v)
{
    return normalised(v);
}

Value Value::exact(const Decimal& v)
{
    if (const std::optional<qint64> whole = v.toInteger())
        return integer(*whole);
    Value r;
    if (v.significantDigits() <= kShortDigits) {
        r.type = Type::Real;
        r.d = v.toDouble();
        r.realUnits = scaledOf(v).value_or(ScaledNumber {});
    } else {
        r.type = Type::Exact;
        r.s = v.toText();
    }
    return r;
}

Value Value::text(const QString& v)
{
    Value r;
    if (v.isEmpty())
        return r;
    r.type = Type::Text;
    r.s = v;
    return r;
}

Value Value::date(const QString& stored)
{
    Value r;
    if (stored.isEmpty())
        return r;
    r.type = Type::Date;
    r.s = stored;
    return r;
}

Value Value::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return real(v.toDouble());
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::QDateTime:
        if (static_cast<const QDateTime*>(v.constData())->time().msec() != 0)
            return date(storeTimestampValue(v));
        return date(storeDate(v.toDateTime()));
    case QMetaType::QDate:
        return date(storeDate(v.toDate().startOfDay()));
    case QMetaType::QByteArray: {
        Value r;
        r.type = Type::Bytes;
        r.bytes = v.toByteArray();
        return r;
    }
    default:
        if (isPreciseTimestamp(v))
            return date(storeTimestampValue(v));
        return text(v.toString());
    }
}

Value Value::fromColumn(const QVariant& v, const ColumnInfo& column)
{
    if (column.type != FieldType::Timestamp || v.isNull())
        return fromVariant(v);
    if (v.typeId() == QMetaType::QString)
        return date(v.toString());
    // a timestamp keeps every digit of its fraction, and its zone where its column has one
    const std::optional<TimestampValue> stamp = timestampOf(v);
    return stamp ? date(storeTimestamp(Moment(stamp->at, stamp->nanos), keepsOwnZone(column))) : fromVariant(v);
}

Decimal Value::toDecimal() const
{
    switch (type) {
    case Type::Integer:
        return Decimal::fromInteger(i);
    case Type::Real:
        if (const std::optional<Decimal> v = Decimal::fromDouble(d))
            return *v;
        raise(ora::kNumericOverflow);
    case Type::Exact:
    case Type::Text:
        if (const std::optional<Decimal> v = Decimal::parse(s))
            return *v;
        numericError(QStringLiteral(": character to number conversion error"));
    case Type::Null:
        return {};
    default:
        numericError(QString());
    }
}

double Value::toDouble() const
{
    switch (type) {
    case Type::Integer:
        return double(i);
    case Type::Real:
        return d;
    case Type::Exact:
        return toDecimal().toDouble();
    case Type::Text: {
        bool ok = false;
        const double v = s.trimmed().toDouble(&ok);
        if (!ok)
            numericError(QStringLiteral(": character to number conversion error"));
        return v;
    }
    case Type::Null:
        return 0;
    default:
        numericError(QString());
    }
}

qint64 Value::toInteger() const
{
    if (type == Type::Integer)
        return i;
    return qint64(std::llround(toDouble()));
}

QString Value::toText() const
{
    switch (type) {
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(i);
    case Type::Real:
        if (const std::optional<ScaledNumber> units = scaledValue(*this))
            return scaledText(*units);
        return numberText(QVariant(d));
    case Type::Text:
    case Type::Date:
    case Type::Exact:
        return s;
    case Type::Boolean:
        return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Bytes:
        return QString::fromLatin1(bytes.toHex().toUpper());
    default:
        numericError(QString());
    }
}

int Value::truth() const
{
    switch (type) {
    case Type::Null:
        return -1;
    case Type::Boolean:
        return b ? 1 : 0;
    default:
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    }
}

QVariant Value::toVariant() const
{
    switch (type) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return QVariant(i);
    case Type::Real:
        return QVariant(d);
    case Type::Exact:
        return numberVariant(s);
    case Type::Text:
    case Type::Date:
        return QVariant(s);
    case Type::Boolean:
        return QVariant(qint64(b ? 1 : 0));
    case Type::Bytes:
        return QVariant(bytes);
    case Type::Collection: {
        if (collection && !collection->schemaType.isEmpty())
            return storedCollection(*collection);
        QVariantList list;
        if (collection) {
            for (const auto& [key, element] : collection->elements)
                list.append(element.toVariant());
        }
        return list;
    }
    case Type::Record:
        if (record && !record->objectType.isEmpty())
            return storedObject(*record);
        [[fallthrough]];
    default:
        raise(ora::kPlsqlCompilationError,
            { QString(), QString(), QStringLiteral("PLS-00382: expression is of wrong type") });
    }
}

Value Value::deepCopy() const
{
    Value r = *this;
    if (record) {
        r.record = std::make_shared<Record>(*record);
        for (Value& f : r.record->fields)
            f = f.deepCopy();
    }
    if (collection) {
        r.collection = std::make_shared<Collection>(*collection);
        for (auto& [key, element] : r.collection->elements)
            element = element.deepCopy();
    }
    return r;
}

namespace {

// An interval's stored text starts with its sign; other texts skip the interval reading.
bool looksSigned(const QString& text)
{
    return text.startsWith(u'+') || text.startsWith(u'-');
}

} // namespace

int compareValues(const Value& a, const Value& b, const QString& sessionZone)
{
    using T = Value::Type;
    if (a.isNull() || b.isNull())
        return 2;
    if (a.type == T::Integer && b.type == T::Integer)
        return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    if ((a.type == T::Integer || a.type == T::Real) && (b.type == T::Integer || b.type == T::Real)) {
        // a long double holds every 64-bit integer and every double
        const long double x = a.type == T::Integer ? (long double)a.i : a.d;
        const long double y = b.type == T::Integer ? (long double)b.i : b.d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isNumber() || b.isNumber())
        return Decimal::compare(a.toDecimal(), b.toDecimal());
    if (a.type == T::Boolean && b.type == T::Boolean)
        return int(a.b) - int(b.b);
    // Intervals of a kind compare by their length, whatever the precisions their texts are written at.
    if (a.type == T::Text && b.type == T::Text && looksSigned(a.s) && looksSigned(b.s)) {
        const auto x = Interval::read(a.s);
        const auto y = x ? Interval::read(b.s) : std::nullopt;
        if (y && x->isYearToMonth() == y->isYearToMonth())
            return x->units() < y->units() ? -1 : x->units() > y->units() ? 1 : 0;
    }
    // timestamps with a time zone compare by their moment in UTC
    if (a.type == T::Date && b.type == T::Date)
        return compareStoredMoments(a.s, b.s, sessionZone);
    const int c = a.toText().compare(b.toText());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

bool isDate(const Value& v)
{
    return v.type == Value::Type::Date;
}

Value addDays(const Value& date, double days)
{
    const auto when = readStoredDate(date.s);
    if (!when)
        raise(ora::kLiteralDoesNotMatchFormat);
    return Value::date(storeDate(when->addMSecs(qint64(std::llround(days * 86400000.0)))));
}

// An interval a variable holds as its stored text; nothing for any other value.
std::optional<Interval> heldInterval(const Value& v)
{
    return v.type == Value::Type::Text ? Interval::read(v.s) : std::nullopt;
}

bool isTimestampValue(const Value& date)
{
    return date.s.size() > kStoredDateFormat.size();
}

Moment storedMomentOf(const Value& date)
{
    const auto when = readStoredMoment(date.s);
    if (!when)
        raise(ora::kLiteralDoesNotMatchFormat);
    return *when;
}

// A date or timestamp moved by an interval, of its own kind: a timestamp keeps its fraction and zone, a date neither.
Value movedByInterval(const Value& date, const Interval& interval, int sign)
{
    const Moment moved = interval.addTo(storedMomentOf(date), sign);
    return Value::date(isTimestampValue(date) ? storeTimestamp(moved, storedWithZone(date.s)) : storeDate(moved.value));
}

} // namespace

namespace {

// The result of an operation on two INTEGER or REAL values in machine words, when it has the short form.
template <typename Operation>
std::optional<Value> shortArithmetic(const Value& a, const Value& b, const Operation& operation)
{
    const auto x = scaledValue(a);
    const auto y = x ? scaledValue(b) : std::nullopt;
    if (!x || !y)
        return std::nullopt;
    const std::optional<ShortNumber> r = operation(*x, *y);
    return r ? std::optional(shortValue(*r)) : std::nullopt;
}

} // namespace

Value add(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.type == Value::Type::Integer && b.type == Value::Type::Integer) {
        qint64 r;
        if (!__builtin_add_overflow(a.i, b.i, &r))
            return Value::integer(r);
    }
    if (const auto sum = shortArithmetic(a, b, [](const auto& x, const auto& y) { return shortSum(x, y, false); }))
        return *sum;
    const auto left = heldInterval(a);
    const auto right = heldInterval(b);
    if (isDate(a))
        return right ? movedByInterval(a, *right, 1) : addDays(a, b.toDouble());
    if (isDate(b))
        return left ? movedByInterval(b, *left, 1) : addDays(b, a.toDouble());
    if (left && right)
        return Value::text(left->plus(*right, 1).text());
    return Value::exact(a.toDecimal().plus(b.toDecimal()));
}

Value subtract(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.type == Value::Type::Integer && b.type == Value::Type::Integer) {
        qint64 r;
        if (!__builtin_sub_overflow(a.i, b.i, &r))
            return Value::integer(r);
    }
    if (const auto d = shortArithmetic(a, b, [](const auto& x, const auto& y) { return shortSum(x, y, true); }))
        return *d;
    if (isDate(a) && isDate(b)) {
        // Two dates are days apart; where a timestamp takes part, an interval.
        if (isTimestampValue(a) || isTimestampValue(b))
            return Value::text(Interval::between(storedMomentOf(a), storedMomentOf(b)).text());
        const auto x = readStoredDate(a.s);
        const auto y = readStoredDate(b.s);
        if (!x || !y)
            raise(ora::kLiteralDoesNotMatchFormat);
        return normalised(double(y->msecsTo(*x)) / 86400000.0);
    }
    const auto right = heldInterval(b);
    if (isDate(a))
        return right ? movedByInterval(a, *right, -1) : addDays(a, -b.toDouble());
    if (const auto left = heldInterval(a); left && right)
        return Value::text(left->plus(*right, -1).text());
    return Value::exact(a.toDecimal().minus(b.toDecimal()));
}

Value multiply(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.type == Value::Type::Integer && b.type == Value::Type::Integer) {
        qint64 r;
        if (!__builtin_mul_overflow(a.i, b.i, &r))
            return Value::integer(r);
    }
    if (const auto product = shortArithmetic(a, b, shortProduct))
        return *product;
    if (const auto left = heldInterval(a))
        return Value::text(left->times(b.toDecimal()).text());
    if (const auto right = heldInterval(b))
        return Value::text(right->times(a.toDecimal()).text());
    return Value::exact(a.toDecimal().times(b.toDecimal()));
}

Value divide(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    const auto x = scaledValue(a);
    const auto y = x ? scaledValue(b) : std::nullopt;
    if (x && y) {
        const std::variant<ShortNumber, Decimal> q = quotientOf(*x, *y);
        if (const auto* s = std::get_if<ShortNumber>(&q))
            return shortValue(*s);
        return Value::exact(std::get<Decimal>(q));
    }
    if (const auto left = heldInterval(a))
        return Value::text(left->dividedBy(b.toDecimal()).text());
    return Value::exact(a.toDecimal().dividedBy(b.toDecimal()));
}

Value modulo(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    if (a.type == Value::Type::Integer && b.type == Value::Type::Integer) {
        if (b.i == 0)
            return a;
        if (b.i == -1)
            return Value::integer(0);
        return Value::integer(a.i % b.i);
    }
    return Value::exact(a.toDecimal().modulo(b.toDecimal()));
}

} // namespace platform::db::embedded::plsql
