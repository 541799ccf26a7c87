#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform::db::embedded {

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    int nulls = 0; // 0 default, 1 NULLS FIRST, 2 NULLS LAST
};

struct WindowSpec
{
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // ROWS/RANGE clause: its words upper-cased, its offsets as %1, %2
    std::vector<ExprPtr> frameOffsets;
};

struct Expr
{
    enum class Kind {
        String, // text = value
        Number, // text = literal
        Null,
        Bind, // text = name
        Column, // parts = dotted name; outerJoin for "(+)"
        Star, // parts = qualifier (may be empty)
        Unary, // text = "-", "+", "NOT"
        Binary, // text = operator (upper-cased words: AND, OR, LIKE ...), args = two operands
        Function, // text = name (parts = qualified name), args
        Case, // args: [operand?] then when/then pairs, then else?; flags below
        Subquery, // query
        Exists, // query
        In, // args[0] IN (args[1..]) or query; negated
        Quantified, // args[0] text ANY|ALL (args[1..]) or query: typeText = "ANY" (SOME too) or "ALL"
        Between, // args = value, low, high; negated
        Like, // args = value, pattern, escape?; negated
        IsNull, // args[0]; negated
        IsOf, // args[0] IS [NOT] OF (types): parts = the types as written, "ONLY " before those given so
        IsDangling, // args[0] IS [NOT] DANGLING; negated
        Cast, // args[0]; text = type; typeText = "TREAT" for TREAT (args[0] AS type), parts = attributes read
        List, // parenthesised list of expressions
        Prior, // args[0]
        Interval, // text = literal, typeText = unit clause
        DateLiteral, // DATE 'yyyy-mm-dd' / TIMESTAMP '...'; text = value, typeText = DATE/TIMESTAMP
        Multiset, // MULTISET (query): the rows of a query as the collection a CAST around it names
    };
    Kind kind;
    QString text;
    QStringList parts;
    std::vector<ExprPtr> args;
    std::unique_ptr<Select> query;
    std::unique_ptr<WindowSpec> over;
    std::vector<OrderItem> withinGroup; // LISTAGG ... WITHIN GROUP, or the order of KEEP
    int keep = 0; // KEEP (DENSE_RANK FIRST ...) 1, LAST 2
    bool truncateOverflow = false; // LISTAGG ... ON OVERFLOW TRUNCATE [indicator] [WITH|WITHOUT COUNT]
    QString overflowIndicator;
    bool overflowCount = true;
    QString typeText;
    bool negated = false;
    bool distinct = false;
    bool outerJoin = false;
    bool caseHasOperand = false;
    bool caseHasElse = false;
    bool method = false; // Function: a method called on a value, value.name(...), the value being args[0]
    // Function: a call its statement's writer made of one of the engine's own functions, which only a stored
    // function of that name answers.
    bool engineName = false;
    // The JSON functions: their clauses as written, upper-cased ("NULL ON ERROR", "ABSENT ON NULL", "WITH WRAPPER");
    // typeText holds the RETURNING type. APPROX_MEDIAN and APPROX_PERCENTILE: "DETERMINISTIC".
    QStringList clauses;
    qsizetype srcStart = 0;
    qsizetype srcEnd = 0;

    explicit Expr(Kind k)
        : kind(k)
    {
    }
    ~Expr();
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
};

struct SelectItem
{
    ExprPtr expr;
    QString alias; // empty when none
    qsizetype srcStart = 0;
    qsizetype srcEnd = 0;
};

// A partition-extended name: PARTITION (name) or PARTITION FOR (key values), SUBPARTITION likewise.
struct PartitionName
{
    bool given = false;
    bool sub = false;
    QString name;
    std::vector<ExprPtr> keyValues; // PARTITION FOR
};

// PIVOT or UNPIVOT after a table or subquery, kept as written: the translator turns it into a grouped query or a
// union once it knows the source's columns.
struct PivotClause
{
    bool unpivot = false;
    bool includeNulls = false; // UNPIVOT INCLUDE NULLS
    bool xml = false; // PIVOT XML: one column of the values and their aggregates
    bool anyValue = false; // PIVOT XML ... IN (ANY): the values the rows hold
    QString valuesQuery; // PIVOT XML ... IN (subquery): the query that gives the values
    QString sourceText; // the table or parenthesised subquery the clause turns
    std::vector<SelectItem> aggregates; // PIVOT: the aggregates with their aliases
    QStringList valueColumns; // UNPIVOT: the columns that take the values
    QStringList forColumns; // PIVOT: the columns whose values make the headings; UNPIVOT: those that take the names
    struct Entry
    {
        QStringList texts; // PIVOT: the values; UNPIVOT: the columns
        QString heading; // PIVOT: the alias, or the value itself
        QStringList names; // UNPIVOT: the literals given for the columns, as written
    };
    std::vector<Entry> entries;
};

// XMLTABLE: a row for each node an XPath selects in an XML value, with columns read from the node by paths of
// their own; without COLUMNS one XMLTYPE column COLUMN_VALUE holding the node.
struct XmlTableColumn
{
    QString name;
    QString type; // empty FOR ORDINALITY
    QString path;
    ExprPtr defaultValue; // when the path selects nothing
};

struct XmlTableClause
{
    QHash<QString, QString> namespaces; // prefix -> URI; the empty prefix for DEFAULT
    QString rowPath;
    ExprPtr passing;
    std::vector<XmlTableColumn> columns;
};

