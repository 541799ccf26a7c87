#pragma once

#include "platform/db/embedded/plsql/expressions.h"

#include <optional>

namespace platform::db::embedded::plsql {

// The nested table operators and conditions of PL/SQL: a MULTISET UNION|INTERSECT|EXCEPT [DISTINCT] b, SET(a),
// x [NOT] MEMBER OF a, a [NOT] SUBMULTISET OF b, a IS [NOT] A SET, a IS [NOT] EMPTY and CARDINALITY(a). Each is NULL
// for a NULL collection.
struct MultisetExpr : Expr
{
    enum class Kind { Union, Intersect, Except, Set, Member, Submultiset, IsASet, IsEmpty, Cardinality };
    Kind kind = Kind::Union;
    bool distinct = false;
    bool negated = false;
    ExprPtr left; // the element of MEMBER OF, else the (first) collection
    ExprPtr right; // the second collection, for the operators taking two
    Value eval(Context& ctx) const override;
};

// Two nested tables are equal when they hold the same elements as often, in any order; NULL when either is NULL.
std::optional<bool> equalNestedTables(const Value& a, const Value& b);

} // namespace platform::db::embedded::plsql
