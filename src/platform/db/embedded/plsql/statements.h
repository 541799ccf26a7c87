#pragma once

#include "platform/db/embedded/plsql/expressions.h"

namespace platform::db::embedded::plsql {

class Host;

// Where the LOBs a statement reads from table columns live: the column each select or RETURNING item reads as it
// stands (empty for any other expression, "*" alone for every column) and whether the statement locks the rows
// (FOR UPDATE, or the DML of RETURNING), which writes through the locators need.
struct LobColumns
{
    QStringList columns;
    bool locksRows = false;

    // Gives the LOB values of a row read from the row of that ROWID their locators.
    void locate(std::vector<Value>& row, const std::vector<ColumnInfo>& columns, const QString& rowid) const;
};

// A SQL statement inside PL/SQL: its text for the session (INTO clauses taken out) and the PL/SQL values its
// names may stand for. The session's translator asks for a name only when no column of the statement has it,
// so columns win over variables as in Oracle.
struct SqlText
{
    QString sql;
    std::vector<std::pair<QString, ExprPtr>> variables; // dotted name -> value
    QStringList tables; // OWNER.NAME of the tables and views it names
    // A query of one table that reads LOB columns of it: the query carries its rows' ROWID as a hidden last column
    // and the LOBs it fetches come with their locators.
    std::shared_ptr<const LobColumns> lobs;
};

struct NullStmt : Stmt
{
    Flow exec(Context& ctx) const override;
};

struct AssignStmt : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Context& ctx) const override;
};

// A procedure call or a collection method used as a statement.
struct CallStmt : Stmt
{
    ExprPtr call;
    Flow exec(Context& ctx) const override;
};

struct CollectionChangeStmt : Stmt
{
    ExprPtr collection;
    QString method; // EXTEND, DELETE, TRIM
    std::vector<ExprPtr> args;
    Flow exec(Context& ctx) const override;
};

struct IfStmt : Stmt
{
    std::vector<std::pair<ExprPtr, StmtList>> branches;
    StmtList otherwise;
    Flow exec(Context& ctx) const override;
};

struct CaseStmt : Stmt
{
    ExprPtr operand;
    std::vector<std::pair<ExprPtr, StmtList>> whens;
    StmtList otherwise;
    bool hasElse = false;
    Flow exec(Context& ctx) const override;
};

struct LoopBase : Stmt
{
    int label = 0; // 0 when unlabelled
    StmtList body;
    // Runs the body once; false when the loop must stop.
    bool turn(Context& ctx, Flow& result) const;
};

struct LoopStmt : LoopBase
{
    ExprPtr whileCondition; // null for a basic loop
    Flow exec(Context& ctx) const override;
};

struct ForStmt : LoopBase
{
    int slot = 0;
    int depth = 0;
    bool reverse = false;
    ExprPtr low;
    ExprPtr high;
    Flow exec(Context& ctx) const override;
};

struct CursorDecl;

// A declared cursor a statement names: one of the unit, or one a package's head declares, found in the package's
// state of the session when it runs.
struct DeclaredCursor
{
    const CursorDecl* local = nullptr;
    QString package; // OWNER.NAME
    QString name;
    explicit operator bool() const { return local || !package.isEmpty(); }
    // The declaration and the frame that keeps its state and parameters.
    std::pair<const CursorDecl*, Frame*> find(Context& ctx) const;
};

// FOR r IN cursor | (query) LOOP
struct CursorForStmt : LoopBase
{
    int slot = 0; // the record
    int depth = 0;
    DeclaredCursor cursor;
    std::vector<ExprPtr> cursorArgs;
    std::unique_ptr<SqlText> query;
    Flow exec(Context& ctx) const override;
};

struct ExitStmt : Stmt
{
    bool isContinue = false;
    int label = 0;
    ExprPtr when;
    Flow exec(Context& ctx) const override;
};

// PIPE ROW (value): a row of a pipelined function's result.
struct PipeRowStmt : Stmt
{
    int depth = 0;
    int slot = 0;
    TypeSpec element;
    ExprPtr value;
    Flow exec(Context& ctx) const override;
};

struct ReturnStmt : Stmt
{
    ExprPtr value;
    Flow exec(Context& ctx) const override;
};

struct GotoStmt : Stmt
{
    int label = 0;
    Flow exec(Context& ctx) const override;
};

struct LabelStmt : Stmt
{
    int label = 0;
    Flow exec(Context&) const override { return Flow::Next; }
};

struct RaiseStmt : Stmt
{
    const ExceptionDecl* exception = nullptr; // null: re-raise the exception being handled
    Flow exec(Context& ctx) const override;
};

struct BlockStmt : Stmt
{
    int label = 0;
    std::vector<VariableInit> declarations;
    StmtList body;
    std::vector<Handler> handlers;
    Flow exec(Context& ctx) const override;
};

