/*
 * Evaluates the nodes of a PL/SQL expression tree against a running Context, which supplies the
 * current frame, the binds, the cursor state and the exception being handled. A node's eval
 * computes a Value, while locate gives the address of the storage behind it, so assignments and
 * OUT arguments can write there. wholeNumber and shortForm are quick attempts at a numeric result;
 * when one returns false, the general evaluation has to be used. Unknown comparisons travel as 2
 * and unknown truth as a negative number until eval turns them into NULL. The last part picks
 * among overloads by the shape and type family of the arguments, then runs the chosen subprogram
 * in a new frame and copies its results back.
 */
#include "platform/db/embedded/plsql/expressions.h"
#include "platform/db/embedded/plsql/objectvalues.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/nestedtableoperators.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace platform::db::embedded::plsql {

namespace {

// A collection is keyed by text or by integers throughout, as textKeys says, so the index is
// converted to that one kind whatever its own type. NULL cannot be a key and raises.
CollectionKey keyOf(const Collection& c, const Value& index)
{
    if (index.isNull())
        raise(ora::kPlsqlNumericOrValueError, { QStringLiteral(": NULL index table key value") });
    if (c.textKeys)
        return index.toText();
    return index.toInteger();
}

// Gives the address of the element inside the collection itself, so a write through it changes the
// collection.
Value* collectionElement(Collection& c, const Value& index, bool forWrite)
{
    const CollectionKey key = keyOf(c, index);
    // Nested tables and varrays accept subscripts from 1 to the extended size, and the varray
    // limit is tested first. With a limit of 10 and 3 positions extended, subscript 11 is outside
    // the limit and 5 is beyond the count.
    if (c.kind != Collection::Kind::Associative) {
        const qint64 i = std::get<qint64>(key);
        if (c.kind == Collection::Kind::Varray && (i < 1 || i > c.limit))
            raise(ora::kSubscriptOutsideOfLimit);
        if (i < 1 || i > c.extended)
            raise(ora::kSubscriptBeyondCount);
    }
    auto it = c.elements.find(key);
    // A position inside the extended range can still have no element. Writing creates a missing
    // element in an associative array only; elsewhere the gap raises for writing as it does for
    // reading.
    if (it == c.elements.end()) {
        if (!forWrite || c.kind != Collection::Kind::Associative)
            raise(ora::kNoDataFound);
        it = c.elements.emplace(key, Value()).first;
    }
    return &it->second;
}

Value keyValue(const CollectionKey& key)
{
    if (const auto* i = std::get_if<qint64>(&key))
        return Value::integer(*i);
    return Value::text(std::get<QString>(key));
}

// An operand's value: read in place where it is kept, otherwise evaluated into `held`.
const Value& operandValue(const Expr& e, Context& ctx, std::optional<Value>& held)
{
    // The reference returned points at a variable or into held, so held must outlive its use and
    // the variable must not be assigned meanwhile.
    if (const Value* kept = e.peek(ctx))
        return *kept;
    return held.emplace(e.eval(ctx));
}

bool wholeNumberOf(const Value& v, qint64& out)
{
    // The type tag decides, not the number: a whole number stored as Exact or Real is refused and
    // takes the general path.
    if (v.type != Value::Type::Integer)
        return false;
    out = v.i;
    return true;
}

// The comparison of two whole numbers; the operator is one of the six comparisons.
// compareValues, but blank-padded texts compare as if the shorter had blanks added up to the longer's length, and
// nested tables are equal (0) or not (1).
int compareOperands(bool blankPadded, const Value& a, const Value& b, Context& ctx)
{
    // An undecided table comparison becomes 2, the code callers turn into NULL. Unequal tables
    // give 1, which carries no ordering.
    if (a.type == Value::Type::Collection && b.type == Value::Type::Collection) {
        const std::optional<bool> equal = equalNestedTables(a, b);
        return !equal ? 2 : *equal ? 0 : 1;
    }
    // Padding matters only between two texts that are not NULL; every other pairing follows the
    // ordinary comparison.
    if (!blankPadded || a.type != Value::Type::Text || b.type != Value::Type::Text || a.isNull() || b.isNull())
        return compareValues(a, b, ctx.runtime.host().timeZone());
    QStringView x = a.s;
    QStringView y = b.s;
    // Trailing blanks are dropped from both views instead of being added to the shorter one, which
    // avoids copying either text. 'ab' and 'ab  ' both become 'ab' and compare as 0.
    while (x.endsWith(u' '))
        x.chop(1);
    while (y.endsWith(u' '))
        y.chop(1);
    const int c = x.compare(y);
    // The result is reduced to -1, 0 or 1, because a text comparison may return any positive
    // number and 2 is reserved for unknown.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool compareWholeNumbers(BinaryExpr::Op op, qint64 a, qint64 b)
{
    switch (op) {
    case BinaryExpr::Op::Eq:
        return a == b;
    case BinaryExpr::Op::Ne:
        return a != b;
    case BinaryExpr::Op::Lt:
        return a < b;
    case BinaryExpr::Op::Le:
        return a <= b;
    case BinaryExpr::Op::Gt:
        return a > b;
    // Ge is the remaining case, so callers may pass nothing but the six comparison operators.
    default:
        return a >= b;
    }
}

// Calls a native function with its N arguments evaluated in order.
template <size_t N> Value callNative(const NativeCallExpr& call, Context& ctx)
{
    // The number of arguments is known at compile time, so they sit in a local array and the call
    // needs no vector.
    std::array<Value, N> values;
    for (size_t i = 0; i < N; ++i)
        values[i] = call.args[i]->eval(ctx);
    return call.function(ctx, values.data(), int(N));
}

} // namespace

bool ConstExpr::wholeNumber(Context&, qint64& out) const
{
    return wholeNumberOf(value, out);
}

bool ConstExpr::shortForm(Context&, ShortNumber& out) const
{
    return shortFormOf(value, out);
}

Value VarExpr::eval(Context& ctx) const
{
    return ctx.slot(depth, slot);
}

bool VarExpr::wholeNumber(Context& ctx, qint64& out) const
{
    // The slot is read in place, which spares copying the whole Value just to look at a number.
    return wholeNumberOf(ctx.slot(depth, slot), out);
}

bool VarExpr::shortForm(Context& ctx, ShortNumber& out) const
{
    return shortFormOf(ctx.slot(depth, slot), out);
}

Value* VarExpr::locate(Context& ctx) const
{
    return &ctx.slot(depth, slot);
}

Value PackageVarExpr::eval(Context& ctx) const
{
    return *locate(ctx);
}

Value* PackageVarExpr::locate(Context& ctx) const
{
    Frame* frame = ctx.runtime.packageFrame(ctx, package);
    // The slot number is fixed in the expression, but the frame is fetched at each access. A frame
    // with too few locals no longer matches that number, and indexing it would run past its end.
    if (size_t(slot) >= frame->locals.size())
        raise(ora::kPackageStateInvalidated, { QStringLiteral("package \"%1\"").arg(package) });
    return &frame->locals[size_t(slot)];
}

Value BindExpr::eval(Context& ctx) const
{
    return *locate(ctx);
}

Value* BindExpr::locate(Context& ctx) const
{
    // NEW and OLD mean the trigger's rows only while the runtime has such a row; otherwise they
    // are looked up as ordinary binds of that name.
    if (name == u"NEW" || name == u"OLD") {
        if (Value* row = ctx.runtime.triggerRow(name == u"NEW"))
            return row;
    }
    return &ctx.runtime.bindValue(name);
}

int FieldExpr::indexIn(const Record& record) const
{
    // The position found is kept for the names list it was found in, so a loop over records
    // sharing one list searches by name once. A record with another list causes a new search, and
    // a failed search is remembered as a negative index.
    if (record.names.get() != m_names) {
        m_names = record.names.get();
        m_index = record.indexOf(field);
    }
    if (m_index < 0)
        raise(ora::kPlsqlCompilationError,
            { QString::number(line), QString::number(column),
                QStringLiteral("PLS-00302: component '%1' must be declared").arg(field) });
    return m_index;
}

Value RecordFieldAtExpr::eval(Context& ctx) const
{
    const Value row = record->eval(ctx);
    if (!row.record)
        raise(ora::kUninitializedComposite);
    // The row must have exactly the expected number of fields before one is taken. With count 3, a
    // row of 2 fields raises not enough values and a row of 4 raises too many.
    if (row.record->fields.size() != count)
        raise(row.record->fields.size() < count ? ora::kNotEnoughValues : ora::kTooManyValues);
    return row.record->fields[index];
}

Value TreatExpr::eval(Context& ctx) const
{
    Value v = object->eval(ctx);
    // A value that is not an object of the wanted type gives NULL rather than an error.
    if (v.isNull() || !v.record || !isOfType(v.record->objectType, type, ctx))
        return {};
    return v;
}

Value FieldExpr::eval(Context& ctx) const
{
    const Value record = base->eval(ctx);
    // An attribute of a NULL object reads as NULL; only writing to one is an error.
    if (!record.record && record.isNull())
        return {};
    if (!record.record)
        raise(ora::kUninitializedComposite);
    return record.record->fields[size_t(indexIn(*record.record))];
}

Value* FieldExpr::locate(Context& ctx) const
{
    Value* record = base->locate(ctx);
    // A base without storage of its own, such as a computed value, has no address. The null is
    // passed outwards, and callSubprogram reports it as an expression that cannot be assigned to.
    if (!record)
        return nullptr;
    // Unlike eval, a write does not accept a missing record, since there is no field to write
    // into.
    if (!record->record)
        raise(ora::kUninitializedComposite);
    return &record->record->fields[size_t(indexIn(*record->record))];
}

Value ElementExpr::eval(Context& ctx) const
{
    // This local Value keeps the collection alive until the element has been copied into the
    // result.
    const Value c = base->eval(ctx);
    if (!c.collection)
        raise(ora::kUninitializedCollection);
    return *collectionElement(*c.collection, index->eval(ctx), false);
}

Value* ElementExpr::locate(Context& ctx) const
{
    Value* c = base->locate(ctx);
    if (!c)
        return nullptr;
    if (!c->collection)
        raise(ora::kUninitializedCollection);
    Value* v = collectionElement(*c->collection, index->eval(ctx), true);
    // A new or still NULL element of a record type is first given a blank record. Without it,
    // assigning to a field of that element would fail in FieldExpr::locate, which demands an
    // existing record.
    if (v->type == Value::Type::Null && element.kind == TypeSpec::Kind::Record)
        *v = initialValue(element);
    return v;
}

Value CollectionMethodExpr::eval(Context& ctx) const
{
    const Value v = base->eval(ctx);
    // EXISTS is the one method that may be asked of an uninitialized collection, and it answers
    // false; the others raise.
    if (!v.collection) {
        if (method == u"EXISTS")
            return Value::boolean(false);
        raise(ora::kUninitializedCollection);
    }
    const Collection& c = *v.collection;
    const auto& e = c.elements;
    // COUNT counts the stored elements, not the extended positions: 5 positions of which 2 hold no
    // element give 3.
    if (method == u"COUNT")
        return Value::integer(qint64(e.size()));
    if (method == u"LIMIT")
        return c.kind == Collection::Kind::Varray ? Value::integer(c.limit) : Value();
    if (method == u"FIRST")
        return e.empty() ? Value() : keyValue(e.begin()->first);
    if (method == u"LAST")
        return e.empty() ? Value() : keyValue(e.rbegin()->first);
    const Value arg = args.empty() ? Value() : args[0]->eval(ctx);
    // NULL is answered here because keyOf would raise for it: EXISTS gives false, and the other
    // methods give NULL.
    if (arg.isNull())
        return method == u"EXISTS" ? Value::boolean(false) : Value();
    const CollectionKey key = keyOf(c, arg);
    if (method == u"EXISTS")
        return Value::boolean(e.count(key) > 0);
    // The given key need not exist, as upper_bound finds the first key above it. With keys 1, 4
    // and 9, NEXT of 4 and of 5 are both 9, and NEXT of 9 is NULL.
    if (method == u"NEXT") {
        const auto it = e.upper_bound(key);
        return it == e.end() ? Value() : keyValue(it->first);
    }
    if (method == u"PRIOR") {
        // lower_bound finds the first key not below the given one, and the key before that is the
        // answer. With keys 1, 4 and 9, PRIOR of 5 is 4 and PRIOR of 1 is NULL. The test for the
        // beginning must come before the step back.
        auto it = e.lower_bound(key);
        if (it == e.begin())
            return Value();
        return keyValue((--it)->first);
    }
    raise(ora::kPlsqlCompilationError,
        { QString::number(line), QString::number(column),
            QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(method) });
}

Value UnaryExpr::eval(Context& ctx) const
{
    const Value v = operand->eval(ctx);
    if (op == Op::Not) {
        // truth gives 1 for true, 0 for false and a negative number for NULL, and NOT of NULL
        // stays NULL.
        const int t = v.truth();
        return t < 0 ? Value() : Value::boolean(t == 0);
    }
    if (v.isNull())
        return v;
    // The smallest qint64 has no positive counterpart in 64 bits, so it is negated as a decimal
    // instead.
    if (v.type == Value::Type::Integer && v.i != std::numeric_limits<qint64>::min())
        return Value::integer(-v.i);
    return Value::exact(v.toDecimal().negated());
}

// Logic comes first, then the quick numeric attempts, then the general evaluation. When an attempt
// fails, the operands are evaluated again further down, so wholeNumber and shortForm must not have
// effects that would then happen twice.
Value BinaryExpr::eval(Context& ctx) const
{
    if (op == Op::And || op == Op::Or) {
        // The right side is skipped when the left settles the result: false for AND, true for OR.
        // A NULL on the left settles nothing, since NULL AND FALSE is false while NULL AND TRUE is
        // NULL.
        const int l = left->eval(ctx).truth();
        if (op == Op::And && l == 0)
            return Value::boolean(false);
        if (op == Op::Or && l == 1)
            return Value::boolean(true);
        const int r = right->eval(ctx).truth();
        if (op == Op::And) {
            if (r == 0)
                return Value::boolean(false);
            return l == 1 && r == 1 ? Value::boolean(true) : Value();
        }
        if (r == 1)
            return Value::boolean(true);
        return l == 0 && r == 0 ? Value::boolean(false) : Value();
    }
    switch (op) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
        if (qint64 n = 0; wholeNumber(ctx, n))
            return Value::integer(n);
        break;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        if (qint64 a = 0, b = 0; left->wholeNumber(ctx, a) && right->wholeNumber(ctx, b))
            return Value::boolean(compareWholeNumbers(op, a, b));
        // compareShort gives a result whose sign tells the order, so comparing it with 0 under the
        // same operator answers the question: a < b holds when the result is below 0.
        if (ShortNumber a, b; left->shortForm(ctx, a) && right->shortForm(ctx, b))
            return Value::boolean(compareWholeNumbers(op, compareShort(a, b), 0));
        break;
    default:
        break;
    }
    // Worked out once for each node and then kept. In x + f(1), where f assigns x, a left side
    // read in place would show the new x, so it is copied before the right side runs.
    if (m_leftRead == LeftRead::Unknown)
        m_leftRead = right->mayChangeVariables() ? LeftRead::Copied : LeftRead::InPlace;
    // These hold operands that had to be computed; a and b may refer into them, so they must live
    // until the end of the method.
    std::optional<Value> heldLeft;
    std::optional<Value> heldRight;
    const Value& a
        = m_leftRead == LeftRead::InPlace ? operandValue(*left, ctx, heldLeft) : heldLeft.emplace(left->eval(ctx));
    const Value& b = operandValue(*right, ctx, heldRight);
    switch (op) {
    case Op::Add:
        return add(a, b);
    case Op::Subtract:
        return subtract(a, b);
    case Op::Multiply:
        return multiply(a, b);
    case Op::Divide:
        return divide(a, b);
    case Op::Power:
        // The other arithmetic operators pass NULL on to their helpers, but the power is computed
        // here from decimals and has to stop for NULL itself.
        if (a.isNull() || b.isNull())
            return {};
        return Value::exact(a.toDecimal().raisedTo(b.toDecimal()));
    // The limit is tested as a difference, before the joined text is built, so the two sizes are
    // never added together.
    case Op::Concat: {
        const QString first = implicitText(a, ctx);
        const QString second = implicitText(b, ctx);
        // Only a CLOB grows this long, and the storage would not keep it.
        if (first.size() > kLobStorageLimit - second.size())
            raiseLobTooLarge();
        return Value::text(first + second);
    }
    default:
        break;
    }
    const int c = compareOperands(blankPadded, a, b, ctx);
    // Unknown must leave here, because the 2 would pass for greater in the switch below and make
    // !=, > and >= true.
    if (c == 2)
        return {};
    switch (op) {
    case Op::Eq:
        return Value::boolean(c == 0);
    case Op::Ne:
        return Value::boolean(c != 0);
    case Op::Lt:
        return Value::boolean(c < 0);
    case Op::Le:
        return Value::boolean(c <= 0);
    case Op::Gt:
        return Value::boolean(c > 0);
    default:
        return Value::boolean(c >= 0);
    }
}

