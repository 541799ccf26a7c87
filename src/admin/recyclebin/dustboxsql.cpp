#include "admin/recyclebin/dustboxsql.h"

#include "shell/sqlquoting.h"

namespace dustboxsql {

QString List(bool dbaMode)
{
    return dbaMode
        ? QStringLiteral("SELECT ORIGINAL_NAME, OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, "
                         "DROPTIME, PARTITION_NAME, CAN_UNDROP, CAN_PURGE, SPACE FROM DBA_RECYCLEBIN")
        : QStringLiteral("SELECT ORIGINAL_NAME, '' OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, "
                         "DROPTIME, PARTITION_NAME, CAN_UNDROP, CAN_PURGE, SPACE FROM USER_RECYCLEBIN");
}

QString Flashback(const QString& owner, const QString& originalName)
{
    return QStringLiteral("FLASHBACK TABLE ") + QuoteIdentifier(owner) + u'.' + QuoteIdentifier(originalName)
        + QStringLiteral(" TO BEFORE DROP");
}

QString Purge(bool table, const QString& owner, const QString& binName)
{
    return (table ? QStringLiteral("PURGE TABLE ") : QStringLiteral("PURGE INDEX ")) + QuoteIdentifier(owner) + u'.'
        + QuoteText(binName, u'"');
}

QString PurgeAll(bool wholeDatabase)
{
    return wholeDatabase ? QStringLiteral("PURGE DBA_RECYCLEBIN") : QStringLiteral("PURGE RECYCLEBIN");
}

} // namespace dustboxsql
