#include "testdata/datagensql.h"

#include "shell/sqlquoting.h"
#include "testdata/rowvalues.h"

namespace datagensql {

QString ColumnQuery()
{
    return QStringLiteral(
        "SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_TYPE_OWNER, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
        "DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, A.CHAR_LENGTH, A.CHAR_USED, "
        "A.VIRTUAL_COLUMN FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B "
        "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND A.TABLE_NAME = "
        "B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME AND A.HIDDEN_COLUMN = 'NO' ORDER BY A.COLUMN_ID");
}

QString ConstraintQuery()
{
    return QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                          "DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
                          "ORDER BY CONSTRAINT_NAME");
}

QString ConstraintColumns()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
                          "CONSTRAINT_NAME = :CONST ORDER BY POSITION");
}

QString ReferencedColumns()
{
    return QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                          "CONSTRAINT_NAME = :NAME ORDER BY POSITION");
}

QString CharacterSet()
{
    return QStringLiteral("select * from nls_database_parameters where parameter ='NLS_CHARACTERSET'");
}

QString FixedValueCheck(const QString& fixedText)
{
    return QStringLiteral("SELECT ") + fixedText + QStringLiteral(" FROM DUAL");
}

QString ParentRows(const QString& schema, const QString& table)
{
    return QStringLiteral("SELECT * FROM ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table);
}

QString UpdateKeys(const QStringList& primary, const QString& target, const QString& where)
{
    QStringList keys;
    for (const QString& column : primary)
        keys << DoubleQuoted(column);
    QString text = QStringLiteral("SELECT ") + keys.join(u',') + QStringLiteral(" FROM ") + target;
    if (!where.trimmed().isEmpty())
        text += QStringLiteral("\nWHERE ") + where;
    return text;
}

QString KeyCondition(const QStringList& primary)
{
    QStringList parts;
    for (int i = 0; i < primary.size(); ++i)
        parts << DoubleQuoted(primary[i]) + QStringLiteral(" = :KEY%1").arg(i);
    return QStringLiteral("\nWHERE ") + parts.join(QStringLiteral(" AND "));
}

QString CreateTestCopy(const QString& name, const QString& source, bool temporaryTable)
{
    if (temporaryTable)
        return QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") + name + QStringLiteral(" ON COMMIT DELETE ROWS ")
            + QStringLiteral("AS SELECT * FROM ") + source;
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" AS SELECT * FROM ") + source;
}

QString TruncateTable(const QString& name)
{
    return QStringLiteral("TRUNCATE TABLE ") + name;
}

QString NotNullColumn(const QString& table, const QString& column)
{
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" MODIFY (") + DoubleQuoted(column)
        + QStringLiteral(" NOT NULL)");
}

QString DropTable(const QString& name)
{
    return QStringLiteral("DROP TABLE ") + name;
}

QString CopyRowsForUpdateTest(const QString& name, const QString& schema, const QString& object)
{
    return QStringLiteral("INSERT INTO ") + name + QStringLiteral(" SELECT * FROM ") + QuoteIdentifier(schema) + u'.'
        + QuoteIdentifier(object) + QStringLiteral(" WHERE ROWNUM <= 100");
}

QString SelectAll(const QString& name)
{
    return QStringLiteral("SELECT * FROM ") + name;
}

} // namespace datagensql
