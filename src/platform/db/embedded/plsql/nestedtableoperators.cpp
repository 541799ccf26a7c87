#include "platform/db/embedded/plsql/nestedtableoperators.h"

#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/multisetops.h"

namespace platform::db::embedded::plsql {

namespace {

// Elements are equal as SQL compares them; records (objects) field by field.
bool sameValueElement(const Value& a, const Value& b)
{
    if (a.record && b.record) {
        if (a.record->fields.size() != b.record->fields.size())
            return false;
        for (size_t i = 0; i < a.record->fields.size(); ++i) {
            if (!sameValueElement(a.record->fields[i], b.record->fields[i]))
                return false;
        }
        return true;
    }
    return compareValues(a, b) == 0;
}

std::vector<Value> valueElements(const Value& v)
{
    std::vector<Value> elements;
    for (const auto& [key, element] : v.collection->elements)
        elements.push_back(element);
    return elements;
}

bool isNullCollection(const Value& v)
{
    return v.type != Value::Type::Collection || !v.collection;
}

Value collectionLike(const Value& like, std::vector<Value> elements)
{
    auto c = std::make_shared<Collection>();
    c->kind = Collection::Kind::Nested;
    c->elementFields = like.collection->elementFields;
    c->schemaType = like.collection->schemaType;
    qint64 i = 0;
    for (Value& e : elements)
        c->elements[++i] = std::move(e);
    c->extended = i;
    Value out;
    out.type = Value::Type::Collection;
    out.collection = std::move(c);
    return out;
}

} // namespace

std::optional<bool> equalNestedTables(const Value& a, const Value& b)
{
    if (isNullCollection(a) || isNullCollection(b))
        return std::nullopt;
    return a.collection->elements.size() == b.collection->elements.size()
        && multiset::isSubmultiset(valueElements(a), valueElements(b), sameValueElement);
}

Value MultisetExpr::eval(Context& ctx) const
{
    const Value a = left->eval(ctx);
    const Value b = right ? right->eval(ctx) : Value();
    const auto truth = [&](bool holds) { return Value::boolean(holds != negated); };
    switch (kind) {
    case Kind::Member:
        if (a.isNull() || isNullCollection(b))
            return {};
        return truth(multiset::contains(valueElements(b), a, sameValueElement));
    case Kind::Submultiset:
        if (isNullCollection(a) || isNullCollection(b))
            return {};
        return truth(multiset::isSubmultiset(valueElements(a), valueElements(b), sameValueElement));
    default:
        break;
    }
    if (isNullCollection(a) || (right && isNullCollection(b)))
        return {};
    switch (kind) {
    case Kind::IsASet:
        return truth(multiset::isSet(valueElements(a), sameValueElement));
    case Kind::IsEmpty:
        return truth(a.collection->elements.empty());
    case Kind::Cardinality:
        return a.collection->elements.empty() ? Value() : Value::integer(qint64(a.collection->elements.size()));
    case Kind::Set:
        return collectionLike(a, multiset::distinct(valueElements(a), sameValueElement));
    default:
        break;
    }
    const multiset::Op op = kind == Kind::Union ? multiset::Op::Union
        : kind == Kind::Intersect               ? multiset::Op::Intersect
                                                : multiset::Op::Except;
    return collectionLike(a, multiset::combine(op, distinct, valueElements(a), valueElements(b), sameValueElement));
}

} // namespace platform::db::embedded::plsql
