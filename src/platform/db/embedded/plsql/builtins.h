#pragma once

#include "platform/db/embedded/plsql/expressions.h"

namespace platform::db::embedded::plsql {

// The native form of a function for that number of arguments, or null.
NativeFunction nativeFunction(const QString& name, int argumentCount);
// Gives a call of the function named in it its native forms for that number of arguments: none where it has none.
void bindNativeFunction(NativeCallExpr& call, int argumentCount);
// Whether a name is a SQL function PL/SQL may call (run through SQL when there is no native form).
bool isSqlFunction(const QString& name);
// A SQL function's value for these arguments, evaluated by SQL as SELECT name(args) FROM DUAL: the one form both
// languages share.
Value sqlFunctionValue(Context& ctx, const QString& name, const Value* args, int count);
// The value of an operator's SQL form (%1, %2 ... its arguments) for these arguments, evaluated by SQL likewise.
Value sqlFormValue(Context& ctx, const QString& form, const Value* args, int count);
// EXTRACT(field FROM source) of a date, timestamp or interval: args are the field's name, one the parser
// checked, and the source.
Value extractField(Context& ctx, Value* args, int count);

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

// A record or collection type a server package declares (DBMS_DEBUG.RUNTIME_INFO ...), or null.
const TypeSpec* findBuiltinType(const QString& packageAndType);
void registerBuiltinType(const QString& packageAndType, TypeSpec type);

// A scalar type, and a record type a server package declares (declaredIn is SYS.PACKAGE), for registering.
TypeSpec builtinScalarType(TypeSpec::Kind kind, const QString& name, int length = 0);
TypeSpec builtinRecordType(
    const QString& declaredIn, const QString& name, std::vector<std::pair<QString, TypeSpec>> fields);

// A variable a server package declares: each session has its own, starting at the registered value.
// A constant is read the same way and cannot be assigned.
const Value* findBuiltinVariable(const QString& packageAndVariable);
bool isBuiltinConstant(const QString& packageAndVariable);
void registerBuiltinVariable(const QString& packageAndVariable, Value initial);
void registerBuiltinConstant(const QString& packageAndConstant, Value value);

// A server package variable or constant read or assigned by PL/SQL.
struct BuiltinVarExpr : Expr
{
    QString name; // PACKAGE.VARIABLE
    bool constant = false;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
};

} // namespace platform::db::embedded::plsql
