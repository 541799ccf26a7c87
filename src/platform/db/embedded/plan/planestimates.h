#pragma once

#include "platform/db/embedded/statistics/histogram.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform::db::embedded {

// A condition on one column of one table of a statement: a comparison with a value (a literal, or a bind whose
// value the estimate cannot see: none), a range, an IN list, IS [NOT] NULL, or a LIKE pattern with a fixed prefix.
struct ColumnCondition
{
    enum Kind { Equal, NotEqual, Range, In, IsNull, IsNotNull, Like };
    Kind kind = Equal;
    QString source; // the table's name or alias in the statement
    QString column;
    std::vector<std::optional<QVariant>> values; // Equal, NotEqual: one; In: each; Range: the bounds
    bool hasFrom = false;
    bool fromIncluded = false;
    bool hasTo = false;
    bool toIncluded = false;
    QString pattern; // Like
};

// Two tables joined on one column of each.
struct JoinCondition
{
    QString source;
    QString column;
    QString otherSource;
    QString otherColumn;
};

// The conditions of a translated statement that hold for every row (those joined by AND); conditions under an OR
// weigh nothing.
struct StatementConditions
{
    std::vector<ColumnCondition> filters;
    std::vector<JoinCondition> joins;

    static StatementConditions of(const QString& translatedSql);
};

// What the estimates know of a table: its rows (from its statistics once gathered, else counted) and the figures
// of its analysed columns.
struct TableFigures
{
    qint64 rows = 0;
    bool analyzed = false;
    QHash<QString, ColumnFigures> columns;
};

// The share of a table's rows that pass the statement's conditions on it, as named by `source`; with `only`, the
// conditions on those columns alone. A column without statistics takes the optimizer's fixed guesses.
double filterSelectivity(
    const StatementConditions& conditions, const QString& source, const TableFigures& table, const QStringList* only);

// The share of the pairs of rows of `source` and each of `others` that a join on the columns keeps: for each join
// condition between them, one in the larger number of distinct values of the two columns; none without one.
std::optional<double> joinSelectivity(const StatementConditions& conditions, const QString& source,
    const TableFigures& table, const QStringList& others,
    const std::function<const TableFigures*(const QString&)>& figuresOf);

// The distinct values of a column: its statistics', or none when it has none.
std::optional<qint64> distinctValues(const TableFigures& table, const QString& column);

} // namespace platform::db::embedded
