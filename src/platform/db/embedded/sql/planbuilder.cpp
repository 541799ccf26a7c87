#include "platform/db/embedded/sql/planbuilder.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace platform::db::embedded {

namespace {

constexpr qint64 kBlockBytes = 8192;

// The plan rows as a tree, children in their order.
struct Node
{
    QString detail;
    QList<Node> children;
};

QList<Node> childrenOf(const QList<SqlitePlanRow>& rows, int parent)
{
    QList<Node> nodes;
    for (const SqlitePlanRow& row : rows) {
        if (row.parent == parent && row.id != parent)
            nodes.append({ row.detail, childrenOf(rows, row.id) });
    }
    return nodes;
}

qint64 blocksOf(qint64 bytes)
{
    return 1 + bytes / kBlockBytes;
}

PlanStep step(const QString& operation, const QString& options = {}, std::optional<PlanObject> object = {})
{
    PlanStep s;
    s.operation = operation;
    s.options = options;
    s.object = std::move(object);
    return s;
}

// A step above others: its figures follow from theirs.
PlanStep over(PlanStep parent, QList<PlanStep> children)
{
    parent.children = std::move(children);
    for (const PlanStep& child : parent.children)
        parent.cost += child.cost;
    if (!parent.children.isEmpty()) {
        parent.cardinality = parent.children.first().cardinality;
        parent.bytes = parent.children.first().bytes;
    }
    return parent;
}

// "SCAN x ...", "SEARCH x USING ..." of one table.
const QRegularExpression& accessPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^(SCAN|SEARCH) (.+?)(?: USING (AUTOMATIC (?:PARTIAL )?COVERING INDEX|AUTOMATIC INDEX|COVERING INDEX|INDEX|"
        "INTEGER PRIMARY KEY|PRIMARY KEY)(?: ([^(\\s]\\S*))?(?: \\((.*)\\))?)?( LEFT-JOIN)?$"));
    return re;
}

// The columns of a search's constraint text ("A=? AND B>?"), and how many are compared for equality.
struct SearchTerms
{
    QStringList columns;
    int equalities = 0;
};

