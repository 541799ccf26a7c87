#include "tuning/capture/crudsql.h"

#include "shell/sqlquoting.h"

namespace crudsql {

QString DeletePlan(const QString& planTable, const QString& statementId)
{
    return QStringLiteral("DELETE FROM ") + planTable + QStringLiteral(" WHERE STATEMENT_ID = ")
        + QuoteLiteral(statementId);
}

QString ExplainPlan(const QString& planTable, const QString& statementId, const QString& statement)
{
    return QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + QuoteLiteral(statementId) + QStringLiteral(" INTO ")
        + planTable + QStringLiteral(" FOR ") + statement;
}

QString PlanRows(const QString& planTable, const QString& statementId)
{
    const QString id = QuoteLiteral(statementId);
    return QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, COST, BYTES, OPTIMIZER "
                          "FROM ")
        + planTable + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id
        + QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id
        + QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION");
}

} // namespace crudsql
