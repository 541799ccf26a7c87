#include "platform/db/embedded/plsql/runtime.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/plsql/objectvalues.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/timestampvalue.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <pthread.h>

namespace platform::db::embedded::plsql {

namespace {

// Calls deeper than this, or that leave less than kStackReserve of the thread's stack, stop with a storage error
// before the stack runs out: worker threads have smaller stacks than the main thread, and a call's frames are
// larger in some builds than in others.
constexpr int kMaxCallDepth = 1000;
constexpr std::uintptr_t kStackReserve = 512 * 1024;

// The bytes of the calling thread's stack below the caller's frame.
std::uintptr_t freeStack()
{
    thread_local const std::uintptr_t lowest = [] {
        pthread_attr_t attributes;
        void* address = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return std::uintptr_t(0);
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
        return reinterpret_cast<std::uintptr_t>(address);
    }();
    const char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    return lowest && top > lowest ? top - lowest : std::numeric_limits<std::uintptr_t>::max();
}
// SQL that runs PL/SQL that runs SQL ... stops at Oracle's limit of recursive SQL levels.
constexpr int kMaxRecursiveSql = 50;

// One more level of recursive SQL while it lives; ORA-00036 past the limit.
class RecursiveSqlLevel
{
public:
    explicit RecursiveSqlLevel(int& level)
        : m_level(level)
    {
        if (++m_level > kMaxRecursiveSql) {
            --m_level;
            raise(ora::kRecursiveSqlLevelsExceeded, { QString::number(kMaxRecursiveSql) });
        }
    }
    ~RecursiveSqlLevel() { --m_level; }
    RecursiveSqlLevel(const RecursiveSqlLevel&) = delete;
    RecursiveSqlLevel& operator=(const RecursiveSqlLevel&) = delete;

private:
    int& m_level;
};

QString compileErrorText(const std::vector<CompileError>& errors)
{
    QStringList parts;
    for (const CompileError& e : errors)
        parts.append(QStringLiteral("line %1, column %2:\n%3").arg(e.line).arg(e.column).arg(e.text));
    return parts.join(QStringLiteral("\nORA-06550: "));
}

// A stored date or timestamp as the client reads it, with every digit of its fraction.
QVariant clientDate(const QString& stored)
{
    const std::optional<Moment> moment = readStoredMoment(stored);
    return moment ? timestampVariant(moment->value, moment->nanos) : QVariant(QDateTime());
}

// The rows of a ref cursor a block hands to the client, read on from where the block left them.

class RefCursorRows : public Cursor
{
public:
    explicit RefCursorRows(std::shared_ptr<OpenCursor> open)
        : m_open(std::move(open))
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_open->rows->columns(); }
    bool fetch(std::vector<QVariant>& row) override
    {
        if (!m_open->rows->fetch(row))
            return false;
        // The client reads a timestamp, which PL/SQL reads as its stored text, as a date-time.
        const std::vector<ColumnInfo>& info = columns();
        for (size_t i = 0; i < row.size() && i < info.size(); ++i) {
            if (info[i].type == FieldType::Timestamp && row[i].typeId() == QMetaType::QString)
                row[i] = clientDate(row[i].toString());
        }
        return true;
    }
    qint64 rowsAffected() const override { return 0; }

private:
    std::shared_ptr<OpenCursor> m_open;
};

// A value a block leaves in a bind as the client reads it: dates as date-times, an open ref cursor as its rows.
void writeOutput(const Value& value, BindValue& bind)
{
    bind.cursor.reset();
    if (value.type == Value::Type::Cursor) {
        bind.value = QVariant();
        if (value.cursor && value.cursor->rows)
            bind.cursor = std::make_shared<RefCursorRows>(value.cursor);
    } else if (value.type == Value::Type::Date)
        bind.value = clientDate(value.s);
    else
        bind.value = value.toVariant();
}

// A date or timestamp as a variable of the type keeps it: a DATE without fraction or zone, a TIMESTAMP rounded to
// the digits of its fraction, with its zone where the type keeps one (a TIMESTAMP keeps the wall clock).
Value fittedDate(const QString& stored, int fractionDigits, bool keepsZone)
{
    if (fractionDigits < 0 && stored.size() <= kStoredDateFormat.size())
        return Value::date(stored);
    const std::optional<Moment> moment = readStoredMoment(stored);
    if (!moment)
        return Value::date(stored);
    if (fractionDigits < 0)
        return Value::date(storeDate(moment->value));
    return Value::date(storeTimestamp(moment->rounded(fractionDigits), keepsZone && storedWithZone(stored)));
}

// An interval as a variable of the type keeps it: of the type's kind, at its precisions. A text in SQL's form or
// ISO 8601's converts.
Value fittedInterval(const Value& v, const TypeSpec& type)
{
    if (v.type != Value::Type::Text)
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    // A type taken from elsewhere (a column's %TYPE) may come with its precisions in its name.
    const std::optional<IntervalType> declared = type.precision > 0
        ? IntervalType { type.name.contains(u"YEAR"), type.precision, std::max(type.fraction, 0) }
        : intervalType(type.name);
    if (!declared)
        return v;
    const std::optional<Interval> held = Interval::read(v.s);
    const Interval value = held ? *held : Interval::fromText(v.s, declared->yearToMonth);
    if (value.isYearToMonth() != declared->yearToMonth)
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    return Value::text(value.fitted(declared->leading, declared->fraction).text());
}

} // namespace

