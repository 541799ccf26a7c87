#include "connections/matrix/matrixsql.h"

#include "connections/fobject.h"

namespace matrixsql {

namespace {

// A DBA who may read the dictionary sees every schema's dependencies, each user else those of the objects he may use.
QString DependencySource(bool allSchemas)
{
    return allSchemas ? QStringLiteral("DBA_DEPENDENCIES") : QStringLiteral("ALL_DEPENDENCIES");
}

} // namespace

const QString AccessProbe = QStringLiteral("SELECT 1 FROM DBA_DEPENDENCIES WHERE ROWNUM = 1");

QString References(bool allSchemas)
{
    return QStringLiteral("SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ")
        + DependencySource(allSchemas)
        + QStringLiteral(" WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
                         "ORDER BY REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE");
}

QString Referrers(bool allSchemas)
{
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + DependencySource(allSchemas)
        + QStringLiteral(" WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND "
                         "REFERENCED_TYPE = :TYPE ORDER BY OWNER, NAME, TYPE");
}

const QString PrimaryKeyColumns
    = QStringLiteral("SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B WHERE A.OWNER = :OWNER AND "
                     "A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND B.OWNER = A.OWNER AND "
                     "B.CONSTRAINT_NAME = A.CONSTRAINT_NAME AND B.TABLE_NAME = A.TABLE_NAME");

QString Columns(const TfrmObject& connection, int kind)
{
    const bool index = kind == 46;
    const QString b = index ? QStringLiteral("B.") : QString();
    const QString values = b + QStringLiteral("DATA_TYPE, ") + b + QStringLiteral("DATA_LENGTH, ") + b
        + QStringLiteral("DATA_PRECISION, ") + b + QStringLiteral("DATA_SCALE, ")
        + connection.VerStr(90000, b + QStringLiteral("CHAR_LENGTH, "), b + QStringLiteral("DATA_LENGTH, "))
        + connection.VerStr(90000, b + QStringLiteral("CHAR_USED "), QStringLiteral("'B' CHAR_USED "));
    if (index)
        return QStringLiteral("SELECT A.COLUMN_NAME, ") + values
            + QStringLiteral("FROM ALL_IND_COLUMNS A, ALL_TAB_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND "
                             "A.INDEX_NAME = :NAME AND A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND "
                             "A.COLUMN_NAME = B.COLUMN_NAME ORDER BY A.COLUMN_NAME");
    return QStringLiteral("SELECT COLUMN_NAME, ") + values
        + QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
}

} // namespace matrixsql
