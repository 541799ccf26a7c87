/*
 * Turns the source text of one PL/SQL unit (an anonymous block, subprogram, package, type or
 * trigger) into a CompiledUnit holding trees of statement and expression nodes. Recursive-descent
 * methods share one token position, m_in: declarations fill the current scope with symbols and
 * frame slots, statements call the expression readers, and names resolve through the scopes, then
 * the built-in packages and functions, then the host's catalog. A syntax error is thrown and ends
 * the reading, while a semantic error is added to the unit and reading goes on. Embedded SQL is
 * copied as text with the PL/SQL values it may read listed beside it. The SQL helpers move the
 * token position about, so their callers rewind it before reading on. Heads of other packages and
 * types are compiled on demand through compileUnit, which starts a separate Compiler.
 */
#include "platform/db/embedded/plsql/compiler.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/nestedtableoperators.h"
#include "platform/db/embedded/plsql/objectvalues.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/interval.h"
#include "platform/db/embedded/sql/intervaltranslation.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace platform::db::embedded::plsql {

namespace {

// A syntax error: compiling stops at the first one, as Oracle reports one PLS-00103 and gives up.
struct SyntaxError
{
    CompileError error;
};

// One level of visible names, linked to the level around it. A nested block opens its own Scope
// but keeps the owner of the one outside, so its variables take slots in the same frame; a
// subprogram's scope brings a new owner and with it a new frame.
struct Scope
{
    QHash<QString, Symbol> names;
    Scope* parent = nullptr;
    // The subprogram whose frame holds the slots of what is declared here. The root scope has none
    // until the unit's compile method sets it, which must happen before the first declare or
    // newSlot.
    Subprogram* owner = nullptr;
};

// One of two overloads that let joinedSqlText mix literal pieces with texts built by sqlText; a
// literal brings no variables.
void appendSqlText(SqlText& to, const QString& literal)
{
    to.sql += literal;
}

// Consumes the part, which must not be null: its variables are moved out and it is freed on
// return. The SQL and the variables are what is carried over, which is why queryText sets lobs on
// the joined text itself.
void appendSqlText(SqlText& to, std::unique_ptr<SqlText> part)
{
    to.sql += part->sql;
    for (auto& variable : part->variables)
        to.variables.push_back(std::move(variable));
}

// One SQL text of literal pieces and SQL texts with their variables.
template <typename... Parts> std::unique_ptr<SqlText> joinedSqlText(Parts&&... parts)
{
    // The fold below appends the parts from left to right. The arguments of a call may still be
    // evaluated in another order, so each sqlText argument has to set its own token position, and
    // the KL$Vn numbers in the joined text need not rise from left to right.
    auto joined = std::make_unique<SqlText>();
    (appendSqlText(*joined, std::forward<Parts>(parts)), ...);
    return joined;
}

// The predefined exceptions of package STANDARD.
const QHash<QString, int>& predefinedExceptions()
{
    // Codes are stored as positive numbers, the same sign EXCEPTION_INIT leaves in
    // ExceptionDecl::code, so a user exception and a predefined one can be compared by number. The
    // table is built on first use and shared by later compiles.
    static const QHash<QString, int> list = { { "NO_DATA_FOUND", 1403 }, { "TOO_MANY_ROWS", 1422 },
        { "ZERO_DIVIDE", 1476 }, { "VALUE_ERROR", 6502 }, { "INVALID_NUMBER", 1722 }, { "DUP_VAL_ON_INDEX", 1 },
        { "CURSOR_ALREADY_OPEN", 6511 }, { "INVALID_CURSOR", 1001 }, { "CASE_NOT_FOUND", 6592 },
        { "COLLECTION_IS_NULL", 6531 }, { "SUBSCRIPT_BEYOND_COUNT", 6533 }, { "SUBSCRIPT_OUTSIDE_LIMIT", 6532 },
        { "ACCESS_INTO_NULL", 6530 }, { "LOGIN_DENIED", 1017 }, { "NOT_LOGGED_ON", 1012 }, { "PROGRAM_ERROR", 6501 },
        { "STORAGE_ERROR", 6500 }, { "TIMEOUT_ON_RESOURCE", 51 }, { "ROWTYPE_MISMATCH", 6504 },
        { "SELF_IS_NULL", 30625 }, { "SYS_INVALID_ROWID", 1410 } };
    return list;
}

// The type whose head or body is compiled, under a key no identifier takes.
QString selfTypeKey()
{
    return QStringLiteral(" TYPE");
}

// One compile of one text. The object holds the token position, the scopes and the unit being
// built and does not reset them, so it serves for a single call of compile.
class Compiler
{
public:
    Compiler(const QString& text, const QString& owner, Host* host)
        : m_text(text)
        , m_in(text, tokenize(text))
        , m_host(host)
        , m_unit(std::make_shared<CompiledUnit>())
    {
        m_unit->owner = owner;
        // Records the offset at which each line begins, for textLocation. The text "A\nBC\n" gives
        // the starts 0, 2 and 5; the last one is the empty line after the final line break, where
        // an end-of-file error may fall.
        qsizetype start = 0;
        m_lineStarts.push_back(0);
        while ((start = text.indexOf(u'\n', start)) >= 0)
            m_lineStarts.push_back(++start);
    }

    // Picks the unit method by the first word of the text and returns the unit even when it has
    // errors, so a caller has to look at the errors or valid() before using the trees. The head is
    // needed for the body of a package or type and is null otherwise.
    std::shared_ptr<CompiledUnit> compile(const CompiledUnit* packageHead);

private:
    // ---- positions and errors ----
    std::pair<int, int> textLocation(qsizetype pos) const
    {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos);
        const int line = int(it - m_lineStarts.begin());
        return { line, int(pos - m_lineStarts[size_t(line - 1)]) + 1 };
    }
    // A trigger's lines count from its block (DECLARE or BEGIN is line 1, its column 1), as the dictionary and the
    // error stack show them.
    std::pair<int, int> location(qsizetype pos) const
    {
        const auto [line, column] = textLocation(pos);
        // m_blockStart stays -1 until compileBlockUnit has read a trigger's heading, so other
        // units and the heading itself count from the start of the text.
        if (m_blockStart < 0 || pos < m_blockStart)
            return { line, column };
        const auto [firstLine, firstColumn] = textLocation(m_blockStart);
        return { line - firstLine + 1, line == firstLine ? column - firstColumn + 1 : column };
    }
    // Works for whatever has a line and a column, so subprograms and blocks are placed the same
    // way as expression nodes.
    template <typename N> N* at(N* node, const Token& t)
    {
        std::tie(node->line, node->column) = location(t.pos);
        return node;
    }
    // A new node placed at the token. Owned from the start, so that a syntax error thrown while its parts are
    // read frees it.
    template <typename N> std::unique_ptr<N> node(const Token& t)
    {
        auto n = std::make_unique<N>();
        at(n.get(), t);
        return n;
    }
    // A [NOT] LIKE, BETWEEN or IN test of `value`, its other operands still to be read.
    template <typename N> std::unique_ptr<N> testNode(const Token& t, bool negated, ExprPtr value)
    {
        auto e = node<N>(t);
        e->negated = negated;
        e->value = std::move(value);
        return e;
    }
    // Reports the token about to be read, so callers must not take the offending token first. The
    // throw unwinds to compile, which records the error; nothing after it in the text is read.
    [[noreturn]] void syntaxError(const QString& expecting) const
    {
        const Token& t = m_in.peek();
        // A string token's text comes without its quotes, so they are put back for the message.
        // Other tokens are cut out of the source, which shows them as they were written.
        const QString symbol = t.type == TokenType::End ? QStringLiteral("end-of-file")
            : t.type == TokenType::String               ? u'\'' + t.text + u'\''
                                                        : m_text.mid(t.pos, t.end - t.pos);
        CompileError e;
        // At the end of the text there is no token to point at, so the error is placed just past
        // the last character.
        std::tie(e.line, e.column) = location(t.type == TokenType::End ? m_text.size() : t.pos);
        e.number = 103;
        e.text
            = QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting one of the following:\n\n   %2")
                  .arg(symbol, expecting);
        throw SyntaxError { e };
    }
    // Expressions and statements nest at most this deep, and one expression chains at most so many operators
    // (a chain makes a tree as deep as it is long), which bounds the stack compiling and running them use.
    static constexpr int kMaxNesting = 255;
    // Counted per nesting level by makeBinary; see Nesting for how the count is set aside.
    static constexpr int kMaxOperators = 4096;
    // Guard held while one nested construct is read: a statement, an expression, a NOT or a sign.
    // It sets the outer operator count aside and starts a new one, so in a + (b + c) + d the inner
    // expression counts 1 and the outer one 2, not 3.
    class Nesting
    {
    public:
        explicit Nesting(Compiler& compiler)
            : m_compiler(compiler)
            , m_outerOperators(compiler.m_operators)
        {
            // Checked before the count goes up: a constructor that throws runs no destructor, so a
            // count raised first would stay raised.
            if (m_compiler.m_nesting >= kMaxNesting)
                m_compiler.tooDeep();
            ++m_compiler.m_nesting;
            m_compiler.m_operators = 0;
        }
        ~Nesting()
        {
            --m_compiler.m_nesting;
            m_compiler.m_operators = m_outerOperators;
        }
        // A copy would lower the nesting count twice when both guards end.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Compiler& m_compiler;
        int m_outerOperators;
    };
    // Ends the compile like a syntax error, but with PLS-00102. Both limits, nesting and
    // operators, end here.
    [[noreturn]] void tooDeep() const
    {
        CompileError e;
        std::tie(e.line, e.column) = location(m_in.peek().pos);
        e.number = 102;
        e.text = QStringLiteral("PLS-00102: parser stack overflow because nesting is too deep");
        throw SyntaxError { e };
    }
    // Records the error and returns, so one compile can report several. The caller still has to
    // hand back a usable node or type, since the methods above it go on building the tree.
    void semanticError(const Token& t, int number, const QString& text)
    {
        CompileError e;
        std::tie(e.line, e.column) = location(t.pos);
        e.number = number;
        // The number is padded to five digits: 201 gives PLS-00201.
        e.text = QStringLiteral("PLS-%1: %2").arg(number, 5, 10, QLatin1Char('0')).arg(text);
        m_unit->errors.push_back(e);
    }
    void undeclared(const Token& t, const QString& name)
    {
        semanticError(t, 201, QStringLiteral("identifier '%1' must be declared").arg(name));
    }
    // The word serves both as what is looked for and as the expectation named in the error.
    void expectWord(const char* word)
    {
        if (!m_in.acceptWord(QString::fromLatin1(word)))
            syntaxError(QLatin1String(word));
    }
    void expectSymbol(const char* symbol)
    {
        if (!m_in.acceptSymbol(QString::fromLatin1(symbol)))
            syntaxError(QLatin1String(symbol));
    }
    // Keywords can count as names as well, so a caller that must stop at one tests for it
    // beforehand, as exitStatement does for WHEN.
    QString expectName()
    {
        if (!m_in.peek().isName())
            syntaxError(QStringLiteral("an identifier"));
        return m_in.take().text;
    }

    // ---- scopes ----
    Symbol* lookup(const QString& name)
    {
        // The search goes from the innermost scope outwards, so an inner declaration hides an
        // outer one. The result points into the scope's hash and may not survive a later declare
        // in that scope: copy what is needed before declaring more.
        for (Scope* s = m_scope; s; s = s->parent) {
            auto it = s->names.find(name);
            if (it != s->names.end())
                return &it.value();
        }
        return nullptr;
    }
    // Puts a symbol into the current scope and returns the stored copy. Parameters, loop counters
    // and cursor parameters pass through here as well as declared variables.
    Symbol& declare(const Token& at, const QString& name, Symbol symbol)
    {
        // Subprogram names are exempt because they may be overloaded; subprogramHeading adds to an
        // existing overload set itself. For another duplicate the error is recorded and the later
        // symbol replaces the earlier one, so reading goes on with the last declaration.
        if (m_scope->names.contains(name) && symbol.kind != Symbol::Kind::Subprograms)
            semanticError(at, 371, QStringLiteral("at most one declaration for '%1' is permitted").arg(name));
        // Depth counts subprogram frames, not blocks: the variables of a block nested in a
        // subprogram have that subprogram's depth.
        symbol.depth = m_scope->owner->depth;
        if (symbol.kind == Symbol::Kind::Variable)
            m_scope->owner->variables.push_back({ name, symbol.slot, symbol.type, symbol.constant });
        return m_scope->names[name] = std::move(symbol);
    }
    // Slots go up by one for each request and are not given back when a scope ends, so two blocks
    // side by side in one subprogram use different slots.
    int newSlot() { return m_scope->owner->slotCount++; }
    // Gives a label name its number on first sight, whether that is the label itself or a GOTO or
    // EXIT naming it, so a jump forward gets the number the label will have later. Numbers start
    // at 1 because 0 means no label, and a name keeps its number throughout the unit.
    int labelId(const QString& name)
    {
        auto it = m_labels.find(name);
        if (it == m_labels.end())
            it = m_labels.insert(name, int(m_labels.size()) + 1);
        return it.value();
    }

    // ---- units ----
    void compileBlockUnit();
    void compileCompoundTrigger(Subprogram* main);
    QString timingPoint();
    // The closing END [name]; of a unit, which nothing may follow.
    void expectUnitEnd();
    void compileSubprogramUnit(bool isFunction);
    // A package's head or body; `kind` PACKAGE, or TYPE for an object type's body.
    void compilePackage(bool body, const CompiledUnit* packageHead, const QString& kind = QStringLiteral("PACKAGE"));
    Subprogram* subprogramHeading(bool isFunction, bool nested);
    // A package's or type's initialisation, which its unit-level names belong to.
    Subprogram* unitMain();

    // ---- object types ----
    enum class MethodKind { None, Member, Static, Constructor };
    MethodKind m_methodKind = MethodKind::None; // of the method whose heading is being read
    bool m_notInstantiableMethod = false; // ... declared NOT INSTANTIABLE
    // An object type's head: its attributes as a record type, and its methods' headings as a package head has them.
    void compileObjectTypeHead();
    // [NOT] FINAL | INSTANTIABLE | OVERRIDING, MAP | ORDER, then MEMBER | STATIC | CONSTRUCTOR before a method's
    // PROCEDURE or FUNCTION in a type's head or body; None where no method starts.
    MethodKind methodPrefix();
    // The rest of a collection type's head: its kind and element type.
    void compileCollectionTypeHead(Subprogram* main);
    // After a type's head: [NOT] FINAL, INSTANTIABLE, PERSISTABLE and a ';', then only the ALTER TYPE statements
    // the source keeps. Other text, such as the next statement where a line break was lost, is a syntax error.
    void typeHeadEnd();
    // The ALTER TYPE statements a type's source keeps after its head: attributes and methods added, dropped or
    // changed in turn.
    void applyTypeAlterations(RecordType& record, QStringList& names);
    // The object or collection type a schema TYPE names as its head declares it; Any for an incomplete type.
    TypeSpec objectTypeOf(const ObjectRef& unit);
    // An attribute named without SELF in a member method or constructor; nullptr where the name is no attribute.
    ExprPtr selfAttribute(const Token& t);
    // object.method(...): the method of the object's type called with the object as SELF.
    ExprPtr methodCall(ExprPtr object, const TypeSpec& type, const Token& method);
    // A collection type's constructor: its elements.
    ExprPtr collectionConstructor(const Token& t, const TypeSpec& type, std::vector<Argument> args);
    // TYPE_NAME(...): the constructor the type's head declares for these arguments, or else the type's own.
    ExprPtr constructorCall(const Token& t, const TypeSpec& type, std::vector<Argument> args);
    // A member of an object type's head by name (`head` keeps another type's compiled head while it is used).
    const Symbol* typeMember(const QString& objectType, const QString& name, std::shared_ptr<CompiledUnit>& head);
    // Builds a read of a variable in a frame, for SELF among others. The node copies depth, slot
    // and type, so it does not depend on the symbol staying in place.
    ExprPtr variable(const Token& t, const Symbol& symbol);
    void subprogramBody(Subprogram* sub);
    // Makes a subprogram the definition of the forward or head declaration of the same heading.
    void defineDeclared(Subprogram* sub);

    // ---- declarations ----
    void declarations(BlockStmt* block, bool packageSpec);
    bool declaration(BlockStmt* block, bool packageSpec);
    TypeSpec parseType();
    // The type of a parameter or a return value.
    TypeSpec parseFormalType();
    TypeSpec typeNamed(const Token& first, const QStringList& parts);
    // A public member of a package's head named package.member or owner.package.member; null for none.
    const Symbol* packageMember(const QStringList& parts);
    void typeDeclaration();
    // TABLE OF ..., VARRAY (n) OF ..., with INDEX BY for an associative array.
    TypeSpec collectionType();
    void cursorDeclaration();
    std::vector<Parameter> parameterList(Subprogram* owner);

    // ---- statements ----
    // `unitOwner`: the subprogram whose outermost block this is, whose declarations may make it autonomous.
    std::unique_ptr<BlockStmt> block(int label, Subprogram* unitOwner = nullptr);
    StmtList statementsUntil(const QStringList& enders);
    StmtPtr statement();
    StmtPtr parseStatement();
    StmtPtr ifStatement(const Token& t);
    StmtPtr caseStatement(const Token& t);
    StmtPtr loopStatement(const Token& t, int label);
    StmtPtr forStatement(const Token& t, int label);
    StmtPtr exitStatement(const Token& t, bool isContinue);
    StmtPtr raiseStatement(const Token& t);
    StmtPtr sqlStatement(const Token& t);
    // UPDATE or DELETE ... WHERE CURRENT OF cursor: the row the cursor fetched last, by its ROWID; null for other
    // statements.
    std::unique_ptr<SqlText> currentRowText(size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip);
    // A static SQL statement naming what is neither a column nor a variable does not compile (ORA-00904).
    void checkStaticSql(const SqlText& text, const Token& verb, size_t from, size_t to);
    // The text of a DML statement that takes a record as its row, or null for any other statement.
    std::unique_ptr<SqlText> recordDmlText(
        const Token& verb, size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip);
    // The queries that read what RETURNING gives: the rows before the change, and a changed row by ROWID.
    void returningQueries(SqlStmt& s, const Token& verb, size_t from, size_t end, size_t valuesFrom, size_t valuesTo);
    // The text of a query [from, to); one that reads LOB columns of one table as they stand also fetches its rows'
    // ROWID, for the locators of the LOBs (SqlText::lobs).
    std::unique_ptr<SqlText> queryText(size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip = {});
    // The LOB columns of one table a query [from, to) with select items [from + 1, itemsTo) reads; none for
    // another query.
    std::shared_ptr<LobColumns> lobColumns(size_t from, size_t itemsTo, size_t to);
    // The column each item of a select or RETURNING list [from, to) reads as it stands, empty for any other
    // expression; "*" alone for every column.
    QStringList plainColumns(size_t from, size_t to);
    // The first of the words at the top level of tokens [from, to), or `to`.
    size_t topLevelWord(size_t from, size_t to, std::initializer_list<const char*> words);

    StmtPtr executeImmediate(const Token& t);
    // The cursor the next name declares (of the unit or a package's head), taken; empty, taking nothing, when the
    // name is no such cursor.
    DeclaredCursor declaredCursor();
    StmtPtr openStatement(const Token& t);
    StmtPtr fetchStatement(const Token& t);
    StmtPtr forallStatement(const Token& t);
    StmtPtr nameStatement(const Token& t);
    void loopEnd(int label);
    std::vector<Handler> handlers();
    std::vector<ExprPtr> targetList();

    // ---- SQL text ----
    // The text of tokens [from, to) with the PL/SQL names found in it; `skip` ranges are left out.
    std::unique_ptr<SqlText> sqlText(size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip = {});
    // What the unit's SQL and anchored types name goes into its dependencies: a table name at a token, or a name.
    QString noteReference(size_t at);
    QString noteReference(const QStringList& name);
    ExprPtr sequencePseudocolumn(const Token& t, const QStringList& parts, bool hasArgs);
    static bool endsFromList(const Token& t);
    size_t statementEnd(size_t from);

    // ---- expressions ----
    ExprPtr expression();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr collectionCondition(const Token& t, ExprPtr left, bool negated);
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr power();
    ExprPtr atTimeZone(ExprPtr value);
    ExprPtr primary();
    ExprPtr caseExpression(const Token& t, bool statementForm);
    ExprPtr nameExpression(bool allowUnresolved = false);
    std::vector<Argument> arguments();
    ExprPtr variableChain(ExprPtr base, const Symbol& symbol, std::vector<Argument>& pendingArgs);
    ExprPtr treatExpression();
    QString intervalFields();
    ExprPtr extractExpression();
    ExprPtr resultChain(ExprPtr call);
    ExprPtr makeBinary(BinaryExpr::Op op, ExprPtr l, ExprPtr r, const Token& t);
    ExprPtr comparisonOf(BinaryExpr::Op op, ExprPtr l, ExprPtr r, const Token& t);
    // Operands of `operand` joined left to right by the keyword operator `word`.
    ExprPtr keywordChain(QStringView word, BinaryExpr::Op op, ExprPtr (Compiler::*operand)());
    ExprPtr callOf(const Token& t, const QStringList& parts, std::vector<Argument> args, bool hasArgs);

    // Kept beside the tokens because SQL text and error messages are cut from the source by token
    // offsets.
    QString m_text;
    TokenStream m_in;
    // Null when a text is compiled without a catalog, as typeNamed does to read a column's type.
    // Names that lie outside the text then stay unresolved.
    Host* m_host;
    std::shared_ptr<CompiledUnit> m_unit;
    std::vector<qsizetype> m_lineStarts;
    // The innermost scope; pushScope and popScope move it.
    Scope* m_scope = nullptr;
    // Owns the scopes until the compile is over. popScope just steps outwards and frees nothing.
    std::vector<std::unique_ptr<Scope>> m_scopes;
    QHash<QString, int> m_labels;
    std::vector<StmtList*> m_pendingLoops;
    const CompiledUnit* m_packageHead = nullptr;
    // Set for a trigger, where sqlText takes :NEW.column and :OLD.column as values of the row.
    bool m_inTrigger = false;
    // The offset of a trigger's DECLARE, BEGIN or COMPOUND, from which location counts lines; -1
    // where there is none.
    qsizetype m_blockStart = -1;
    bool m_inTriggerWhen = false; // NEW and OLD are the rows without a colon
    bool m_inCompoundDeclarations = false; // a timing point ends them
    int m_nesting = 0;
    std::vector<std::shared_ptr<CompiledUnit>> m_packageHeads; // the heads packageMember read, kept while compiling
    int m_sqlValues = 0; // the PL/SQL values SQL statements read under names of their own ("KL$Vn")
    Subprogram* m_autonomousOwner = nullptr; // what PRAGMA AUTONOMOUS_TRANSACTION in the declarations now applies to
    int m_operators = 0; // binary operators of the expression being read