void raiseError(int code, const QString& text)
{
    Raised r;
    r.code = code;
    r.message = text;
    throw r;
}

void raiseLobTooLarge()
{
    raiseError(ora::kLobValueTooLarge, oraText(ora::kLobValueTooLarge));
}

QString backtraceLine(const Frame& frame)
{
    const QString unit = frame.sub ? frame.sub->unitName : QString();
    return unit.isEmpty() ? QStringLiteral("at line %1").arg(frame.line)
                          : QStringLiteral("at \"%1\", line %2").arg(unit).arg(frame.line);
}

Raised raisedFrom(const DatabaseError& e)
{
    Raised r;
    r.code = e.code();
    // The first line is the error; lines after it are the stack of the place it came from.
    const QString text = e.serverText();
    const qsizetype stack = text.indexOf(QStringLiteral("\nORA-06512: "));
    r.message = stack < 0 ? text : text.left(stack);
    if (stack >= 0) {
        for (const QString& line : text.mid(stack + 1).split(u'\n')) {
            if (line.startsWith(u"ORA-06512: "))
                r.backtrace.append(line.mid(11));
        }
    }
    return r;
}

DatabaseError errorForClient(const Raised& raised)
{
    const int code = raised.user ? ora::kUnhandledUserDefinedException : raised.code;
    QString text = raised.user ? oraText(ora::kUnhandledUserDefinedException) : raised.message;
    for (const QString& line : raised.backtrace)
        text += QStringLiteral("\nORA-06512: ") + line;
    return DatabaseError(code, text);
}

Context::Context(Runtime& runtime, Frame* frame)
    : runtime(runtime)
    , frame(frame)
    , m_outer(std::exchange(runtime.m_innermost, this))
{
}

Context::~Context()
{
    runtime.m_innermost = m_outer;
}

void Context::step(const Node& statement)
{
    frame->line = statement.line;
    if (runtime.cancelRequested()) {
        if (runtime.killed())
            raise(ora::kSessionKilled);
        runtime.clearCancel();
        raise(ora::kUserRequestedCancel);
    }
    if (runtime.statementHook)
        runtime.statementHook(*this, statement);
}

Value initialValue(const TypeSpec& type)
{
    Value v;
    if (type.kind == TypeSpec::Kind::Record && type.record && type.record->objectType.isEmpty()) {
        v.type = Value::Type::Record;
        v.record = std::make_shared<Record>();
        v.record->names = type.record->names;
        for (const TypeSpec& field : type.record->fields)
            v.record->fields.push_back(initialValue(field));
        if (v.record->names)
            v.record->fields.resize(size_t(v.record->names->size()));
    } else if (type.kind == TypeSpec::Kind::Collection && type.collection
        && type.collection->kind == Collection::Kind::Associative) {
        v.type = Value::Type::Collection;
        v.collection = std::make_shared<Collection>();
        v.collection->kind = Collection::Kind::Associative;
        v.collection->textKeys = type.collection->textKeys;
    }
    return v;
}

qint64 fittedInteger(qint64 whole, const TypeSpec& type)
{
    const bool wraps = type.name.compare(u"SIMPLE_INTEGER", Qt::CaseInsensitive) == 0;
    const bool bounded = wraps || type.name.compare(u"PLS_INTEGER", Qt::CaseInsensitive) == 0
        || type.name.compare(u"BINARY_INTEGER", Qt::CaseInsensitive) == 0;
    if (!bounded || (whole >= INT32_MIN && whole <= INT32_MAX))
        return whole;
    if (!wraps)
        raise(ora::kNumericOverflow);
    return qint64(qint32(quint32(quint64(whole))));
}

bool keepsWholeNumbers(const TypeSpec& type)
{
    switch (type.kind) {
    case TypeSpec::Kind::Any:
    case TypeSpec::Kind::Integer:
        return true;
    case TypeSpec::Kind::Number:
        return type.scale <= 0 && type.precision == 0;
    default:
        return false;
    }
}