// Succeeds only for the four basic arithmetic operators, when both operands have a short form and
// the result has one too. out is written on success only.
bool BinaryExpr::shortForm(Context& ctx, ShortNumber& out) const
{
    std::optional<ShortNumber> r;
    if (ScaledNumber a, b; shortQuotientOperands(ctx, a, b)) {
        r = shortQuotient(a, b);
    } else if (op == Op::Add || op == Op::Subtract || op == Op::Multiply) {
        ShortNumber x;
        ShortNumber y;
        if (!left->shortForm(ctx, x) || !right->shortForm(ctx, y))
            return false;
        r = op == Op::Multiply ? shortProduct(unitsOf(x), unitsOf(y))
                               : shortSum(unitsOf(x), unitsOf(y), op == Op::Subtract);
    }
    if (r)
        out = *r;
    return r.has_value();
}

bool BinaryExpr::shortQuotientOperands(Context& ctx, ScaledNumber& dividend, ScaledNumber& divisor) const
{
    // The operands go through locals so that dividend and divisor stay untouched unless both sides
    // have a short form.
    ShortNumber a;
    ShortNumber b;
    if (op != Op::Divide || !left->shortForm(ctx, a) || !right->shortForm(ctx, b))
        return false;
    dividend = unitsOf(a);
    divisor = unitsOf(b);
    return true;
}

