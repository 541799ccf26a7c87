#include "admin/users/userlistsql.h"

#include "shell/sqlquoting.h"

namespace userlistsql {

QString Users(const QString& statusColumn)
{
    return QStringLiteral("SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ")
        + statusColumn + QStringLiteral(" FROM DBA_USERS");
}

const QString Profiles = QStringLiteral(
    "SELECT PROFILE, MAX(DECODE(RESOURCE_NAME, 'SESSIONS_PER_USER',         LIMIT, '')), MAX(DECODE(RESOURCE_NAME, "
    "'CPU_PER_SESSION',           LIMIT, '')), MAX(DECODE(RESOURCE_NAME, 'CONNECT_TIME',              LIMIT, '')), "
    "MAX(DECODE(RESOURCE_NAME, 'IDLE_TIME',                 LIMIT, '')), MAX(DECODE(RESOURCE_NAME, "
    "'LOGICAL_READS_PER_SESSION', LIMIT, '')), MAX(DECODE(RESOURCE_NAME, 'PRIVATE_SGA',               LIMIT, '')), "
    "MAX(DECODE(RESOURCE_NAME, 'COMPOSITE_LIMIT',           LIMIT, '')), MAX(DECODE(RESOURCE_NAME, 'CPU_PER_CALL',  "
    "            LIMIT, '')), MAX(DECODE(RESOURCE_NAME, 'LOGICAL_READS_PER_CALL',    LIMIT, '')) FROM DBA_PROFILES "
    "GROUP BY PROFILE");

const QString Roles = QStringLiteral("SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES");

QString Drop(int kind, const QString& name, bool cascade)
{
    constexpr int kProfileKind = 67;
    constexpr int kRoleKind = 68;
    const QString word = kind == kProfileKind ? QStringLiteral("PROFILE")
        : kind == kRoleKind                   ? QStringLiteral("ROLE")
                                              : QStringLiteral("USER");
    return QStringLiteral("DROP ") + word + u' ' + QuoteIdentifier(name)
        + (cascade && kind != kRoleKind ? QStringLiteral(" CASCADE") : QString());
}

QString AlterUser(const QString& name, const QString& clause)
{
    return QStringLiteral("ALTER USER ") + QuoteIdentifier(name) + u' ' + clause;
}

} // namespace userlistsql