    friend struct ScopeGuard;
    // A null owner opens a block scope in the frame already in use; a subprogram as owner opens
    // the scope of a new frame.
    void pushScope(Subprogram* owner)
    {
        auto s = std::make_unique<Scope>();
        s->parent = m_scope;
        s->owner = owner ? owner : m_scope->owner;
        m_scope = s.get();
        m_scopes.push_back(std::move(s));
    }
    void popScope() { m_scope = m_scope->parent; }
};

// ---- units
// -----------------------------------------------------------------------------------------------------------

std::shared_ptr<CompiledUnit> Compiler::compile(const CompiledUnit* packageHead)
{
    m_packageHead = packageHead;
    // The root scope starts without an owner. Each unit method gives it one before reading
    // declarations, since slots and depths come from the owner.
    auto root = std::make_unique<Scope>();
    m_scope = root.get();
    m_scopes.push_back(std::move(root));
    try {
        // The reference is used again after the token has been taken, so it relies on tokens
        // staying where they are as the position moves.
        const Token& first = m_in.peek();
        if (first.isWord(u"PROCEDURE") || first.isWord(u"FUNCTION")) {
            m_in.take();
            compileSubprogramUnit(first.isWord(u"FUNCTION"));
        } else if (first.isWord(u"PACKAGE")) {
            // BODY decides how the rest is read: a body goes on from the head's names, a head
            // publishes its own.
            m_in.take();
            const bool body = m_in.acceptWord(u"BODY");
            compilePackage(body, packageHead);
        } else if (first.isWord(u"TYPE")) {
            m_in.take();
            if (m_in.acceptWord(u"BODY"))
                compilePackage(true, packageHead, QStringLiteral("TYPE"));
            else
                compileObjectTypeHead();
        } else if (first.isWord(u"TRIGGER")) {
            m_in.take();
            m_unit->type = QStringLiteral("TRIGGER");
            m_unit->name = expectName();
            // Of schema.name the last part is the unit's name; the owner came with the
            // constructor.
            if (m_in.acceptSymbol(u"."))
                m_unit->name = expectName();
            m_inTrigger = true;
            compileBlockUnit();
        } else {
            m_unit->type = QStringLiteral("BLOCK");
            compileBlockUnit();
        }
    } catch (const SyntaxError& e) {
        // What was built before the error stays in the unit, along with the semantic errors found
        // up to there.
        m_unit->errors.push_back(e.error);
    } catch (const DatabaseError& e) {
        // A lexical error of the text: an open literal or comment.
        CompileError error;
        std::tie(error.line, error.column) = location(m_in.peek().pos);
        error.number = 103;
        error.text = QStringLiteral("PLS-00103: ") + e.serverText();
        m_unit->errors.push_back(error);
    }
    // Sorting by line alone and keeping equal lines in the order found matters: a name error stays
    // ahead of the "Statement ignored" entry that statement adds for the same line.
    std::stable_sort(m_unit->errors.begin(), m_unit->errors.end(),
        [](const CompileError& a, const CompileError& b) { return a.line < b.line; });
    return m_unit;
}

// Compiles an anonymous block or a trigger. Both have one main subprogram that owns the root
// scope; a trigger first has its heading scanned for the table and the WHEN condition.
void Compiler::compileBlockUnit()
{
    auto main = std::make_unique<Subprogram>();
    Subprogram* sub = main.get();
    m_unit->subprograms.push_back(std::move(main));
    m_unit->main = sub;
    m_scope->owner = sub;
    if (m_inTrigger) {
        // A trigger's code names its unit, as a debugger reports it.
        sub->unitName = m_unit->owner + u'.' + m_unit->name;
        sub->unitType = m_unit->type;
        // The heading was checked by the DDL: only the WHEN condition matters here; the body starts at DECLARE
        // or BEGIN.
        while (!m_in.atEnd() && !m_in.peekWord(u"DECLARE") && !m_in.peekWord(u"BEGIN") && !m_in.peekWord(u"COMPOUND")) {
            // In ON owner.SCHEMA the word comes two tokens further on, hence the look at offset 2.
            // On continue the words stay unread and the loop steps over them one by one.
            if (m_in.acceptWord(u"ON") && m_in.peek().isName()) {
                // A trigger on a schema's or the database's events has no table.
                if (m_in.peekWord(u"SCHEMA") || m_in.peekWord(u"DATABASE") || m_in.peekWord(u"SCHEMA", 2))
                    continue;
                // Records the table as a dependency and leaves the position on its name, which the
                // loop then skips like the rest of the heading.
                m_unit->triggerTable = noteReference(m_in.position());
                continue;
            }
            if (m_in.acceptWord(u"WHEN") && m_in.acceptSymbol(u"(")) {
                // Inside the condition NEW and OLD are written without a colon. The flag is on
                // just for this expression, so in the body the same words are ordinary names.
                m_inTriggerWhen = true;
                m_unit->triggerWhen = expression();
                m_inTriggerWhen = false;
                expectSymbol(")");
                continue;
            }
            m_in.take();
        }
        // Set once the heading is behind, so that errors in the heading keep their place in the
        // whole text and later ones count from the block.
        m_blockStart = m_in.peek().pos;
    }
    if (m_inTrigger && m_in.acceptWord(u"COMPOUND")) {
        expectWord("TRIGGER");
        compileCompoundTrigger(sub);
        return;
    }
    int label = 0;
    // A label's brackets arrive as separate "<" and ">" tokens, two at each end.
    while (m_in.peekSymbol(u"<") && m_in.peekSymbol(u"<", 1)) {
        m_in.take();
        m_in.take();
        label = labelId(expectName());
        expectSymbol(">");
        expectSymbol(">");
    }
    const Token& t = m_in.peek();
    if (!t.isWord(u"DECLARE") && !t.isWord(u"BEGIN"))
        syntaxError(QStringLiteral("begin declare"));
    auto body = block(label, sub);
    at(sub, t);
    sub->body = std::move(body);
    m_in.acceptSymbol(u";");
    if (!m_in.atEnd())
        syntaxError(QStringLiteral("end-of-file"));
}

// COMPOUND TRIGGER declarations, then sections "timing-point IS BEGIN ... END timing-point;", then END.
void Compiler::compileCompoundTrigger(Subprogram* main)
{
    main->unitName = m_unit->owner + u'.' + m_unit->name;
    // The shared declarations become the body of the main subprogram, while each timing point
    // becomes a subprogram at depth 1. The sections therefore reach the shared variables as those
    // of an enclosing frame.
    auto shared = std::make_unique<BlockStmt>();
    at(shared.get(), m_in.peek());
    // Without this flag, declaration would read BEFORE, AFTER or INSTEAD as the name of a
    // variable. It is switched off again before the sections are read.
    m_inCompoundDeclarations = true;
    declarations(shared.get(), false);
    m_inCompoundDeclarations = false;
    main->body = std::move(shared);
    while (!m_in.peekWord(u"END")) {
        const Token start = m_in.peek();
        const QString point = timingPoint();
        expectWord("IS");
        auto owned = std::make_unique<Subprogram>();
        Subprogram* section = owned.get();
        m_unit->subprograms.push_back(std::move(owned));
        at(section, start);
        section->name = point;
        section->depth = 1;
        section->unitName = main->unitName;
        section->unitType = m_unit->type;
        // Sections are found by their timing point, so a second one for the same point is an
        // error.
        if (m_unit->timingPoints.contains(point))
            semanticError(start, 371, QStringLiteral("at most one declaration for '%1' is permitted").arg(point));
        pushScope(section);
        auto body = std::make_unique<BlockStmt>();
        at(body.get(), m_in.peek());
        expectWord("BEGIN");
        body->body = statementsUntil({ "END", "EXCEPTION" });
        if (m_in.acceptWord(u"EXCEPTION"))
            body->handlers = handlers();
        expectWord("END");
        // The END of a section must repeat its timing point in full; both are compared in the form
        // timingPoint builds.
        if (timingPoint() != point)
            syntaxError(point.toLower());
        expectSymbol(";");
        popScope();
        section->body = std::move(body);
        m_unit->timingPoints.insert(point, section);
    }
    expectUnitEnd();
}

// A name after END is skipped without being compared with the unit's name, and the closing
// semicolon may be left out.
void Compiler::expectUnitEnd()
{
    expectWord("END");
    if (m_in.peek().isName())
        m_in.take();
    m_in.acceptSymbol(u";");
    if (!m_in.atEnd())
        syntaxError(QStringLiteral("end-of-file"));
}

// Reads a timing point into one fixed spelling, such as "BEFORE EACH ROW" or "AFTER STATEMENT",
// whatever the spacing in the source. The result is the section's name, the key in timingPoints
// and what its END is checked against.
QString Compiler::timingPoint()
{
    QString point;
    if (m_in.acceptWord(u"BEFORE"))
        point = QStringLiteral("BEFORE");
    else if (m_in.acceptWord(u"AFTER"))
        point = QStringLiteral("AFTER");
    else if (m_in.acceptWord(u"INSTEAD")) {
        expectWord("OF");
        point = QStringLiteral("INSTEAD OF");
    } else
        syntaxError(QStringLiteral("before after instead end"));
    if (m_in.acceptWord(u"STATEMENT"))
        return point + QStringLiteral(" STATEMENT");
    expectWord("EACH");
    expectWord("ROW");
    return point + QStringLiteral(" EACH ROW");
}

// Compiles a stand-alone procedure or function. Its own name is not declared in a scope, so a call
// to itself is resolved like a call to another stored subprogram.
void Compiler::compileSubprogramUnit(bool isFunction)
{
    m_unit->type = isFunction ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
    auto holder = std::make_unique<Subprogram>();
    m_scope->owner = holder.get(); // the unit's top scope belongs to no frame of its own
    // subprogramHeading adds one to the owner's depth, so -1 here puts the unit's subprogram at
    // depth 0.
    holder->depth = -1;
    Subprogram* sub = subprogramHeading(isFunction, false);
    m_unit->name = sub->name;
    m_unit->main = sub;
    if (!m_in.acceptWord(u"IS") && !m_in.acceptWord(u"AS"))
        syntaxError(QStringLiteral("is as"));
    subprogramBody(sub);
    m_in.acceptSymbol(u";");
    if (!m_in.atEnd())
        syntaxError(QStringLiteral("end-of-file"));
    // The root scope still points to holder as its owner, so it is handed to the unit instead of
    // being freed here.
    m_unit->subprograms.push_back(std::move(holder));
}

// Copies the unit's type and name, so both must be set before the call.
Subprogram* Compiler::unitMain()
{
    auto init = std::make_unique<Subprogram>();
    Subprogram* main = init.get();
    m_unit->subprograms.push_back(std::move(init));
    m_unit->main = main;
    main->unitName = m_unit->owner + u'.' + m_unit->name;
    main->unitType = m_unit->type;
    m_scope->owner = main;
    return main;
}

// Reads a package head, a package body or a type body; they differ in what comes before the
// declarations and what is checked or published after them. The head of an object type goes
// through compileObjectTypeHead instead.
void Compiler::compilePackage(bool body, const CompiledUnit* packageHead, const QString& kind)
{
    // Gives "PACKAGE", "PACKAGE BODY" or "TYPE BODY". Other methods compare or test the start of
    // these strings, so their spelling matters.
    m_unit->type = body ? kind + QStringLiteral(" BODY") : kind;
    const QString name = expectName();
    m_unit->name = m_in.acceptSymbol(u".") ? expectName() : name;
    while (m_in.peekWord(u"AUTHID") || m_in.peekWord(u"ACCESSIBLE")) {
        // The word after AUTHID is looked at but not taken: the inner loop then skips to the next
        // clause or to IS or AS, which also passes over a list of accessors.
        if (m_in.take().isWord(u"AUTHID"))
            m_unit->invokerRights = m_in.peekWord(u"CURRENT_USER");
        while (!m_in.atEnd() && !m_in.peekWord(u"IS") && !m_in.peekWord(u"AS") && !m_in.peekWord(u"AUTHID")
            && !m_in.peekWord(u"ACCESSIBLE"))
            m_in.take();
    }
    if (!m_in.acceptWord(u"IS") && !m_in.acceptWord(u"AS"))
        syntaxError(QStringLiteral("is as"));
    Subprogram* main = unitMain();
    auto declarationsBlock = std::make_unique<BlockStmt>();
    // A body depends on its own head.
    if (body)
        m_unit->references.append(m_unit->owner + u'.' + m_unit->name);
    // The copied symbols hold the same overload, cursor and exception pointers as the head, so
    // defining a subprogram in the body marks the head's own declaration. The head therefore has
    // to stay alive as long as those pointers are used.
    if (body && packageHead) {
        // The body continues the head: its public names first, in the same locals.
        for (auto it = packageHead->publicNames.begin(); it != packageHead->publicNames.end(); ++it)
            m_scope->names.insert(it.key(), it.value());
        // The body's own variables take slots after the head's: with three variables in the head,
        // slots 0 to 2, the first one of the body gets slot 3.
        main->slotCount = packageHead->main ? packageHead->main->slotCount : 0;
    }
    declarations(declarationsBlock.get(), !body);
    if (!body) {
        // Published as a copy, and just the copy is marked with the package. That mark is what
        // makes nameExpression read a variable as a package variable instead of one in the running
        // frame.
        m_unit->publicNames = m_scope->names;
        for (auto& symbol : m_unit->publicNames)
            symbol.package = main->unitName;
    } else {
        // A heading from the head, or a forward declaration, that no body in this unit defined is
        // reported. The declaration may stand in the head's text, so the error is placed at the
        // body's current token. NOT INSTANTIABLE methods are not marked declaredOnly and so pass.
        for (auto& symbol : m_scope->names) {
            for (Subprogram* s : symbol.overloads) {
                if (s->declaredOnly && !s->definition)
                    semanticError(m_in.peek(), 323,
                        QStringLiteral("subprogram or cursor '%1' is declared in a package specification and must "
                                       "be defined in the package body")
                            .arg(s->name));
            }
        }
    }
    // The statements after BEGIN are the package's initialisation and share a block with its
    // declarations.
    if (body && m_in.acceptWord(u"BEGIN")) {
        declarationsBlock->body = statementsUntil({ "END", "EXCEPTION" });
        if (m_in.acceptWord(u"EXCEPTION"))
            declarationsBlock->handlers = handlers();
    }
    expectUnitEnd();
    main->body = std::move(declarationsBlock);
}

// Reads a name, parameters, return type and trailing clauses into a new Subprogram. A nested one
// is also declared in the current scope; a stand-alone one is not and may be written as
// owner.name. For methods, m_methodKind must be set beforehand and cleared afterwards, as it
// decides whether SELF is added.
Subprogram* Compiler::subprogramHeading(bool isFunction, bool nested)
{
    const Token& nameToken = m_in.peek();
    QString name = expectName();
    if (!nested && m_in.acceptSymbol(u"."))
        name = expectName();
    // The unit owns the subprogram from the start, so the raw pointers kept in scopes and overload
    // sets stay valid after this method returns.
    auto owned = std::make_unique<Subprogram>();
    Subprogram* sub = owned.get();
    m_unit->subprograms.push_back(std::move(owned));
    at(sub, nameToken);
    sub->name = name;
    sub->isFunction = isFunction;
    sub->depth = m_scope->owner->depth + 1;
    sub->unitName
        = m_unit->owner.isEmpty() || m_unit->type == u"BLOCK" ? QString() : m_unit->owner + u'.' + m_unit->name;
    // For a stand-alone subprogram the unit has no name yet, since the caller takes it from the
    // result, so the name just read is used.
    if (!nested)
        sub->unitName = m_unit->owner + u'.' + name;
    if (!sub->unitName.isEmpty())
        sub->unitType = m_unit->type;
    // The scope is there so that parameters take slots in the new frame. Their names are declared
    // later, by subprogramBody, so a default expression cannot see the other parameters.
    pushScope(sub);
    sub->parameters = parameterList(sub);
    popScope();
    const Symbol* self = m_methodKind == MethodKind::None ? nullptr : lookup(selfTypeKey());
    sub->constructor = m_methodKind == MethodKind::Constructor;
    // A SELF written out in a constructor's parameter list is passed in whatever mode was written;
    // subprogramBody still lets the body assign to it.
    if (sub->constructor && !sub->parameters.empty() && sub->parameters.front().name == u"SELF")
        sub->parameters.front().mode = Parameter::Mode::In;
    // SELF goes first in the list but takes the next free slot. With two written parameters in
    // slots 0 and 1, SELF is parameter 0 in slot 2, so a parameter's position and its slot must
    // not be taken for the same thing.
    if (self && m_methodKind != MethodKind::Static
        && (sub->parameters.empty() || sub->parameters.front().name != u"SELF")) {
        // A member function reads SELF and a member procedure changes it; a constructor fills in a blank one it is
        // given, which goes back as its result.
        Parameter p;
        p.name = QStringLiteral("SELF");
        p.mode = isFunction ? Parameter::Mode::In : Parameter::Mode::InOut;
        p.type = self->type;
        p.slot = sub->slotCount++;
        sub->parameters.insert(sub->parameters.begin(), std::move(p));
    }
    if (isFunction) {
        expectWord("RETURN");
        // RETURN SELF AS RESULT: the constructor's result has the type being compiled.
        if (self && sub->constructor && m_in.acceptWord(u"SELF")) {
            expectWord("AS");
            expectWord("RESULT");
            sub->returnType = self->type;
        } else {
            sub->returnType = parseFormalType();
        }
    }
    // The clauses may come in any order. For AUTHID the next word is taken before the old value is
    // considered, so it is consumed either way, and invoker rights once set are kept.
    for (;;) {
        if (m_in.acceptWord(u"DETERMINISTIC"))
            sub->deterministic = true;
        else if (m_in.acceptWord(u"PIPELINED"))
            sub->pipelined = true;
        else if (m_in.acceptWord(u"PARALLEL_ENABLE"))
            sub->parallelEnabled = true;
        else if (m_in.acceptWord(u"RESULT_CACHE"))
            sub->resultCache = true;
        else if (m_in.acceptWord(u"AUTHID"))
            m_unit->invokerRights = m_in.take().isWord(u"CURRENT_USER") || m_unit->invokerRights;
        else
            break;
    }
    // A slot for the rows the function pipes out. It stays negative for other subprograms, which
    // is how parseStatement tells where PIPE ROW is refused.
    if (sub->pipelined)
        sub->pipeSlot = sub->slotCount++;
    if (nested) {
        // Just the current scope is searched: a nested subprogram joins the overloads declared
        // beside it but hides one of the same name further out.
        Symbol* existing = m_scope->names.contains(name) ? &m_scope->names[name] : nullptr;
        if (existing && existing->kind == Symbol::Kind::Subprograms) {
            existing->overloads.push_back(sub);
        } else {
            Symbol symbol;
            symbol.kind = Symbol::Kind::Subprograms;
            symbol.overloads.push_back(sub);
            declare(nameToken, name, symbol);
        }
    }
    return sub;
}

// Called right after subprogramHeading, so the new subprogram is already in the overload set next
// to its declaration.
void Compiler::defineDeclared(Subprogram* sub)
{
    Symbol* existing = m_scope->names.contains(sub->name) ? &m_scope->names[sub->name] : nullptr;
    if (!existing || existing->kind != Symbol::Kind::Subprograms)
        return;
    // Takes the first declaration with the same heading that has no definition yet, so a
    // declaration is defined once. Where nothing matches, the subprogram stands as an overload of
    // its own.
    for (Subprogram* declared : existing->overloads) {
        if (declared->declaredOnly && !declared->definition && sameHeading(*declared, *sub)) {
            declared->definition = sub;
            return;
        }
    }
}

// Reads declarations, statements and handlers after IS or AS, up to END and an optional name,
// which is skipped without a check. The semicolon is left to the caller, because after a
// stand-alone unit it is optional.
void Compiler::subprogramBody(Subprogram* sub)
{
    pushScope(sub);
    for (Parameter& p : sub->parameters) {
        Symbol symbol;
        symbol.slot = p.slot;
        symbol.type = p.type;
        // An IN parameter cannot be assigned to. A constructor's SELF is the exception: it comes
        // in blank and the body fills it in.
        symbol.constant = p.mode == Parameter::Mode::In && !(sub->constructor && p.name == u"SELF");
        declare(m_in.peek(), p.name, symbol);
    }
    auto body = std::make_unique<BlockStmt>();
    at(body.get(), m_in.peek());
    Subprogram* const outerOwner = std::exchange(m_autonomousOwner, sub);
    declarations(body.get(), false);
    m_autonomousOwner = outerOwner;
    expectWord("BEGIN");
    body->body = statementsUntil({ "END", "EXCEPTION" });
    if (m_in.acceptWord(u"EXCEPTION"))
        body->handlers = handlers();
    expectWord("END");
    if (m_in.peek().isName() && !m_in.peekWord(u"END"))
        m_in.take();
    popScope();
    sub->body = std::move(body);
}

// Without an opening parenthesis there are no parameters; an empty pair of parentheses is a syntax
// error. Slots come from the given owner: the new subprogram, or for a cursor the frame it is
// declared in.
std::vector<Parameter> Compiler::parameterList(Subprogram* owner)
{
    std::vector<Parameter> params;
    if (!m_in.acceptSymbol(u"("))
        return params;
    do {
        Parameter p;
        p.name = expectName();
        if (m_in.acceptWord(u"IN")) {
            if (m_in.acceptWord(u"OUT"))
                p.mode = Parameter::Mode::InOut;
        } else if (m_in.acceptWord(u"OUT")) {
            p.mode = Parameter::Mode::Out;
        }
        // NOCOPY is accepted and leaves no mark on the parameter.
        m_in.acceptWord(u"NOCOPY");
        p.type = parseFormalType();
        if (m_in.acceptSymbol(u":=") || m_in.acceptWord(u"DEFAULT"))
            p.defaultValue = expression();
        p.slot = owner->slotCount++;
        params.push_back(std::move(p));
    } while (m_in.acceptSymbol(u","));
    expectSymbol(")");
    return params;
}

