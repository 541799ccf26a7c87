#pragma once

#include <algorithm>
#include <vector>

// The multiset operations of nested tables over elements of any form, equal as a predicate tells: SQL's stored
// elements and PL/SQL's values alike.

namespace platform::db::embedded::multiset {

enum class Op { Union, Intersect, Except };

template <class T, class Eq> bool contains(const std::vector<T>& values, const T& value, Eq equal)
{
    return std::any_of(values.begin(), values.end(), [&](const T& v) { return equal(v, value); });
}

template <class T, class Eq> std::vector<T> distinct(const std::vector<T>& values, Eq equal)
{
    std::vector<T> out;
    for (const T& v : values) {
        if (!contains(out, v, equal))
            out.push_back(v);
    }
    return out;
}

// a MULTISET op [ALL | DISTINCT] b. ALL counts each element of b once against an equal one of a; DISTINCT keeps
// one of each element.
template <class T, class Eq>
std::vector<T> combine(Op op, bool distinctOnly, const std::vector<T>& a, const std::vector<T>& b, Eq equal)
{
    std::vector<T> out;
    if (op == Op::Union) {
        out = a;
        out.insert(out.end(), b.begin(), b.end());
        return distinctOnly ? distinct(out, equal) : out;
    }
    if (distinctOnly) {
        for (const T& v : distinct(a, equal)) {
            if (contains(b, v, equal) == (op == Op::Intersect))
                out.push_back(v);
        }
        return out;
    }
    std::vector<bool> used(b.size(), false);
    for (const T& v : a) {
        bool found = false;
        for (size_t i = 0; i < b.size() && !found; ++i) {
            if (!used[i] && equal(b[i], v))
                used[i] = found = true;
        }
        if (found == (op == Op::Intersect))
            out.push_back(v);
    }
    return out;
}

// Whether every element of a has an equal one of its own in b.
template <class T, class Eq> bool isSubmultiset(const std::vector<T>& a, const std::vector<T>& b, Eq equal)
{
    return combine(Op::Except, false, a, b, equal).empty();
}

template <class T, class Eq> bool isSet(const std::vector<T>& values, Eq equal)
{
    return distinct(values, equal).size() == values.size();
}

} // namespace platform::db::embedded::multiset