namespace {

// A NUMBER type's rounding and its limit of digits before the point, as assignment applies them.
bool roundsToScale(const TypeSpec& type)
{
    return type.scale >= 0 && (type.precision > 0 || type.scale > 0);
}

[[noreturn]] void raisePrecisionTooLarge()
{
    raise(ora::kPlsqlNumericOrValueError, { QStringLiteral(": number precision too large") });
}

bool passesPrecision(int magnitude, bool zero, const TypeSpec& type)
{
    return type.precision <= 0 || zero || magnitude < type.precision - std::max(type.scale, 0);
}

// A number of the short form fitted to a NUMBER type in machine words; nullopt where it needs the general decimal.
std::optional<ShortNumber> fittedShortNumber(const ShortNumber& n, const TypeSpec& type)
{
    if (!roundsToScale(type) && type.precision <= 0)
        return n;
    const ScaledNumber units = unitsOf(n);
    const std::optional<ScaledNumber> fitted = roundsToScale(type) ? roundedUnits(units, type.scale, true) : units;
    if (!fitted)
        return std::nullopt;
    if (!passesPrecision(scaledMagnitude(*fitted), fitted->units == 0, type))
        raisePrecisionTooLarge();
    return shortNumber(fitted->units, fitted->places);
}

} // namespace

bool assignShortNumber(Value& variable, const ShortNumber& n, const TypeSpec& type)
{
    const bool holdsNumber = variable.type == Value::Type::Integer || variable.type == Value::Type::Real
        || variable.type == Value::Type::Null;
    if (type.kind != TypeSpec::Kind::Number || !holdsNumber || variable.record || variable.collection || variable.cursor
        || variable.locator)
        return false;
    const std::optional<ShortNumber> fitted = fittedShortNumber(n, type);
    if (!fitted)
        return false;
    variable.setShort(*fitted);
    return true;
}

Value coerce(Value v, const TypeSpec& type, Context& ctx)
{
    if (v.isNull() && !v.record && !v.collection) {
        if (type.notNull)
            raise(ora::kPlsqlNumericOrValueError, { QString() });
        if (type.kind == TypeSpec::Kind::Record || type.kind == TypeSpec::Kind::Collection)
            return v.type == Value::Type::Null && type.kind == TypeSpec::Kind::Record ? initialValue(type) : v;
        return v;
    }
    if (type.kind == TypeSpec::Kind::Record && type.record && !type.record->objectType.isEmpty()
        && v.type == Value::Type::Text)
        return objectFromStored(v.s, type, ctx);
    if (type.kind == TypeSpec::Kind::Collection && type.collection && !type.collection->schemaType.isEmpty()
        && v.type == Value::Type::Text)
        return collectionFromStored(v.s, type, ctx);
    switch (type.kind) {
    case TypeSpec::Kind::Any:
    case TypeSpec::Kind::Record:
    case TypeSpec::Kind::Collection:
    case TypeSpec::Kind::RefCursor:
    case TypeSpec::Kind::Bytes:
        return v;
    case TypeSpec::Kind::Integer: {
        if (v.type == Value::Type::Boolean || v.type == Value::Type::Date)
            raise(ora::kPlsqlNumericOrValueError, { QString() });
        if (v.type == Value::Type::Integer)
            return Value::integer(fittedInteger(v.i, type));
        const Decimal whole = v.toDecimal().rounded(0);
        if (const std::optional<qint64> small = whole.toInteger())
            return Value::integer(fittedInteger(*small, type));
        fittedInteger(INT64_MAX, type);
        return Value::exact(whole);
    }
    case TypeSpec::Kind::Number: {
        if (v.type == Value::Type::Boolean || v.type == Value::Type::Date)
            raise(ora::kPlsqlNumericOrValueError, { QString() });
        if (v.type == Value::Type::Integer && keepsWholeNumbers(type))
            return v;
        if (ShortNumber n; shortFormOf(v, n)) {
            if (const std::optional<ShortNumber> fitted = fittedShortNumber(n, type))
                return shortValue(*fitted);
        }
        Decimal d = v.toDecimal();
        if (roundsToScale(type))
            d = d.rounded(type.scale);
        if (!passesPrecision(d.magnitude(), d.isZero(), type))
            raisePrecisionTooLarge();
        return Value::exact(d);
    }
    case TypeSpec::Kind::Text: {
        if (type.name.startsWith(u"INTERVAL"))
            return fittedInterval(v, type);
        if (v.type == Value::Type::Boolean)
            raise(ora::kPlsqlNumericOrValueError, { QString() });
        QString text = implicitText(v, ctx);
        if (type.length > 0 && text.size() > type.length)
            raise(ora::kPlsqlNumericOrValueError, { QStringLiteral(": character string buffer too small") });
        if (type.blankPadded && type.length > 0)
            text = text.leftJustified(type.length, u' ');
        // EMPTY_CLOB() keeps its length 0: an empty LOB is not NULL.
        Value fitted
            = type.lob && v.type == Value::Type::Text && text.isEmpty() ? Value::emptyLob(false) : Value::text(text);
        if (type.lob)
            fitted.locator = std::move(v.locator);
        return fitted;
    }
    case TypeSpec::Kind::Date: {
        if (v.type != Value::Type::Date && v.type != Value::Type::Text)
            raise(ora::kPlsqlNumericOrValueError, { QString() });
        const QString stored = v.type == Value::Type::Date || readStoredMoment(v.s)
            ? v.s
            : storeDate(parseDate(v.s, ctx.runtime.host().nlsDateFormat(), ctx.runtime.host().nlsDateLanguage()));
        return fittedDate(stored, type.fraction, !type.name.startsWith(u"TIMESTAMP") || comparesByMoment(type.name));
    }
    case TypeSpec::Kind::Boolean:
        if (v.type != Value::Type::Boolean)
            raise(ora::kPlsqlCompilationError,
                { QString::number(ctx.frame->line), QString(),
                    QStringLiteral("PLS-00382: expression is of wrong type") });
        return v;
    }
    return v;
}

