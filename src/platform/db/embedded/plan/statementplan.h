#pragma once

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

// The rows and average row bytes of tables, and the distinct keys of indexes, as plans read them, by object id.
// Kept from one plan to the next, the figures are read once per object: the plans of a traced session's
// statements are made so.
struct TableFigures
{
    QHash<qint64, std::pair<qint64, qint64>> rowsAndBytes;
    QHash<qint64, qint64> distinctKeys;
};
PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage, TableFigures& tables);

} // namespace platform::db::embedded
