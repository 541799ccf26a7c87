#pragma once

#include <QString>

namespace platform::db::embedded {

// Whether a function is the engine's own and no Oracle function: the KL_ functions the translator calls and
// SQLite's own functions that Oracle does not have. SQL text may call only Oracle's functions and stored code, so
// a user's statement naming one of these is refused as naming no function (ORA-00904).
bool isEngineFunction(const QString& name);

} // namespace platform::db::embedded