SearchTerms searchTerms(const QString& constraint)
{
    SearchTerms terms;
    static const QRegularExpression term(QStringLiteral("^\\s*(.+?)\\s*(=|>=|<=|>|<|IS|IN)"));
    for (const QString& text : constraint.split(QStringLiteral(" AND "), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = term.match(text);
        if (!m.hasMatch())
            continue;
        terms.columns.append(m.captured(1));
        if (m.captured(2) == u"=")
            ++terms.equalities;
    }
    return terms;
}

struct Access
{
    PlanStep rows;
    bool automaticIndex = false; // SQLite built a temporary index: a hash join in Oracle's terms
    QString name; // the table's name or alias in the statement, empty for other row sources
    qint64 filteredRows = 0; // the table's rows that pass the statement's conditions on it
};

// The rows of `share` of a table's: at least one of a table that has any.
qint64 rowsOf(qint64 rows, double share)
{
    if (rows <= 0)
        return 0;
    return std::max<qint64>(1, qint64(std::llround(double(rows) * share)));
}

double selectivityOf(const PlanLookup& lookup, const QString& name, const QStringList* columns)
{
    return lookup.selectivity ? lookup.selectivity(name, columns) : 1.0;
}

// What a VIEW step names: a dictionary view under its own name, a WITH query by its name, an inline view nothing.
std::optional<PlanObject> viewObject(const QString& name)
{
    if (name.startsWith(u'('))
        return std::nullopt;
    PlanObject o;
    o.type = QStringLiteral("VIEW");
    o.name = name;
    if (name.startsWith(QLatin1String("SYS."))) {
        o.owner = QStringLiteral("SYS");
        o.name = name.mid(4);
    }
    return o;
}

// A row source the catalog has no table for: a table function the engine answers from its own state (a fixed
// table in Oracle's terms), or a view, an inline view or a WITH query whose rows the statement takes in turn.
PlanStep sourceWithoutTable(const QString& name)
{
    // A dictionary view names its table function by the fixed table Oracle reads there (AS "X$...").
    static const QRegularExpression virtualTable(QStringLiteral("^([\\w$]+) VIRTUAL TABLE"));
    const QRegularExpressionMatch fixed = virtualTable.match(name);
    if (fixed.hasMatch()) {
        PlanObject table;
        table.owner = QStringLiteral("SYS");
        const QString function = fixed.captured(1);
        table.name = function.startsWith(QLatin1String("X$")) ? function
                                                              : QStringLiteral("X$") + function.toUpper().remove(u'_');
        table.type = QStringLiteral("FIXED TABLE");
        PlanStep full = step(QStringLiteral("FIXED TABLE"), QStringLiteral("FULL"), table);
        full.cost = 1;
        return full;
    }
    return step(QStringLiteral("VIEW"), QString(), viewObject(name));
}

Access tableAccess(const QRegularExpressionMatch& m, const PlanLookup& lookup)
{
    const QString name = m.captured(2);
    const std::optional<PlanObject> found = lookup.table ? lookup.table(name) : std::nullopt;
    if (!found)
        return { sourceWithoutTable(name), false, {}, 0 };
    const PlanObject table = *found;
    const double filtered = selectivityOf(lookup, name, nullptr);
    const QString how = m.captured(3);
    const QString indexName = m.captured(4);
    const QString constraint = m.captured(5);
    const qint64 tableBytes = table.rows * table.rowBytes;

    PlanStep full = step(QStringLiteral("TABLE ACCESS"), QStringLiteral("FULL"), table);
    full.cardinality = rowsOf(table.rows, filtered);
    full.bytes = full.cardinality * table.rowBytes;
    full.cost = 2 + blocksOf(tableBytes);
    if (how.isEmpty())
        return { full, false, name, full.cardinality };
    if (how.startsWith(QLatin1String("AUTOMATIC")))
        return { full, true, name, full.cardinality };
    if (how.endsWith(QLatin1String("PRIMARY KEY"))) {
        const bool single = constraint.contains(QLatin1String("rowid=?"));
        PlanStep byRowid = step(QStringLiteral("TABLE ACCESS"),
            single ? QStringLiteral("BY USER ROWID") : QStringLiteral("BY ROWID RANGE"), table);
        byRowid.cardinality = single ? 1 : rowsOf(table.rows, filtered);
        byRowid.bytes = byRowid.cardinality * table.rowBytes;
        byRowid.cost = 1;
        return { byRowid, false, name, rowsOf(table.rows, filtered) };
    }
    PlanObject index;
    if (lookup.index)
        index = lookup.index(indexName).value_or(PlanObject {});
    if (index.name.isEmpty()) {
        index.name = indexName;
        index.type = QStringLiteral("INDEX");
    }
    const bool search = m.captured(1) == u"SEARCH";
    const SearchTerms terms = searchTerms(constraint);
    // The conditions the index applies; none of the statement's own on its columns: the columns of a join, probed
    // with each outer row's values.
    const double onIndex = search ? selectivityOf(lookup, name, &terms.columns) : 1.0;
    const bool probe = search && onIndex >= 1.0 && terms.equalities > 0;
    PlanStep scan = step(QStringLiteral("INDEX"), QString(), index);
    if (!search) {
        scan.options = QStringLiteral("FULL SCAN");
        scan.cardinality = table.rows;
    } else if (index.unique && index.keyColumns > 0 && terms.equalities >= index.keyColumns) {
        scan.options = QStringLiteral("UNIQUE SCAN");
        scan.cardinality = table.rows > 0 ? 1 : 0;
    } else {
        scan.options = QStringLiteral("RANGE SCAN");
        const qint64 keys = std::max<qint64>(1, index.distinctKeys);
        scan.cardinality = probe ? std::max<qint64>(1, (table.rows + keys - 1) / keys) : rowsOf(table.rows, onIndex);
    }
    scan.cost = search ? 1 + scan.cardinality / 100 : 1 + blocksOf(table.rows * 16);
    // The conditions on other columns, applied to the rows the index finds.
    const double rest = onIndex > 0 ? std::min(1.0, filtered / onIndex) : filtered;
    if (how == u"COVERING INDEX") {
        scan.cardinality = rowsOf(scan.cardinality, rest);
        scan.bytes = scan.cardinality * std::max<qint64>(1, table.rowBytes / 2);
        return { scan, false, name, rowsOf(table.rows, filtered) };
    }
    PlanStep byIndex = over(step(QStringLiteral("TABLE ACCESS"), QStringLiteral("BY INDEX ROWID"), table), { scan });
    // A row fetched by its rowid from the cached table costs a tenth of a block read.
    byIndex.cost += (scan.cardinality + 9) / 10;
    byIndex.cardinality = rowsOf(scan.cardinality, rest);
    byIndex.bytes = byIndex.cardinality * table.rowBytes;
    return { byIndex, false, name, rowsOf(table.rows, filtered) };
}

// Joins the row sources of one level in their loop order: a nested loop, or a hash join where SQLite builds a
// temporary index on the inner side.
PlanStep joined(const QList<Access>& accesses, const PlanLookup& lookup)
{
    PlanStep result = accesses.first().rows;
    QStringList before = { accesses.first().name };
    for (qsizetype i = 1; i < accesses.size(); ++i) {
        const Access& inner = accesses[i];
        // The pairs of the outer rows and the inner table's that the joins keep; without a join between them, each
        // outer row meets the inner source's rows (those of one probe).
        const std::optional<double> kept = inner.name.isEmpty() || !lookup.joinSelectivity
            ? std::nullopt
            : lookup.joinSelectivity(inner.name, before);
        const double pairs = kept ? double(result.cardinality) * double(inner.filteredRows) * *kept
                                  : double(result.cardinality) * double(inner.rows.cardinality);
        PlanStep join;
        if (inner.automaticIndex) {
            join = over(step(QStringLiteral("HASH JOIN")), { result, inner.rows });
            join.cost += 1;
        } else {
            join = over(step(QStringLiteral("NESTED LOOPS")), { result, inner.rows });
            join.cost = result.cost + result.cardinality * inner.rows.cost;
        }
        join.cardinality = pairs > 0 ? std::max<qint64>(1, qint64(std::llround(pairs))) : 0;
        before.append(inner.name);
        join.bytes = result.bytes + inner.rows.bytes;
        result = join;
    }
    return result;
}

QList<PlanStep> level(const QList<Node>& nodes, const PlanLookup& lookup);

// The one row source of a subquery's nodes (a view step around several).
PlanStep rowSource(const QList<Node>& nodes, const PlanLookup& lookup)
{
    QList<PlanStep> steps = level(nodes, lookup);
    if (steps.size() == 1)
        return steps.first();
    return over(step(QStringLiteral("VIEW")), steps);
}

PlanStep compound(const Node& node, const PlanLookup& lookup)
{
    QList<PlanStep> branches;
    bool unique = false;
    QString setOperation = QStringLiteral("UNION-ALL");
    for (const Node& part : node.children) {
        if (part.detail.startsWith(QLatin1String("UNION USING")))
            unique = true;
        else if (part.detail.startsWith(QLatin1String("EXCEPT")))
            setOperation = QStringLiteral("MINUS");
        else if (part.detail.startsWith(QLatin1String("INTERSECT")))
            setOperation = QStringLiteral("INTERSECTION");
        branches.append(rowSource(part.children, lookup));
    }
    PlanStep set = over(step(setOperation), branches);
    set.cardinality = 0;
    set.bytes = 0;
    for (const PlanStep& branch : branches) {
        set.cardinality += branch.cardinality;
        set.bytes += branch.bytes;
    }
    return unique ? over(step(QStringLiteral("SORT"), QStringLiteral("UNIQUE")), { set }) : set;
}

QList<PlanStep> level(const QList<Node>& nodes, const PlanLookup& lookup)
{
    QList<Access> accesses;
    // Subqueries run as co-routines or materialized: each is the VIEW its scan reads, where the scan comes.
    QHash<QString, PlanStep> views;
    QStringList viewOrder;
    QList<PlanStep> before; // scalar subqueries: shown ahead of the row source, as Oracle does
    QList<PlanStep> filters; // IN subqueries: under a filter with the row source
    QStringList sorts;
    for (const Node& node : nodes) {
        const QString& d = node.detail;
        const QRegularExpressionMatch m = accessPattern().match(d);
        if (d == u"SCAN CONSTANT ROW") {
            PlanStep dual = step(QStringLiteral("FAST DUAL"));
            dual.cardinality = 1;
            dual.cost = 2;
            accesses.append({ dual, false, {}, 0 });
        } else if (m.hasMatch() && views.contains(m.captured(2))) {
            accesses.append({ views.take(m.captured(2)), false, {}, 0 });
        } else if (m.hasMatch()) {
            accesses.append(tableAccess(m, lookup));
        } else if (d.startsWith(QLatin1String("USE TEMP B-TREE FOR "))) {
            sorts.append(d.mid(20));
        } else if (d == u"COMPOUND QUERY") {
            accesses.append({ compound(node, lookup), false, {}, 0 });
        } else if (d.startsWith(QLatin1String("CO-ROUTINE")) || d.startsWith(QLatin1String("MATERIALIZE"))) {
            const QString name = d.section(u' ', 1);
            views.insert(name,
                over(step(QStringLiteral("VIEW"), QString(), viewObject(name)), { rowSource(node.children, lookup) }));
            viewOrder.append(name);
        } else if (d.contains(QLatin1String("SCALAR SUBQUERY"))) {
            PlanStep aggregate
                = over(step(QStringLiteral("SORT"), QStringLiteral("AGGREGATE")), { rowSource(node.children, lookup) });
            aggregate.cardinality = 1;
            before.append(aggregate);
        } else if (d.contains(QLatin1String("SUBQUERY"))) {
            filters.append(rowSource(node.children, lookup));
        } else {
            before.append(level(node.children, lookup));
        }
    }
    for (const QString& name : viewOrder) {
        if (views.contains(name))
            accesses.append({ views.take(name), false, {}, 0 });
    }
    QList<PlanStep> result = before;
    if (accesses.isEmpty())
        return result + filters;
    PlanStep source = joined(accesses, lookup);
    if (!filters.isEmpty())
        source = over(step(QStringLiteral("FILTER")), QList<PlanStep> { source } + filters);
    // SQLite lists the sorts after the loops; the first one named runs first.
    for (const QString& sort : sorts) {
        QString options = QStringLiteral("ORDER BY");
        // an aggregate of distinct values (count(DISTINCT)) sorts them as a GROUP BY does
        if (sort.startsWith(QLatin1String("GROUP BY")) || sort.contains(QLatin1String("(DISTINCT)")))
            options = QStringLiteral("GROUP BY");
        else if (sort.startsWith(QLatin1String("DISTINCT")))
            options = QStringLiteral("UNIQUE");
        const qint64 rows = source.cardinality;
        source = over(step(QStringLiteral("SORT"), options), { source });
        source.cost += 1 + qint64(rows > 1 ? std::log2(double(rows)) : 0);
    }
    result.append(source);
    return result;
}

void addLines(const PlanStep& s, int parentId, int depth, int position, QList<PlanLine>& lines)
{
    const int id = int(lines.size());
    lines.append({ &s, id, parentId, depth, position });
    int childPosition = 0;
    for (const PlanStep& child : s.children)
        addLines(child, id, depth + 1, ++childPosition, lines);
}

} // namespace

