#include "connections/matrix/matrixsql.h"

#include "connections/fobject.h"

namespace matrixsql {

namespace {

const QString TypeNames = QStringLiteral(
    "0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', 7, "
    "'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, 'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', "
    "14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED'");

QString BaseTableDependencies()
{
    return QStringLiteral("(SELECT U1.NAME OWNER, O1.NAME NAME, DECODE(O1.TYPE#, ") + TypeNames
        + QStringLiteral(") TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, DECODE(O2.TYPE#, ") + TypeNames
        + QStringLiteral(") REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, "
                         "SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ# AND "
                         "O2.OWNER# = U2.USER#)");
}

QString DependencySource(bool baseTables)
{
    return baseTables ? BaseTableDependencies() : QStringLiteral("ALL_DEPENDENCIES");
}

} // namespace

const QString AccessProbe = QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1");

QString References(bool baseTables)
{
    return QStringLiteral("SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ")
        + DependencySource(baseTables)
        + QStringLiteral(" WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
                         "ORDER BY REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE");
}

QString Referrers(bool baseTables)
{
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + DependencySource(baseTables)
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
