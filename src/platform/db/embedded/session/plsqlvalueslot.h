#pragma once

#include "platform/db/embedded/plsql/value.h"
#include "platform/db/embedded/session/sqlitevalue.h"

namespace platform::db::embedded {

// A PL/SQL value put into a statement's parameter or a SQL function's result as putVariant puts its QVariant,
// without making one for the common kinds.
template <typename Slot> int putValue(Slot&& slot, const plsql::Value& v)
{
    switch (v.type) {
    case plsql::Value::Type::Null:
        return slot.setNull();
    case plsql::Value::Type::Integer:
        return slot.setInteger(v.i);
    case plsql::Value::Type::Real:
        return slot.setReal(v.d);
    case plsql::Value::Type::Text:
    case plsql::Value::Type::Date:
        return v.s.isEmpty() ? slot.setNull() : slot.setString(v.s);
    default:
        return putVariant(slot, v.toVariant());
    }
}

} // namespace platform::db::embedded
