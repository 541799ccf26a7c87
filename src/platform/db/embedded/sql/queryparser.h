#pragma once

#include "platform/db/embedded/sql/ast.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

// Recursive-descent parser of Oracle queries, expressions and DML.
class QueryParser
{
public:
    // `ownCalls`: the engine's own functions the text calls where the engine wrote the text around a statement's
    // (a query the translator builds), which it may call. A call of any other such function is marked engineName.
    explicit QueryParser(TokenStream& in, QStringList ownCalls = {})
        : m_in(in)
        , m_ownCalls(std::move(ownCalls))
    {
    }

    std::unique_ptr<Select> parseSelect();
    ExprPtr parseExpr();
    std::unique_ptr<InsertStmt> parseInsert(); // after INSERT
    std::unique_ptr<UpdateStmt> parseUpdate(); // after UPDATE
    std::unique_ptr<DeleteStmt> parseDelete(); // after DELETE
    std::unique_ptr<MergeStmt> parseMerge(); // after MERGE
    QStringList parseDottedName();
    // A data type as written, normalised ("VARCHAR2(20 CHAR)", "NUMBER(10,2)", "TIMESTAMP(6) WITH TIME ZONE").
    QString parseTypeName();
    // "(2)" or "(2,6)" after an interval field, or empty.
    QString parseFieldPrecision();

    static bool isReserved(const QString& word);

private:
    QueryTerm parseTerm();
    std::unique_ptr<SelectCore> parseCore();
    void parseFrom(SelectCore& core);
    ExprPtr parseGroupingElement();
    TableRef parseTableRef(TableRef::Join join);
    std::unique_ptr<PivotClause> parsePivot(); // at PIVOT or UNPIVOT
    QString parseOptionalAlias(bool allowAs);
    std::unique_ptr<XmlTableClause> parseXmlTable();
    QString parseStringLiteral(); // ORA-00936 for anything else
    std::vector<OrderItem> parseOrderList();
    TargetTable parseTarget();
    TargetTable parseNestedTarget();
    // The statement's condition joined to the one of a query named as its target.
    ExprPtr withTargetCondition(TargetTable& target, ExprPtr where);
    // PARTITION (name) | PARTITION FOR (values) | SUBPARTITION ... after a table's name, if there is one.
    PartitionName parsePartitionName();
    SampleClause parseSample();
    // AS OF and VERSIONS BETWEEN read a table's past, which the database does not keep.
    void refuseFlashbackQuery();
    std::vector<Assignment> parseAssignments();

    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    // op ANY|SOME|ALL (subquery or list), the quantifier word next in the stream.
    ExprPtr parseQuantified(const QString& op, ExprPtr left);
    ExprPtr parseCollectionCondition(ExprPtr left, bool negated, qsizetype start);
    ExprPtr parseMultisetOperator(ExprPtr left);
    ExprPtr parseSetCall();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parseAtTimeZone(ExprPtr value);
    ExprPtr parsePrimary();
    ExprPtr parseNameOrCall();
    // Marks engineName a call of one of the engine's own functions its text's writer made.
    void markEngineCall(Expr& call) const;
    ExprPtr parseCase();
    void parseCallArgs(Expr& call);
    // After a call's first argument: IGNORE NULLS, DEFAULT ... ON CONVERSION ERROR; true when the latter read the
    // remaining arguments.
    bool parseFirstArgumentClauses(Expr& call);
    void parseCastDefault(Expr& cast);
    void parseNullTreatment(Expr& call);
    bool parseConversionDefault(Expr& call);
    void parseSearchAndCycle(CommonTable& cte);
    // The arguments of the XML functions whose syntax is their own.
    bool parseXmlArgs(Expr& call);
    // The arguments and clauses of the JSON functions (queryparserjson.cpp).
    bool parseJsonArgs(Expr& call);
    void parseJsonClauses(Expr& call);
    // alias.column.field[n]: the array steps of dot notation on JSON after a field, each kept as a part "[n]".
    void parseJsonArraySteps(QStringList& parts);
    // A value of JSON_OBJECT or JSON_ARRAY, inside a "FORMAT JSON" call when it is JSON text.
    ExprPtr parseJsonValue();
    std::unique_ptr<JsonTableClause> parseJsonTable(); // at JSON_TABLE
    void parseJsonColumns(JsonTableLevel& level, int& position);
    // value [AS name], ...: each as a List holding the value, named by text (the column's name when not aliased).
    void parseXmlNamedItems(Expr& call);
    void parseOver(Expr& call);
    ExprPtr finish(ExprPtr e, qsizetype start);
    // A new expression node, counted against the most one statement may hold.
    ExprPtr make(Expr::Kind kind, const QString& text = {});
    ExprPtr binary(const QString& op, ExprPtr left, ExprPtr right);

    // Counts one level of nesting (an expression or a query block) while it lives. Each level costs stack, so a
    // statement nested deeper than the limit is refused with Oracle's error instead of running the stack out.
    class Nesting
    {
    public:
        explicit Nesting(QueryParser& parser);
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        QueryParser& m_parser;
    };

    TokenStream& m_in;
    QStringList m_ownCalls;
    int m_depth = 0; // expressions and query blocks open around the reading position
    qsizetype m_expressions = 0; // nodes made so far
};

} // namespace platform::db::embedded