bool BinaryExpr::wholeNumber(Context& ctx, qint64& out) const
{
    // Division is left out because two whole numbers need not give a whole quotient, as 7 / 2
    // shows.
    if (op != Op::Add && op != Op::Subtract && op != Op::Multiply)
        return false;
    qint64 a = 0;
    qint64 b = 0;
    if (!left->wholeNumber(ctx, a) || !right->wholeNumber(ctx, b))
        return false;
    switch (op) {
    case Op::Add:
        // The builtins report overflow by returning true and still store the wrapped number, so
        // out means nothing after a false result. Adding 1 to 9223372036854775807 returns false,
        // and eval goes on to its general path.
        return !__builtin_add_overflow(a, b, &out);
    case Op::Subtract:
        return !__builtin_sub_overflow(a, b, &out);
    default:
        return !__builtin_mul_overflow(a, b, &out);
    }
}

bool BinaryExpr::mayChangeVariables() const
{
    // One changing operand is enough; the answer rises through nested expressions to the node that
    // has to decide whether to copy its left side.
    return left->mayChangeVariables() || right->mayChangeVariables();
}

Value IsNullExpr::eval(Context& ctx) const
{
    const Value v = operand->eval(ctx);
    // A value that carries a collection or a record is not NULL here, whatever isNull says of it.
    const bool isNull = v.isNull() && !v.collection && !v.record;
    return Value::boolean(isNull != negated);
}

