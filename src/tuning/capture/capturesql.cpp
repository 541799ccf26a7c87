#include "tuning/capture/capturesql.h"

namespace capturesql {

QString Sessions(bool user, bool background)
{
    const QString select = QStringLiteral(
        "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");
    if (user && !background)
        return select + QStringLiteral(" WHERE TYPE = 'USER'");
    if (background && !user)
        return select + QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
    return select;
}

} // namespace capturesql
