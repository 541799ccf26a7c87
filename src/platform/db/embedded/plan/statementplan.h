#pragma once

#include "platform/db/embedded/sql/planbuilder.h"

#include <sqlite3.h>

namespace platform::db::embedded {

// The plan of a translated statement in Oracle's operations: SQLite's plan of the translation, with the figures of
// the tables and indexes it reads taken from their data. statementOperation and dmlOperation are buildPlan's;
// targetStorage names the table a DML statement changes (empty for a query).
PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage);

} // namespace platform::db::embedded
