#include "admin/locks/locksql.h"

namespace locksql {

QString LockList(bool user, bool background)
{
    QString sql = QStringLiteral(
        "SELECT A.SID, C.STATUS, C.USERNAME, C.OSUSER, C.PROGRAM, C.COMMAND, DECODE(A.TYPE, 'TM', B1.NAME, ''), "
        "DECODE(A.TYPE, 'TM', B2.USERNAME, ''), DECODE(A.TYPE, 'TX', '行ﾛｯｸ', 'TM', '表ﾛｯｸ', A.TYPE), "
        "DECODE(A.LMODE,  1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), "
        "DECODE(A.REQUEST,1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), A.CTIME, "
        "A.BLOCK FROM V$LOCK A, SYS.OBJ$ B1, DBA_USERS B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND B1.OWNER# = "
        "B2.USER_ID(+) AND A.SID = C.SID");
    if (user && !background)
        sql += QStringLiteral(" AND C.TYPE = 'USER'");
    else if (background && !user)
        sql += QStringLiteral(" AND C.TYPE = 'BACKGROUND'");
    return sql;
}

} // namespace locksql