// Translates the pattern into a regular expression character by character and escapes whatever is
// not a wildcard. The pattern A_% becomes A..* in this way.
Value LikeExpr::eval(Context& ctx) const
{
    const Value v = value->eval(ctx);
    const Value p = pattern->eval(ctx);
    if (v.isNull() || p.isNull())
        return {};
    const QString esc = escape ? escape->eval(ctx).toText() : QString();
    const QString text = p.toText();
    QString regex;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The character after the escape is taken literally and skipped by the increment, so with
        // ! as the escape, 50!% matches only 50%. An escape character at the very end has nothing
        // to escape and stands for itself.
        if (!esc.isEmpty() && c == esc[0] && i + 1 < text.size()) {
            regex += QRegularExpression::escape(QString(text[++i]));
        } else if (c == u'%') {
            regex += QStringLiteral(".*");
        } else if (c == u'_') {
            regex += u'.';
        } else {
            regex += QRegularExpression::escape(QString(c));
        }
    }
    // The pattern has to cover the whole text, and the dot must match line breaks too, or % would
    // stop at the end of a line.
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(regex), QRegularExpression::DotMatchesEverythingOption);
    return Value::boolean(re.match(v.toText()).hasMatch() != negated);
}

Value BetweenExpr::eval(Context& ctx) const
{
    // The value is evaluated once for both comparisons, so its effects happen once. Both bounds
    // are inclusive: 5 BETWEEN 5 AND 9 is true.
    const Value v = value->eval(ctx);
    const QString& zone = ctx.runtime.host().timeZone();
    const int lo = compareValues(v, low->eval(ctx), zone);
    const int hi = compareValues(v, high->eval(ctx), zone);
    if (lo == 2 || hi == 2)
        return {};
    return Value::boolean((lo >= 0 && hi <= 0) != negated);
}