// ---- declarations
// ----------------------------------------------------------------------------------------------------

void Compiler::declarations(BlockStmt* block, bool packageSpec)
{
    while (declaration(block, packageSpec)) { }
}

// Reads one declaration and returns true, or returns false without taking anything at what ends
// the section: BEGIN, END, the end of the text, or a timing point in a compound trigger.
bool Compiler::declaration(BlockStmt* block, bool packageSpec)
{
    const Token t = m_in.peek();
    if (t.isWord(u"BEGIN") || t.isWord(u"END") || t.type == TokenType::End)
        return false;
    if (m_inCompoundDeclarations && (t.isWord(u"BEFORE") || t.isWord(u"AFTER") || t.isWord(u"INSTEAD")))
        return false;
    if (t.isWord(u"PRAGMA")) {
        m_in.take();
        const QString pragma = expectName();
        if (pragma == u"EXCEPTION_INIT") {
            expectSymbol("(");
            const Token nameToken = m_in.peek();
            const QString name = expectName();
            expectSymbol(",");
            const bool negative = m_in.acceptSymbol(u"-");
            if (m_in.peek().type != TokenType::Number)
                syntaxError(QStringLiteral("an integer"));
            // The stored code has the opposite sign of the written one: EXCEPTION_INIT(e, -20001)
            // is read as -20001 and kept as 20001, matching the positive codes of the predefined
            // exceptions.
            const int code = m_in.take().text.toInt() * (negative ? -1 : 1);
            expectSymbol(")");
            Symbol* s = lookup(name);
            if (!s || s->kind != Symbol::Kind::Exception)
                undeclared(nameToken, name);
            else
                const_cast<ExceptionDecl*>(s->exception)->code = -code;
        } else if (pragma == u"AUTONOMOUS_TRANSACTION") {
            if (m_autonomousOwner)
                m_autonomousOwner->autonomous = true;
            else
                semanticError(t, 710, QStringLiteral("Pragma AUTONOMOUS_TRANSACTION cannot be specified here"));
        } else {
            int depth = 0;
            while (!m_in.atEnd() && !(depth == 0 && m_in.peekSymbol(u";"))) {
                if (m_in.peekSymbol(u"("))
                    ++depth;
                if (m_in.peekSymbol(u")"))
                    --depth;
                m_in.take();
            }
        }
        expectSymbol(";");
        return true;
    }
    if (t.isWord(u"TYPE") || t.isWord(u"SUBTYPE")) {
        typeDeclaration();
        return true;
    }
    if (t.isWord(u"CURSOR")) {
        cursorDeclaration();
        return true;
    }
    // At the outer level of a type body a subprogram needs a method prefix. The kind found here is
    // what makes subprogramHeading add SELF.
    if (m_unit->type == u"TYPE BODY" && m_scope->owner == m_unit->main) {
        m_methodKind = methodPrefix();
        if (m_methodKind == MethodKind::None)
            syntaxError(QStringLiteral("member static constructor map order end"));
    }
    if (m_in.peekWord(u"PROCEDURE") || m_in.peekWord(u"FUNCTION")) {
        const bool isFunction = m_in.take().isWord(u"FUNCTION");
        Subprogram* sub = subprogramHeading(isFunction, true);
        // Cleared before the body is read; otherwise subprograms nested in a method would be given
        // a SELF as well.
        m_methodKind = MethodKind::None;
        if (m_in.acceptSymbol(u";")) {
            // A heading that ends here is a forward declaration, or a declaration in a package
            // head. compilePackage later checks that a body has defined it.
            sub->declaredOnly = true;
            return true;
        }
        if (packageSpec)
            syntaxError(QStringLiteral(";"));
        if (!m_in.acceptWord(u"IS") && !m_in.acceptWord(u"AS"))
            syntaxError(QStringLiteral("is as ;"));
        defineDeclared(sub);
        // A subprogram implemented in another language counts as the definition, but the rest of
        // it is skipped and it gets no body.
        if (m_in.acceptWord(u"LANGUAGE") || m_in.acceptWord(u"EXTERNAL")) {
            while (!m_in.atEnd() && !m_in.peekSymbol(u";"))
                m_in.take();
        } else {
            subprogramBody(sub);
        }
        expectSymbol(";");
        return true;
    }
    if (!t.isName())
        syntaxError(QStringLiteral("begin function pragma procedure subtype type <an identifier> current cursor"));
    m_in.take();
    const QString name = t.text;
    if (m_in.acceptWord(u"EXCEPTION")) {
        auto decl = std::make_unique<ExceptionDecl>();
        decl->name = name;
        Symbol symbol;
        symbol.kind = Symbol::Kind::Exception;
        // The symbol points at the object, not at the unique_ptr, so handing ownership to the unit
        // leaves the pointer valid.
        symbol.exception = decl.get();
        m_unit->exceptions.push_back(std::move(decl));
        declare(t, name, symbol);
        expectSymbol(";");
        return true;
    }
    VariableInit init;
    init.constant = m_in.acceptWord(u"CONSTANT");
    init.type = parseType();
    if (m_in.acceptWords({ "NOT", "NULL" }))
        init.type.notNull = true;
    // A constant or a NOT NULL variable without an initial value is reported. The type itself can
    // bring NOT NULL, so n NATURALN; is refused too.
    if (m_in.acceptSymbol(u":=") || m_in.acceptWord(u"DEFAULT"))
        init.initial = expression();
    else if (init.constant)
        semanticError(t, 322,
            QStringLiteral("declaration of a constant '%1' must contain an initialization assignment").arg(name));
    else if (init.type.notNull)
        semanticError(t, 218, QStringLiteral("a variable declared NOT NULL must have an initialization assignment"));
    expectSymbol(";");
    // The slot and the name come after the initial value has been read, so in x NUMBER := x the x
    // on the right is one from an outer scope.
    init.slot = newSlot();
    Symbol symbol;
    symbol.slot = init.slot;
    symbol.type = init.type;
    symbol.constant = init.constant;
    declare(t, name, symbol);
    // The block keeps its initialisations in source order, so a later one may use the variables
    // declared before it.
    block->declarations.push_back(std::move(init));
    return true;
}

// Reads TYPE ... IS RECORD, REF CURSOR or a collection, or SUBTYPE ... IS, and declares the name
// as a type.
void Compiler::typeDeclaration()
{
    const bool subtype = m_in.take().isWord(u"SUBTYPE");
    const Token nameToken = m_in.peek();
    const QString name = expectName();
    expectWord("IS");
    TypeSpec type;
    if (subtype) {
        type = parseType();
        if (m_in.acceptWords({ "NOT", "NULL" }))
            type.notNull = true;
    } else if (m_in.acceptWord(u"RECORD")) {
        expectSymbol("(");
        auto record = std::make_shared<RecordType>();
        QStringList names;
        do {
            names.append(expectName());
            TypeSpec field = parseType();
            if (m_in.acceptWords({ "NOT", "NULL" }))
                field.notNull = true;
            if (m_in.acceptSymbol(u":=") || m_in.acceptWord(u"DEFAULT"))
                expression();
            // Names and field types are two lists matched by index. Field lookups such as
            // variableChain find the index in the names and use it in the types, so both must grow
            // together.
            record->fields.push_back(field);
        } while (m_in.acceptSymbol(u","));
        expectSymbol(")");
        record->names = std::make_shared<const QStringList>(names);
        type.kind = TypeSpec::Kind::Record;
        type.record = record;
    } else if (m_in.acceptWords({ "REF", "CURSOR" })) {
        if (m_in.acceptWord(u"RETURN"))
            parseType();
        type.kind = TypeSpec::Kind::RefCursor;
    } else {
        type = collectionType();
    }
    if (!subtype) {
        // A subtype keeps the name of the type it narrows.
        type.name = name;
        // A type declared at the outer level of a package head or body carries the package's name;
        // one declared inside a subprogram does not.
        if (m_scope->owner == m_unit->main && m_unit->type.startsWith(u"PACKAGE"))
            type.declaredIn = m_unit->main->unitName;
    }
    expectSymbol(";");
    Symbol symbol;
    symbol.kind = Symbol::Kind::Type;
    symbol.type = type;
    declare(nameToken, name, symbol);
}

// Reads a collection type from TABLE, VARRAY or VARYING ARRAY on, for declarations and for schema
// types alike. The caller sets the name.
TypeSpec Compiler::collectionType()
{
    auto collection = std::make_shared<CollectionType>();
    if (m_in.acceptWord(u"TABLE")) {
        collection->kind = Collection::Kind::Nested;
    } else if (m_in.acceptWord(u"VARRAY") || m_in.acceptWords({ "VARYING", "ARRAY" })) {
        collection->kind = Collection::Kind::Varray;
        expectSymbol("(");
        if (m_in.peek().type != TokenType::Number)
            syntaxError(QStringLiteral("an integer"));
        collection->limit = m_in.take().text.toLongLong();
        expectSymbol(")");
    } else {
        syntaxError(QStringLiteral("record table varray ref"));
    }
    expectWord("OF");
    collection->element = parseType();
    if (m_in.acceptWords({ "NOT", "NULL" }))
        collection->element.notNull = true;
    // INDEX BY comes after the element type, so the kind set earlier from TABLE is changed to
    // associative here. textKeys tells text keys from number keys.
    if (m_in.acceptWords({ "INDEX", "BY" })) {
        const TypeSpec key = parseType();
        collection->kind = Collection::Kind::Associative;
        collection->textKeys = key.kind == TypeSpec::Kind::Text;
    }
    TypeSpec type;
    type.kind = TypeSpec::Kind::Collection;
    type.collection = collection;
    return type;
}

// Declares a cursor, or supplies the query of one declared before without it. The cursor's state
// takes a slot in the frame that declares it.
void Compiler::cursorDeclaration()
{
    m_in.take();
    const Token nameToken = m_in.peek();
    auto cursor = std::make_unique<CursorDecl>();
    cursor->name = expectName();
    cursor->depth = m_scope->owner->depth;
    cursor->stateSlot = newSlot();
    // The parameters get a scope of their own, so their names are visible in the query and not
    // after it, but their slots lie in the enclosing frame.
    pushScope(nullptr);
    cursor->parameters = parameterList(m_scope->owner);
    for (const Parameter& p : cursor->parameters) {
        Symbol symbol;
        symbol.slot = p.slot;
        symbol.type = p.type;
        symbol.constant = true;
        declare(nameToken, p.name, symbol);
    }
    if (m_in.acceptWord(u"RETURN"))
        parseType();
    if (m_in.acceptSymbol(u";")) {
        popScope();
    } else {
        expectWord("IS");
        const size_t from = m_in.position();
        const size_t to = statementEnd(from);
        // queryText leaves the token position elsewhere, so the next line goes to the semicolon
        // that statementEnd found.
        cursor->query = std::move(*queryText(from, to));
        m_in.rewind(to);
        popScope();
        expectSymbol(";");
    }
    Symbol symbol;
    symbol.kind = Symbol::Kind::Cursor;
    symbol.cursor = cursor.get();
    symbol.slot = cursor->stateSlot;
    symbol.type.kind = TypeSpec::Kind::RefCursor;
    Symbol* existing = m_scope->names.contains(cursor->name) ? &m_scope->names[cursor->name] : nullptr;
    // The earlier declaration is filled in where it is, since symbols and nodes may already point
    // to it. The parameters are replaced along with the query because the query's variables refer
    // to the slots of the parameters just read. The new CursorDecl is then freed.
    if (existing && existing->kind == Symbol::Kind::Cursor && existing->cursor->query.sql.isEmpty()) {
        // The body of a cursor declared in the head.
        auto* declared = const_cast<CursorDecl*>(existing->cursor);
        declared->query = std::move(cursor->query);
        declared->parameters = std::move(cursor->parameters);
        return;
    }
    declare(nameToken, cursor->name, symbol);
    m_unit->cursors.push_back(std::move(cursor));
}

TypeSpec Compiler::parseFormalType()
{
    // a parameter or a return value is unconstrained: a TIMESTAMP keeps every digit of its fraction
    constexpr int kWidestFraction = 9;
    TypeSpec type = parseType();
    if (type.kind == TypeSpec::Kind::Date && type.name.startsWith(u"TIMESTAMP"))
        type.fraction = kWidestFraction;
    return type;
}

// Reads a type with its sizes. Names of built-in scalar types are handled here; a dotted name, an
// anchor with %TYPE or %ROWTYPE, or a user type goes on to typeNamed. An unknown name is reported
// there and a usable TypeSpec still comes back.
TypeSpec Compiler::parseType()
{
    const Token first = m_in.peek();
    if (!first.isName())
        syntaxError(QStringLiteral("a type"));
    TypeSpec type;
    const QString word = m_in.take().text;
    type.name = word;
    // Reads an optional (n), (*), (n, m), (n BYTE) or (n CHAR). Without parentheses the values
    // stay as the caller set them, which is how defaults such as TIMESTAMP's 6 digits survive. An
    // asterisk sets 0, and the second number may be negative, as in NUMBER(5,-2).
    auto sizeArgs = [&](int& a, int* b) {
        if (!m_in.acceptSymbol(u"("))
            return;
        if (m_in.acceptSymbol(u"*"))
            a = 0;
        else if (m_in.peek().type == TokenType::Number)
            a = m_in.take().text.toInt();
        else
            syntaxError(QStringLiteral("an integer"));
        if (b && m_in.acceptSymbol(u",")) {
            const bool negative = m_in.acceptSymbol(u"-");
            if (m_in.peek().type != TokenType::Number)
                syntaxError(QStringLiteral("an integer"));
            *b = m_in.take().text.toInt() * (negative ? -1 : 1);
        }
        m_in.acceptWord(u"BYTE");
        m_in.acceptWord(u"CHAR");
        expectSymbol(")");
    };
    static const QSet<QString> integers = { "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "NATURALN", "POSITIVE",
        "POSITIVEN", "SIMPLE_INTEGER", "SIGNTYPE", "INTEGER", "INT", "SMALLINT" };
    static const QSet<QString> numbers
        = { "NUMBER", "FLOAT", "DEC", "DECIMAL", "NUMERIC", "REAL", "BINARY_DOUBLE", "BINARY_FLOAT", "DOUBLE" };
    static const QSet<QString> texts = { "VARCHAR2", "VARCHAR", "NVARCHAR2", "STRING", "CHAR", "NCHAR", "CHARACTER",
        "LONG", "CLOB", "NCLOB", "ROWID", "UROWID", "XMLTYPE" };
    if (integers.contains(word)) {
        type.kind = TypeSpec::Kind::Integer;
        // Of the names in the set just NATURALN and POSITIVEN end in N; they are NOT NULL by their
        // type.
        type.notNull = word.endsWith(u'N') && word != u"INTEGER" && word != u"BINARY_INTEGER" && word != u"PLS_INTEGER";
        return type;
    }
    if (numbers.contains(word)) {
        type.kind = TypeSpec::Kind::Number;
        if (word == u"DOUBLE")
            expectWord("PRECISION");
        // Stands for a scale that was not written. An ordinary number such as 0 or -1 would not
        // do, because those can be written.
        constexpr int kNoScale = std::numeric_limits<int>::min();
        int scale = kNoScale;
        sizeArgs(type.precision, &scale);
        // NUMBER(p) keeps whole numbers; FLOAT(p) counts binary digits and keeps every scale
        if (scale == kNoScale)
            scale = type.precision > 0 && word != u"FLOAT" ? 0 : -1;
        type.scale = scale;
        return type;
    }
    if (texts.contains(word)) {
        type.kind = TypeSpec::Kind::Text;
        type.lob = word.endsWith(QStringLiteral("LOB"));
        if (word == u"LONG" && m_in.acceptWord(u"RAW"))
            type.kind = TypeSpec::Kind::Bytes;
        m_in.acceptWord(u"VARYING");
        sizeArgs(type.length, nullptr);
        if (word.endsWith(u"CHAR") || word == u"CHARACTER") {
            type.blankPadded = true;
            // CHAR written without a length holds one character.
            if (type.length == 0)
                type.length = 1;
        }
        return type;
    }
    if (word == u"DATE" || word == u"TIMESTAMP") {
        type.kind = TypeSpec::Kind::Date;
        if (word == u"TIMESTAMP") {
            // Set first, so that TIMESTAMP(3) overwrites it with 3 and a plain TIMESTAMP keeps 6.
            type.fraction = 6; // the digits a TIMESTAMP keeps unless it names its own
            sizeArgs(type.fraction, nullptr);
        }
        // The zone words become part of the type's name, giving TIMESTAMP WITH TIME ZONE or
        // TIMESTAMP WITH LOCAL TIME ZONE. The name still starts with TIMESTAMP, which
        // parseFormalType tests for.
        if (m_in.acceptWord(u"WITH")) {
            type.name += m_in.acceptWord(u"LOCAL") ? QStringLiteral(" WITH LOCAL TIME ZONE")
                                                   : QStringLiteral(" WITH TIME ZONE");
            expectWord("TIME");
            expectWord("ZONE");
        }
        return type;
    }
    if (word == u"INTERVAL") {
        // The name stays as written without precisions; the leading precision and the fraction's digits go apart.
        QString declaration = type.name;
        // For INTERVAL DAY(3) TO SECOND(2) the name becomes INTERVAL DAY TO SECOND, while
        // declaration keeps the precisions for intervalType to read. The loop stops at a word that
        // is no part of an interval, such as the NOT of NOT NULL.
        while (m_in.peek().isName() || m_in.peekSymbol(u"(")) {
            if (m_in.acceptSymbol(u"(")) {
                declaration += u'(' + m_in.take().text + u')';
                expectSymbol(")");
            } else if (m_in.peekWord(u"YEAR") || m_in.peekWord(u"MONTH") || m_in.peekWord(u"DAY")
                || m_in.peekWord(u"SECOND") || m_in.peekWord(u"TO")) {
                const QString part = u' ' + m_in.take().text;
                type.name += part;
                declaration += part;
            } else {
                break;
            }
        }
        type.kind = TypeSpec::Kind::Text;
        if (const std::optional<IntervalType> interval = intervalType(declaration)) {
            type.precision = interval->leading;
            type.fraction = interval->fraction;
        }
        return type;
    }
    if (word == u"BOOLEAN") {
        type.kind = TypeSpec::Kind::Boolean;
        return type;
    }
    if (word == u"RAW" || word == u"BLOB" || word == u"BFILE") {
        type.kind = TypeSpec::Kind::Bytes;
        type.lob = word == u"BLOB";
        sizeArgs(type.length, nullptr);
        return type;
    }
    if (word == u"SYS_REFCURSOR") {
        type.kind = TypeSpec::Kind::RefCursor;
        return type;
    }
    if (word == u"REF" && m_in.peek().isName()) {
        // A REF to an object type's rows holds the hexadecimal text that names a row.
        const Token target = m_in.peek();
        QStringList parts = { m_in.take().text };
        while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
            m_in.take();
            parts.append(m_in.take().text);
        }
        // Called for its effects: it reports an undeclared type and records the dependency. The
        // type it returns is not used, since the reference itself is text.
        typeNamed(target, parts);
        type.kind = TypeSpec::Kind::Text;
        type.name = QStringLiteral("REF ") + parts.join(u'.');
        return type;
    }
    QStringList parts = { word };
    while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
        m_in.take();
        parts.append(m_in.take().text);
    }
    return typeNamed(first, parts);
}

// Looks up the head named by the parts before the last, compiles it and searches its public names.
// Null also covers a single name, more than three parts and a compile without a host.
const Symbol* Compiler::packageMember(const QStringList& parts)
{
    if (parts.size() < 2 || parts.size() > 3 || !m_host)
        return nullptr;
    const ObjectRef unit = m_host->findUnit(parts.mid(0, parts.size() - 1));
    if (!unit.id || unit.type != u"PACKAGE")
        return nullptr;
    // The returned symbol lies inside this head, so the head is kept in m_packageHeads for as long
    // as the compile runs. The head is compiled again on each call.
    m_packageHeads.push_back(compileUnit(m_host->unitSource(unit.owner, unit.name, unit.type), unit.owner, m_host));
    const auto it = m_packageHeads.back()->publicNames.constFind(parts.last());
    return it == m_packageHeads.back()->publicNames.cend() ? nullptr : &*it;
}

