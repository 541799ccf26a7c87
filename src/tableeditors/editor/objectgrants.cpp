#include "tableeditors/editor/objectgrants.h"
#include "tableeditors/editor/editortexts.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/ddl/objectprivileges.h"
#include "shell/sqlquoting.h"

namespace {

namespace objectgrantssql {
const QString DBAGrants = QStringLiteral("SELECT GRANTEE, RPAD(PRIVILEGE, 10), GRANTABLE FROM DBA_TAB_PRIVS WHERE "
                                         "OWNER = :OWNER AND TABLE_NAME = :NAME");
const QString AllGrants = QStringLiteral("SELECT GRANTEE, RPAD(PRIVILEGE, 10), GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                         "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
} // namespace objectgrantssql

} // namespace

QList<TObjectGrant> ReadObjectGrants(TfrmObject& connection, const QString& schema, const QString& name)
{
    QList<TObjectGrant> grants;
    platform::db::Query& query = connection.OpenSQL(
        connection.DBAMODE ? objectgrantssql::DBAGrants : objectgrantssql::AllGrants, { schema, name });
    try {
        for (; !query.eof(); query.next()) {
            grants.append({ query.field(0).asString(), query.field(1).asString(),
                query.field(2).asString() == QLatin1String("YES") });
        }
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    return grants;
}

QStringList GrantStatements(const QString& schema, const QString& name, const QList<TObjectGrant>& grants)
{
    return GrantStatementsOn(QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name), grants);
}

QStringList GrantStatementsOn(const QString& object, const QList<TObjectGrant>& grants)
{
    QStringList lines;
    for (const TObjectGrant& grant : grants) {
        const QString privilege = FullObjectPrivilegeName(grant.Privilege);
        lines << QStringLiteral("GRANT ") + privilege + QStringLiteral(" ON ") + object + QStringLiteral(" TO ")
                + QuoteIdentifier(grant.Grantee) + (grant.Grantable ? QStringLiteral(" WITH GRANT OPTION") : QString())
              << kSlash;
    }
    return lines;
}