QString implicitText(const Value& v, Context& ctx)
{
    if (v.type != Value::Type::Date)
        return v.toText();
    // a timestamp, stored with its fraction, in the session's timestamp format, with its zone where it has one
    if (v.s.size() > kStoredDateFormat.size()) {
        const std::optional<Moment> moment = readStoredMoment(v.s);
        return moment ? formatDate(*moment, ctx.runtime.host().nlsTimestampFormat(storedWithZone(v.s)),
                   ctx.runtime.host().nlsDateLanguage())
                      : v.s;
    }
    const auto when = readStoredDate(v.s);
    return when ? formatDate(*when, ctx.runtime.host().nlsDateFormat(), ctx.runtime.host().nlsDateLanguage()) : v.s;
}

Runtime::Runtime(Host& host)
    : m_host(host)
{
}

Runtime::~Runtime() = default;

void Runtime::enterCall()
{
    if (++m_callDepth > kMaxCallDepth || freeStack() < kStackReserve) {
        --m_callDepth;
        raise(ora::kPlsqlStorageError);
    }
}

void Runtime::catalogChanged()
{
    // DDL run by a unit (EXECUTE IMMEDIATE) leaves the code and the package state of the calls still running in place
    // until the outermost call ends; later calls compile and initialise afresh.
    if (m_callDepth > 0) {
        for (auto& [key, unit] : m_units)
            m_retiredUnits.push_back(std::move(unit));
        for (auto& [key, package] : m_packages)
            m_retiredPackages.push_back(std::move(package));
    }
    m_units.clear();
    m_packages.clear();
}

void Runtime::leaveCall()
{
    if (--m_callDepth == 0) {
        m_retiredPackages.clear();
        m_retiredUnits.clear();
    }
}

Runtime::UnitRights::UnitRights(Runtime& runtime, const QString& owner, bool invokerRights)
    : m_runtime(runtime)
    , m_ownerRights(!invokerRights)
    , m_callerCode(std::exchange(runtime.m_code, { owner, invokerRights }))
{
    if (m_ownerRights)
        m_runtime.m_host.enterOwnerRights(owner);
}

Runtime::UnitRights::~UnitRights()
{
    if (m_ownerRights)
        m_runtime.m_host.leaveOwnerRights();
    m_runtime.m_code = std::move(m_callerCode);
}

void Runtime::runBlock(const QString& text, std::vector<BindValue>& binds)
{
    auto unit = compileUnit(text, m_host.currentSchema(), &m_host);
    if (!unit->valid())
        throw DatabaseError(ora::kPlsqlCompilationError, compileErrorText(unit->errors));
    std::vector<BindValue>* savedBinds = m_binds;
    QHash<QString, Value> savedValues = std::move(m_bindValues);
    m_bindValues.clear();
    m_binds = &binds;
    for (const BindValue& b : binds)
        m_bindValues.insert(b.name.toUpper(), Value::fromVariant(b.value));
    Frame frame;
    frame.locals.resize(size_t(unit->main->slotCount));
    frame.sub = unit->main;
    Context ctx(*this, &frame);
    ++m_active;
    // A block's names resolve with the rights it runs with, also inside a unit (EXECUTE IMMEDIATE 'BEGIN ...').
    const RunningCode callerCode = std::exchange(m_code, {});
    auto restore = [&] {
        m_code = callerCode;
        m_binds = savedBinds;
        m_bindValues = std::move(savedValues);
        if (--m_active == 0)
            m_cancel.store(m_killed.load());
    };
    try {
        enterCall();
        runBody(ctx, *unit->main);
        leaveCall();
    } catch (Raised& r) {
        leaveCall();
        r.backtrace.append(QStringLiteral("at line %1").arg(frame.line));
        restore();
        throw errorForClient(r);
    } catch (const DatabaseError& e) {
        leaveCall();
        Raised r = raisedFrom(e);
        r.backtrace.append(QStringLiteral("at line %1").arg(frame.line));
        restore();
        throw errorForClient(r);
    }
    for (BindValue& b : binds)
        writeOutput(m_bindValues.value(b.name.toUpper()), b);
    restore();
}