Value InExpr::eval(Context& ctx) const
{
    const Value v = value->eval(ctx);
    if (v.isNull())
        return {};
    // A match ends the search at once, but an unknown comparison only matters if no match follows.
    // 1 IN (NULL, 1) is true, while 1 IN (2, NULL) and 1 NOT IN (2, NULL) are both NULL.
    bool sawNull = false;
    for (const ExprPtr& e : list) {
        const int c = compareOperands(blankPadded, v, e->eval(ctx), ctx);
        if (c == 0)
            return Value::boolean(!negated);
        sawNull = sawNull || c == 2;
    }
    return sawNull ? Value() : Value::boolean(negated);
}

Value CaseExpr::eval(Context& ctx) const
{
    const Value subject = operand ? operand->eval(ctx) : Value();
    for (const auto& [when, then] : whens) {
        const Value w = when->eval(ctx);
        // With an operand each WHEN is a value to compare with it; without one each WHEN is a
        // condition. An unknown comparison or condition is no hit, and only the branch chosen is
        // evaluated.
        const bool hit = operand ? compareValues(subject, w, ctx.runtime.host().timeZone()) == 0 : w.truth() == 1;
        if (hit)
            return then->eval(ctx);
    }
    return otherwise ? otherwise->eval(ctx) : Value();
}

Value NativeCallExpr::eval(Context& ctx) const
{
    if (qint64 n = 0; wholeNumber(ctx, n))
        return Value::integer(n);
    // Calls with one to three arguments avoid the vector; those with none or with more use the
    // general code below.
    switch (args.size()) {
    case 1:
        return callNative<1>(*this, ctx);
    case 2:
        return callNative<2>(*this, ctx);
    case 3:
        return callNative<3>(*this, ctx);
    default:
        break;
    }
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ExprPtr& a : args)
        values.push_back(a->eval(ctx));
    return function(ctx, values.data(), int(values.size()));
}

bool NativeCallExpr::wholeNumber(Context& ctx, qint64& out) const
{
    std::array<qint64, 3> values {};
    // The array limits this path to three arguments. All of them must be whole numbers, and the
    // function may still decline by returning false.
    if (!wholeNumberFunction || args.size() > values.size())
        return false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i]->wholeNumber(ctx, values[i]))
            return false;
    }
    return wholeNumberFunction(values.data(), int(args.size()), out);
}

bool NativeCallExpr::shortForm(Context& ctx, ShortNumber& out) const
{
    // The arguments are handed over unevaluated, so the function itself decides which of them to
    // ask for a short form.
    return shortFormFunction && shortFormFunction(ctx, args, out);
}

bool NativeCallExpr::mayChangeVariables() const
{
    // Only the arguments are asked: the native function itself counts as changing no variables.
    return std::any_of(args.begin(), args.end(), [](const ExprPtr& a) { return a->mayChangeVariables(); });
}

Value SqlFunctionExpr::eval(Context& ctx) const
{
    std::vector<Value> values;
    values.reserve(args.size());
    for (const ExprPtr& a : args)
        values.push_back(a->eval(ctx));
    if (!form.isEmpty())
        return sqlFormValue(ctx, form, values.data(), int(values.size()));
    return sqlFunctionValue(ctx, name, values.data(), int(values.size()));
}

Value CursorAttrExpr::eval(Context& ctx) const
{
    // Without a cursor expression the attributes describe the implicit SQL cursor. They are NULL
    // until a statement has run, except ISOPEN, which is false at all times.
    if (!cursor) {
        switch (attr) {
        case Attr::Found:
            return ctx.sqlUsed ? Value::boolean(ctx.sqlFound) : Value();
        case Attr::NotFound:
            return ctx.sqlUsed ? Value::boolean(!ctx.sqlFound) : Value();
        case Attr::IsOpen:
            return Value::boolean(false);
        case Attr::RowCount:
            return ctx.sqlUsed ? Value::integer(ctx.sqlRowCount) : Value();
        }
    }
    const Value v = cursor->eval(ctx);
    const OpenCursor* c = v.cursor.get();
    const bool open = c && c->rows;
    // ISOPEN must be answered before the check below, which raises for a cursor that is not open.
    if (attr == Attr::IsOpen)
        return Value::boolean(open);
    if (!open)
        raise(ora::kInvalidCursor);
    switch (attr) {
    case Attr::Found:
        // Before the first fetch it is not known whether there is a row, so both FOUND and
        // NOTFOUND are NULL.
        return c->fetched ? Value::boolean(c->found) : Value();
    case Attr::NotFound:
        return c->fetched ? Value::boolean(!c->found) : Value();
    default:
        return Value::integer(c->rowCount);
    }
}

