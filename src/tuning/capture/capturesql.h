#pragma once

#include <QString>

// The SQL capture window's statements.
namespace capturesql {

// The sessions of the database: user sessions, background sessions or both.
QString Sessions(bool user, bool background);

} // namespace capturesql
