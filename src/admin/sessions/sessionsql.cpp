#include "admin/sessions/sessionsql.h"

#include "shell/sqlquoting.h"

namespace sessionsql {

namespace {
constexpr int kVersion9 = 90000;
constexpr int kVersion11 = 110000;
constexpr int kVersion72 = 70200;
constexpr int kVersion81 = 80100;
} // namespace

bool PlainVariant(int dbVer)
{
    return dbVer >= kVersion9 && dbVer < kVersion11;
}

QString SessionList(bool user, bool background)
{
    QString sql = QStringLiteral(
        "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");
    if (user && !background)
        sql += QStringLiteral(" WHERE TYPE = 'USER'");
    else if (background && !user)
        sql += QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
    return sql;
}

const QString Instance = QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE");

QString Statistics(bool plain)
{
    return plain ? QStringLiteral("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID")
                 : QStringLiteral("SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE "
                                  "A.SID = :SID AND A.STATISTIC# = B.STATISTIC#");
}

const QString StatisticName = QStringLiteral("SELECT CLASS, NAME FROM V$STATNAME WHERE STATISTIC# = :STATISTIC#");

QString Cursors(bool plain)
{
    return plain ? QStringLiteral("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR WHERE SID = :SID ORDER BY ADDRESS, "
                                  "HASH_VALUE")
                 : QStringLiteral("SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT FROM V$OPEN_CURSOR A, V$SQLTEXT B WHERE "
                                  "A.SID = :SID AND A.ADDRESS = B.ADDRESS AND A.HASH_VALUE = B.HASH_VALUE ORDER BY "
                                  "B.ADDRESS, B.HASH_VALUE, B.COMMAND_TYPE, B.PIECE");
}

const QString CursorText
    = QStringLiteral("SELECT SQL_TEXT SQL_TEXT FROM V$SQLTEXT WHERE HASH_VALUE = :HASH_VALUE ORDER "
                     "BY ADDRESS, HASH_VALUE, COMMAND_TYPE, PIECE");

QString Objects(bool plain, int dbVer, bool withPublic, bool withSys)
{
    QString sql;
    QString owner = QStringLiteral("A.OWNER");
    if (plain) {
        sql = QStringLiteral("SELECT OBJECT, OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :SID");
        owner = QStringLiteral("OWNER");
    } else if (dbVer < kVersion72) {
        sql = QStringLiteral("SELECT A.OBJECT, A.OWNER, B.OBJECT_TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B "
                             "WHERE A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.SID = :SID");
    } else {
        sql = QStringLiteral("SELECT A.OBJECT, A.OWNER, A.TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B WHERE "
                             "A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.TYPE = B.OBJECT_TYPE AND A.SID = "
                             ":SID");
    }
    if (!withPublic)
        sql += QStringLiteral(" AND %1 <> 'PUBLIC'").arg(owner);
    if (!withSys)
        sql += QStringLiteral(" AND %1 <> 'SYS'").arg(owner);
    return sql;
}

const QString ObjectId = QStringLiteral(
    "SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE");
const QString TableLocks = QStringLiteral("SELECT ID1 FROM V$LOCK WHERE SID = :SID AND TYPE = 'TM'");

QString KillSession(int sid, int serial, int dbVer)
{
    QString sql
        = QStringLiteral("ALTER SYSTEM KILL SESSION ") + QuoteLiteral(QStringLiteral("%1,%2").arg(sid).arg(serial));
    if (dbVer >= kVersion81)
        sql += QStringLiteral(" IMMEDIATE");
    return sql;
}

const QString RdsKillSession = QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( :SID, :SERIAL ); END;");

QString SqlTrace(bool on)
{
    return QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, %1); END;")
        .arg(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

} // namespace sessionsql
