#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION: SQL trace of another session, shown in V$SESSION. Only SYS (a SYSDBA logon)
// may call it, as no other user is granted the package.

namespace platform::db::embedded::plsql {

namespace {

Value setSqlTraceInSession(Context& ctx, std::vector<Value>& a)
{
    if (ctx.runtime.host().currentUser() != u"SYS")
        raiseError(ora::kInsufficientPrivileges, QStringLiteral("insufficient privileges"));
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        raiseError(ora::kUserSessionIdDoesNotExist, QStringLiteral("User session ID does not exist."));
    ctx.runtime.host().setSqlTrace(a[0].toInteger(), a[1].toInteger(), a[2].b);
    return {};
}

} // namespace

void registerDbmsSystem()
{
    registerBuiltin(QStringLiteral("DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION"),
        { { "SID", "SERIAL#", "SQL_TRACE" }, {}, 3, false, setSqlTraceInSession, {} });
}

} // namespace platform::db::embedded::plsql