// Resolves a type name already read, with a following %TYPE or %ROWTYPE. A plain name is sought
// among the local types, then in DBMS_STANDARD; after that come types of built-in packages, of
// package heads and of the schema. `first` is the token an error is placed at.
TypeSpec Compiler::typeNamed(const Token& first, const QStringList& parts)
{
    TypeSpec type;
    type.name = parts.join(u'.');
    if (m_in.acceptSymbol(u"%")) {
        const QString attribute = expectName();
        if (attribute == u"TYPE") {
            if (parts.size() == 1) {
                if (Symbol* s = lookup(parts[0]); s && s->kind == Symbol::Kind::Variable) {
                    TypeSpec t = s->type;
                    // An anchored variable does not take over NOT NULL. It would otherwise need an
                    // initial value, which declaration demands of NOT NULL variables.
                    t.notNull = false;
                    return t;
                }
            }
            if (const Symbol* member = packageMember(parts); member && member->kind == Symbol::Kind::Variable) {
                TypeSpec t = member->type;
                t.notNull = false;
                return t;
            }
            // table.column or schema.table.column
            if (parts.size() >= 2 && m_host) {
                noteReference(parts.mid(0, parts.size() - 1));
                try {
                    for (const ColumnDef& c : m_host->columnsOf(parts.mid(0, parts.size() - 1))) {
                        if (c.name == parts.last()) {
                            // The column's type is text from the catalog, so a small block
                            // declaring a variable of that type is compiled and its type taken. A
                            // VARCHAR2(30) column is read from DECLARE X VARCHAR2(30); BEGIN NULL;
                            // END; and goes through parseType like a type in the source. The
                            // nested compile needs no catalog, hence the null host.
                            Compiler nested(
                                QStringLiteral("DECLARE X ") + c.type + QStringLiteral("; BEGIN NULL; END;"),
                                m_unit->owner, nullptr);
                            auto unit = nested.compile(nullptr);
                            if (unit->valid() && unit->main && unit->main->body) {
                                const auto* b = static_cast<const BlockStmt*>(unit->main->body.get());
                                if (!b->declarations.empty())
                                    return b->declarations[0].type;
                            }
                            // The column exists but its type could not be read, so the type is
                            // left open and no error is raised.
                            type.kind = TypeSpec::Kind::Any;
                            return type;
                        }
                    }
                } catch (const DatabaseError&) {
                }
            }
            if (parts.size() >= 2) {
                // The anchor is a part of a variable, such as a field of a record; its type is
                // left open.
                if (Symbol* s = lookup(parts[0]); s && s->kind == Symbol::Kind::Variable)
                    return TypeSpec {};
            }
            undeclared(first, parts.join(u'.'));
            return type;
        }
        if (attribute == u"ROWTYPE") {
            type.kind = TypeSpec::Kind::Record;
            auto record = std::make_shared<RecordType>();
            if (parts.size() == 1) {
                if (Symbol* s = lookup(parts[0]); s && s->kind == Symbol::Kind::Cursor) {
                    // The list of names is empty but not null. variableChain reports an unknown
                    // field just where names are known, so fields of such a record are accepted
                    // here.
                    record->names = std::make_shared<const QStringList>();
                    type.record = record;
                    return type; // fields are taken from the cursor's rows
                }
            }
            QStringList names;
            if (m_host) {
                noteReference(parts);
                try {
                    for (const ColumnDef& c : m_host->columnsOf(parts)) {
                        names.append(c.name);
                        // Fields keep an open type and serve to keep the list as long as the list
                        // of names.
                        record->fields.push_back(TypeSpec {});
                    }
                } catch (const DatabaseError&) {
                    undeclared(first, parts.join(u'.'));
                }
            }
            record->names = std::make_shared<const QStringList>(names);
            type.record = record;
            return type;
        }
        syntaxError(QStringLiteral("type rowtype"));
    }
    if (parts.size() == 1) {
        if (Symbol* s = lookup(parts[0]); s && s->kind == Symbol::Kind::Type)
            return s->type;
        if (const TypeSpec* standard = findBuiltinType(QStringLiteral("DBMS_STANDARD.") + parts[0]))
            return *standard;
    }
    // Just the last two parts count, so SYS.PACKAGE.TYPE and PACKAGE.TYPE find the same entry.
    if (parts.size() >= 2) {
        if (const TypeSpec* builtin = findBuiltinType(parts.mid(parts.size() - 2).join(u'.')))
            return *builtin;
    }
    if (const Symbol* member = packageMember(parts); member && member->kind == Symbol::Kind::Type)
        return member->type;
    if (const ObjectRef unit = m_host ? m_host->findUnit(parts) : ObjectRef {}; unit.id) {
        const QString key = unit.owner + u'.' + unit.name;
        // A unit does not list itself as a dependency, which matters for a type whose methods name
        // the type.
        if (!m_unit->references.contains(key) && key != m_unit->owner + u'.' + m_unit->name)
            m_unit->references.append(key);
        // An incomplete type has neither a record nor a collection and falls through to the open
        // type below.
        const TypeSpec object = objectTypeOf(unit);
        if (object.record || object.collection)
            return object;
        type.kind = TypeSpec::Kind::Any; // a type declared incomplete
        return type;
    }
    undeclared(first, parts.join(u'.'));
    return type;
}

// ---- object types
// ----------------------------------------------------------------------------------------------------

void Compiler::compileObjectTypeHead()
{
    // Reads the head of an object type into a record type, declares it under selfTypeKey and
    // publishes it with the method headings. A head that names a collection is passed on to
    // compileCollectionTypeHead.
    m_unit->type = QStringLiteral("TYPE");
    const QString name = expectName();
    m_unit->name = m_in.acceptSymbol(u".") ? expectName() : name;
    Subprogram* main = unitMain();
    main->body = std::make_unique<BlockStmt>();
    // FORCE, OID '...', AUTHID and ACCESSIBLE BY come before the kind; the DDL has checked the head.
    while (!m_in.atEnd() && !m_in.peekWord(u"AS") && !m_in.peekWord(u"IS") && !m_in.peekWord(u"UNDER"))
        m_in.take();
    auto record = std::make_shared<RecordType>();
    QStringList names;
    if (m_in.acceptWord(u"UNDER")) {
        QStringList supertype = { expectName() };
        if (m_in.acceptSymbol(u"."))
            supertype.append(expectName());
        const TypeSpec inherited = m_host ? objectTypeOf(m_host->findUnit(supertype)) : TypeSpec {};
        if (inherited.record) {
            // Inherited attributes come first and the type's own are added after them, in the same
            // two lists.
            names = *inherited.record->names;
            record->fields = inherited.record->fields;
        }
    } else if (!m_in.atEnd()) {
        m_in.take();
        if (!m_in.acceptWord(u"OBJECT")) {
            compileCollectionTypeHead(main);
            return;
        }
    }
    // For a type declared without contents nothing is published, so objectTypeOf and
    // declaredObjectType give an open type for it.
    if (m_in.atEnd())
        return; // declared incomplete
    TypeSpec self;
    self.kind = TypeSpec::Kind::Record;
    self.name = m_unit->name;
    // The symbol shares this record, so fields added and names replaced later, as by
    // applyTypeAlterations, show through it.
    self.record = record;
    record->objectType = main->unitName;
    // Attributes come before methods, whose headings may name the type.
    const auto declareSelf = [&] {
        if (lookup(selfTypeKey()))
            return;
        record->names = std::make_shared<const QStringList>(names);
        Symbol symbol;
        symbol.kind = Symbol::Kind::Type;
        symbol.type = self;
        declare(m_in.peek(), selfTypeKey(), symbol);
    };
    if (m_in.acceptSymbol(u"(")) {
        do {
            if (const MethodKind kind = methodPrefix(); kind != MethodKind::None) {
                declareSelf();
                m_methodKind = kind;
                const bool isFunction = m_in.take().isWord(u"FUNCTION");
                // A NOT INSTANTIABLE method has no body: its subtypes give it one.
                subprogramHeading(isFunction, true)->declaredOnly = !m_notInstantiableMethod;
                m_methodKind = MethodKind::None;
                // In a do-while, continue goes to the condition, which takes the comma before the
                // next member.
                continue;
            }
            if (m_in.acceptWord(u"PRAGMA")) {
                int depth = 0;
                while (!m_in.atEnd() && (depth > 0 || (!m_in.peekSymbol(u",") && !m_in.peekSymbol(u")")))) {
                    const Token& t = m_in.take();
                    depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
                }
                continue;
            }
            names.append(expectName());
            const bool reference = m_in.acceptWord(u"REF");
            const TypeSpec attribute = parseType();
            record->fields.push_back(reference ? TypeSpec {} : attribute);
        } while (m_in.acceptSymbol(u","));
        expectSymbol(")");
    }
    typeHeadEnd();
    // Covers a type without methods. It has to come before the alterations, since a method added
    // there needs the type for its SELF.
    declareSelf();
    applyTypeAlterations(*record, names);
    m_unit->publicNames = m_scope->names;
    for (auto& symbol : m_unit->publicNames)
        symbol.package = main->unitName;
}

// Reads a schema collection type. Heads of other kinds return at once without publishing a type.
void Compiler::compileCollectionTypeHead(Subprogram* main)
{
    if (!m_in.peekWord(u"TABLE") && !m_in.peekWord(u"VARRAY") && !m_in.peekWord(u"VARYING"))
        return;
    const Token at = m_in.peek();
    TypeSpec type = collectionType();
    type.name = m_unit->name;
    type.collection->schemaType = main->unitName;
    typeHeadEnd();
    // ALTER TYPE ... MODIFY LIMIT n raises a VARRAY's limit.
    while (!m_in.atEnd()) {
        // Later limits overwrite earlier ones, so the last ALTER TYPE in the source decides. The
        // symbol is declared after this loop and carries the final limit.
        if (m_in.acceptWord(u"LIMIT") && m_in.peek().type == TokenType::Number)
            type.collection->limit = m_in.take().text.toLongLong();
        else
            m_in.take();
    }
    Symbol symbol;
    symbol.kind = Symbol::Kind::Type;
    symbol.type = type;
    declare(at, selfTypeKey(), symbol);
    m_unit->publicNames = m_scope->names;
}

void Compiler::typeHeadEnd()
{
    static const QSet<QString> flags = { "NOT", "FINAL", "INSTANTIABLE", "PERSISTABLE" };
    while (m_in.peek().type == TokenType::Word && flags.contains(m_in.peek().text))
        m_in.take();
    m_in.acceptSymbol(u";");
    if (!m_in.atEnd() && !(m_in.peekWord(u"ALTER") && m_in.peekWord(u"TYPE", 1)))
        syntaxError(QStringLiteral("end-of-file"));
}

// Replays the kept ALTER TYPE statements in source order on the head just read, so that names,
// fields and method headings end up as the type now stands.
void Compiler::applyTypeAlterations(RecordType& record, QStringList& names)
{
    while (!m_in.atEnd()) {
        if (!m_in.peekWord(u"ALTER") || !m_in.peekWord(u"TYPE", 1)) {
            m_in.take(); // FINAL, INSTANTIABLE, INVALIDATE, CASCADE ...
            continue;
        }
        m_in.take();
        m_in.take();
        expectName();
        if (m_in.acceptSymbol(u"."))
            expectName();
        do {
            const bool add = m_in.acceptWord(u"ADD");
            const bool drop = !add && m_in.acceptWord(u"DROP");
            // Leaves the action unread for the outer loop, which steps over tokens until the next
            // ALTER TYPE.
            if (!add && !drop && !(m_in.acceptWord(u"MODIFY") && m_in.acceptWord(u"ATTRIBUTE")))
                break; // MODIFY LIMIT, [NOT] FINAL ... leave the attributes and methods as they are
            if ((!add && !drop) || m_in.acceptWord(u"ATTRIBUTE")) {
                const bool list = m_in.acceptSymbol(u"(");
                do {
                    const QString name = expectName();
                    const qsizetype at = names.indexOf(name);
                    // Name and field go from the same index: with A, B and C, dropping B removes
                    // index 1 from both lists and leaves A and C.
                    if (drop && at >= 0) {
                        names.removeAt(at);
                        record.fields.erase(record.fields.begin() + at);
                        continue;
                    }
                    if (drop)
                        continue;
                    const bool reference = m_in.acceptWord(u"REF");
                    TypeSpec attribute = parseType();
                    if (reference)
                        attribute = TypeSpec {};
                    if (add) {
                        names.append(name);
                        record.fields.push_back(attribute);
                    } else if (at >= 0) {
                        record.fields[size_t(at)] = attribute;
                    }
                } while (list && m_in.acceptSymbol(u","));
                if (list)
                    expectSymbol(")");
                continue;
            }
            m_methodKind = methodPrefix();
            const bool isFunction = m_in.take().isWord(u"FUNCTION");
            // A method to be dropped is read as a heading too, which adds it to the overloads; the
            // branch below takes it out again.
            Subprogram* heading = subprogramHeading(isFunction, true);
            heading->declaredOnly = !m_notInstantiableMethod;
            m_methodKind = MethodKind::None;
            if (drop) {
                // The dropped method goes with the heading that named it.
                std::vector<Subprogram*>& overloads = m_scope->names[heading->name].overloads;
                overloads.pop_back();
                // Overloads are matched by the number of parameters, SELF included. Dropping a
                // member function f(x) looks for the first remaining f with two parameters.
                const auto same = std::find_if(overloads.begin(), overloads.end(),
                    [&](const Subprogram* s) { return s->parameters.size() == heading->parameters.size(); });
                if (same != overloads.end())
                    overloads.erase(same);
                // An empty overload set must not stay behind, as the name would still look
                // declared.
                if (overloads.empty())
                    m_scope->names.remove(heading->name);
            }
        } while (m_in.acceptSymbol(u","));
    }
    record.names = std::make_shared<const QStringList>(names);
}

// Reads the words before a method's PROCEDURE or FUNCTION and leaves the position on that word.
// Besides the kind it sets m_notInstantiableMethod, which the caller reads straight afterwards.
Compiler::MethodKind Compiler::methodPrefix()
{
    const size_t start = m_in.position();
    m_notInstantiableMethod = false;
    // NOT applies to the next word alone: NOT INSTANTIABLE sets the flag, while NOT FINAL clears
    // negated and has no further effect.
    for (bool negated = false;;) {
        if (m_in.acceptWord(u"NOT")) {
            negated = true;
        } else if (m_in.acceptWord(u"INSTANTIABLE")) {
            m_notInstantiableMethod = negated;
            negated = false;
        } else if (m_in.acceptWord(u"FINAL") || m_in.acceptWord(u"OVERRIDING") || m_in.acceptWord(u"MAP")
            || m_in.acceptWord(u"ORDER")) {
            negated = false;
        } else {
            break;
        }
    }
    MethodKind kind = MethodKind::None;
    if (m_in.acceptWord(u"MEMBER"))
        kind = MethodKind::Member;
    else if (m_in.acceptWord(u"STATIC"))
        kind = MethodKind::Static;
    else if (m_in.acceptWord(u"CONSTRUCTOR"))
        kind = MethodKind::Constructor;
    if (kind == MethodKind::None || (!m_in.peekWord(u"FUNCTION") && !m_in.peekWord(u"PROCEDURE"))) {
        // Without MEMBER, STATIC or CONSTRUCTOR and a routine word after it this is no method.
        // Going back lets an attribute that has one of these words as its name be read as an
        // attribute.
        m_in.rewind(start);
        return MethodKind::None;
    }
    return kind;
}

// Compiles the type's head and returns the type it declares. The record or collection is shared by
// pointer, so it outlives the head, which is freed on return.
TypeSpec Compiler::objectTypeOf(const ObjectRef& unit)
{
    TypeSpec any;
    any.name = unit.name;
    if (!unit.id || unit.type != u"TYPE")
        return any;
    // The type being compiled is taken from the scope, which avoids compiling it inside itself.
    // Before its symbol is declared, the open type is returned.
    if (unit.owner == m_unit->owner && unit.name == m_unit->name && m_unit->type.startsWith(u"TYPE")) {
        const Symbol* self = lookup(selfTypeKey());
        return self ? self->type : any;
    }
    // Types that name each other are read once on the way down.
    static thread_local QSet<QString> reading;
    const QString key = unit.owner + u'.' + unit.name;
    if (reading.contains(key))
        return any;
    reading.insert(key);
    const auto head = compileUnit(m_host->unitSource(unit.owner, unit.name, unit.type), unit.owner, m_host);
    reading.remove(key);
    const auto it = head->publicNames.constFind(selfTypeKey());
    return it == head->publicNames.cend() ? any : it->type;
}

ExprPtr Compiler::variable(const Token& t, const Symbol& symbol)
{
    auto v = node<VarExpr>(t);
    v->depth = symbol.depth;
    v->slot = symbol.slot;
    v->type = symbol.type;
    return v;
}

// Lets a method name an attribute without SELF. nameExpression asks this after lookup has found
// nothing, so variables and parameters hide attributes.
ExprPtr Compiler::selfAttribute(const Token& t)
{
    const Symbol* self = lookup(QStringLiteral("SELF"));
    if (!self || self->kind != Symbol::Kind::Variable || !self->type.record || !self->type.record->names
        || self->type.record->objectType.isEmpty() || !self->type.record->names->contains(t.text))
        return nullptr;
    auto f = node<FieldExpr>(t);
    f->base = variable(t, *self);
    f->field = t.text;
    // Serves to carry the attribute's type into variableChain, which reads what may follow, such
    // as an index or a field.
    Symbol attribute;
    attribute.type = self->type.record->fields.at(size_t(self->type.record->names->indexOf(t.text)));
    std::vector<Argument> none;
    return variableChain(std::move(f), attribute, none);
}

// Builds a call by the name owner, type, method, with the object as first argument, so written
// arguments move one place on. Parentheses are optional. An unknown method is reported and the
// call is still built.
ExprPtr Compiler::methodCall(ExprPtr object, const TypeSpec& type, const Token& method)
{
    std::shared_ptr<CompiledUnit> head;
    const Symbol* declared = typeMember(type.record->objectType, method.text, head);
    if (!declared || declared->kind != Symbol::Kind::Subprograms)
        semanticError(method, 302, QStringLiteral("component '%1' must be declared").arg(method.text));
    auto call = node<StoredCallExpr>(method);
    call->name = type.record->objectType.split(u'.');
    call->name.append(method.text);
    call->args.push_back({ QString(), std::move(object) });
    if (m_in.peekSymbol(u"(")) {
        for (Argument& a : arguments())
            call->args.push_back(std::move(a));
    }
    return call;
}

// The own type is searched in the scopes, since its head or body is being compiled. For another
// type the result points into `head`, so the caller must keep that alive while it uses the symbol;
// `head` stays null for the own type.
const Symbol* Compiler::typeMember(const QString& objectType, const QString& name, std::shared_ptr<CompiledUnit>& head)
{
    if (m_unit->type.startsWith(u"TYPE") && objectType == m_unit->owner + u'.' + m_unit->name)
        return lookup(name);
    if (!m_host)
        return nullptr;
    head = compileUnit(
        m_host->unitSource(objectType.section(u'.', 0, 0), objectType.section(u'.', 1), QStringLiteral("TYPE")),
        objectType.section(u'.', 0, 0), m_host);
    const auto it = head->publicNames.constFind(name);
    return it == head->publicNames.cend() ? nullptr : &*it;
}

ExprPtr Compiler::collectionConstructor(const Token& t, const TypeSpec& type, std::vector<Argument> args)
{
    auto c = node<ConstructorExpr>(t);
    c->type = type;
    for (Argument& a : args)
        c->args.push_back(std::move(a.value));
    return c;
}

// Chooses between a constructor the type declares and the one that takes a value per attribute.
// Declared constructors are found under the type's own name.
ExprPtr Compiler::constructorCall(const Token& t, const TypeSpec& type, std::vector<Argument> args)
{
    const QStringList typeName = type.record->objectType.split(u'.');
    std::shared_ptr<CompiledUnit> head;
    const Symbol* declared = typeMember(type.record->objectType, typeName[1], head);
    // Both counts include SELF, hence the + 1. For the parameters SELF, a, and b with a default,
    // required is 2 of 3: one argument gives 2 and fits, none gives 1 and does not.
    const auto fits = [&](const Subprogram* s) {
        size_t required = 0;
        for (const Parameter& p : s->parameters)
            required += p.defaultValue ? 0 : 1;
        return args.size() + 1 >= required && args.size() + 1 <= s->parameters.size();
    };
    if (m_host
        && !m_host
                ->catalogRows(QStringLiteral("SELECT 1 FROM KL$TYPES T JOIN KL$OBJECTS O ON O.OBJECT_ID = T.OBJECT_ID "
                                             "WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2 AND O.OBJECT_TYPE = 'TYPE' AND "
                                             "T.INSTANTIABLE = 'NO'"),
                    { typeName[0], typeName[1] })
                .empty())
        semanticError(t, 713, QStringLiteral("attempting to instantiate a type that is NOT INSTANTIABLE"));
    // An object without values. It is passed as SELF to a declared constructor, or else receives
    // the arguments as its attributes below.
    auto blank = node<ConstructorExpr>(t);
    blank->type = type;
    if (declared && declared->kind == Symbol::Kind::Subprograms
        && std::any_of(declared->overloads.begin(), declared->overloads.end(), fits)) {
        // A constructor the head declares fills in a blank object given as SELF.
        auto call = node<StoredCallExpr>(t);
        // The name has three parts, owner, type and type again, because a constructor is a method
        // named like its type.
        call->name = typeName + QStringList { typeName[1] };
        call->args.push_back({ QString(), std::move(blank) });
        for (Argument& a : args)
            call->args.push_back(std::move(a));
        return call;
    }
    // The type's own constructor takes a value for each attribute, inherited ones included, and
    // knows no defaults.
    if (args.size() != type.record->fields.size())
        semanticError(t, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(typeName[1]));
    for (Argument& a : args)
        blank->args.push_back(std::move(a.value));
    return blank;
}

// ---- statements
// ------------------------------------------------------------------------------------------------------

std::unique_ptr<BlockStmt> Compiler::block(int label, Subprogram* unitOwner)
{
    auto b = std::make_unique<BlockStmt>();
    at(b.get(), m_in.peek());
    b->label = label;
    // A block has its own names but no frame of its own, hence no owner.
    pushScope(nullptr);
    if (m_in.acceptWord(u"DECLARE")) {
        Subprogram* const outerOwner = std::exchange(m_autonomousOwner, unitOwner);
        declarations(b.get(), false);
        m_autonomousOwner = outerOwner;
    }
    expectWord("BEGIN");
    b->body = statementsUntil({ "END", "EXCEPTION" });
    if (m_in.acceptWord(u"EXCEPTION"))
        b->handlers = handlers();
    expectWord("END");
    if (m_in.peek().isName() && !m_in.peekSymbol(u";"))
        m_in.take();
    popScope();
    return b;
}

// Reads statements up to one of the given words and leaves that word for the caller. The END of an
// inner IF, LOOP or block does not stop it, because that inner statement takes its own END. At
// least one statement is required.
StmtList Compiler::statementsUntil(const QStringList& enders)
{
    StmtList list;
    for (;;) {
        const Token& t = m_in.peek();
        if (t.type == TokenType::End)
            syntaxError(QStringLiteral("begin case declare end exception exit for goto if loop mod null pragma raise "
                                       "return select update while with <an identifier>"));
        if (t.type == TokenType::Word && enders.contains(t.text))
            break;
        list.push_back(statement());
    }
    if (list.empty())
        syntaxError(
            QStringLiteral("begin case declare exit for goto if loop mod null pragma raise return select update "
                           "while with <an identifier>"));
    return list;
}

// Wraps parseStatement with the nesting limit, the record of lines that hold statements, and the
// "Statement ignored" entry.
StmtPtr Compiler::statement()
{
    const Nesting nesting(*this);
    const size_t errorsBefore = m_unit->errors.size();
    const Token start = m_in.peek();
    StmtPtr s = parseStatement();
    if (s)
        m_unit->statementLines.insert(s->line);
    // Entries with number 0 are the "ignored" notes and the SQL errors of checkStaticSql. When an
    // assignment inside an IF names something undeclared, the assignment adds the note, and the IF
    // then finds it and adds none.
    const auto spoiledInside = std::any_of(m_unit->errors.begin() + qsizetype(errorsBefore), m_unit->errors.end(),
        [](const CompileError& e) { return e.number == 0; });
    if (m_unit->errors.size() > errorsBefore && !spoiledInside) {
        // Oracle adds this line to the innermost statement a name error spoiled.
        CompileError ignored;
        std::tie(ignored.line, ignored.column) = location(start.pos);
        ignored.text = QStringLiteral("PL/SQL: Statement ignored");
        m_unit->errors.push_back(ignored);
    }
    return s;
}