void Runtime::checkBlock(const QString& text)
{
    const auto unit = compileUnit(text, m_host.currentSchema(), &m_host);
    if (!unit->valid())
        throw DatabaseError(ora::kPlsqlCompilationError, compileErrorText(unit->errors));
}

std::shared_ptr<CompiledUnit> Runtime::compiled(const QString& owner, const QString& name, const QString& type)
{
    const QString key = owner + u'.' + name + u'.' + type;
    auto it = m_units.find(key);
    if (it != m_units.end())
        return it->second;
    std::shared_ptr<CompiledUnit> unit;
    m_host.revalidate(owner, name, type);
    // A unit's names resolve with its owner's rights whoever calls it first, whatever its AUTHID.
    const UnitRights rights(*this, owner, false);
    if (type.endsWith(u" BODY")) {
        auto spec = compiled(owner, name, type.section(u' ', 0, 0));
        const QString source = m_host.unitSource(owner, name, type);
        unit = source.isEmpty() ? nullptr : compileUnit(source, owner, &m_host, spec.get());
    } else {
        const QString source = m_host.unitSource(owner, name, type);
        unit = source.isEmpty() ? nullptr : compileUnit(source, owner, &m_host);
    }
    m_units[key] = unit;
    return unit;
}

Frame* Runtime::loadedPackageFrame(const QString& qualifiedName)
{
    const auto it = m_packages.find(qualifiedName);
    return it == m_packages.end() ? nullptr : it->second.frame.get();
}

Value& Runtime::serverVariable(const QString& name, const Value& initial)
{
    auto it = m_serverVariables.find(name);
    if (it == m_serverVariables.end())
        it = m_serverVariables.insert(name, initial);
    return it.value();
}

Frame* Runtime::packageFrame(Context& ctx, const QString& qualifiedName, const QString& kind)
{
    auto it = m_packages.find(qualifiedName);
    if (it != m_packages.end())
        return it->second.frame.get();
    const QString owner = qualifiedName.section(u'.', 0, 0);
    const QString name = qualifiedName.section(u'.', 1);
    PackageState state;
    state.packageHead = compiled(owner, name, kind);
    if (!state.packageHead)
        raise(ora::kProgramUnitNotFound);
    const QString described = kind.toLower() + QStringLiteral(" \"%1\".\"%2\"").arg(owner, name);
    if (!state.packageHead->valid())
        raise(ora::kHasErrors, { described });
    state.body = compiled(owner, name, kind + QStringLiteral(" BODY"));
    if (state.body && !state.body->valid())
        raise(ora::kHasErrors, { kind.toLower() + QStringLiteral(" body \"%1\".\"%2\"").arg(owner, name) });
    const Subprogram* main = state.body ? state.body->main : state.packageHead->main;
    state.frame = std::make_unique<Frame>();
    state.frame->sub = main;
    state.frame->locals.resize(size_t(std::max(main->slotCount, state.packageHead->main->slotCount)));
    Frame* frame = state.frame.get();
    const auto spec = state.packageHead;
    const auto body = state.body;
    m_packages[qualifiedName] = std::move(state);
    Frame* caller = ctx.frame;
    ctx.frame = frame;
    frame->caller = caller; // while the initialisation runs
    const UnitRights rights(*this, owner, spec->invokerRights);
    try {
        spec->main->body->exec(ctx);
        if (body)
            body->main->body->exec(ctx);
    } catch (...) {
        ctx.frame = caller;
        m_packages.erase(qualifiedName);
        throw;
    }
    ctx.frame = caller;
    frame->caller = nullptr;
    return frame;
}

