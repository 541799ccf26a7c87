#pragma once

#include <QString>
#include <QStringList>

// The performance statistics window's statements.
namespace performsql {

QString SysStat();
QString SgaStat();
QString PgaStat();
// The segment figures of the chosen statistics (none: no statement, an empty text), by grouping: 0 summed per
// statistic, 1 per tablespace and statistic, 2 one row per object and statistic. OWNER, NAME and TBS are LIKE
// patterns bound by the caller.
QString SegStat(int grouping, const QStringList& statistics);

} // namespace performsql