// Reads one statement with the labels before it. Keywords are tried first; whatever is left must
// start with a name or a bind variable and is an assignment or a call.
StmtPtr Compiler::parseStatement()
{
    int label = 0;
    std::vector<StmtPtr> labels;
    while (m_in.peekSymbol(u"<") && m_in.peekSymbol(u"<", 1)) {
        const Token lt = m_in.take();
        m_in.take();
        // With several labels the last one is what a loop or block gets as its own, though a
        // LabelStmt is made for each.
        label = labelId(expectName());
        expectSymbol(">");
        expectSymbol(">");
        auto l = node<LabelStmt>(lt);
        l->label = label;
        labels.push_back(std::move(l));
    }
    const Token t = m_in.peek();
    StmtPtr result;
    if (t.type == TokenType::Word) {
        const QString& w = t.text;
        if (w == u"NULL") {
            m_in.take();
            result = node<NullStmt>(t);
            expectSymbol(";");
        } else if (w == u"BEGIN" || w == u"DECLARE") {
            result = block(label);
            expectSymbol(";");
        } else if (w == u"IF") {
            result = ifStatement(t);
        } else if (w == u"CASE") {
            result = caseStatement(t);
        } else if (w == u"LOOP" || w == u"WHILE") {
            result = loopStatement(t, label);
        } else if (w == u"FOR") {
            result = forStatement(t, label);
        } else if (w == u"EXIT" || w == u"CONTINUE") {
            result = exitStatement(t, w == u"CONTINUE");
        } else if (w == u"RETURN") {
            m_in.take();
            auto r = node<ReturnStmt>(t);
            if (!m_in.peekSymbol(u";"))
                r->value = expression();
            else if (const Symbol* self = m_scope->owner->constructor ? lookup(QStringLiteral("SELF")) : nullptr)
                r->value = variable(t, *self);
            expectSymbol(";");
            result = std::move(r);
        } else if (w == u"GOTO") {
            m_in.take();
            auto g = node<GotoStmt>(t);
            g->label = labelId(expectName());
            expectSymbol(";");
            result = std::move(g);
        } else if (w == u"RAISE") {
            result = raiseStatement(t);
        } else if (w == u"SELECT" || w == u"WITH" || w == u"INSERT" || w == u"UPDATE" || w == u"DELETE" || w == u"MERGE"
            || w == u"COMMIT" || w == u"ROLLBACK" || w == u"SAVEPOINT" || w == u"LOCK"
            || (w == u"SET" && m_in.peekWord(u"TRANSACTION", 1))) {
            result = sqlStatement(t);
        } else if (w == u"EXECUTE" && m_in.peekWord(u"IMMEDIATE", 1)) {
            result = executeImmediate(t);
        } else if (w == u"OPEN") {
            result = openStatement(t);
        } else if (w == u"FETCH") {
            result = fetchStatement(t);
        } else if (w == u"CLOSE") {
            m_in.take();
            auto c = node<CloseStmt>(t);
            c->cursor = nameExpression();
            expectSymbol(";");
            result = std::move(c);
        } else if (w == u"FORALL") {
            result = forallStatement(t);
        } else if (w == u"PIPE") {
            m_in.take();
            expectWord("ROW");
            expectSymbol("(");
            auto pipe = node<PipeRowStmt>(t);
            pipe->value = expression();
            expectSymbol(")");
            expectSymbol(";");
            const Subprogram* function = m_scope->owner;
            // The slot is negative in a subprogram that is not PIPELINED.
            if (!function || function->pipeSlot < 0) {
                semanticError(t, 629, QStringLiteral("PIPE statement cannot be used in non-pipelined functions"));
            } else {
                pipe->depth = function->depth;
                pipe->slot = function->pipeSlot;
                if (function->returnType.collection)
                    pipe->element = function->returnType.collection->element;
            }
            result = std::move(pipe);
        }
    }
    if (!result) {
        if (t.isName() || t.type == TokenType::Bind)
            result = nameStatement(t);
        else
            syntaxError(QStringLiteral("begin case declare end exception exit for goto if loop mod null pragma raise "
                                       "return select update while with <an identifier>"));
    }
    if (labels.empty())
        return result;
    // The labels and the statement become one block, since the caller expects a single statement;
    // a jump to a label then lands just before the statement.
    auto wrapper = node<BlockStmt>(t);
    wrapper->body = std::move(labels);
    wrapper->body.push_back(std::move(result));
    return wrapper;
}

// Reads a name and decides by what follows: := makes an assignment, a changing collection method a
// change statement, and the rest a call.
StmtPtr Compiler::nameStatement(const Token& t)
{
    const size_t errorsBefore = m_unit->errors.size();
    ExprPtr target = nameExpression();
    const qsizetype targetEnd = m_in.peek().pos;
    if (m_in.acceptSymbol(u":=")) {
        auto a = node<AssignStmt>(t);
        // Skipped when the target itself has just been reported, so one mistake does not give two
        // errors. The node kinds listed are those that can stand for a place to store into.
        if (m_unit->errors.size() == errorsBefore && !dynamic_cast<VarExpr*>(target.get())
            && !dynamic_cast<FieldExpr*>(target.get()) && !dynamic_cast<ElementExpr*>(target.get())
            && !dynamic_cast<BindExpr*>(target.get()) && !dynamic_cast<PackageVarExpr*>(target.get())
            && !(dynamic_cast<BuiltinVarExpr*>(target.get()) && !static_cast<BuiltinVarExpr*>(target.get())->constant))
            semanticError(t, 363,
                QStringLiteral("expression '%1' cannot be used as an assignment target")
                    .arg(m_text.mid(t.pos, t.end - t.pos)));
        const auto* packaged = dynamic_cast<PackageVarExpr*>(target.get());
        if (auto* v = dynamic_cast<VarExpr*>(target.get())) {
            // IN parameters and the counters of FOR and FORALL are declared constant too, so an
            // assignment to one of them is refused here. The slot is compared to make sure the
            // symbol found is the one the target reads.
            if (Symbol* s = lookup(t.text); s && s->constant && s->slot == v->slot)
                semanticError(
                    t, 363, QStringLiteral("expression '%1' cannot be used as an assignment target").arg(t.text));
        } else if (packaged && packaged->constant) {
            semanticError(t, 363,
                QStringLiteral("expression '%1' cannot be used as an assignment target")
                    .arg(m_text.mid(t.pos, targetEnd - t.pos).trimmed()));
        }
        a->target = std::move(target);
        a->value = expression();
        expectSymbol(";");
        return a;
    }
    // EXTEND, DELETE and TRIM change the collection, so the expression node is taken apart and its
    // parts are moved into a statement.
    if (auto* method = dynamic_cast<CollectionMethodExpr*>(target.get());
        method && (method->method == u"EXTEND" || method->method == u"DELETE" || method->method == u"TRIM")) {
        auto c = node<CollectionChangeStmt>(t);
        c->collection = std::move(method->base);
        c->method = method->method;
        c->args = std::move(method->args);
        expectSymbol(";");
        return c;
    }
    auto c = node<CallStmt>(t);
    // The name was read as an expression, where a call gives a value; as a statement it does not.
    if (auto* stored = dynamic_cast<StoredCallExpr*>(target.get()))
        stored->asFunction = false;
    if (auto* local = dynamic_cast<LocalCallExpr*>(target.get()); local && local->target->isFunction) {
        // A call statement takes the procedure where a function of the same name and parameters was picked.
        if (const Symbol* s = lookup(local->target->name); s && s->kind == Symbol::Kind::Subprograms)
            local->target = pickOverload(s->overloads, local->args, CallKind::Procedure);
    }
    c->call = std::move(target);
    expectSymbol(";");
    return c;
}

// ELSIF branches join the first one in a list, in the order they are tried, so one node covers the
// whole chain.
StmtPtr Compiler::ifStatement(const Token& t)
{
    m_in.take();
    auto s = node<IfStmt>(t);
    do {
        ExprPtr condition = expression();
        expectWord("THEN");
        s->branches.emplace_back(std::move(condition), statementsUntil({ "ELSIF", "ELSE", "END" }));
    } while (m_in.acceptWord(u"ELSIF"));
    if (m_in.acceptWord(u"ELSE"))
        s->otherwise = statementsUntil({ "END" });
    expectWord("END");
    expectWord("IF");
    expectSymbol(";");
    return s;
}

// With an operand the WHEN expressions are values to compare it with; without one they are
// conditions.
StmtPtr Compiler::caseStatement(const Token& t)
{
    m_in.take();
    auto s = node<CaseStmt>(t);
    if (!m_in.peekWord(u"WHEN"))
        s->operand = expression();
    while (m_in.acceptWord(u"WHEN")) {
        ExprPtr condition = expression();
        expectWord("THEN");
        s->whens.emplace_back(std::move(condition), statementsUntil({ "WHEN", "ELSE", "END" }));
    }
    if (s->whens.empty())
        syntaxError(QStringLiteral("when"));
    if (m_in.acceptWord(u"ELSE")) {
        // In PL/SQL a CASE statement that matches nothing and has no ELSE raises CASE_NOT_FOUND,
        // so whether ELSE was written is kept.
        s->hasElse = true;
        s->otherwise = statementsUntil({ "END" });
    }
    expectWord("END");
    expectWord("CASE");
    if (m_in.peek().isName())
        m_in.take();
    expectSymbol(";");
    return s;
}

// A name after END LOOP must be the loop's label. For a loop without one, label is 0 and a name
// there is an error.
void Compiler::loopEnd(int label)
{
    expectWord("END");
    expectWord("LOOP");
    if (m_in.peek().isName()) {
        const Token t = m_in.take();
        if (label == 0 || labelId(t.text) != label)
            semanticError(t, 103, QStringLiteral("Encountered the symbol \"%1\"").arg(t.text));
    }
    expectSymbol(";");
}

StmtPtr Compiler::loopStatement(const Token& t, int label)
{
    auto s = node<LoopStmt>(t);
    s->label = label;
    if (m_in.acceptWord(u"WHILE"))
        s->whileCondition = expression();
    expectWord("LOOP");
    s->body = statementsUntil({ "END" });
    loopEnd(label);
    return s;
}

// Tells three loops apart: over a parenthesised query, over a declared cursor, and over a range of
// integers. The index is declared after the query, arguments or bounds are read, so they cannot
// refer to it.
StmtPtr Compiler::forStatement(const Token& t, int label)
{
    m_in.take();
    const Token indexToken = m_in.peek();
    const QString index = expectName();
    expectWord("IN");
    const bool reverse = m_in.acceptWord(u"REVERSE");
    // A cursor FOR loop: a cursor name (with arguments) or a parenthesised query.
    const bool query = m_in.peekSymbol(u"(") && (m_in.peekWord(u"SELECT", 1) || m_in.peekWord(u"WITH", 1));
    const size_t cursorAt = m_in.position();
    DeclaredCursor cursor = query ? DeclaredCursor {} : declaredCursor();
    // A name followed by .. is the lower bound of a range, so the loop goes back and reads it as
    // an expression.
    if (cursor && m_in.peekSymbol(u"..")) {
        cursor = {};
        m_in.rewind(cursorAt);
    }
    if (query || cursor) {
        auto s = node<CursorForStmt>(t);
        s->label = label;
        if (query) {
            m_in.take();
            const size_t from = m_in.position();
            int depth = 0;
            size_t to = from;
            // Finds the parenthesis that closes the query. In SELECT f(x) FROM t) the first ")" is
            // met at depth 1 and lowers it to 0; the second is met at 0 and ends the search,
            // leaving its index in `to`.
            for (;; ++to) {
                m_in.rewind(to);
                const Token& k = m_in.peek();
                if (k.type == TokenType::End)
                    syntaxError(QStringLiteral(")"));
                if (k.isSymbol(u"("))
                    ++depth;
                if (k.isSymbol(u")") && depth-- == 0)
                    break;
            }
            s->query = queryText(from, to);
            m_in.rewind(to);
            expectSymbol(")");
        } else {
            s->cursor = cursor;
            if (m_in.acceptSymbol(u"(")) {
                do
                    s->cursorArgs.push_back(expression());
                while (m_in.acceptSymbol(u","));
                expectSymbol(")");
            }
        }
        pushScope(nullptr);
        s->depth = m_scope->owner->depth;
        s->slot = newSlot();
        Symbol record;
        record.slot = s->slot;
        // The record has no list of fields, so variableChain accepts whatever field name is used;
        // the row supplies the value when the loop runs.
        record.type.kind = TypeSpec::Kind::Record;
        declare(indexToken, index, record);
        expectWord("LOOP");
        s->body = statementsUntil({ "END" });
        popScope();
        loopEnd(label);
        return s;
    }
    auto s = node<ForStmt>(t);
    s->label = label;
    s->reverse = reverse;
    s->low = expression();
    expectSymbol("..");
    s->high = expression();
    pushScope(nullptr);
    s->depth = m_scope->owner->depth;
    s->slot = newSlot();
    Symbol counter;
    counter.slot = s->slot;
    // The body may read the counter but not assign to it.
    counter.constant = true;
    counter.type.kind = TypeSpec::Kind::Integer;
    declare(indexToken, index, counter);
    expectWord("LOOP");
    s->body = statementsUntil({ "END" });
    popScope();
    loopEnd(label);
    return s;
}

StmtPtr Compiler::exitStatement(const Token& t, bool isContinue)
{
    m_in.take();
    auto s = node<ExitStmt>(t);
    s->isContinue = isContinue;
    // WHEN counts as a name as well, so it is excluded before the name is taken as a label.
    if (m_in.peek().isName() && !m_in.peekWord(u"WHEN"))
        s->label = labelId(m_in.take().text);
    if (m_in.acceptWord(u"WHEN"))
        s->when = expression();
    expectSymbol(";");
    return s;
}

StmtPtr Compiler::raiseStatement(const Token& t)
{
    m_in.take();
    auto s = node<RaiseStmt>(t);
    // A RAISE without a name leaves exception null, which stands for raising the current one
    // again.
    if (!m_in.peekSymbol(u";")) {
        const Token nameToken = m_in.peek();
        QString name = expectName();
        // Qualifiers are dropped and the last part is looked up, so STANDARD.NO_DATA_FOUND is
        // treated as NO_DATA_FOUND.
        while (m_in.acceptSymbol(u"."))
            name = expectName();
        Symbol* symbol = lookup(name);
        // The unit's own exceptions are tried first, so one may hide a predefined exception of the
        // same name.
        if (symbol && symbol->kind == Symbol::Kind::Exception) {
            s->exception = symbol->exception;
        } else if (predefinedExceptions().contains(name)) {
            auto decl = std::make_unique<ExceptionDecl>();
            decl->name = name;
            decl->code = predefinedExceptions().value(name);
            s->exception = decl.get();
            m_unit->exceptions.push_back(std::move(decl));
        } else {
            undeclared(nameToken, name);
        }
    }
    expectSymbol(";");
    return s;
}

// Reads the WHEN branches after EXCEPTION, up to the END it leaves for the caller. A branch may
// mix declared exceptions, kept by pointer, with predefined ones, kept by code.
std::vector<Handler> Compiler::handlers()
{
    std::vector<Handler> list;
    while (m_in.acceptWord(u"WHEN")) {
        Handler h;
        do {
            const Token nameToken = m_in.peek();
            QString name = expectName();
            while (m_in.acceptSymbol(u"."))
                name = expectName();
            if (name == u"OTHERS") {
                h.others = true;
                continue;
            }
            Symbol* symbol = lookup(name);
            if (symbol && symbol->kind == Symbol::Kind::Exception)
                h.exceptions.push_back(symbol->exception);
            else if (predefinedExceptions().contains(name))
                h.codes.push_back(predefinedExceptions().value(name));
            else
                undeclared(nameToken, name);
        } while (m_in.acceptWord(u"OR"));
        expectWord("THEN");
        h.body = statementsUntil({ "WHEN", "END" });
        list.push_back(std::move(h));
    }
    return list;
}

std::vector<ExprPtr> Compiler::targetList()
{
    std::vector<ExprPtr> targets;
    do
        targets.push_back(nameExpression());
    while (m_in.acceptSymbol(u","));
    return targets;
}

// Gives the index of the semicolon that ends the statement at `from`, or the end of the text, and
// puts the position back. Semicolons inside parentheses are passed over; a stray closing
// parenthesis, which makes the depth negative, does not hide the semicolon.
size_t Compiler::statementEnd(size_t from)
{
    const size_t saved = m_in.position();
    m_in.rewind(from);
    int depth = 0;
    while (!m_in.atEnd()) {
        if (m_in.peekSymbol(u"("))
            ++depth;
        else if (m_in.peekSymbol(u")"))
            --depth;
        else if (depth <= 0 && m_in.peekSymbol(u";"))
            break;
        m_in.take();
    }
    const size_t end = m_in.position();
    m_in.rewind(saved);
    return end;
}

// Copies tokens into SQL and lists the PL/SQL values the statement may read. A plain variable
// keeps its name in the text, so whether the name means a column or the variable is decided later;
// row values of triggers and collection elements are replaced by names starting with KL$. The
// position is left at `to`.
std::unique_ptr<SqlText> Compiler::sqlText(size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip)
{
    auto result = std::make_unique<SqlText>();
    QSet<QString> seen;
    QString sql;
    // The end of the last token copied. A gap in the source becomes a single space, whatever it
    // held, so a comment or a skipped range leaves one space as well.
    qsizetype copied = -1;
    bool tableFollows = false; // the last token was FROM, JOIN, INTO or UPDATE
    bool inFromList = false;
    bool afterComma = false;
    auto skipped = [&](size_t i) {
        for (const auto& [a, b] : skip) {
            if (i >= a && i < b)
                return true;
        }
        return false;
    };
    for (size_t i = from; i < to; ++i) {
        m_in.rewind(i);
        const Token t = m_in.peek();
        if (skipped(i))
            continue;
        if (copied >= 0 && t.pos > copied)
            sql += u' ';
        copied = t.end;
        // Looks back one token for a dot and returns to i: a name after a dot is a column or field
        // of something and not looked up by itself.
        const bool qualified = i > from && (m_in.rewind(i - 1), m_in.peekSymbol(u"."));
        m_in.rewind(i);
        // :NEW.column and :OLD.column of a trigger become names the binder gives values for.
        if (t.type == TokenType::Bind && m_in.peekSymbol(u".", 1) && m_in.peek(2).isName() && m_inTrigger) {
            const QString key = t.text + u'.' + m_in.peek(2).text;
            // :NEW.SAL becomes the single quoted name KL$NEW.SAL, listed once however often it
            // occurs. The index moves past the dot and the column, two tokens, and the loop adds
            // the third step.
            sql += quoteName(QStringLiteral("KL$") + key);
            copied = m_in.peek(2).end;
            if (!seen.contains(key)) {
                seen.insert(key);
                auto bind = std::make_unique<BindExpr>();
                bind->name = t.text;
                auto field = std::make_unique<FieldExpr>();
                field->base = std::move(bind);
                field->field = m_in.peek(2).text;
                result->variables.emplace_back(QStringLiteral("KL$") + key, std::move(field));
            }
            i += 2;
            continue;
        }
        // An element of a collection (v(i), v(i).field) is a value the statement reads when it runs.
        if (t.isName() && !qualified && m_in.peekSymbol(u"(", 1) && !tableFollows && !(inFromList && afterComma)) {
            if (const Symbol* symbol = lookup(t.text);
                symbol && symbol->kind == Symbol::Kind::Variable && symbol->type.kind == TypeSpec::Kind::Collection) {
                const QString key = QStringLiteral("KL$V%1").arg(++m_sqlValues);
                // nameExpression reads the whole chain, such as v(i).name, from the current
                // position. The loop then goes on after the last token it took, so i is set to
                // that token. Each occurrence gets its own number.
                result->variables.emplace_back(key, nameExpression());
                sql += quoteName(key);
                i = m_in.position() - 1;
                m_in.rewind(i);
                copied = m_in.peek().end;
                afterComma = false;
                continue;
            }
        }
        sql += m_text.mid(t.pos, t.end - t.pos);
        // A name is a table right after FROM, JOIN, INTO or UPDATE, or after a comma while still
        // in the FROM list. In FROM a, b WHERE both a and b are noted.
        const bool namesTable = t.isName() && !qualified && (tableFollows || (inFromList && afterComma));
        tableFollows = t.isWord(u"FROM") || t.isWord(u"JOIN") || t.isWord(u"INTO") || t.isWord(u"UPDATE");
        afterComma = t.isSymbol(u",");
        if (t.isWord(u"FROM"))
            inFromList = true;
        else if (t.isSymbol(u")") || endsFromList(t))
            inFromList = false;
        if (!t.isName() || qualified || m_in.peekSymbol(u"(", 1))
            continue;
        Symbol* symbol = lookup(t.text);
        // A variable is not taken for a table. Names the host knows are added to the unit's
        // dependencies and to the tables of this statement.
        if (namesTable && (!symbol || symbol->kind != Symbol::Kind::Variable)) {
            if (const QString table = noteReference(i); !table.isEmpty() && !result->tables.contains(table))
                result->tables.append(table);
        }
        if (!symbol && !namesTable && !seen.contains(t.text)) {
            // An event attribute of DBMS_STANDARD (ORA_SYSEVENT ...) reads in SQL as the value it has now.
            const QString standard = QStringLiteral("DBMS_STANDARD.") + t.text;
            if (const BuiltinRoutine* routine = findBuiltin(standard); routine && routine->parameters.isEmpty()) {
                seen.insert(t.text);
                auto call = node<BuiltinCallExpr>(t);
                call->name = standard;
                result->variables.emplace_back(t.text, std::move(call));
            }
        }
        if (!symbol || symbol->kind != Symbol::Kind::Variable)
            continue;
        QStringList parts = { t.text };
        size_t j = i + 1;
        for (;;) {
            m_in.rewind(j);
            if (!m_in.peekSymbol(u".") || !m_in.peek(1).isName())
                break;
            parts.append(m_in.peek(1).text);
            j += 2;
        }
        // Every prefix may be what the translator asks for: rec.field, or a column qualified by its alias.
        for (qsizetype n = 1; n <= parts.size(); ++n) {
            const QString key = parts.mid(0, n).join(u'.');
            if (seen.contains(key))
                continue;
            seen.insert(key);
            ExprPtr value;
            auto* var = new VarExpr;
            var->depth = symbol->depth;
            var->slot = symbol->slot;
            var->type = symbol->type;
            value.reset(var);
            for (qsizetype k = 1; k < n; ++k) {
                auto* field = new FieldExpr;
                field->base = std::move(value);
                field->field = parts[k];
                value.reset(field);
            }
            result->variables.emplace_back(key, std::move(value));
        }
    }
    m_in.rewind(to);
    result->sql = sql;
    return result;
}

