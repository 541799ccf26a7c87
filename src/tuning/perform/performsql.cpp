#include "tuning/perform/performsql.h"

#include "shell/sqlquoting.h"

namespace performsql {

QString SysStat()
{
    return QStringLiteral("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT");
}

QString SgaStat()
{
    return QStringLiteral("SELECT POOL, NAME, BYTES FROM V$SGASTAT");
}

QString PgaStat()
{
    return QStringLiteral("SELECT NAME, VALUE FROM V$PGASTAT");
}

QString SegStat(int grouping, const QStringList& statistics)
{
    if (statistics.isEmpty())
        return {};
    QStringList quoted;
    for (const QString& name : statistics)
        quoted.append(QuoteLiteral(name));
    const QString where = QStringLiteral("FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE :NAME "
                                         "AND TABLESPACE_NAME LIKE :TBS AND STATISTIC_NAME IN (")
        + quoted.join(u',') + QStringLiteral(") ");
    switch (grouping) {
    case 1:
        return QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ")
            + where + QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME");
    case 2:
        return QStringLiteral("SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                              "STATISTIC_NAME, VALUE ")
            + where;
    default:
        return QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ")
            + where + QStringLiteral("GROUP BY STATISTIC_NAME");
    }
}

} // namespace performsql