Runtime::StoredTarget Runtime::findStored(
    Context& ctx, const QStringList& name, const std::vector<Argument>& args, bool asFunction, int line)
{
    // The subprograms a unit calls are its owner's names, also in a unit that runs with its caller's rights.
    std::optional<UnitRights> resolving;
    if (m_code.invokerRights && !m_code.owner.isEmpty())
        resolving.emplace(*this, m_code.owner, false);
    for (qsizetype n = name.size(); n >= 1; --n) {
        const ObjectRef unit = m_host.findUnit(name.mid(0, n));
        if (!unit.id)
            continue;
        // A package's subprogram, or an object type's method.
        if ((unit.type == u"PACKAGE" || unit.type == u"TYPE") && n == name.size() - 1) {
            Frame* frame = packageFrame(ctx, unit.owner + u'.' + unit.name, unit.type);
            const auto spec = compiled(unit.owner, unit.name, unit.type);
            const auto symbol = spec->publicNames.constFind(name[n]);
            if (symbol == spec->publicNames.cend() || symbol->kind != Symbol::Kind::Subprograms)
                return {};
            const Subprogram* declared
                = pickOverload(symbol->overloads, args, asFunction ? CallKind::Function : CallKind::Procedure, &ctx);
            if (!declared)
                raise(ora::kPlsqlCompilationError,
                    { QString::number(line), QString(),
                        QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name[n]) });
            const Subprogram* callee = declared->definition;
            if (!callee || !callee->body)
                raise(ora::kProgramUnitNotFound);
            return { callee, frame, unit.owner, spec->invokerRights, spec };
        }
        if ((unit.type == u"PROCEDURE" || unit.type == u"FUNCTION") && n == name.size()) {
            if (asFunction && unit.type == u"PROCEDURE")
                return {};
            const auto compiledUnit = compiled(unit.owner, unit.name, unit.type);
            if (!compiledUnit || !compiledUnit->valid())
                raise(ora::kPlsqlCompilationError,
                    { QString::number(line), QString(),
                        QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(unit.owner, unit.name) });
            return { compiledUnit->main, nullptr, unit.owner, compiledUnit->invokerRights, compiledUnit };
        }
        return {};
    }
    return {};
}

Runtime::StoredTarget Runtime::dispatched(
    Context& ctx, StoredTarget declared, const std::vector<Argument>& args, bool asFunction)
{
    const Subprogram& method = *declared.subprogram;
    if (declared.unit->type != u"TYPE" || method.constructor || method.parameters.empty()
        || method.parameters.front().name != u"SELF" || args.empty() || !args.front().name.isEmpty())
        return declared;
    // SELF read where it is kept; an expression is read again by the call only when reading it changes nothing.
    const Expr& object = *args.front().value;
    Value copy;
    const Value* self = object.peek(ctx);
    if (!self && !object.mayChangeVariables()) {
        copy = object.eval(ctx);
        self = &copy;
    }
    if (!self)
        return declared;
    if (!self->record)
        raise(ora::kNullSelfDispatch);
    const QString declaredType = declared.unit->owner + u'.' + declared.unit->name;
    for (QString type = self->record->objectType; !type.isEmpty() && type != declaredType;) {
        const QString owner = type.section(u'.', 0, 0);
        const QString name = type.section(u'.', 1);
        // The type's state comes first: it links the head's methods to the body's.
        Frame* up = packageFrame(ctx, type, QStringLiteral("TYPE"));
        const auto spec = compiled(owner, name, QStringLiteral("TYPE"));
        const auto found = spec ? spec->publicNames.constFind(method.name) : QHash<QString, Symbol>::const_iterator();
        const Symbol* symbol = spec && found != spec->publicNames.cend() ? &*found : nullptr;
        if (symbol && symbol->kind == Symbol::Kind::Subprograms) {
            const Subprogram* own
                = pickOverload(symbol->overloads, args, asFunction ? CallKind::Function : CallKind::Procedure, &ctx);
            if (own && own->definition && own->definition->body)
                return { own->definition, up, owner, spec->invokerRights, spec };
        }
        const auto supertype = m_host.catalogRows(
            QStringLiteral("SELECT T.SUPERTYPE_OWNER || '.' || T.SUPERTYPE_NAME FROM KL$TYPES T JOIN KL$OBJECTS O ON "
                           "O.OBJECT_ID = T.OBJECT_ID WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = "
                           "'TYPE'"),
            { owner, name });
        type = supertype.empty() ? QString() : supertype.front().front().toString();
    }
    return declared;
}

Value Runtime::callStored(
    Context& ctx, const QStringList& name, const std::vector<Argument>& args, bool asFunction, int line)
{
    StoredTarget target = findStored(ctx, name, args, asFunction, line);
    if (!target.subprogram)
        raise(ora::kPlsqlCompilationError,
            { QString::number(line), QString(),
                QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.join(u'.')) });
    target = dispatched(ctx, std::move(target), args, asFunction);
    if (target.subprogram->pipelined)
        raise(ora::kPlsqlCompilationError,
            { QString::number(line), QString(),
                QStringLiteral("PLS-00653: aggregate/table functions are not allowed in PL/SQL scope") });
    const UnitRights rights(*this, target.owner, target.invokerRights);
    return callSubprogram(ctx, *target.subprogram, target.up, args, line);
}