// The words after which a comma no longer separates tables.
bool Compiler::endsFromList(const Token& t)
{
    static const QSet<QString> words = { "WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "UNION", "INTERSECT",
        "MINUS", "SET", "VALUES", "ON", "USING", "FETCH", "FOR" };
    return t.type == TokenType::Word && words.contains(t.text);
}

// Reads a name of one or two parts at the given token and leaves the position there again, which
// sqlText and the trigger heading count on.
QString Compiler::noteReference(size_t at)
{
    if (!m_host)
        return QString();
    QStringList parts;
    m_in.rewind(at);
    parts.append(m_in.take().text);
    if (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
        m_in.take();
        parts.append(m_in.take().text);
    }
    m_in.rewind(at);
    return noteReference(parts);
}

ExprPtr Compiler::sequencePseudocolumn(const Token& t, const QStringList& parts, bool hasArgs)
{
    // SEQ.NEXTVAL or SCHEMA.SEQ.CURRVAL in an expression: the sequence gives its value through SQL.
    if (hasArgs || parts.size() < 2 || parts.size() > 3 || (parts.last() != u"NEXTVAL" && parts.last() != u"CURRVAL"))
        return nullptr;
    const QStringList sequence = parts.mid(0, parts.size() - 1);
    // The name must belong to a sequence in the catalog; otherwise the caller goes on trying other
    // meanings.
    if (!m_host || m_host->referencedObject(sequence).type != u"SEQUENCE")
        return nullptr;
    noteReference(sequence);
    auto call = node<SqlFunctionExpr>(t);
    call->name = parts.join(u'.');
    return call;
}

// Returns OWNER.NAME as the catalog resolved it, or an empty string for an unknown object, and
// adds it to the unit's references once.
QString Compiler::noteReference(const QStringList& name)
{
    const ObjectRef object = m_host ? m_host->referencedObject(name) : ObjectRef {};
    if (!object.id)
        return QString();
    const QString key = object.owner + u'.' + object.name;
    if (!m_unit->references.contains(key))
        m_unit->references.append(key);
    return key;
}

// Splits a static SQL statement into the text for the session and the parts PL/SQL handles itself,
// the INTO and RETURNING targets. The ranges of those parts go into skip, so that sqlText leaves
// them out.
StmtPtr Compiler::sqlStatement(const Token& t)
{
    auto s = node<SqlStmt>(t);
    const size_t from = m_in.position();
    const size_t to = statementEnd(from);
    std::vector<std::pair<size_t, size_t>> skip;
    size_t returningFrom = to;
    size_t expressionsFrom = to;
    size_t expressionsTo = to;
    s->isQuery = t.isWord(u"SELECT") || t.isWord(u"WITH");
    // The INTO list of a query, and RETURNING ... INTO of DML, are PL/SQL's: they never reach the session.
    if (s->isQuery) {
        if (const size_t into = topLevelWord(from, to, { "INTO" }); into < to) {
            size_t start = into;
            // Makes sure two tokens come before INTO inside the statement before looking there for
            // BULK COLLECT.
            if (into >= from + 2) {
                m_in.rewind(into - 2);
                s->bulk = m_in.peekWord(u"BULK") && m_in.peekWord(u"COLLECT", 1);
                start = s->bulk ? into - 2 : into;
            }
            m_in.rewind(into + 1);
            s->into = targetList();
            // targetList has moved the position past the last target, so that position is the end
            // of the range to leave out.
            skip.emplace_back(start, m_in.position());
        }
    } else if (returningFrom = topLevelWord(from, to, { "RETURNING", "RETURN" }); returningFrom < to) {
        expressionsFrom = returningFrom + 1;
        expressionsTo = topLevelWord(expressionsFrom, to, { "INTO", "BULK" });
        // RETURNING needs at least one token of an expression and then INTO or BULK; the position
        // is set first because the error names the token there.
        if (expressionsTo == expressionsFrom || expressionsTo == to) {
            m_in.rewind(expressionsTo);
            syntaxError(QStringLiteral("an expression"));
        }
        m_in.rewind(expressionsTo);
        if (m_in.acceptWords({ "BULK", "COLLECT" }))
            s->returningBulk = true;
        expectWord("INTO");
        s->returningInto = targetList();
        skip.emplace_back(returningFrom, m_in.position());
    }
    if (s->isQuery && s->into.empty())
        semanticError(t, 428, QStringLiteral("an INTO clause is expected in this SELECT statement"));
    // The special forms are tried first: a record as the row, then WHERE CURRENT OF. Each gives
    // null when it does not apply, and the plain copy is the last choice.
    std::unique_ptr<SqlText> text = s->isQuery ? queryText(from, to, skip) : recordDmlText(t, from, to, skip);
    if (!text && (t.isWord(u"UPDATE") || t.isWord(u"DELETE")))
        text = currentRowText(from, to, skip);
    if (!text)
        text = sqlText(from, to, skip);
    s->text = std::move(*text);
    checkStaticSql(s->text, t, from, to);
    // The queries are built from the tokens before RETURNING, so that clause does not appear in
    // them.
    if (!s->returningInto.empty())
        returningQueries(*s, t, from, returningFrom, expressionsFrom, expressionsTo);
    m_in.rewind(to);
    expectSymbol(";");
    return s;
}

// Rewrites the condition to compare ROWID with a value: WHERE CURRENT OF c becomes WHERE ROWID =
// and a KL$Vn name, whose value is the row the cursor is on.
std::unique_ptr<SqlText> Compiler::currentRowText(
    size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip)
{
    const size_t where = topLevelWord(from, to, { "WHERE" });
    m_in.rewind(where + 1);
    if (where >= to || !m_in.peekWord(u"CURRENT") || !m_in.peekWord(u"OF", 1))
        return nullptr;
    // Steps over WHERE, CURRENT and OF to the cursor's name.
    m_in.rewind(where + 3);
    const Token name = m_in.peek();
    auto current = node<CurrentRowExpr>(name);
    current->cursor = declaredCursor();
    static const QRegularExpression forUpdate(
        QStringLiteral(R"(\bFOR\s+UPDATE\b)"), QRegularExpression::CaseInsensitiveOption);
    // The FOR UPDATE test reads the query's text, which is at hand for a cursor of this unit; for
    // a cursor of another package just its name is known here.
    if (!current->cursor || (current->cursor.local && !forUpdate.match(current->cursor.local->query.sql).hasMatch())) {
        semanticError(name, 404,
            QStringLiteral("cursor '%1' must be declared with FOR UPDATE to use with CURRENT OF").arg(name.text));
        // declaredCursor takes nothing when it finds no cursor, so the name is stepped over here
        // to keep it out of the rest of the statement.
        if (!current->cursor)
            m_in.take();
    }
    const size_t nameEnd = m_in.position();
    const QString key = QStringLiteral("KL$V%1").arg(++m_sqlValues);
    auto text = joinedSqlText(sqlText(from, where + 1, skip), QStringLiteral(" ROWID = ") + quoteName(key) + u' ',
        sqlText(nameEnd, to, skip));
    text->variables.emplace_back(key, std::move(current));
    return text;
}

// Has the host check the statement, telling it which names PL/SQL can supply. Other errors than an
// invalid identifier are left for the time the statement runs.
void Compiler::checkStaticSql(const SqlText& text, const Token& verb, size_t from, size_t to)
{
    if (!m_host)
        return;
    QStringList variables;
    for (const auto& [name, value] : text.variables)
        variables.append(name);
    try {
        m_host->checkSql(text.sql, variables);
    } catch (const DatabaseError& e) {
        // Only a name that is neither a column nor a variable is the unit's own fault; what the statement finds
        // missing or refused when it runs is reported then.
        if (e.code() != ora::kInvalidIdentifier)
            return;
        // Takes the name out of the message and keeps its last part: for E.SALX the token SALX is
        // looked for in the statement. If it is not found, the error stays at the verb.
        static const QRegularExpression quoted(QStringLiteral(R"re(^"?([^"]*)"?: invalid identifier$)re"));
        const QString name = quoted.match(e.serverText()).captured(1).section(u'.', -1);
        qsizetype position = verb.pos;
        for (size_t i = from; i < to; ++i) {
            m_in.rewind(i);
            if (m_in.peek().isName() && m_in.peek().text.compare(name, Qt::CaseInsensitive) == 0) {
                position = m_in.peek().pos;
                break;
            }
        }
        CompileError wrongName;
        std::tie(wrongName.line, wrongName.column) = location(position);
        // The entry keeps the number 0, and so does the note after it. That is how statement knows
        // that it need not add "Statement ignored" as well.
        wrongName.text = QStringLiteral("PL/SQL: ") + e.message();
        m_unit->errors.push_back(wrongName);
        CompileError ignored;
        std::tie(ignored.line, ignored.column) = location(verb.pos);
        ignored.text = QStringLiteral("PL/SQL: SQL Statement ignored");
        m_unit->errors.push_back(ignored);
    }
}

// Spells the record out, one value for each visible column. With columns A and B, VALUES r becomes
// VALUES (KL$V1, KL$V2) and SET ROW = r becomes SET A = KL$V1, B = KL$V2, the names being quoted.
std::unique_ptr<SqlText> Compiler::recordDmlText(
    const Token& verb, size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip)
{
    // INSERT INTO t VALUES record and UPDATE t SET ROW = record: the record's fields, in order, are the values of the
    // table's columns.
    const bool inserting = verb.isWord(u"INSERT");
    if (!m_host || (!inserting && !verb.isWord(u"UPDATE")))
        return nullptr;
    const size_t clause = topLevelWord(from, to, { inserting ? "VALUES" : "SET" });
    if (clause >= to)
        return nullptr;
    m_in.rewind(clause + 1);
    if (!inserting && !(m_in.peekWord(u"ROW") && m_in.peekSymbol(u"=", 1)))
        return nullptr;
    if (!inserting)
        m_in.rewind(clause + 3);
    // A value list in parentheses does not start with a name, so an ordinary INSERT ends here and
    // is copied as it stands.
    const Symbol* symbol = m_in.peek().isName() ? lookup(m_in.peek().text) : nullptr;
    if (!symbol || symbol->kind != Symbol::Kind::Variable)
        return nullptr;
    // Shared, because the value of each column is a node of its own that reads the same record
    // expression.
    const std::shared_ptr<const Expr> record = nameExpression();
    const size_t recordEnd = m_in.position();
    m_in.rewind(from + 1);
    if (inserting)
        expectWord("INTO");
    QStringList table = { expectName() };
    while (m_in.acceptSymbol(u"."))
        table.append(expectName());
    QStringList columns;
    try {
        for (const ColumnDef& c : m_host->columnsOf(table)) {
            if (!c.hidden)
                columns.append(c.name);
        }
    } catch (const DatabaseError&) {
        return nullptr; // the statement's own error tells
    }
    auto values = std::make_unique<SqlText>();
    QStringList items;
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const QString key = QStringLiteral("KL$V%1").arg(++m_sqlValues);
        auto field = node<RecordFieldAtExpr>(verb);
        field->record = record;
        field->index = size_t(k);
        field->count = size_t(columns.size());
        values->variables.emplace_back(key, std::move(field));
        items.append(inserting ? quoteName(key) : quoteName(columns[k]) + QStringLiteral(" = ") + quoteName(key));
    }
    values->sql = inserting ? u'(' + items.join(QStringLiteral(", ")) + QStringLiteral(") ")
                            : items.join(QStringLiteral(", ")) + u' ';
    return joinedSqlText(
        sqlText(from, clause + 1, skip), QStringLiteral(" "), std::move(values), sqlText(recordEnd, to, skip));
}

// Leaves the token position wherever the search stopped, so callers rewind before reading on.
// Words inside parentheses, such as the FROM of a subquery, do not count.
size_t Compiler::topLevelWord(size_t from, size_t to, std::initializer_list<const char*> words)
{
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        m_in.rewind(i);
        const Token& k = m_in.peek();
        if (k.isSymbol(u"("))
            ++depth;
        else if (k.isSymbol(u")"))
            --depth;
        else if (depth == 0 && k.type == TokenType::Word) {
            for (const char* w : words) {
                if (k.text == QLatin1String(w))
                    return i;
            }
        }
    }
    return to;
}

// UPDATE emp e SET sal = 1 WHERE id = 2 RETURNING sal INTO x gives rowsBefore as SELECT ROWID FROM
// emp e WHERE id = 2, and returningRow as SELECT sal FROM emp e WHERE ROWID = :KL$RID. A DELETE
// reads the values themselves beforehand, because its rows are gone afterwards; an INSERT has just
// returningRow.
void Compiler::returningQueries(
    SqlStmt& s, const Token& verb, size_t from, size_t end, size_t valuesFrom, size_t valuesTo)
{
    s.returningLobs.columns = plainColumns(valuesFrom, valuesTo);
    s.returningLobs.locksRows = true;
    // The target table and the WHERE condition, at the top level of the statement.
    m_in.rewind(from + 1);
    if (verb.isWord(u"INSERT"))
        expectWord("INTO");
    else if (verb.isWord(u"DELETE"))
        m_in.acceptWord(u"FROM");
    const size_t tableFrom = m_in.position();
    QStringList table = { expectName() };
    while (m_in.acceptSymbol(u"."))
        table.append(expectName());
    s.returningTable = table;
    size_t tableTo = m_in.position();
    size_t whereFrom = end;
    if (verb.isWord(u"UPDATE")) {
        // The range up to SET takes in an alias, which the condition and the returned expressions
        // may use.
        tableTo = topLevelWord(tableFrom, end, { "SET" });
        whereFrom = topLevelWord(tableTo, end, { "WHERE" });
    } else if (verb.isWord(u"DELETE")) {
        tableTo = whereFrom = topLevelWord(tableFrom, end, { "WHERE" });
    }
    const auto where = [&]() -> std::unique_ptr<SqlText> {
        // The range starts at the word WHERE itself; without a condition the text is empty and the
        // query covers the whole table.
        return whereFrom < end ? sqlText(whereFrom, end) : std::make_unique<SqlText>();
    };
    if (verb.isWord(u"DELETE")) {
        s.rowsBefore = joinedSqlText(QStringLiteral("SELECT "), sqlText(valuesFrom, valuesTo), QStringLiteral(" FROM "),
            sqlText(tableFrom, tableTo), QStringLiteral(" "), where());
        return;
    }
    s.returningRow = joinedSqlText(QStringLiteral("SELECT "), sqlText(valuesFrom, valuesTo), QStringLiteral(" FROM "),
        sqlText(tableFrom, tableTo), QStringLiteral(" WHERE ROWID = :KL$RID"));
    if (verb.isWord(u"UPDATE"))
        s.rowsBefore = joinedSqlText(
            QStringLiteral("SELECT ROWID FROM "), sqlText(tableFrom, tableTo), QStringLiteral(" "), where());
}

// With LOB columns the ROWID goes last in the select list: SELECT doc FROM t becomes SELECT doc ,
// ROWID FROM t. Whoever fetches the row must treat that last column as extra, which a lobs that is
// not null tells it.
std::unique_ptr<SqlText> Compiler::queryText(size_t from, size_t to, const std::vector<std::pair<size_t, size_t>>& skip)
{
    const size_t itemsTo = topLevelWord(from, to, { "BULK", "INTO", "FROM" });
    std::shared_ptr<LobColumns> lobs = lobColumns(from, itemsTo, to);
    if (!lobs)
        return sqlText(from, to, skip);
    auto text = joinedSqlText(sqlText(from, itemsTo, skip), QStringLiteral(", ROWID "), sqlText(itemsTo, to, skip));
    text->lobs = std::move(lobs);
    return text;
}

// Decides whether a query reads rows of one table as they stand. Anything it does not recognise
// gives null, and the query is then copied unchanged.
std::shared_ptr<LobColumns> Compiler::lobColumns(size_t from, size_t itemsTo, size_t to)
{
    m_in.rewind(from);
    // With DISTINCT the added ROWID would make equal rows differ, so such a query is left alone.
    if (!m_host || !m_in.peekWord(u"SELECT") || m_in.peekWord(u"DISTINCT", 1) || m_in.peekWord(u"UNIQUE", 1))
        return nullptr;
    const size_t fromWord = topLevelWord(itemsTo, to, { "FROM" });
    // Grouped, hierarchical and combined queries give rows that no longer stand for one row of the
    // table.
    if (fromWord >= to
        || topLevelWord(fromWord, to, { "GROUP", "HAVING", "CONNECT", "START", "UNION", "INTERSECT", "MINUS" }) < to)
        return nullptr;
    // FROM name [alias], then the end or a clause that keeps the rows those of the one table.
    m_in.rewind(fromWord + 1);
    QStringList table;
    do {
        if (!m_in.peek().isName())
            return nullptr;
        table.append(m_in.take().text);
    } while (m_in.acceptSymbol(u"."));
    const auto atEnd = [&] {
        return m_in.position() >= to || m_in.peekWord(u"WHERE") || m_in.peekWord(u"FOR") || m_in.peekWord(u"ORDER");
    };
    // Takes an alias, after atEnd has ruled out that the name is one of the clause words. A comma
    // or a join leaves more behind, so the next test turns those queries down.
    if (!atEnd() && m_in.peek().isName())
        m_in.take();
    if (!atEnd())
        return nullptr;
    auto lobs = std::make_shared<LobColumns>();
    lobs->columns = plainColumns(from + 1, itemsTo);
    lobs->locksRows = topLevelWord(fromWord, to, { "FOR" }) < to;
    try {
        // A view is turned down here, since its rows need not be those of one table.
        if (m_host->referencedObject(table).type != u"TABLE")
            return nullptr;
        // The rows it locks are the ones WHERE CURRENT OF names.
        if (lobs->locksRows)
            return lobs;
        for (const ColumnDef& c : m_host->columnsOf(table)) {
            const bool lob = c.type == u"CLOB" || c.type == u"NCLOB" || c.type == u"BLOB";
            if (lob && (lobs->columns.value(0) == u"*" || lobs->columns.contains(c.name)))
                return lobs;
        }
    } catch (const DatabaseError&) {
    }
    return nullptr;
}

// For E.DOC D, UPPER(NAME), * the result is DOC, an empty string and *. The list has an entry per
// item, so an entry's index is the item's place in the select list.
QStringList Compiler::plainColumns(size_t from, size_t to)
{
    QStringList columns;
    size_t itemFrom = from;
    int depth = 0;
    // Runs one step past the last token, so that the last item, which no comma follows, is handled
    // as well.
    for (size_t i = from; i <= to; ++i) {
        m_in.rewind(i);
        if (i < to && m_in.peekSymbol(u"("))
            ++depth;
        else if (i < to && m_in.peekSymbol(u")"))
            --depth;
        if (i < to && (depth > 0 || !m_in.peekSymbol(u",")))
            continue;
        // [alias.]column [[AS] name], or [alias.]*
        m_in.rewind(itemFrom);
        QString column;
        while (m_in.peek().isName() && m_in.position() < i) {
            column = m_in.take().text;
            if (!m_in.acceptSymbol(u"."))
                break;
            // What was read was a qualifier, so it is dropped and the next name is taken as the
            // column.
            column.clear();
        }
        if (column.isEmpty() && m_in.acceptSymbol(u"*"))
            column = QStringLiteral("*");
        else if (!column.isEmpty() && m_in.position() < i) {
            m_in.acceptWord(u"AS");
            if (m_in.peek().isName())
                m_in.take();
        }
        // Tokens left before the end of the item mean that it is more than a column, so the item
        // counts as an expression.
        columns.append(m_in.position() == i ? column : QString());
        itemFrom = i + 1;
    }
    return columns;
}

// The clauses after the statement's text are accepted in any order until none fits.
StmtPtr Compiler::executeImmediate(const Token& t)
{
    m_in.take();
    m_in.take();
    auto s = node<ExecuteImmediateStmt>(t);
    s->text = expression();
    for (;;) {
        if (m_in.acceptWords({ "BULK", "COLLECT" })) {
            s->bulk = true;
            expectWord("INTO");
            s->into = targetList();
        } else if (m_in.acceptWord(u"INTO")) {
            s->into = targetList();
        } else if (m_in.acceptWord(u"USING")) {
            do {
                Parameter::Mode mode = Parameter::Mode::In;
                if (m_in.acceptWord(u"IN"))
                    mode = m_in.acceptWord(u"OUT") ? Parameter::Mode::InOut : Parameter::Mode::In;
                else if (m_in.acceptWord(u"OUT"))
                    mode = Parameter::Mode::Out;
                s->usingArgs.emplace_back(expression(), mode);
            } while (m_in.acceptSymbol(u","));
        } else if (m_in.acceptWord(u"RETURNING") || m_in.acceptWord(u"RETURN")) {
            expectWord("INTO");
            // RETURNING INTO targets are added to the USING arguments as OUT binds, so they are
            // matched by position after those written before them.
            for (ExprPtr& target : targetList())
                s->usingArgs.emplace_back(std::move(target), Parameter::Mode::Out);
        } else {
            break;
        }
    }
    expectSymbol(";");
    return s;
}

// A name declared in this unit settles the matter: it is the cursor or there is none, and packages
// are not searched. A cursor from a package is kept by package and name, not by pointer, because
// its head is freed on return.
DeclaredCursor Compiler::declaredCursor()
{
    DeclaredCursor cursor;
    const Token first = m_in.peek();
    if (!first.isName())
        return cursor;
    if (const Symbol* symbol = lookup(first.text)) {
        if (symbol->kind == Symbol::Kind::Cursor) {
            m_in.take();
            cursor.local = symbol->cursor;
        }
        return cursor;
    }
    // package.cursor or owner.package.cursor
    const size_t start = m_in.position();
    QStringList parts = { m_in.take().text };
    while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
        m_in.take();
        parts.append(m_in.take().text);
    }
    const ObjectRef unit
        = parts.size() >= 2 && m_host ? m_host->findUnit(parts.mid(0, parts.size() - 1)) : ObjectRef {};
    if (unit.id && unit.type == u"PACKAGE") {
        const auto head = compileUnit(m_host->unitSource(unit.owner, unit.name, unit.type), unit.owner, m_host);
        const auto it = head->publicNames.constFind(parts.last());
        if (it != head->publicNames.cend() && it->kind == Symbol::Kind::Cursor) {
            cursor.package = unit.owner + u'.' + unit.name;
            cursor.name = parts.last();
            if (!m_unit->references.contains(cursor.package))
                m_unit->references.append(cursor.package);
            return cursor;
        }
    }
    // Nothing fitted, so the name is given back for the caller to read in another way.
    m_in.rewind(start);
    return cursor;
}

