#pragma once

#include "platform/db/embedded/plsql/nodes.h"

namespace platform::db::embedded::plsql {

struct ConstExpr : Expr
{
    Value value;
    bool textLiteral = false; // a quoted text, which compares with CHAR values blank-padded
    Value eval(Context&) const override { return value; }
    const Value* peek(Context&) const override { return &value; }
    bool wholeNumber(Context& ctx, qint64& out) const override;
    bool shortForm(Context& ctx, ShortNumber& out) const override;
    bool mayChangeVariables() const override { return false; }
};

// A variable or parameter of a frame at a nesting level.
struct VarExpr : Expr
{
    int depth = 0;
    int slot = 0;
    TypeSpec type;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
    const Value* peek(Context& ctx) const override { return locate(ctx); }
    bool wholeNumber(Context& ctx, qint64& out) const override;
    bool shortForm(Context& ctx, ShortNumber& out) const override;
    bool mayChangeVariables() const override { return false; }
    const TypeSpec* declaredType() const override { return &type; }
};

// A public variable of a package, read from the package's state in this session.
struct PackageVarExpr : Expr
{
    QString package; // OWNER.NAME
    int slot = 0;
    TypeSpec type;
    bool constant = false;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
    const TypeSpec* declaredType() const override { return &type; }
};

// The field at a position of a record, which must have `count` fields: a record given to SQL as a row.
struct RecordFieldAtExpr : Expr
{
    std::shared_ptr<const Expr> record;
    size_t index = 0;
    size_t count = 0;
    Value eval(Context& ctx) const override;
};

// A bind of the statement that runs the block (":name"), or :NEW / :OLD fields in a trigger.
struct BindExpr : Expr
{
    QString name;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
};

// TREAT(object AS type): the object when it is of the type or a subtype of it, else NULL.
struct TreatExpr : Expr
{
    ExprPtr object;
    QString type; // OWNER.NAME
    Value eval(Context& ctx) const override;
};

// record.field
struct FieldExpr : Expr
{
    ExprPtr base;
    QString field;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;

private:
    int indexIn(const Record& record) const;
    mutable const QStringList* m_names = nullptr; // the record shape the index was found in
    mutable int m_index = -1;
};

// collection(index)
struct ElementExpr : Expr
{
    ExprPtr base;
    ExprPtr index;
    TypeSpec element; // the element type where the collection's type is known: a new element of records gets one
                      // to write a field of
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
};

// COUNT, FIRST, LAST, NEXT, PRIOR, EXISTS, LIMIT of a collection; EXTEND, DELETE and TRIM as statements.
struct CollectionMethodExpr : Expr
{
    ExprPtr base;
    QString method;
    std::vector<ExprPtr> args;
    Value eval(Context& ctx) const override;
};

struct UnaryExpr : Expr
{
    enum class Op { Minus, Not } op = Op::Minus;
    ExprPtr operand;
    Value eval(Context& ctx) const override;
    bool mayChangeVariables() const override { return operand->mayChangeVariables(); }
};

struct BinaryExpr : Expr
{
    enum class Op { Add, Subtract, Multiply, Divide, Power, Concat, Eq, Ne, Lt, Le, Gt, Ge, And, Or } op = Op::Add;
    ExprPtr left;
    ExprPtr right;
    bool blankPadded = false; // a comparison of two CHAR values or text literals, equal with trailing blanks added
    Value eval(Context& ctx) const override;
    bool wholeNumber(Context& ctx, qint64& out) const override;
    bool shortForm(Context& ctx, ShortNumber& out) const override;
    bool shortQuotientOperands(Context& ctx, ScaledNumber& dividend, ScaledNumber& divisor) const override;
    bool mayChangeVariables() const override;

private:
    enum class LeftRead : unsigned char { Unknown, InPlace, Copied };
    mutable LeftRead m_leftRead = LeftRead::Unknown; // the left operand may be read in place when the right one
                                                     // changes no variable
};

struct IsNullExpr : Expr
{
    ExprPtr operand;
    bool negated = false;
    Value eval(Context& ctx) const override;
};

struct LikeExpr : Expr
{
    ExprPtr value;
    ExprPtr pattern;
    ExprPtr escape;
    bool negated = false;
    Value eval(Context& ctx) const override;
};

struct BetweenExpr : Expr
{
    ExprPtr value;
    ExprPtr low;
    ExprPtr high;
    bool negated = false;
    Value eval(Context& ctx) const override;
};

struct InExpr : Expr
{
    ExprPtr value;
    std::vector<ExprPtr> list;
    bool negated = false;
    bool blankPadded = false; // the value and every one of the list are CHAR values or text literals
    Value eval(Context& ctx) const override;
};

struct CaseExpr : Expr
{
    ExprPtr operand; // simple CASE
    std::vector<std::pair<ExprPtr, ExprPtr>> whens;
    ExprPtr otherwise; // null: CASE_NOT_FOUND for a statement, NULL for an expression
    Value eval(Context& ctx) const override;
};

// A function of PL/SQL's STANDARD package run natively, taking its evaluated arguments.
using NativeFunction = Value (*)(Context& ctx, Value* args, int count);
// The same function on whole-number arguments: false when its result is no whole number of 64 bits.
using WholeNumberFunction = bool (*)(const qint64* args, int count, qint64& result);
// The same function as a number of the short form, its arguments evaluated as the function needs them (as
// Expr::shortForm); false when the result is no such number.
using ShortFormFunction = bool (*)(Context& ctx, const std::vector<ExprPtr>& args, ShortNumber& result);

// A function built into the engine, run natively.
struct NativeCallExpr : Expr
{
    QString name;
    NativeFunction function = nullptr;
    WholeNumberFunction wholeNumberFunction = nullptr; // null when the function has no such form
    ShortFormFunction shortFormFunction = nullptr; // likewise
    std::vector<ExprPtr> args;
    Value eval(Context& ctx) const override;
    bool wholeNumber(Context& ctx, qint64& out) const override;
    bool shortForm(Context& ctx, ShortNumber& out) const override;
    bool mayChangeVariables() const override;
};

// A SQL function the engine has no native form of: evaluated by SQL with the arguments as binds.
struct SqlFunctionExpr : Expr
{
    QString name;
    QString form; // the SQL of an operator evaluated so, its arguments %1, %2 ...; empty for name(args)
    std::vector<ExprPtr> args;
    Value eval(Context& ctx) const override;
};

// SQL%ROWCOUNT, cur%FOUND ...
struct CursorAttrExpr : Expr
{
    enum class Attr { Found, NotFound, IsOpen, RowCount } attr = Attr::Found;
    ExprPtr cursor; // null for the implicit cursor SQL
    Value eval(Context& ctx) const override;
};

struct SqlCodeExpr : Expr
{
    bool message = false; // SQLERRM
    ExprPtr code; // SQLERRM(n)
    Value eval(Context& ctx) const override;
};

// An argument of a call: by position, or by name with "=>".
struct Argument
{
    QString name;
    ExprPtr value;
};

// A call of a subprogram declared in the unit (or a package's own subprogram).
struct LocalCallExpr : Expr
{
    const Subprogram* target = nullptr;
    std::vector<Argument> args;
    Value eval(Context& ctx) const override;
};

// A call of a stored procedure, function or package member, found by name when it runs.
struct StoredCallExpr : Expr
{
    QStringList name; // as written, upper-cased
    std::vector<Argument> args;
    bool asFunction = true;
    Value eval(Context& ctx) const override;
};

// A call of a server package routine built into the engine.
struct BuiltinCallExpr : Expr
{
    QString name; // PACKAGE.ROUTINE
    std::vector<Argument> args;
    Value eval(Context& ctx) const override;
};

// A collection type's constructor: t(1, 2, 3).
struct ConstructorExpr : Expr
{
    TypeSpec type;
    std::vector<ExprPtr> args;
    Value eval(Context& ctx) const override;

private:
    // An object type's value from its attributes.
    Value constructedObject(Context& ctx) const;
};

// Runs a call with its arguments: IN values, and OUT / IN OUT storage written back after the call.
Value callSubprogram(Context& ctx, const Subprogram& target, Frame* up, const std::vector<Argument>& args, int line);

// What a call asks for: a function in an expression, a procedure as a statement of its own.
enum class CallKind { Any, Function, Procedure };

// The overload a call's arguments fit by number and names, or null; of several, the one whose parameters' types
// the arguments' types (as far as they show without running them, and for a call resolved while the block runs,
// the types of the values its binds hold) fit best. A procedure and a function of the same name and parameters are
// told apart by the kind of call; an overload of the other kind is taken when no overload of the kind fits.
const Subprogram* pickOverload(const std::vector<Subprogram*>& overloads, const std::vector<Argument>& args,
    CallKind kind = CallKind::Any, Context* running = nullptr);

// Whether two headings declare the same subprogram: its kind and its parameters' names and types.
bool sameHeading(const Subprogram& a, const Subprogram& b);

// Matches call arguments to parameters by position and name; -1 for an argument that fits no parameter.
std::vector<int> matchArguments(const Subprogram& target, const std::vector<Argument>& args);

} // namespace platform::db::embedded::plsql