Value SqlCodeExpr::eval(Context& ctx) const
{
    // The exception handled innermost is the last in the list; outside a handler there is none,
    // which reads as success.
    const Raised* current = ctx.handling.empty() ? nullptr : ctx.handling.back();
    if (!message) {
        if (!current)
            return Value::integer(0);
        // NO_DATA_FOUND is SQLCODE +100, as the SQL standard numbers it.
        return Value::integer(current->user ? 1 : current->code == ora::kNoDataFound ? 100 : -current->code);
    }
    // An explicit code takes precedence over the exception being handled. Errors are negative
    // numbers here and are padded to five digits, so -942 gives ORA-00942 followed by its text.
    if (code) {
        const qint64 n = code->eval(ctx).toInteger();
        if (n == 0)
            return Value::text(QStringLiteral("ORA-0000: normal, successful completion"));
        if (n > 0)
            return Value::text(QStringLiteral("User-Defined Exception"));
        return Value::text(QStringLiteral("ORA-%1: %2").arg(-n, 5, 10, QLatin1Char('0')).arg(oraText(int(-n))));
    }
    if (!current)
        return Value::text(QStringLiteral("ORA-0000: normal, successful completion"));
    if (current->user)
        return Value::text(QStringLiteral("User-Defined Exception"));
    return Value::text(QStringLiteral("ORA-%1: %2").arg(current->code, 5, 10, QLatin1Char('0')).arg(current->message));
}

Value LocalCallExpr::eval(Context& ctx) const
{
    // A subprogram declared ahead of its body points to its definition, and that is the one to
    // run.
    const Subprogram& callee = target->definition ? *target->definition : *target;
    if (!callee.body)
        raise(ora::kProgramUnitNotFound);
    // The callee reaches outer variables through the frame one level above its own depth: at depth
    // 2 it gets the frame of depth 1. A subprogram at depth 0 has no enclosing frame.
    return callSubprogram(ctx, callee, callee.depth > 0 ? ctx.frameAt(callee.depth - 1) : nullptr, args, line);
}

Value StoredCallExpr::eval(Context& ctx) const
{
    return ctx.runtime.callStored(ctx, name, args, asFunction, line);
}

Value ConstructorExpr::eval(Context& ctx) const
{
    if (type.record)
        return constructedObject(ctx);
    Value v = initialValue(type);
    auto c = std::make_shared<Collection>();
    if (type.collection) {
        c->kind = type.collection->kind;
        c->limit = type.collection->limit;
        c->schemaType = type.collection->schemaType;
    }
    // Checked before any argument is evaluated, so a varray constructor with too many elements
    // fails without running them.
    if (c->kind == Collection::Kind::Varray && qint64(args.size()) > c->limit)
        raise(ora::kSubscriptOutsideOfLimit);
    qint64 i = 0;
    // Elements take the positions 1, 2, 3 and so on without gaps, each converted to the element
    // type where one is known.
    for (const ExprPtr& a : args)
        c->elements[++i] = type.collection ? coerce(a->eval(ctx), type.collection->element, ctx) : a->eval(ctx);
    // Subscript checks go by this size, so it must equal the number of elements stored. Without
    // arguments it is 0 and the result is an empty collection, not NULL.
    c->extended = i;
    v.type = Value::Type::Collection;
    v.collection = c;
    return v;
}

Value ConstructorExpr::constructedObject(Context& ctx) const
{
    // Without arguments: the blank object a declared constructor starts from.
    Value v;
    v.type = Value::Type::Record;
    v.record = std::make_shared<Record>();
    // The names list is shared with the type, which lets FieldExpr keep its remembered position
    // from one object of the type to the next.
    v.record->names = type.record->names;
    v.record->objectType = type.record->objectType;
    v.record->fields.resize(type.record->fields.size());
    // Each argument is copied in depth so that the object shares no nested record or collection
    // with it. Attributes without an argument keep a blank Value.
    for (size_t i = 0; i < args.size() && i < type.record->fields.size(); ++i)
        v.record->fields[i] = coerce(args[i]->eval(ctx).deepCopy(), type.record->fields[i], ctx);
    return v;
}