// Opens a declared cursor with arguments, or a cursor variable FOR a query. The query is static
// when it starts with SELECT, WITH or a parenthesis; otherwise an expression gives its text.
StmtPtr Compiler::openStatement(const Token& t)
{
    m_in.take();
    auto s = node<OpenStmt>(t);
    const Token nameToken = m_in.peek();
    s->cursor = declaredCursor();
    if (s->cursor) {
        if (m_in.acceptSymbol(u"(")) {
            do
                s->args.push_back(expression());
            while (m_in.acceptSymbol(u","));
            expectSymbol(")");
        }
        expectSymbol(";");
        return s;
    }
    s->refCursor = nameExpression();
    expectWord("FOR");
    if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH") || m_in.peekSymbol(u"(")) {
        const size_t from = m_in.position();
        const size_t to = statementEnd(from);
        // USING belongs to dynamic queries only; a static query runs to the ';'.
        s->query = queryText(from, to);
        m_in.rewind(to);
    } else {
        s->dynamicQuery = expression();
        if (m_in.acceptWord(u"USING")) {
            do {
                m_in.acceptWord(u"IN");
                s->usingArgs.push_back(expression());
            } while (m_in.acceptSymbol(u","));
        }
    }
    expectSymbol(";");
    return s;
}

// The source is read as an ordinary expression, so it may be a declared cursor, a cursor variable
// or a bind variable.
StmtPtr Compiler::fetchStatement(const Token& t)
{
    m_in.take();
    auto s = node<FetchStmt>(t);
    s->cursor = nameExpression();
    if (m_in.acceptWords({ "BULK", "COLLECT" }))
        s->bulk = true;
    expectWord("INTO");
    s->into = targetList();
    if (m_in.acceptWord(u"LIMIT"))
        s->limit = expression();
    expectSymbol(";");
    return s;
}

// Reads the index range and then the one SQL statement it drives. That statement takes its own
// semicolon, so none is expected here.
StmtPtr Compiler::forallStatement(const Token& t)
{
    m_in.take();
    auto s = node<ForallStmt>(t);
    const Token indexToken = m_in.peek();
    const QString index = expectName();
    expectWord("IN");
    if (m_in.acceptWords({ "INDICES", "OF" })) {
        s->indicesOf = nameExpression();
        if (m_in.acceptWord(u"BETWEEN")) {
            // Read with additive because expression would take the AND between the bounds as an
            // operator.
            s->low = additive();
            expectWord("AND");
            s->high = additive();
        }
    } else if (m_in.acceptWords({ "VALUES", "OF" })) {
        s->indicesOf = nameExpression();
        // With VALUES OF the index takes the collection's elements, with INDICES OF its
        // subscripts; both keep the collection in indicesOf, and this flag tells them apart.
        s->valuesOf = true;
    } else {
        s->low = expression();
        expectSymbol("..");
        s->high = expression();
    }
    s->saveExceptions = m_in.acceptWords({ "SAVE", "EXCEPTIONS" });
    pushScope(nullptr);
    s->depth = m_scope->owner->depth;
    s->slot = newSlot();
    Symbol counter;
    counter.slot = s->slot;
    // The statement can use the index but not assign to it, as in a FOR loop.
    counter.constant = true;
    counter.type.kind = TypeSpec::Kind::Integer;
    declare(indexToken, index, counter);
    const Token st = m_in.peek();
    if (st.isWord(u"EXECUTE"))
        s->statement = executeImmediate(st);
    else
        s->statement = sqlStatement(st);
    popScope();
    return s;
}

// ---- expressions
// -----------------------------------------------------------------------------------------------------

ExprPtr Compiler::expression()
{
    // Each expression in parentheses, argument or operand list enters here, so this is where the
    // depth of nested expressions is counted.
    const Nesting nesting(*this);
    return orExpr();
}

ExprPtr Compiler::makeBinary(BinaryExpr::Op op, ExprPtr l, ExprPtr r, const Token& t)
{
    // Counts an operator for the expression being read. A long chain such as a + a + a makes a
    // tree leaning to the left with a level per operator, and this limit bounds its depth.
    if (++m_operators > kMaxOperators)
        tooDeep();
    auto b = node<BinaryExpr>(t);
    b->op = op;
    b->left = std::move(l);
    b->right = std::move(r);
    return b;
}

// A CHAR value or a text literal: two of them compare blank-padded.
bool isBlankPaddedText(const Expr& e)
{
    if (const auto* literal = dynamic_cast<const ConstExpr*>(&e))
        return literal->textLiteral;
    const TypeSpec* type = e.declaredType();
    return type && type->blankPadded;
}

// Objects compare by their type's MAP method, the results of both sides, or its ORDER method, the result for the left
// object given the right one against 0.
ExprPtr Compiler::comparisonOf(BinaryExpr::Op op, ExprPtr l, ExprPtr r, const Token& t)
{
    // The left operand alone decides whether objects are compared.
    const TypeSpec* type = l->declaredType();
    if (!m_host || !type || !type->record || type->record->objectType.isEmpty()) {
        // Worked out before both operands are moved into the new node.
        const bool blankPadded = isBlankPaddedText(*l) && isBlankPaddedText(*r);
        ExprPtr comparison = makeBinary(op, std::move(l), std::move(r), t);
        static_cast<BinaryExpr&>(*comparison).blankPadded = blankPadded;
        return comparison;
    }
    const QString& objectType = type->record->objectType;
    const auto methods
        = m_host->catalogRows(comparisonMethodQuery(), { objectType.section(u'.', 0, 0), objectType.section(u'.', 1) });
    // A type with neither method gets the plain comparison.
    if (methods.empty())
        return makeBinary(op, std::move(l), std::move(r), t);
    const QString method = methods.front()[1].toString();
    const auto call = [&](ExprPtr self) {
        auto c = node<StoredCallExpr>(t);
        c->name = objectType.split(u'.');
        c->name.append(method);
        c->args.push_back({ QString(), std::move(self) });
        return c;
    };
    // With a MAP method m, a < b becomes a.m() < b.m(). With an ORDER method it becomes a.m(b) <
    // 0, so the same operator serves in both cases.
    if (methods.front()[0].toString() == u"MAP")
        return makeBinary(op, call(std::move(l)), call(std::move(r)), t);
    auto ordered = call(std::move(l));
    ordered->args.push_back({ QString(), std::move(r) });
    auto zero = node<ConstExpr>(t);
    zero->value = Value::integer(0);
    return makeBinary(op, std::move(ordered), std::move(zero), t);
}

// Builds the chain from left to right: a OR b OR c becomes (a OR b) OR c. Each operator is placed
// at its own word.
ExprPtr Compiler::keywordChain(QStringView word, BinaryExpr::Op op, ExprPtr (Compiler::*operand)())
{
    ExprPtr left = (this->*operand)();
    while (m_in.peekWord(word)) {
        const Token t = m_in.take();
        left = makeBinary(op, std::move(left), (this->*operand)(), t);
    }
    return left;
}

// The loosest operator. From here on each method reads its operands with the next tighter one: OR,
// AND, NOT, comparisons, + - ||, * /, signs, and ** above a primary.
ExprPtr Compiler::orExpr()
{
    return keywordChain(u"OR", BinaryExpr::Op::Or, &Compiler::andExpr);
}

ExprPtr Compiler::andExpr()
{
    return keywordChain(u"AND", BinaryExpr::Op::And, &Compiler::notExpr);
}

ExprPtr Compiler::notExpr()
{
    if (m_in.peekWord(u"NOT")) {
        // NOT calls itself without passing through expression, so it has to count its own nesting
        // level.
        const Nesting nesting(*this);
        const Token t = m_in.take();
        auto u = node<UnaryExpr>(t);
        u->op = UnaryExpr::Op::Not;
        // The operand is a whole comparison, so NOT a = b means NOT (a = b).
        u->operand = notExpr();
        return u;
    }
    return comparison();
}

// Reads tests after an operand until none follows, each taking the result so far as its left side.
// Operands are read with additive, so AND and OR are left to the callers above.
ExprPtr Compiler::comparison()
{
    ExprPtr left = additive();
    for (;;) {
        const Token t = m_in.peek();
        if (t.isWord(u"IS")) {
            m_in.take();
            const bool isNot = m_in.acceptWord(u"NOT");
            if ((m_in.peekWord(u"A") && m_in.peekWord(u"SET", 1)) || m_in.peekWord(u"EMPTY")) {
                left = collectionCondition(t, std::move(left), isNot);
                continue;
            }
            auto e = node<IsNullExpr>(t);
            e->negated = isNot;
            expectWord("NULL");
            e->operand = std::move(left);
            left = std::move(e);
            continue;
        }
        // NOT is taken just when a test word follows it; otherwise it is left unread for the
        // caller to deal with.
        const bool negated = t.isWord(u"NOT")
            && (m_in.peekWord(u"LIKE", 1) || m_in.peekWord(u"BETWEEN", 1) || m_in.peekWord(u"IN", 1)
                || m_in.peekWord(u"MEMBER", 1) || m_in.peekWord(u"SUBMULTISET", 1));
        if (negated)
            m_in.take();
        if (m_in.peekWord(u"MEMBER") || m_in.peekWord(u"SUBMULTISET")) {
            left = collectionCondition(t, std::move(left), negated);
            continue;
        }
        if (m_in.acceptWord(u"LIKE")) {
            auto e = testNode<LikeExpr>(t, negated, std::move(left));
            e->pattern = additive();
            if (m_in.acceptWord(u"ESCAPE"))
                e->escape = additive();
            left = std::move(e);
            continue;
        }
        if (m_in.acceptWord(u"BETWEEN")) {
            auto e = testNode<BetweenExpr>(t, negated, std::move(left));
            // The bounds stop at additive: expression would take the AND between them as the
            // logical operator.
            e->low = additive();
            expectWord("AND");
            e->high = additive();
            left = std::move(e);
            continue;
        }
        if (m_in.acceptWord(u"IN")) {
            auto e = testNode<InExpr>(t, negated, std::move(left));
            expectSymbol("(");
            do
                e->list.push_back(expression());
            while (m_in.acceptSymbol(u","));
            expectSymbol(")");
            // Blank-padded comparison needs the value and the whole list to be CHAR values or text
            // literals; one operand of another type turns it off.
            e->blankPadded = isBlankPaddedText(*e->value)
                && std::all_of(e->list.begin(), e->list.end(), [](const ExprPtr& v) { return isBlankPaddedText(*v); });
            left = std::move(e);
            continue;
        }
        static const QHash<QString, BinaryExpr::Op> ops
            = { { "=", BinaryExpr::Op::Eq }, { "<>", BinaryExpr::Op::Ne }, { "<", BinaryExpr::Op::Lt },
                  { "<=", BinaryExpr::Op::Le }, { ">", BinaryExpr::Op::Gt }, { ">=", BinaryExpr::Op::Ge } };
        if (t.type == TokenType::Symbol && ops.contains(t.text)) {
            // "<<" starts a label, never a comparison.
            if (t.text == u"<" && m_in.peekSymbol(u"<", 1))
                break;
            m_in.take();
            left = comparisonOf(ops.value(t.text), std::move(left), additive(), t);
            continue;
        }
        break;
    }
    return left;
}

// The nested table operators, at the word that names one (SET, CARDINALITY, MULTISET, MEMBER, SUBMULTISET, or A
// or EMPTY after IS [NOT]) with the operand before it. Kept out of the recursive descent, whose frames deep
// nesting stacks up.
[[gnu::noinline]] ExprPtr Compiler::collectionCondition(const Token& t, ExprPtr left, bool negated)
{
    auto e = node<MultisetExpr>(t);
    e->negated = negated;
    e->left = std::move(left);
    const Token word = m_in.take();
    if (word.isWord(u"SET") || word.isWord(u"CARDINALITY")) {
        e->kind = word.isWord(u"SET") ? MultisetExpr::Kind::Set : MultisetExpr::Kind::Cardinality;
        expectSymbol("(");
        // SET(...) and CARDINALITY(...) start an operand, so the caller passes a null left side
        // and the collection in parentheses becomes it.
        e->left = expression();
        expectSymbol(")");
    } else if (word.isWord(u"MULTISET")) {
        const Token which = m_in.take();
        e->kind = which.isWord(u"UNION") ? MultisetExpr::Kind::Union
            : which.isWord(u"INTERSECT") ? MultisetExpr::Kind::Intersect
                                         : MultisetExpr::Kind::Except;
        e->distinct = m_in.acceptWord(u"DISTINCT");
        if (!e->distinct)
            m_in.acceptWord(u"ALL");
        // Read one level tighter, so that the operators group from the left: a MULTISET UNION b
        // MULTISET EXCEPT c is (a UNION b) EXCEPT c.
        e->right = multiplicative();
    } else if (word.isWord(u"MEMBER") || word.isWord(u"SUBMULTISET")) {
        e->kind = word.isWord(u"MEMBER") ? MultisetExpr::Kind::Member : MultisetExpr::Kind::Submultiset;
        m_in.acceptWord(u"OF");
        e->right = additive();
    } else {
        e->kind = word.isWord(u"A") ? MultisetExpr::Kind::IsASet : MultisetExpr::Kind::IsEmpty;
        // After IS the word A has been taken and SET is still to be read.
        if (word.isWord(u"A"))
            m_in.take();
    }
    return e;
}

// + - || and the MULTISET operators share one level and group from the left, so 'a' || 1 + 2 is
// read as ('a' || 1) + 2.
ExprPtr Compiler::additive()
{
    ExprPtr left = multiplicative();
    for (;;) {
        const Token t = m_in.peek();
        BinaryExpr::Op op;
        if (t.isSymbol(u"+"))
            op = BinaryExpr::Op::Add;
        else if (t.isSymbol(u"-"))
            op = BinaryExpr::Op::Subtract;
        else if (t.isSymbol(u"||"))
            op = BinaryExpr::Op::Concat;
        else if (t.isWord(u"MULTISET")
            && (m_in.peekWord(u"UNION", 1) || m_in.peekWord(u"INTERSECT", 1) || m_in.peekWord(u"EXCEPT", 1))) {
            left = collectionCondition(t, std::move(left), false);
            continue;
        } else
            break;
        m_in.take();
        left = makeBinary(op, std::move(left), multiplicative(), t);
    }
    return left;
}

// MOD between two operands becomes the same native call as MOD(a, b). A MOD directly followed by a
// parenthesis is not taken as an operator.
ExprPtr Compiler::multiplicative()
{
    ExprPtr left = unary();
    for (;;) {
        const Token t = m_in.peek();
        if (t.isSymbol(u"*") || t.isSymbol(u"/")) {
            m_in.take();
            const BinaryExpr::Op op = t.isSymbol(u"*") ? BinaryExpr::Op::Multiply : BinaryExpr::Op::Divide;
            left = makeBinary(op, std::move(left), unary(), t);
        } else if (t.isWord(u"MOD") && !m_in.peekSymbol(u"(", 1)) {
            m_in.take();
            auto call = node<NativeCallExpr>(t);
            call->name = QStringLiteral("MOD");
            bindNativeFunction(*call, 2);
            call->args.push_back(std::move(left));
            call->args.push_back(unary());
            left = std::move(call);
        } else {
            break;
        }
    }
    return left;
}

ExprPtr Compiler::unary()
{
    const Token t = m_in.peek();
    if (t.isSymbol(u"-") || t.isSymbol(u"+")) {
        // Signs repeat by recursion, as in - - a, so each one counts as a level of nesting.
        const Nesting nesting(*this);
        m_in.take();
        ExprPtr operand = unary();
        // A plus sign leaves no node behind.
        if (t.isSymbol(u"+"))
            return operand;
        auto u = node<UnaryExpr>(t);
        u->op = UnaryExpr::Op::Minus;
        u->operand = std::move(operand);
        return u;
    }
    return power();
}

// ** binds tighter than a sign on its left, so -2 ** 2 is -(2 ** 2), or -4. The exponent is read
// with unary, which allows 2 ** -1 and groups from the right: 2 ** 3 ** 2 is 2 ** 9, or 512.
ExprPtr Compiler::power()
{
    ExprPtr left = atTimeZone(primary());
    if (m_in.peekSymbol(u"**")) {
        const Token t = m_in.take();
        return makeBinary(BinaryExpr::Op::Power, std::move(left), unary(), t);
    }
    return left;
}

// value AT TIME ZONE zone and value AT LOCAL, converted by SQL.
ExprPtr Compiler::atTimeZone(ExprPtr value)
{
    // Loops because a converted value may be converted again. AT by itself is not enough to start
    // a conversion, so a word AT followed by something else is left unread.
    while (m_in.peekWord(u"AT")
        && ((m_in.peekWord(u"TIME", 1) && m_in.peekWord(u"ZONE", 2)) || m_in.peekWord(u"LOCAL", 1))) {
        const Token t = m_in.take();
        auto call = node<SqlFunctionExpr>(t);
        call->name = QStringLiteral("AT TIME ZONE");
        call->form = QStringLiteral("(%1 AT TIME ZONE %2)");
        call->args.push_back(std::move(value));
        if (m_in.peekWord(u"LOCAL")) {
            // AT LOCAL is treated as AT TIME ZONE with the session's zone, so both spellings share
            // one SQL form.
            auto sessionZone = node<SqlFunctionExpr>(m_in.take());
            sessionZone->name = QStringLiteral("SESSIONTIMEZONE");
            call->args.push_back(std::move(sessionZone));
        } else {
            m_in.take();
            m_in.take();
            call->args.push_back(primary());
        }
        value = std::move(call);
    }
    return value;
}

// Reads one operand. Words that introduce a special form are tested together with what must follow
// them, so DATE, SET, TREAT or EXTRACT can still be ordinary names; whatever is left goes to
// nameExpression.
ExprPtr Compiler::primary()
{
    const Token t = m_in.peek();
    auto constant = [&](Value v) {
        m_in.take();
        auto c = node<ConstExpr>(t);
        c->value = std::move(v);
        return c;
    };
    switch (t.type) {
    case TokenType::Number: {
        if (const std::optional<double> binary = binaryLiteral(t.text))
            return constant(Value::real(*binary));
        bool isInt = false;
        // A number that fits 64 bits becomes an integer, so 42 is one; 3.14 or a longer number is
        // kept as an exact decimal, and what that cannot hold becomes a floating-point value.
        const qint64 n = t.text.toLongLong(&isInt);
        const std::optional<Decimal> exact = isInt ? std::nullopt : Decimal::parse(t.text);
        return constant(isInt ? Value::integer(n) : exact ? Value::exact(*exact) : Value::real(t.text.toDouble()));
    }
    case TokenType::String: {
        auto literal = constant(Value::text(t.text));
        // Marks the constant as written text, which isBlankPaddedText asks for.
        literal->textLiteral = true;
        return literal;
    }
    case TokenType::Symbol:
        if (t.isSymbol(u"(")) {
            m_in.take();
            ExprPtr e = expression();
            expectSymbol(")");
            return e;
        }
        syntaxError(QStringLiteral("( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> "
                                   "<a bind variable> <a number> <a single-quoted SQL string>"));
    case TokenType::End:
        syntaxError(QStringLiteral("( - + case mod new not null <an identifier>"));
    default:
        break;
    }
    if (t.isWord(u"NULL"))
        return constant(Value());
    if (t.isWord(u"TRUE") || t.isWord(u"FALSE"))
        return constant(Value::boolean(t.isWord(u"TRUE")));
    if (t.isWord(u"CASE")) {
        m_in.take();
        return caseExpression(t, false);
    }
    if ((t.isWord(u"DATE") || t.isWord(u"TIMESTAMP")) && m_in.peek(1).type == TokenType::String) {
        m_in.take();
        const Token literal = m_in.take();
        auto call = node<SqlFunctionExpr>(t);
        // The literal as a whole, word and quoted text, is the name of the SQL function node and
        // is worked out by SQL when it runs.
        call->name = t.text + QStringLiteral(" ") + quoteText(literal.text);
        return call;
    }
    if (t.isWord(u"INTERVAL") && m_in.peek(1).type == TokenType::String) {
        m_in.take();
        const QString text = m_in.take().text;
        const QString fields = intervalFields();
        auto literal = node<ConstExpr>(t);
        try {
            // An interval literal is converted while compiling, so a badly formed one is an error
            // of the unit. The node then keeps its default value.
            literal->value = Value::text(intervalLiteralValue(text, fields).text());
        } catch (const DatabaseError&) {
            semanticError(t, 166, QStringLiteral("bad format for date, time, timestamp or interval literal"));
        }
        return literal;
    }
    if (t.isWord(u"EXTRACT") && m_in.peekSymbol(u"(", 1) && m_in.peekWord(u"FROM", 3))
        return extractExpression();
    // NOT where an operand is expected, as in a = NOT b.
    if (t.isWord(u"NOT"))
        return notExpr();
    if ((t.isWord(u"SET") || t.isWord(u"CARDINALITY")) && m_in.peekSymbol(u"(", 1))
        return collectionCondition(t, nullptr, false);
    if (t.isWord(u"TREAT") && m_in.peekSymbol(u"(", 1))
        return treatExpression();
    return nameExpression();
}

// The fields of an interval literal as SQL's parser keeps them: "DAY(3) TO SECOND(2)", "SECOND(2,4)", "MONTH".
QString Compiler::intervalFields()
{
    const auto field = [this] {
        QString text = expectName().toUpper();
        if (m_in.acceptSymbol(u"(")) {
            QStringList precisions = { m_in.take().text };
            if (m_in.acceptSymbol(u","))
                precisions.append(m_in.take().text);
            expectSymbol(")");
            text += u'(' + precisions.join(u',') + u')';
        }
        return text;
    };
    QString fields = field();
    if (m_in.acceptWord(u"TO"))
        fields += QStringLiteral(" TO ") + field();
    return fields;
}

