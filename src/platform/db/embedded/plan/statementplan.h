#pragma once

#include "platform/db/embedded/plan/planestimates.h"
#include "platform/db/embedded/sql/planbuilder.h"

#include <QHash>

#include <sqlite3.h>

#include <utility>

namespace platform::db::embedded {

// The plan of a translated statement in Oracle's operations: SQLite's plan of the translation, with the figures of
// the tables and indexes it reads taken from their data. statementOperation and dmlOperation are buildPlan's;
// targetStorage names the table a DML statement changes (empty for a query).
PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage);

// What the plans of one session's statements share, each read or made once while it is kept: the tables and
// indexes plans name, by storage name (none for a name that is no table or index of the catalog), the rows and
// average row bytes of tables and their statistics by object id, SQLite's plans of statement shapes (planShape) and
// the plans of statements. A traced session keeps it until its catalog or another session's data changes.
struct PlanCache
{
    QHash<QString, std::optional<PlanObject>> tables;
    QHash<QString, std::optional<PlanObject>> indexes;
    QHash<qint64, std::pair<qint64, qint64>> rowsAndBytes;
    QHash<qint64, TableFigures> figures;
    QHash<QString, QList<SqlitePlanRow>> sqlitePlans;
    QHash<QString, PlanStep> plans;
};
PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage, PlanCache& cache);

// The text of a translated statement with each literal a column is compared with ("ID" = 7, "NAME" > 'K') made
// "?". Statements of one shape get one plan from SQLite, which weighs no value in such a comparison (the library is
// built without STAT4); literals elsewhere (ORDER BY 2, LIMIT 10, LIKE patterns, IN lists, function arguments) stay
// in the shape, as they can change the plan.
QString planShape(const QString& translatedSql);

} // namespace platform::db::embedded
