#pragma once

#include <QString>

// The table access matrix's statements on the plan table (a name already checked and quoted) and statement id.
namespace crudsql {

QString DeletePlan(const QString& planTable, const QString& statementId);
QString ExplainPlan(const QString& planTable, const QString& statementId, const QString& statement);
QString PlanRows(const QString& planTable, const QString& statementId);

} // namespace crudsql