// A SQL statement run through the session: a query with INTO, DML, COMMIT, ROLLBACK ...
struct SqlStmt : Stmt
{
    SqlText text;
    std::vector<ExprPtr> into; // SELECT ... INTO targets
    bool bulk = false; // BULK COLLECT INTO
    bool isQuery = false;
    std::vector<ExprPtr> returningInto;
    bool returningBulk = false;
    QStringList returningTable; // the DML's target for RETURNING
    // RETURNING reads the rows: an UPDATE's ROWIDs or a DELETE's values before the change, then the values of an
    // inserted or updated row by ROWID (:KL$RID).
    std::unique_ptr<SqlText> rowsBefore;
    std::unique_ptr<SqlText> returningRow;
    LobColumns returningLobs; // the LOBs RETURNING reads keep the locator of their changed row
    Flow exec(Context& ctx) const override;

private:
    Flow execReturning(Context& ctx) const;
};

// EXECUTE IMMEDIATE text [INTO ...] [USING ...]
struct ExecuteImmediateStmt : Stmt
{
    ExprPtr text;
    std::vector<ExprPtr> into;
    bool bulk = false;
    std::vector<std::pair<ExprPtr, Parameter::Mode>> usingArgs;
    Flow exec(Context& ctx) const override;
};

// CURSOR c [(params)] IS query
struct CursorDecl
{
    QString name;
    int depth = 0;
    int stateSlot = 0; // holds the open cursor
    std::vector<Parameter> parameters;
    SqlText query;
};

struct OpenStmt : Stmt
{
    DeclaredCursor cursor;
    std::vector<ExprPtr> args;
    ExprPtr refCursor; // OPEN rc FOR ...
    std::unique_ptr<SqlText> query; // static query of OPEN FOR
    ExprPtr dynamicQuery; // OPEN rc FOR string
    std::vector<ExprPtr> usingArgs;
    Flow exec(Context& ctx) const override;
};

struct FetchStmt : Stmt
{
    ExprPtr cursor; // evaluates to the cursor's state slot
    std::vector<ExprPtr> into;
    bool bulk = false;
    ExprPtr limit;
    Flow exec(Context& ctx) const override;
};

struct CloseStmt : Stmt
{
    ExprPtr cursor;
    Flow exec(Context& ctx) const override;
};

// FORALL i IN low .. high statement
struct ForallStmt : Stmt
{
    int slot = 0;
    int depth = 0;
    ExprPtr low;
    ExprPtr high;
    ExprPtr indicesOf; // INDICES OF collection [BETWEEN low AND high], or VALUES OF collection
    bool valuesOf = false;
    bool saveExceptions = false;
    StmtPtr statement;
    Flow exec(Context& ctx) const override;
};

// The cursor state a cursor name stands for.
struct CursorRefExpr : Expr
{
    DeclaredCursor cursor;
    Value eval(Context& ctx) const override;
    Value* locate(Context& ctx) const override;
};

// WHERE CURRENT OF cursor: the ROWID of the row the cursor fetched last (its query reads one table FOR UPDATE).
struct CurrentRowExpr : Expr
{
    DeclaredCursor cursor;
    Value eval(Context& ctx) const override;
};

// Opens a declared cursor with its arguments (evaluated in the caller's frame): its parameters are set and its query
// runs in the frame it was declared in, whose state slot keeps it (ORA-06511 when it is open).
std::shared_ptr<OpenCursor> openDeclared(Context& ctx, const DeclaredCursor& cursor, const std::vector<ExprPtr>& args);
// Opens a query for a cursor: its rows read through the session.
std::shared_ptr<OpenCursor> openQuery(Context& ctx, const SqlText& query, std::vector<BindValue> extra = {});
// The next row of a cursor into targets (a record or a list of variables); false at the end.
bool fetchInto(Context& ctx, OpenCursor& cursor, const std::vector<ExprPtr>& into, int line);
// Stores a row in the targets: one record takes all columns, otherwise one target per column.
void storeRow(Context& ctx, const std::vector<Value>& row, const std::shared_ptr<const QStringList>& names,
    const std::vector<ExprPtr>& into);
// Runs a SQL text with the PL/SQL values its names stand for.
std::unique_ptr<Cursor> runSqlText(Context& ctx, const SqlText& text, const std::vector<BindValue>& extra = {});
// The bind names of a dynamic statement in order of first use.
QStringList placeholdersOf(const QString& sql);
// The statement with its placeholders named by their place (KL$P1, KL$P2 ...), as SQL binds them by position.
QString numberedPlaceholders(const QString& sql, QStringList& names);
// Whether a dynamic statement is DML with RETURNING ... INTO.
bool returnsInto(const QString& sql);
// The tables a dynamic statement names after FROM, JOIN, INTO or UPDATE, as OWNER.NAME.
QStringList tablesNamed(Host& host, const QString& sql);
// The error of a failed SQL statement as a PL/SQL exception.
[[noreturn]] void rethrowAsRaised(const DatabaseError& e);

} // namespace platform::db::embedded::plsql