namespace {

// Judges only the number and names of the arguments, not their types. With three parameters, one
// of them with a default, two or three arguments fit.
bool argumentsFit(const Subprogram& candidate, const std::vector<Argument>& args)
{
    size_t required = 0;
    for (const Parameter& p : candidate.parameters)
        required += p.defaultValue ? 0 : 1;
    if (args.size() > candidate.parameters.size() || args.size() < required)
        return false;
    return std::all_of(args.begin(), args.end(), [&candidate](const Argument& a) {
        return a.name.isEmpty()
            || std::any_of(candidate.parameters.begin(), candidate.parameters.end(),
                [&a](const Parameter& p) { return p.name == a.name; });
    });
}

// The family of types whose values convert into each other without loss of kind: overloads differ by family.
TypeSpec::Kind typeFamily(const TypeSpec& type)
{
    return type.kind == TypeSpec::Kind::Integer ? TypeSpec::Kind::Number : type.kind;
}

// The family of a value's type.
TypeSpec::Kind valueFamily(const Value& v)
{
    switch (v.type) {
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Exact:
        return TypeSpec::Kind::Number;
    case Value::Type::Text:
        return TypeSpec::Kind::Text;
    case Value::Type::Boolean:
        return TypeSpec::Kind::Boolean;
    case Value::Type::Date:
        return TypeSpec::Kind::Date;
    default:
        return TypeSpec::Kind::Any;
    }
}

// The type family of what an argument gives, as far as it shows without running it; Any when it does not.
TypeSpec::Kind argumentFamily(const Expr& e, Context* running)
{
    if (const TypeSpec* declared = e.declaredType())
        return typeFamily(*declared);
    // a bind of the running block has the type of the value the client bound
    if (const auto* bind = dynamic_cast<const BindExpr*>(&e); bind && running)
        return valueFamily(*bind->locate(*running));
    if (const auto* constant = dynamic_cast<const ConstExpr*>(&e))
        return valueFamily(constant->value);
    if (const auto* binary = dynamic_cast<const BinaryExpr*>(&e)) {
        if (binary->op == BinaryExpr::Op::Concat)
            return TypeSpec::Kind::Text;
        // Relies on the order of the operators in Op: the arithmetic ones run up to Power, and
        // comparisons and logic follow. Concat has to be tested beforehand.
        return binary->op <= BinaryExpr::Op::Power ? TypeSpec::Kind::Number : TypeSpec::Kind::Boolean;
    }
    if (const auto* call = dynamic_cast<const LocalCallExpr*>(&e))
        return call->target->isFunction ? typeFamily(call->target->returnType) : TypeSpec::Kind::Any;
    // The built-in functions whose results a call of an overload most often passes.
    static const QHash<QString, TypeSpec::Kind> functions = { { "SYSDATE", TypeSpec::Kind::Date },
        { "TO_DATE", TypeSpec::Kind::Date }, { "ADD_MONTHS", TypeSpec::Kind::Date },
        { "LAST_DAY", TypeSpec::Kind::Date }, { "TRUNC", TypeSpec::Kind::Any }, { "TO_CHAR", TypeSpec::Kind::Text },
        { "UPPER", TypeSpec::Kind::Text }, { "LOWER", TypeSpec::Kind::Text }, { "SUBSTR", TypeSpec::Kind::Text },
        { "TRIM", TypeSpec::Kind::Text }, { "TO_NUMBER", TypeSpec::Kind::Number }, { "LENGTH", TypeSpec::Kind::Number },
        { "INSTR", TypeSpec::Kind::Number } };
    QString function;
    if (const auto* native = dynamic_cast<const NativeCallExpr*>(&e))
        function = native->name;
    else if (const auto* sql = dynamic_cast<const SqlFunctionExpr*>(&e))
        function = sql->name.section(u' ', 0, 0);
    if (function == u"DATE" || function == u"TIMESTAMP") // a literal
        return TypeSpec::Kind::Date;
    // A function not in the table gives Any, which typeFit counts neither for nor against a
    // candidate.
    return functions.value(function, TypeSpec::Kind::Any);
}

// How well the arguments' types fit a candidate's parameters: one point for each of the same family, minus one for
// each that needs a conversion.
int typeFit(const Subprogram& candidate, const std::vector<Argument>& args, Context* running)
{
    // The candidate must have passed argumentsFit, because the positions are used as indexes
    // without a test for -1. A number and a text score 2 against (NUMBER, VARCHAR2) and 0 against
    // (NUMBER, DATE).
    const std::vector<int> map = matchArguments(candidate, args);
    int fit = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const TypeSpec::Kind given = argumentFamily(*args[i].value, running);
        const TypeSpec::Kind wanted = typeFamily(candidate.parameters[size_t(map[i])].type);
        if (given != TypeSpec::Kind::Any && wanted != TypeSpec::Kind::Any)
            fit += given == wanted ? 1 : -1;
    }
    return fit;
}

} // namespace

// Parameter names and type families decide, so INTEGER and NUMBER count as the same. Modes,
// defaults and the return type are not compared.
bool sameHeading(const Subprogram& a, const Subprogram& b)
{
    if (a.isFunction != b.isFunction || a.parameters.size() != b.parameters.size())
        return false;
    for (size_t i = 0; i < a.parameters.size(); ++i) {
        if (a.parameters[i].name != b.parameters[i].name
            || typeFamily(a.parameters[i].type) != typeFamily(b.parameters[i].type))
            return false;
    }
    return true;
}

// Returns null when no candidate takes the arguments. The result points to one of the given
// subprograms and is not owned by the caller.
const Subprogram* pickOverload(
    const std::vector<Subprogram*>& overloads, const std::vector<Argument>& args, CallKind kind, Context* running)
{
    const Subprogram* best = nullptr;
    int bestFit = 0;
    bool bestKindFits = false;
    for (const Subprogram* candidate : overloads) {
        if (!argumentsFit(*candidate, args))
            continue;
        const bool kindFits = kind == CallKind::Any || candidate->isFunction == (kind == CallKind::Function);
        // A single candidate needs no score, as there is nothing to compare it with.
        const int fit = overloads.size() > 1 ? typeFit(*candidate, args, running) : 0;
        // The right kind, function or procedure, outweighs any type score, and the score decides
        // only between candidates equal in kind. On a tie the earlier one stays.
        if (!best || (kindFits && !bestKindFits) || (kindFits == bestKindFits && fit > bestFit)) {
            best = candidate;
            bestFit = fit;
            bestKindFits = kindFits;
        }
    }
    return best;
}

