#pragma once

#include "platform/db/embedded/plsql/expressions.h"

namespace platform::db::embedded::plsql {

// The native form of a function for that number of arguments, or null.
NativeFunction nativeFunction(const QString& name, int argumentCount);
// Whether a name is a SQL function PL/SQL may call (run through SQL when there is no native form).
bool isSqlFunction(const QString& name);

// A routine of a server package (DBMS_OUTPUT.PUT_LINE ...) with its parameters.
struct BuiltinRoutine
{
    QStringList parameters; // names in order
    std::vector<bool> out; // parameters the routine writes back
    int required = 0; // how many leading parameters must be given
    bool isFunction = false;
    Value (*run)(Context& ctx, std::vector<Value>& args) = nullptr;
    std::vector<Value> defaults; // values of parameters left out, by position (NULL past the end)
};

const BuiltinRoutine* findBuiltin(const QString& packageAndRoutine);
// Registers a server package's routines (called by each package's source at start-up).
void registerBuiltin(const QString& packageAndRoutine, BuiltinRoutine routine);

} // namespace platform::db::embedded::plsql
