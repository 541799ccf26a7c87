#pragma once

#include "platform/db/backend.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/plsql/value.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace platform::db::embedded::plsql {

class Context;
struct Frame;
struct Subprogram;
struct CursorDecl;

// A declared PL/SQL type with its constraints.
struct TypeSpec
{
    enum class Kind { Any, Number, Integer, Text, Date, Boolean, Bytes, Record, Collection, RefCursor };
    Kind kind = Kind::Any;
    QString name; // as written, for messages and the dictionary
    int length = 0; // most characters of a text, 0 for no limit
    int precision = 0; // 0 for none
    int scale = -1; // -1 for none
    int fraction = -1; // digits of a TIMESTAMP's fraction of a second; -1 for a DATE, which keeps none
    bool notNull = false;
    bool blankPadded = false; // CHAR
    bool lob = false; // CLOB, NCLOB, BLOB: a value keeps the locator of the row it was read from
    QString declaredIn; // OWNER.PACKAGE of a record or collection type declared in a package
    std::shared_ptr<struct RecordType> record;
    std::shared_ptr<struct CollectionType> collection;
};

struct RecordType
{
    std::shared_ptr<const QStringList> names;
    std::vector<TypeSpec> fields;
    QString objectType; // OWNER.NAME of a schema object type: its values are atomically NULL until constructed
};

struct CollectionType
{
    Collection::Kind kind = Collection::Kind::Nested;
    qint64 limit = 0;
    bool textKeys = false;
    TypeSpec element;
    QString schemaType; // OWNER.NAME of a collection type of the schema, whose values SQL keeps in their stored form
};

// The value a variable of the type starts with: NULL, or a record of NULL fields, or an empty associative array.
Value initialValue(const TypeSpec& type);
// The value converted to the type, with its constraints checked (ORA-06502).
Value coerce(Value v, const TypeSpec& type, Context& ctx);
// Assigns a number of the short form to a variable of a NUMBER type that holds a number or NULL, in place and checked
// as coerce checks it; false, leaving the variable alone, where coerce has to make the value.
bool assignShortNumber(Value& variable, const ShortNumber& n, const TypeSpec& type);
// Whether a variable of the type takes a whole number of 64 bits as it is, without conversion or checks.
bool keepsWholeNumbers(const TypeSpec& type);
// A whole number in an integer type: SIMPLE_INTEGER wraps around at 32 bits, PLS_INTEGER and BINARY_INTEGER
// overflow there (ORA-01426); the other integer types hold any whole number.
qint64 fittedInteger(qint64 whole, const TypeSpec& type);
// A value as text the way implicit conversion shows it: dates in the session's date format.
QString implicitText(const Value& v, Context& ctx);

// ---- expressions ----------------------------------------------------------------------------------------------------

struct Node
{
    int line = 0;
    int column = 0;
};

struct Expr : Node
{
    virtual ~Expr() = default;
    virtual Value eval(Context& ctx) const = 0;
    // The storage an assignment writes to; null for an expression that is no variable.
    virtual Value* locate(Context&) const { return nullptr; }
    // The value itself where it is kept (a constant, a local variable), read without a copy; null otherwise.
    virtual const Value* peek(Context&) const { return nullptr; }
    // The value as a whole number of 64 bits, worked out without building a Value; false when it is no such number
    // (NULL, a fraction, text, an overflow) or the expression has no such form. It evaluates nothing that changes
    // anything, so the caller may evaluate the expression again with eval.
    virtual bool wholeNumber(Context&, qint64&) const { return false; }
    // The value as a number of the short form (sql/number/shortnumber.h), worked out in machine words without
    // building a Value; false, as for wholeNumber, when it is no such number or the expression has no such form.
    virtual bool shortForm(Context&, ShortNumber&) const { return false; }
    // The operands of a division evaluated as numbers of the short form; false for any other expression, or operands
    // of another form. It evaluates nothing that changes anything.
    virtual bool shortQuotientOperands(Context&, ScaledNumber&, ScaledNumber&) const { return false; }
    // Whether evaluating it may change a variable (it calls a subprogram, runs SQL ...): an operand read in place
    // before it would then see the change.
    virtual bool mayChangeVariables() const { return true; }
    // The declared type of a variable, where assignments must respect it.
    virtual const TypeSpec* declaredType() const { return nullptr; }
};
using ExprPtr = std::unique_ptr<Expr>;

// A declared exception: predefined ones carry their error number.
struct ExceptionDecl
{
    QString name;
    int code = 0; // 0 for a user-defined exception without a number (SQLCODE 1); PRAGMA EXCEPTION_INIT gives one
};

// A PL/SQL exception in flight.
struct Raised
{
    int code = 0;
    QString message; // the whole first line, "ORA-01403: no data found"
    const ExceptionDecl* user = nullptr; // a user-defined exception without a number
    QStringList backtrace; // "ORA-06512: at ..." lines, innermost first
};

// ---- statements -----------------------------------------------------------------------------------------------------

enum class Flow { Next, Exit, Continue, Return, Goto };

struct Stmt : Node
{
    virtual ~Stmt() = default;
    virtual Flow exec(Context& ctx) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using StmtList = std::vector<StmtPtr>;

Flow runList(const StmtList& list, Context& ctx);

struct Handler
{
    std::vector<const ExceptionDecl*> exceptions; // empty for WHEN OTHERS
    std::vector<int> codes; // the numbers the named exceptions stand for
    bool others = false;
    StmtList body;
};

// A variable's declaration as the block runs it: its slot, type and initial value.
struct VariableInit
{
    int slot = 0;
    TypeSpec type;
    ExprPtr initial;
    bool constant = false;
};

// A named parameter of a subprogram.
struct Parameter
{
    QString name;
    enum class Mode { In, Out, InOut } mode = Mode::In;
    TypeSpec type;
    ExprPtr defaultValue;
    int slot = 0;
};

// A variable or parameter by name, for a debugger reading and changing a frame.
struct NamedSlot
{
    QString name;
    int slot = 0;
    TypeSpec type;
    bool constant = false;
};

// A procedure, function, anonymous block, trigger body or package initialisation: its own frame of locals.
struct Subprogram
{
    QString name; // upper-cased; empty for an anonymous block
    QString unitName; // "SCOTT.PKG" for backtraces; empty for an anonymous block
    QString unitType; // PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY ...; empty for an anonymous block
    std::vector<NamedSlot> variables; // in declaration order
    bool isFunction = false;
    TypeSpec returnType;
    std::vector<Parameter> parameters;
    int slotCount = 0;
    int depth = 0; // nesting level of frames (0 for a unit's top)
    StmtPtr body; // a block
    int line = 0;
    int column = 0;
    bool declaredOnly = false; // a forward declaration or package head entry
    bool constructor = false; // an object type's constructor: SELF comes in blank and goes back as the result
    bool deterministic = false;
    bool pipelined = false;
    int pipeSlot = -1; // a pipelined function's rows so far, which it returns
    bool parallelEnabled = false;
    bool resultCache = false;
    bool autonomous = false; // PRAGMA AUTONOMOUS_TRANSACTION: runs in a transaction of its own
    const Subprogram* definition = nullptr; // where a forward declaration is defined
};

} // namespace platform::db::embedded::plsql
