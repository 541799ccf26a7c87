#include "tuning/adviser/advisersql.h"

#include "shell/sqlquoting.h"

namespace advisersql {

namespace {

QString PlanWalk(const QString& planTable, const QString& statementId)
{
    const QString id = QuoteLiteral(statementId);
    return planTable + QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + id
        + QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + id;
}

} // namespace

QString UsedIndexes(const QString& planTable, const QString& statementId)
{
    return QStringLiteral("SELECT OBJECT_OWNER, OBJECT_NAME FROM ") + planTable
        + QStringLiteral(" WHERE OPERATION = 'INDEX'") + PlanWalk(QString(), statementId)
        + QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION");
}

QString PlanCost(const QString& planTable, const QString& statementId)
{
    return QStringLiteral("SELECT MAX(COST) FROM ") + PlanWalk(planTable, statementId);
}

QString IsTable()
{
    return QStringLiteral(
        "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = 'TABLE'");
}

QString TableIndexes(int dbVer)
{
    return QStringLiteral("SELECT I.OWNER, I.INDEX_NAME, I.UNIQUENESS, ")
        + (dbVer >= 80000 ? QStringLiteral("I.INDEX_TYPE ") : QStringLiteral("' ' INDEX_TYPE ")) + QStringLiteral(", ")
        + (dbVer >= 110000 ? QStringLiteral("I.VISIBILITY ") : QStringLiteral("' ' VISIBILITY "))
        + QStringLiteral("FROM ALL_TABLES T, ALL_INDEXES I WHERE T.OWNER = :OWNER AND T.TABLE_NAME = :TABLENAME AND "
                         "I.TABLE_OWNER = T.OWNER AND I.TABLE_NAME = T.TABLE_NAME ORDER BY I.INDEX_NAME");
}

QString IndexColumns()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY "
        "COLUMN_POSITION");
}

QString IndexExpression()
{
    return QStringLiteral(
        "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE A.INDEX_OWNER = "
        ":OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION "
        "= B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
}

QString HasColumn()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
                          "COLUMN_NAME = :COLUMN_NAME ");
}

QString CreateIndex(const QString& name, const QString& tableOwner, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append(QuoteIdentifier(column));
    // The index goes into the table owner's schema, whoever creates it.
    const QString owner = tableOwner.isEmpty() ? QString() : QuoteIdentifier(tableOwner) + u'.';
    return QStringLiteral("CREATE INDEX ") + owner + QuoteIdentifier(name) + QStringLiteral(" ON ") + owner
        + QuoteIdentifier(table) + u'(' + quoted.join(u',') + u')';
}

QString DropIndex(const QString& owner, const QString& name)
{
    return QStringLiteral("DROP INDEX ") + QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name);
}

QString IndexVisibility(const QString& owner, const QString& name, bool visible)
{
    return QStringLiteral("ALTER INDEX ") + QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name)
        + (visible ? QStringLiteral(" VISIBLE") : QStringLiteral(" INVISIBLE"));
}

} // namespace advisersql