Value Runtime::callFromSql(const QStringList& name, const std::vector<Value>& values, bool changesRows)
{
    Subprogram statement; // the SQL statement that calls, as the frame the call returns to
    Frame frame;
    frame.sub = &statement;
    Context ctx(*this, &frame);
    std::vector<Argument> args;
    for (const Value& v : values) {
        auto constant = std::make_unique<ConstExpr>();
        constant->value = v;
        args.push_back({ QString(), std::move(constant) });
    }
    const RecursiveSqlLevel level(m_recursiveSql);
    ++m_active;
    ++m_sqlCalls;
    if (!changesRows)
        ++m_queryCalls;
    auto leave = [&] {
        --m_sqlCalls;
        if (!changesRows)
            --m_queryCalls;
        if (--m_active == 0)
            m_cancel.store(m_killed.load());
    };
    try {
        if (name.size() >= 2) {
            if (const BuiltinRoutine* routine = findBuiltin(name.mid(name.size() - 2).join(u'.'));
                routine && routine->isFunction) {
                BuiltinCallExpr call;
                call.name = name.mid(name.size() - 2).join(u'.');
                call.args = std::move(args);
                Value result = call.eval(ctx);
                leave();
                return result;
            }
        }
        const StoredTarget target = findStored(ctx, name, args, true, 1);
        if (!target.subprogram || !target.subprogram->isFunction) {
            // A package's variable or constant is no function SQL may call.
            const ObjectRef unit = name.size() >= 2 ? m_host.findUnit(name.mid(0, name.size() - 1)) : ObjectRef {};
            const auto head = unit.id && unit.type == u"PACKAGE" ? compiled(unit.owner, unit.name, unit.type) : nullptr;
            if (head && head->publicNames.contains(name.last()))
                raise(ora::kPlsqlErrorInSql,
                    { QStringLiteral("PLS-221: '%1' is not a procedure or is undefined").arg(name.last()) });
            raise(ora::kInvalidIdentifier, { u'"' + name.join(QStringLiteral("\".\"")) + u'"' });
        }
        const Subprogram& function = *target.subprogram;
        for (const Parameter& p : function.parameters) {
            if (p.mode != Parameter::Mode::In)
                raise(ora::kFunctionHasOutArguments, { function.name });
        }
        const auto isBoolean = [](const TypeSpec& t) { return t.kind == TypeSpec::Kind::Boolean; };
        if (isBoolean(function.returnType)
            || std::any_of(function.parameters.begin(), function.parameters.end(),
                [&](const Parameter& p) { return isBoolean(p.type); }))
            raise(ora::kPlsqlErrorInSql, { QStringLiteral("PLS-382: expression is of wrong type") });
        const UnitRights rights(*this, target.owner, target.invokerRights);
        Value result = callSubprogram(ctx, function, target.up, args, 1);
        leave();
        return result;
    } catch (const Raised& r) {
        leave();
        // NO_DATA_FOUND leaving the function is its NULL result to SQL, which takes it as a query finding no row.
        if (r.code == ora::kNoDataFound && !r.user)
            return {};
        throw errorForClient(r);
    } catch (const DatabaseError& e) {
        leave();
        if (e.code() == ora::kNoDataFound)
            return {};
        throw;
    } catch (...) {
        leave();
        throw;
    }
}

Value Runtime::callFromView(
    const QString& viewOwner, const QStringList& name, const std::vector<Value>& values, bool changesRows)
{
    const UnitRights rights(*this, viewOwner, false);
    return callFromSql(name, values, changesRows);
}

Flow Runtime::runBody(Context& ctx, const Subprogram& sub)
{
    if (!sub.autonomous)
        return sub.body->exec(ctx);
    // Its own transaction may do what its caller could not: change rows under a query, commit inside a trigger,
    // read the table a row trigger fires for.
    const int sqlCalls = std::exchange(m_sqlCalls, 0);
    const int queryCalls = std::exchange(m_queryCalls, 0);
    const int triggers = std::exchange(m_triggers, 0);
    QStringList mutating = std::exchange(m_mutating, {});
    const auto restore = qScopeGuard([&] {
        m_sqlCalls = sqlCalls;
        m_queryCalls = queryCalls;
        m_triggers = triggers;
        m_mutating = std::move(mutating);
    });
    m_host.beginAutonomous();
    Flow flow = Flow::Next;
    try {
        flow = sub.body->exec(ctx);
    } catch (...) {
        // Leaving by an exception rolls back what it left uncommitted.
        m_host.endAutonomous();
        throw;
    }
    if (!m_host.endAutonomous())
        raiseError(ora::kActiveAutonomousTransaction, oraText(ora::kActiveAutonomousTransaction));
    return flow;
}