// EXTRACT(field FROM source) of a date, timestamp or interval.
ExprPtr Compiler::extractExpression()
{
    static const QSet<QString> fields = { "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "TIMEZONE_HOUR",
        "TIMEZONE_MINUTE", "TIMEZONE_REGION", "TIMEZONE_ABBR" };
    auto call = node<NativeCallExpr>(m_in.take());
    call->name = QStringLiteral("EXTRACT");
    // Set directly instead of being looked up by name, since the field is a word of the syntax and
    // not an ordinary argument.
    call->function = extractField;
    expectSymbol("(");
    const Token field = m_in.peek();
    if (!fields.contains(field.text.toUpper()))
        syntaxError(QStringLiteral("YEAR MONTH DAY HOUR MINUTE SECOND TIMEZONE_HOUR TIMEZONE_MINUTE TIMEZONE_REGION "
                                   "TIMEZONE_ABBR"));
    // The field name becomes the first argument as a text constant in upper case, the form in
    // which it was checked above.
    auto name = node<ConstExpr>(m_in.take());
    name->value = Value::text(field.text.toUpper());
    call->args.push_back(std::move(name));
    expectWord("FROM");
    call->args.push_back(expression());
    expectSymbol(")");
    return call;
}

// TREAT(object AS [REF] type)[.attribute ...]: the object seen as of a subtype.
[[gnu::noinline]] ExprPtr Compiler::treatExpression()
{
    auto e = node<TreatExpr>(m_in.take());
    expectSymbol("(");
    e->object = expression();
    expectWord("AS");
    m_in.acceptWord(u"REF");
    const Token typeToken = m_in.peek();
    QStringList name = { expectName() };
    if (m_in.acceptSymbol(u"."))
        name.append(expectName());
    expectSymbol(")");
    // Carries the subtype into variableChain, so that the attributes and methods after the closing
    // parenthesis are those of the subtype. When the type is unknown, the error is recorded and
    // the type stays open.
    Symbol treated;
    treated.type = m_host ? objectTypeOf(m_host->findUnit(name)) : TypeSpec {};
    if (treated.type.record && !treated.type.record->objectType.isEmpty())
        e->type = treated.type.record->objectType;
    else
        undeclared(typeToken, name.join(u'.'));
    std::vector<Argument> none;
    return variableChain(std::move(e), treated, none);
}

// Unlike the statement form it ends at END without CASE, and its branches are expressions. Without
// an ELSE, otherwise stays null.
ExprPtr Compiler::caseExpression(const Token& t, bool)
{
    auto holder = node<CaseExpr>(t);
    CaseExpr* c = holder.get();
    if (!m_in.peekWord(u"WHEN"))
        c->operand = expression();
    while (m_in.acceptWord(u"WHEN")) {
        ExprPtr condition = expression();
        expectWord("THEN");
        c->whens.emplace_back(std::move(condition), expression());
    }
    if (c->whens.empty())
        syntaxError(QStringLiteral("when"));
    if (m_in.acceptWord(u"ELSE"))
        c->otherwise = expression();
    expectWord("END");
    return holder;
}

// Reads a list in parentheses, which may be empty. An argument written name => value keeps its
// name; the others have an empty one.
std::vector<Argument> Compiler::arguments()
{
    std::vector<Argument> args;
    expectSymbol("(");
    if (m_in.acceptSymbol(u")"))
        return args;
    do {
        Argument a;
        if (m_in.peek().isName() && m_in.peekSymbol(u"=>", 1)) {
            a.name = m_in.take().text;
            m_in.take();
        }
        a.value = expression();
        args.push_back(std::move(a));
    } while (m_in.acceptSymbol(u","));
    expectSymbol(")");
    return args;
}

// Resolves a name with whatever follows it. The order is bind variables, NEW and OLD of a
// trigger's WHEN, SQL% attributes, SQLCODE and SQLERRM, names in scope, attributes of SELF, and
// finally callOf for what the scopes do not settle.
ExprPtr Compiler::nameExpression(bool)
{
    const Token t = m_in.peek();
    if (t.type == TokenType::Bind) {
        m_in.take();
        auto b = node<BindExpr>(t);
        b->name = t.text;
        ExprPtr e = std::move(b);
        while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
            m_in.take();
            auto f = node<FieldExpr>(m_in.peek());
            f->field = m_in.take().text;
            f->base = std::move(e);
            e = std::move(f);
        }
        return e;
    }
    if (!t.isName())
        syntaxError(QStringLiteral("<an identifier>"));
    m_in.take();
    if (m_inTriggerWhen && (t.isWord(u"NEW") || t.isWord(u"OLD")) && m_in.peekSymbol(u".")) {
        auto b = node<BindExpr>(t);
        b->name = t.text;
        ExprPtr e = std::move(b);
        m_in.take();
        auto f = node<FieldExpr>(m_in.peek());
        f->field = expectName();
        f->base = std::move(e);
        return f;
    }
    // SQL%ROWCOUNT and friends.
    if (t.isWord(u"SQL") && m_in.peekSymbol(u"%")) {
        m_in.take();
        const QString attr = expectName();
        if (attr == u"BULK_ROWCOUNT" || attr == u"BULK_EXCEPTIONS") {
            auto call = node<NativeCallExpr>(t);
            // The raw pointer is used to add the index after ownership has moved to e.
            NativeCallExpr* c = call.get();
            c->name = QStringLiteral("SQL%") + attr;
            c->function = nativeFunction(c->name, 1);
            ExprPtr e = std::move(call);
            if (m_in.peekSymbol(u"(")) {
                m_in.take();
                c->args.push_back(expression());
                expectSymbol(")");
            } else if (attr == u"BULK_EXCEPTIONS" && m_in.peekSymbol(u".") && m_in.peekWord(u"COUNT", 1)) {
                m_in.take(); // without an index it gives the count
                m_in.take();
                return e;
            }
            while (m_in.acceptSymbol(u".")) {
                auto f = node<FieldExpr>(m_in.peek());
                f->field = expectName();
                f->base = std::move(e);
                e = std::move(f);
            }
            return e;
        }
        // No cursor is set on this node, which marks the attribute as that of the implicit SQL
        // cursor.
        auto a = node<CursorAttrExpr>(t);
        static const QHash<QString, CursorAttrExpr::Attr> attrs
            = { { "FOUND", CursorAttrExpr::Attr::Found }, { "NOTFOUND", CursorAttrExpr::Attr::NotFound },
                  { "ISOPEN", CursorAttrExpr::Attr::IsOpen }, { "ROWCOUNT", CursorAttrExpr::Attr::RowCount } };
        if (!attrs.contains(attr))
            syntaxError(QStringLiteral("found notfound isopen rowcount"));
        a->attr = attrs.value(attr);
        return a;
    }
    // A variable or other declared name of this spelling takes precedence.
    if ((t.isWord(u"SQLCODE") || t.isWord(u"SQLERRM")) && !lookup(t.text)) {
        auto c = node<SqlCodeExpr>(t);
        c->message = t.isWord(u"SQLERRM");
        if (c->message && m_in.acceptSymbol(u"(")) {
            c->code = expression();
            expectSymbol(")");
        }
        return c;
    }
    QStringList parts = { t.text };
    Symbol* symbol = lookup(t.text);
    if (!symbol) {
        // Reached just when no scope knows the name.
        if (ExprPtr attribute = selfAttribute(t))
            return attribute;
    }
    // Inside a type's head or body its name is its constructor, whichever constructors it declares.
    const bool ownConstructor = symbol && symbol->kind == Symbol::Kind::Subprograms && m_unit->type.startsWith(u"TYPE")
        && t.text == m_unit->name;
    if (symbol && !ownConstructor) {
        ExprPtr base;
        switch (symbol->kind) {
        case Symbol::Kind::Variable: {
            // A name from a package head is read by package and slot, while one of this unit is
            // read by frame depth and slot.
            if (!symbol->package.isEmpty()) {
                auto v = node<PackageVarExpr>(t);
                v->package = symbol->package;
                v->slot = symbol->slot;
                v->type = symbol->type;
                v->constant = symbol->constant;
                base = std::move(v);
            } else {
                auto v = node<VarExpr>(t);
                v->depth = symbol->depth;
                v->slot = symbol->slot;
                v->type = symbol->type;
                base = std::move(v);
            }
            std::vector<Argument> none;
            return variableChain(std::move(base), *symbol, none);
        }
        case Symbol::Kind::Cursor: {
            auto c = node<CursorRefExpr>(t);
            c->cursor.local = symbol->cursor;
            base = std::move(c);
            std::vector<Argument> none;
            return variableChain(std::move(base), *symbol, none);
        }
        case Symbol::Kind::Subprograms: {
            std::vector<Argument> args;
            if (m_in.peekSymbol(u"("))
                args = arguments();
            auto call = node<LocalCallExpr>(t);
            // Overloads are told apart by the number and names of the arguments.
            call->target = pickOverload(symbol->overloads, args, CallKind::Function);
            // After reporting the mismatch the first overload is used, so the tree stays complete
            // and later code need not allow for a null target.
            if (!call->target) {
                semanticError(t, 306, QStringLiteral("wrong number or types of arguments in call to '%1'").arg(t.text));
                call->target = symbol->overloads.front();
            }
            if (call->target->pipelined)
                semanticError(t, 653, QStringLiteral("aggregate/table functions are not allowed in PL/SQL scope"));
            call->args = std::move(args);
            return call;
        }
        case Symbol::Kind::Type: {
            std::vector<Argument> args;
            if (m_in.peekSymbol(u"("))
                args = arguments();
            return collectionConstructor(t, symbol->type, std::move(args));
        }
        // Exceptions and labels have no value, so the name goes on to be tried as a built-in or
        // stored one.
        case Symbol::Kind::Exception:
        case Symbol::Kind::Label:
            break;
        }
    }
    while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
        m_in.take();
        parts.append(m_in.take().text);
    }
    std::vector<Argument> args;
    const bool hasArgs = m_in.peekSymbol(u"(");
    if (hasArgs)
        args = arguments();
    ExprPtr call = callOf(t, parts, std::move(args), hasArgs);
    // Only after a list of arguments can a dot still follow, since the loop above has taken the
    // dotted names before it.
    if (hasArgs && m_in.peekSymbol(u".") && m_in.peek(1).isName())
        return resultChain(std::move(call));
    return call;
}

// A call's result asked a collection method or a field (f(2).COUNT): its type shows only when it runs. Kept out of
// the recursive descent, whose frames deep nesting stacks up.
[[gnu::noinline]] ExprPtr Compiler::resultChain(ExprPtr call)
{
    const Symbol result;
    std::vector<Argument> none;
    return variableChain(std::move(call), result, none);
}

// Reads %attribute, (index), .field and .method after a value, wrapping the base in a new node
// each time. Meanwhile `type` follows what is known: for emps(3).name it goes from the collection
// to its element and then to the field. When it becomes null nothing is known and no field is
// reported as missing.
ExprPtr Compiler::variableChain(ExprPtr base, const Symbol& symbol, std::vector<Argument>&)
{
    const TypeSpec* type = &symbol.type;
    for (;;) {
        const Token t = m_in.peek();
        if (t.isSymbol(u"%")) {
            m_in.take();
            const QString attr = expectName();
            static const QHash<QString, CursorAttrExpr::Attr> attrs
                = { { "FOUND", CursorAttrExpr::Attr::Found }, { "NOTFOUND", CursorAttrExpr::Attr::NotFound },
                      { "ISOPEN", CursorAttrExpr::Attr::IsOpen }, { "ROWCOUNT", CursorAttrExpr::Attr::RowCount } };
            if (!attrs.contains(attr))
                syntaxError(QStringLiteral("found notfound isopen rowcount"));
            auto a = node<CursorAttrExpr>(t);
            a->attr = attrs.value(attr);
            a->cursor = std::move(base);
            base = std::move(a);
            // Nothing is known about an attribute's result that could serve a further step.
            type = nullptr;
            continue;
        }
        if (t.isSymbol(u"(")) {
            m_in.take();
            auto e = node<ElementExpr>(t);
            e->base = std::move(base);
            e->index = expression();
            expectSymbol(")");
            // Indexing a value not known to be a collection is accepted and leaves the type open.
            type = type && type->collection ? &type->collection->element : nullptr;
            if (type)
                e->element = *type;
            base = std::move(e);
            continue;
        }
        if (t.isSymbol(u".") && m_in.peek(1).isName()) {
            m_in.take();
            const Token nameToken = m_in.take();
            static const QSet<QString> methods
                = { "COUNT", "FIRST", "LAST", "NEXT", "PRIOR", "EXISTS", "LIMIT", "EXTEND", "DELETE", "TRIM" };
            const bool isCollection = type && type->kind == TypeSpec::Kind::Collection;
            // When the type is open the word is read as a collection method, because COUNT or
            // FIRST is then likelier to be meant so; a record known to have a field of that name
            // keeps the field.
            if (methods.contains(nameToken.text) && (isCollection || !type || type->kind == TypeSpec::Kind::Any)) {
                const bool isRecordField
                    = type && type->record && type->record->names && type->record->names->contains(nameToken.text);
                if (!isRecordField) {
                    auto m = node<CollectionMethodExpr>(nameToken);
                    m->base = std::move(base);
                    m->method = nameToken.text;
                    if (m_in.peekSymbol(u"(")) {
                        for (Argument& a : arguments())
                            m->args.push_back(std::move(a.value));
                    }
                    // A method ends the chain, and what follows is left to the caller.
                    return m;
                }
            }
            // For an object, a name that is no attribute is taken as a method; methodCall reports
            // it if the type has none.
            if (type && type->record && !type->record->objectType.isEmpty() && type->record->names
                && !type->record->names->contains(nameToken.text))
                return methodCall(std::move(base), *type, nameToken);
            // Just a record with a list of known fields can be found to lack one. Rows of a cursor
            // have an empty list or none and are let through.
            if (type && type->kind == TypeSpec::Kind::Record && type->record && type->record->names
                && !type->record->names->isEmpty() && !type->record->names->contains(nameToken.text))
                semanticError(nameToken, 302, QStringLiteral("component '%1' must be declared").arg(nameToken.text));
            auto f = node<FieldExpr>(nameToken);
            f->base = std::move(base);
            f->field = nameToken.text;
            base = std::move(f);
            const TypeSpec* next = nullptr;
            // The index comes from the list of names, and the size test covers records whose
            // fields are not all described.
            if (type && type->record && type->record->names) {
                const qsizetype i = type->record->names->indexOf(nameToken.text);
                if (i >= 0 && size_t(i) < type->record->fields.size())
                    next = &type->record->fields[size_t(i)];
            }
            type = next;
            continue;
        }
        break;
    }
    return base;
}

// Resolves a dotted name that the scopes did not settle, in a fixed order: built-in packages,
// native functions, units in the catalog, sequences, empty LOBs and SQL functions. An earlier
// match hides a later one. If nothing fits, the name is reported and a constant without a value is
// returned, so the caller still gets a node.
ExprPtr Compiler::callOf(const Token& t, const QStringList& parts, std::vector<Argument> args, bool hasArgs)
{
    // What DBMS_STANDARD declares is named without the package.
    if (parts.size() == 1 && findBuiltin(QStringLiteral("DBMS_STANDARD.") + parts[0]))
        return callOf(t, { QStringLiteral("DBMS_STANDARD"), parts[0] }, std::move(args), hasArgs);
    const QString qualified = parts.join(u'.');
    // The packages of the XML DB repository: the engine keeps XML values but has no repository.
    static const QSet<QString> repositoryPackages = { "DBMS_XDB", "DBMS_XDB_ADMIN", "DBMS_XDB_CONFIG", "DBMS_XDB_REPOS",
        "DBMS_XDB_VERSION", "DBMS_XDBRESOURCE", "DBMS_XDBZ", "DBMS_XMLSCHEMA", "DBMS_RESCONFIG" };
    if (parts.size() >= 2 && repositoryPackages.contains(parts[parts.size() - 2]))
        raiseUnimplemented(QStringLiteral("the XML DB repository (%1)").arg(qualified));
    // A routine of a server package built into the engine.
    if (parts.size() >= 2 && findBuiltin(parts.mid(parts.size() - 2).join(u'.'))) {
        auto call = node<BuiltinCallExpr>(t);
        call->name = parts.mid(parts.size() - 2).join(u'.');
        call->args = std::move(args);
        return call;
    }
    if (parts.size() >= 2 && !hasArgs && findBuiltinVariable(parts.mid(parts.size() - 2).join(u'.'))) {
        auto variable = node<BuiltinVarExpr>(t);
        variable->name = parts.mid(parts.size() - 2).join(u'.');
        variable->constant = isBuiltinConstant(variable->name);
        return variable;
    }
    if (parts.size() == 1) {
        if (NativeFunction f = nativeFunction(parts[0], int(args.size()));
            f && !(hasArgs && args.empty() && parts[0] == u"SYSDATE")) {
            // Native functions take arguments by position. A call with a named argument is
            // therefore not bound here and goes on to the later choices.
            bool named = false;
            for (const Argument& a : args)
                named = named || !a.name.isEmpty();
            if (!named) {
                auto call = node<NativeCallExpr>(t);
                call->name = parts[0];
                bindNativeFunction(*call, int(args.size()));
                for (Argument& a : args)
                    call->args.push_back(std::move(a.value));
                return call;
            }
        }
    }
    // A package member or a stored subprogram of the schema.
    if (m_host) {
        // Tries the longest prefix as a unit first: for A.B.C it asks for A.B.C, then A.B, then A.
        // When n parts name the unit, parts[n] is the member.
        for (qsizetype n = parts.size(); n >= 1; --n) {
            const ObjectRef unit = m_host->findUnit(parts.mid(0, n));
            if (!unit.id)
                continue;
            const QString key = unit.owner + u'.' + unit.name;
            if (!m_unit->references.contains(key))
                m_unit->references.append(key);
            if (unit.type == u"TYPE" && n == parts.size()) {
                // The full name is a type, so the call is a constructor. An incomplete type has
                // neither form and falls through.
                const TypeSpec type = objectTypeOf(unit);
                if (type.record)
                    return constructorCall(t, type, std::move(args));
                if (type.collection)
                    return collectionConstructor(t, type, std::move(args));
            }
            if (unit.type == u"PACKAGE" && n < parts.size()) {
                // The head is compiled to tell a variable, type or cursor from a subprogram; the
                // symbols are copied or read before it is freed at the end of this step.
                auto spec = compileUnit(m_host->unitSource(unit.owner, unit.name, unit.type), unit.owner, m_host);
                const auto it = spec->publicNames.constFind(parts[n]);
                if (it == spec->publicNames.cend()) {
                    semanticError(t, 302, QStringLiteral("component '%1' must be declared").arg(parts[n]));
                    break;
                }
                if (it->kind == Symbol::Kind::Variable) {
                    auto v = node<PackageVarExpr>(t);
                    v->package = key;
                    v->slot = it->slot;
                    v->type = it->type;
                    v->constant = it->constant;
                    ExprPtr base = std::move(v);
                    Symbol copy = *it;
                    // The arguments have already been read as a list, so for a package collection
                    // the first one becomes the index; variableChain handles what follows.
                    if (hasArgs) {
                        auto e = node<ElementExpr>(t);
                        e->base = std::move(base);
                        e->index = std::move(args.front().value);
                        base = std::move(e);
                    }
                    std::vector<Argument> none;
                    return variableChain(std::move(base), copy, none);
                }
                if (it->kind == Symbol::Kind::Type && it->type.collection && n + 1 == parts.size())
                    return collectionConstructor(t, it->type, std::move(args));
                if (it->kind == Symbol::Kind::Cursor && n + 1 == parts.size()) {
                    auto c = node<CursorRefExpr>(t);
                    c->cursor.package = key;
                    c->cursor.name = parts[n];
                    Symbol copy = *it;
                    std::vector<Argument> none;
                    return variableChain(std::move(c), copy, none);
                }
                if (it->kind == Symbol::Kind::Exception)
                    break;
            }
            if ((unit.type == u"FUNCTION" && n == parts.size()) || (unit.type == u"PACKAGE" && n + 1 == parts.size())) {
                // A function standing alone has no PROCEDURE_NAME in the catalog, so COALESCE puts
                // the name asked for in its place and the row matches; in a package just the
                // routine with that name does.
                const bool pipelined
                    = !m_host
                           ->catalogRows(QStringLiteral("SELECT 1 FROM KL$PROCEDURES WHERE OBJECT_ID = "
                                                        "?1 AND PIPELINED = 'YES' AND COALESCE("
                                                        "PROCEDURE_NAME, ?2) = ?2"),
                               { unit.id, parts.last() })
                           .empty();
                if (pipelined)
                    semanticError(t, 653, QStringLiteral("aggregate/table functions are not allowed in PL/SQL scope"));
            }
            // The call keeps the name as written, owner and package included, along with named
            // arguments; which routine it reaches is settled when it runs.
            auto call = node<StoredCallExpr>(t);
            call->name = parts;
            call->args = std::move(args);
            return call;
        }
    }
    if (ExprPtr pseudocolumn = sequencePseudocolumn(t, parts, hasArgs))
        return pseudocolumn;
    if (parts.size() == 1 && args.empty() && (parts[0] == u"EMPTY_CLOB" || parts[0] == u"EMPTY_BLOB")) {
        auto c = node<ConstExpr>(t);
        c->value = Value::emptyLob(parts[0] == u"EMPTY_BLOB");
        return c;
    }
    if (parts.size() == 1 && isSqlFunction(parts[0])) {
        auto call = node<SqlFunctionExpr>(t);
        call->name = parts[0];
        for (Argument& a : args)
            call->args.push_back(std::move(a.value));
        return call;
    }
    undeclared(t, qualified);
    auto c = node<ConstExpr>(t);
    return c;
}

} // namespace

// Gives callers outside the compiler the type a compiled head declares, without the key it is
// stored under. A head that declares none, such as an incomplete type, gives a default TypeSpec.
TypeSpec declaredObjectType(const CompiledUnit& typeHead)
{
    const auto it = typeHead.publicNames.constFind(selfTypeKey());
    return it == typeHead.publicNames.cend() ? TypeSpec {} : it->type;
}

// Each call compiles from scratch and keeps nothing for the next one. This is also how the
// compiler reads the heads of other units, so calls nest. The head passed for a body must outlive
// the returned unit's use of it, as the body refers to the head's subprograms, cursors and
// exceptions by pointer.
std::shared_ptr<CompiledUnit> compileUnit(
    const QString& text, const QString& owner, Host* host, const CompiledUnit* packageHead)
{
    Compiler compiler(text, owner, host);
    return compiler.compile(packageHead);
}

} // namespace platform::db::embedded::plsql