// Gives one entry for each argument, in order: the index of its parameter, or -1 when there is
// none. Arguments without a name go by position.
std::vector<int> matchArguments(const Subprogram& target, const std::vector<Argument>& args)
{
    std::vector<int> map;
    for (size_t i = 0; i < args.size(); ++i) {
        int index = -1;
        if (args[i].name.isEmpty()) {
            index = i < target.parameters.size() ? int(i) : -1;
        } else {
            for (size_t p = 0; p < target.parameters.size(); ++p) {
                if (target.parameters[p].name == args[i].name)
                    index = int(p);
            }
        }
        map.push_back(index);
    }
    return map;
}

Value callSubprogram(Context& ctx, const Subprogram& target, Frame* up, const std::vector<Argument>& args, int line)
{
    Q_UNUSED(line);
    const std::vector<int> map = matchArguments(target, args);
    Frame frame;
    frame.locals.resize(size_t(target.slotCount));
    frame.up = up;
    frame.caller = ctx.frame;
    frame.sub = &target;
    frame.line = target.line;
    std::vector<bool> given(target.parameters.size(), false);
    // The arguments are evaluated while ctx.frame is still the caller's, so their variables are
    // found there and not in the new frame.
    for (size_t i = 0; i < args.size(); ++i) {
        // Has to stop here, since -1 would be used as an index below and again when results are
        // copied back.
        if (map[i] < 0)
            raise(ora::kPlsqlCompilationError,
                { QString::number(line), QString(),
                    QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(target.name) });
        const Parameter& p = target.parameters[size_t(map[i])];
        given[size_t(map[i])] = true;
        // An OUT parameter starts from the initial value of its type, and its argument is not
        // evaluated. The other modes get a deep copy, so changes made by the body reach the caller
        // only through the copying back at the end.
        if (p.mode == Parameter::Mode::Out)
            frame.locals[size_t(p.slot)] = initialValue(p.type);
        else
            frame.locals[size_t(p.slot)] = coerce(args[i].value->eval(ctx).deepCopy(), p.type, ctx);
    }
    for (size_t p = 0; p < target.parameters.size(); ++p) {
        if (given[p])
            continue;
        const Parameter& param = target.parameters[p];
        if (!param.defaultValue)
            raise(ora::kPlsqlCompilationError,
                { QString::number(line), QString(),
                    QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(target.name) });
        frame.locals[size_t(param.slot)] = coerce(param.defaultValue->eval(ctx), param.type, ctx);
    }
    // The rows a pipelined function gives are gathered in this slot. It starts as an empty
    // collection, so a function that pipes nothing returns no rows rather than NULL.
    if (target.pipeSlot >= 0) {
        Value& rows = frame.locals[size_t(target.pipeSlot)];
        rows.type = Value::Type::Collection;
        rows.collection = std::make_shared<Collection>();
        if (const auto& type = target.returnType.collection) {
            rows.collection->kind = type->kind;
            rows.collection->limit = type->limit;
            rows.collection->schemaType = type->schemaType;
        }
    }
    ctx.runtime.enterCall();
    Frame* caller = ctx.frame;
    ctx.frame = &frame;
    Flow flow = Flow::Next;
    try {
        flow = ctx.runtime.runBody(ctx, target);
    } catch (Raised& raised) {
        // Each call the exception passes through adds its own line, so the backtrace runs from the
        // innermost call outwards.
        raised.backtrace.append(backtraceLine(frame));
        // The frame is a local variable of this function, so ctx must stop pointing at it before
        // the exception leaves, and the leaveCall that pairs with enterCall must happen on this
        // way out too.
        ctx.frame = caller;
        ctx.runtime.leaveCall();
        throw;
    }
    ctx.frame = caller;
    ctx.runtime.leaveCall();
    // Reached only when the body ends without an exception, so after a failure the caller's OUT
    // and IN OUT arguments keep their old values. The caller's frame is current again, which
    // locate needs to find its variables.
    for (size_t i = 0; i < args.size(); ++i) {
        const Parameter& p = target.parameters[size_t(map[i])];
        if (p.mode == Parameter::Mode::In)
            continue;
        Value* destination = args[i].value->locate(ctx);
        if (!destination)
            raise(ora::kPlsqlCompilationError,
                { QString::number(line), QString(),
                    QStringLiteral("PLS-00363: expression cannot be used as an assignment target") });
        // The value is converted to the type the destination was declared with, which may differ
        // from the parameter's.
        const TypeSpec* type = args[i].value->declaredType();
        *destination = type ? coerce(frame.locals[size_t(p.slot)], *type, ctx) : frame.locals[size_t(p.slot)];
    }
    if (!target.isFunction)
        return {};
    // Must come before the check for RETURN: the result of a pipelined function is its gathered
    // rows, whether or not the body ends with that statement.
    if (target.pipeSlot >= 0)
        return std::move(frame.locals[size_t(target.pipeSlot)]);
    if (flow != Flow::Return)
        raise(ora::kFunctionReturnedWithoutValue);
    return coerce(std::move(ctx.returnValue), target.returnType, ctx);
}

} // namespace platform::db::embedded::plsql