void Runtime::checkSqlFromFunction(const QString& sql) const
{
    static const QRegularExpression nonWord(QStringLiteral("\\W"));
    if (m_triggers > 0) {
        const QString first = sql.trimmed().section(nonWord, 0, 0).toUpper();
        if (first == u"COMMIT" || first == u"ROLLBACK")
            raise(ora::kCannotInTrigger, { first });
    }
    if (m_sqlCalls == 0)
        return;
    static const QStringList transactional = { "COMMIT", "ROLLBACK", "SAVEPOINT", "CREATE", "ALTER", "DROP", "TRUNCATE",
        "GRANT", "REVOKE", "RENAME", "COMMENT" };
    static const QStringList changing = { "INSERT", "UPDATE", "DELETE", "MERGE" };
    const QString first = sql.trimmed().section(nonWord, 0, 0).toUpper();
    if (transactional.contains(first))
        raise(ora::kDdlCommitInsideQueryOrDml);
    if (m_queryCalls > 0 && changing.contains(first))
        raise(ora::kDmlInsideQuery);
}

void Runtime::checkMutating(const QStringList& tables) const
{
    for (const QString& table : tables) {
        if (m_mutating.contains(table))
            raise(ora::kTableMutating, { table });
    }
}

const TriggerEvent& Runtime::triggerEvent() const
{
    static const TriggerEvent none;
    return m_triggerEvent ? *m_triggerEvent : none;
}

void Runtime::runTrigger(const CompiledUnit& unit, Value* newRow, Value* oldRow, const TriggerEvent& event,
    const Subprogram* section, Frame* shared)
{
    const RecursiveSqlLevel level(m_recursiveSql);
    // A row trigger of an UPDATE, DELETE or INSERT ... SELECT may not see its table; a single-row INSERT's may.
    const bool mutating
        = (newRow || oldRow) && (event.kind != u"INSERT" || event.fromQuery) && !unit.triggerTable.isEmpty();
    if (mutating)
        m_mutating.append(unit.triggerTable);
    const auto endMutating = qScopeGuard([&] {
        if (mutating)
            m_mutating.removeLast();
    });
    Value* savedNew = m_newRow;
    Value* savedOld = m_oldRow;
    const TriggerEvent* savedEvent = m_triggerEvent;
    m_newRow = newRow;
    m_oldRow = oldRow;
    m_triggerEvent = &event;
    const Subprogram& code = section ? *section : *unit.main;
    Frame frame;
    frame.locals.resize(size_t(code.slotCount));
    frame.sub = &code;
    frame.up = shared;
    // Called from the PL/SQL whose statement fires it, so that a debugger steps into it from there.
    frame.caller = m_innermost ? m_innermost->frame : nullptr;
    Context ctx(*this, &frame);
    // A trigger runs with its owner's rights.
    const UnitRights rights(*this, unit.owner, false);
    auto restore = [&] {
        m_newRow = savedNew;
        m_oldRow = savedOld;
        m_triggerEvent = savedEvent;
    };
    try {
        enterCall();
        ++m_triggers;
        const auto leaveTrigger = qScopeGuard([&] { --m_triggers; });
        if (shared && !shared->sub) {
            // A compound trigger's declarations start when the statement's first section runs.
            shared->sub = unit.main;
            shared->locals.resize(size_t(unit.main->slotCount));
            Context start(*this, shared);
            unit.main->body->exec(start);
        }
        if (!unit.triggerWhen || unit.triggerWhen->eval(ctx).truth() == 1)
            runBody(ctx, code);
        leaveCall();
    } catch (Raised& r) {
        leaveCall();
        restore();
        if (event.system) {
            // The body of a system trigger runs as a block of recursive SQL.
            r.backtrace.append(QStringLiteral("at line %1").arg(frame.line));
            throw DatabaseError(ora::kRecursiveSqlError,
                oraText(ora::kRecursiveSqlError, { QString::number(m_recursiveSql) }) + u'\n'
                    + errorForClient(r).message());
        }
        r.backtrace.append(QStringLiteral("at \"%1.%2\", line %3").arg(unit.owner, unit.name).arg(frame.line));
        DatabaseError e = errorForClient(r);
        throw DatabaseError(e.code(),
            e.serverText() + QStringLiteral("\nORA-04088: ")
                + oraText(ora::kTriggerExecutionError, { QStringLiteral("%1.%2").arg(unit.owner, unit.name) }));
    } catch (const DatabaseError& e) {
        leaveCall();
        restore();
        throw;
    }
    restore();
}

} // namespace platform::db::embedded::plsql
