#pragma once

#include "platform/db/embedded/sql/usertypes.h"

namespace platform::db::embedded::plsql {

class Runtime;

// A collection or record type a package's head declares ("OWNER.PACKAGE.TYPE") as SQL reads it through TABLE(): a
// collection with its element's declaration, a record as an object type of its fields. None for another name.
std::optional<UserType> describePackageType(Runtime& runtime, const QString& declaration);

} // namespace platform::db::embedded::plsql