// JSON_TABLE: a row for each value the row path selects in the document, with columns read from it by paths of
// their own. A NESTED PATH level gives the rows its path selects in each row of its parent, joined to that row (which
// stays, with NULLs, when it selects none); sibling levels give their rows one after the other.
struct JsonTableColumn
{
    QString name;
    QString type; // empty FOR ORDINALITY
    QString path;
    // 'V' the scalar the path selects, 'J' FORMAT JSON (the object or array), 'E' EXISTS PATH, 'O' FOR ORDINALITY.
    QChar kind = u'V';
    int position = 0; // in the result, counted over all levels in the order written
    QStringList clauses; // the ON ERROR, ON EMPTY and WRAPPER clauses as written
    std::vector<ExprPtr> defaults; // the DEFAULT values of those clauses, in their order
};

struct JsonTableLevel
{
    QString path;
    std::vector<JsonTableColumn> columns;
    std::vector<JsonTableLevel> nested;
};

struct JsonTableClause
{
    ExprPtr passing;
    QStringList clauses; // the table's ON ERROR and ON EMPTY clauses: the columns' defaults
    JsonTableLevel rows;
};

// SAMPLE [BLOCK] (percent) [SEED (seed)] after a table: about that share of its rows, the same ones for a seed.
struct SampleClause
{
    QString percent; // the literal as written; empty without the clause
    QString seed; // empty without SEED
};

struct TableRef
{
    enum class Join { First, Comma, Inner, Left, Right, Full, Cross };
    Join join = Join::First;
    QStringList name; // [schema,] object; empty for a subquery
    qsizetype namePos = -1; // where the name stands in the statement's text
    QString dbLink;
    PartitionName partition;
    SampleClause sample;
    std::unique_ptr<Select> subquery;
    bool lateral = false; // LATERAL or APPLY: the subquery reads the sources before it
    ExprPtr collection; // TABLE (collection expression): a row per element
    QString alias;
    ExprPtr on;
    QStringList usingColumns;
    bool natural = false; // joined on the columns both sides have
    std::unique_ptr<PivotClause> pivot;
    std::unique_ptr<XmlTableClause> xmlTable;
    std::unique_ptr<JsonTableClause> jsonTable;
};

struct SelectCore
{
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    ExprPtr startWith;
    ExprPtr connectBy;
    bool noCycle = false;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct QueryTerm
{
    std::unique_ptr<SelectCore> core;
    std::unique_ptr<Select> nested; // a parenthesised query
};

// SEARCH DEPTH|BREADTH FIRST BY ... SET column of a recursive WITH query: a column numbering its rows in that order.
struct SearchClause
{
    bool breadth = false;
    std::vector<OrderItem> orderBy;
    QString column;
};

// CYCLE columns SET column TO mark DEFAULT no-mark: a row whose columns repeat an ancestor's is marked and not
// followed further.
struct CycleClause
{
    QStringList columns;
    QString column;
    ExprPtr mark;
    ExprPtr noMark;
};

struct CommonTable
{
    QString name;
    QStringList columns;
    std::unique_ptr<Select> query;
    qsizetype srcStart = 0; // where the query's text starts and ends
    qsizetype srcEnd = 0;
    std::unique_ptr<SearchClause> search;
    std::unique_ptr<CycleClause> cycle;
};

struct Select
{
    std::vector<CommonTable> with;
    QueryTerm first;
    std::vector<std::pair<QString, QueryTerm>> rest; // UNION, UNION ALL, INTERSECT, MINUS
    std::vector<OrderItem> orderBy;
    bool orderSiblings = false;
    ExprPtr offset;
    ExprPtr fetchFirst;
    bool fetchPercent = false;
    bool withTies = false;
    bool forUpdate = false;
    bool noWait = false;
    bool skipLocked = false;
    ExprPtr wait;
};

struct TargetTable
{
    QStringList name;
    qsizetype namePos = -1;
    QString dbLink;
    PartitionName partition;
    QString alias;
    // The condition of a query named as the target, "(SELECT * FROM t WHERE ...)": the rows it shows are the ones
    // changed.
    ExprPtr where;
    // TABLE(SELECT column FROM t WHERE ...): the elements of that nested-table column in the one row selected.
    QStringList nestedColumn;
    QString elementAlias;
};

struct InsertStmt
{
    TargetTable target;
    QStringList columns;
    std::vector<ExprPtr> values;
    std::unique_ptr<Select> query;
};

struct Assignment
{
    QStringList columns; // one column, or several set from a subquery
    ExprPtr value;
};

struct UpdateStmt
{
    TargetTable target;
    std::vector<Assignment> sets;
    ExprPtr where;
};

struct MergeStmt
{
    TargetTable target;
    TableRef source; // a table or a subquery, with its alias
    QString sourceText; // the source as written
    ExprPtr on;
    bool whenMatched = false;
    std::vector<Assignment> sets;
    ExprPtr updateWhere;
    ExprPtr deleteWhere;
    bool whenNotMatched = false;
    QStringList insertColumns;
    std::vector<ExprPtr> insertValues;
    ExprPtr insertWhere;
};

struct DeleteStmt
{
    TargetTable target;
    ExprPtr where;
};

// Operator chains make trees as deep as they are long: they are taken apart in a loop, not by recursion.
inline Expr::~Expr()
{
    std::vector<ExprPtr> pending;
    for (ExprPtr& a : args)
        pending.push_back(std::move(a));
    while (!pending.empty()) {
        ExprPtr e = std::move(pending.back());
        pending.pop_back();
        for (ExprPtr& a : e->args)
            pending.push_back(std::move(a));
        e->args.clear();
    }
}

} // namespace platform::db::embedded
