#include "sqleditor/palette/palettesql.h"

#include "shell/sqlquoting.h"

namespace palettesql {

namespace {

constexpr int kVersion10 = 100000;
constexpr int kVersion11 = 110000;

QString TabColsView(int dbVer)
{
    return dbVer >= kVersion11 ? QStringLiteral("ALL_TAB_COLS") : QStringLiteral("ALL_TAB_COLUMNS");
}

} // namespace

QString ObjectNames(bool tables, int dbVer, bool dbaMode)
{
    QString sql = QStringLiteral("SELECT A.OBJECT_NAME FROM ALL_OBJECTS A ");
    if (tables)
        sql += QStringLiteral("INNER JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME ");
    sql += QStringLiteral("WHERE A.OWNER LIKE :OWNER AND A.OBJECT_TYPE LIKE :TYPENAME");
    if (dbVer >= kVersion10) {
        sql += dbaMode ? QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                       : QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    }
    return sql + QStringLiteral(" ORDER BY A.OBJECT_NAME");
}

QString ColumnNames(int dbVer)
{
    QString sql = QStringLiteral("SELECT A.COLUMN_NAME FROM ") + TabColsView(dbVer)
        + QStringLiteral(" A WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME");
    if (dbVer >= kVersion11)
        sql += QStringLiteral(" AND A.HIDDEN_COLUMN = 'NO'");
    return sql + QStringLiteral(" ORDER BY A.COLUMN_ID");
}

QString ReferenceSearch(const QStringList& users, const QString& text, int dbVer)
{
    QStringList quoted;
    for (const QString& user : users)
        quoted << QuoteLiteral(user);
    const QString userList = quoted.join(u',');
    const QString pattern = QuoteLiteral((u'%' + text + u'%').toUpper());
    return QStringLiteral("SELECT type OBJ_TYPE, owner OBJ_SCHEMA, name OBJ_NAME, referenced_type REF_OBJ_TYPE, "
                          "referenced_owner REF_OBJ_SCHEMA, referenced_name REF_OBJ_NAME, "
                          "referenced_link_name REF_DB_LINK "
                          "FROM all_dependencies INNER JOIN all_users us ON us.username = owner "
                          "WHERE owner IN (")
        + userList + QStringLiteral(") AND UPPER(name) LIKE ") + pattern
        + QStringLiteral(" UNION ALL "
                         "SELECT 'COLUMN', col.owner, col.column_name, obj.object_type, col.owner, col.table_name, '' "
                         "FROM ")
        + TabColsView(dbVer)
        + QStringLiteral(" COL INNER JOIN all_users us ON us.username = col.owner "
                         "INNER JOIN all_objects obj ON obj.owner = col.owner AND obj.object_name = col.table_name "
                         "WHERE col.owner IN (")
        + userList + QStringLiteral(") AND UPPER(col.column_name) LIKE ") + pattern
        + QStringLiteral(
            " UNION ALL "
            "SELECT 'SYNONYM', syn.owner, syn.synonym_name, obj.object_type, syn.table_owner, "
            "syn.table_name, syn.db_link "
            "FROM all_synonyms syn INNER JOIN all_users us ON us.username = syn.table_owner "
            "INNER JOIN all_objects obj ON obj.owner = syn.table_owner AND obj.object_name = syn.table_name "
            "WHERE syn.owner IN (")
        + userList + QStringLiteral(") AND UPPER(syn.synonym_name) LIKE ") + pattern + QStringLiteral(" ORDER BY 6");
}

} // namespace palettesql