PlanStep buildPlan(const QList<SqlitePlanRow>& rows, const QString& statementOperation, const QString& dmlOperation,
    const std::optional<PlanObject>& target, const PlanLookup& lookup, bool foldsIntoOneRow)
{
    QList<PlanStep> sources = level(childrenOf(rows, 0), lookup);
    if (foldsIntoOneRow && !sources.isEmpty()) {
        PlanStep& top = sources.last();
        const qint64 rowBytes = top.cardinality > 0 ? top.bytes / top.cardinality : 0;
        if (top.operation != u"SORT" || top.options != u"GROUP BY")
            top = over(step(QStringLiteral("SORT"), QStringLiteral("AGGREGATE")), { top });
        top.cardinality = 1;
        top.bytes = rowBytes;
    }
    if (!dmlOperation.isEmpty())
        sources = { over(step(dmlOperation, QString(), target), sources) };
    PlanStep root = over(step(statementOperation), sources);
    if (!sources.isEmpty()) {
        root.cardinality = sources.last().cardinality;
        root.bytes = sources.last().bytes;
    }
    return root;
}

QList<PlanLine> planLines(const PlanStep& root)
{
    QList<PlanLine> lines;
    addLines(root, -1, 0, int(root.cost), lines);
    return lines;
}

} // namespace platform::db::embedded
