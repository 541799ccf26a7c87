#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform::db::embedded {

// One row of SQLite's query plan (EXPLAIN QUERY PLAN).
struct SqlitePlanRow
{
    int id = 0;
    int parent = 0;
    QString detail;
};

// What a plan step names: a table or an index, with the figures of its data.
struct PlanObject
{
    qint64 id = 0; // the catalog's object id, 0 for a name the catalog does not know
    QString owner;
    QString name;
    QString type; // TABLE, INDEX (UNIQUE), ...
    qint64 rows = 0; // rows of the table (of the index's table)
    qint64 rowBytes = 0; // average bytes of a row
    qint64 distinctKeys = 0; // an index: distinct values of its columns
    int keyColumns = 0; // an index: its number of columns
    bool unique = false;
};

// Finds the table of a name the plan uses (a storage name or an alias of the statement), or the index of a
// storage name; none for names that are no object of the catalog.
// selectivity gives the share of the rows of the table a plan names that pass the statement's conditions on it (with
// columns, those on these columns alone), 1 when not given; joinSelectivity the share of the pairs of rows of that
// table and the tables named before it that the statement's joins keep, none when no join links them.
struct PlanLookup
{
    std::function<std::optional<PlanObject>(const QString& name)> table;
    std::function<std::optional<PlanObject>(const QString& name)> index;
    std::function<double(const QString& name, const QStringList* columns)> selectivity;
    std::function<std::optional<double>(const QString& name, const QStringList& before)> joinSelectivity;
};

// One step of an execution plan in Oracle's terms.
struct PlanStep
{
    QString operation;
    QString options;
    std::optional<PlanObject> object;
    qint64 cost = 0;
    qint64 cardinality = 0;
    qint64 bytes = 0;
    QList<PlanStep> children;
};

// The plan of a statement from SQLite's plan rows: the root is statementOperation ("SELECT STATEMENT",
// "UPDATE STATEMENT", ...); for DML, dmlOperation (UPDATE, DELETE, INSERT) names target above the row source. A query
// that folds its rows into one (an aggregate without GROUP BY) sorts them into it: SORT AGGREGATE over its row source,
// unless the row source is already the SORT GROUP BY of a DISTINCT aggregate.
PlanStep buildPlan(const QList<SqlitePlanRow>& rows, const QString& statementOperation, const QString& dmlOperation,
    const std::optional<PlanObject>& target, const PlanLookup& lookup, bool foldsIntoOneRow = false);

// The steps in plan order (depth first) with their ID, PARENT_ID, DEPTH and POSITION.
struct PlanLine
{
    const PlanStep* step = nullptr;
    int id = 0;
    int parentId = -1; // -1: none (the root)
    int depth = 0;
    int position = 0;
};
QList<PlanLine> planLines(const PlanStep& root);

} // namespace platform::db::embedded
