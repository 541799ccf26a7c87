#include "platform/db/embedded/diag/tracelevel.h"
#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_SYSTEM: SQL trace of another session, by SET_SQL_TRACE_IN_SESSION or as event 10046 by SET_EV. Only SYS
// (a SYSDBA logon) may call it, as no other user is granted the package.

namespace platform::db::embedded::plsql {

namespace {

void checkCaller(Context& ctx, const Value& sid, const Value& serial)
{
    if (ctx.runtime.host().currentUser() != u"SYS")
        raiseError(ora::kInsufficientPrivileges, QStringLiteral("insufficient privileges"));
    if (sid.isNull() || serial.isNull())
        raiseError(ora::kUserSessionIdDoesNotExist, QStringLiteral("User session ID does not exist."));
}

Value setSqlTraceInSession(Context& ctx, std::vector<Value>& a)
{
    checkCaller(ctx, a[0], a[1]);
    if (a[2].isNull())
        raiseError(ora::kUserSessionIdDoesNotExist, QStringLiteral("User session ID does not exist."));
    ctx.runtime.host().setSqlTrace(a[0].toInteger(), a[1].toInteger(), a[2].b ? tracelevel::Calls : tracelevel::Off);
    return {};
}

// SET_EV(si, se, ev, le, nm): event 10046 at level le (0 switches it off); other events tune the server's own
// machinery and are refused.
Value setEvent(Context& ctx, std::vector<Value>& a)
{
    checkCaller(ctx, a[0], a[1]);
    constexpr qint64 kSqlTraceEvent = 10046;
    if (a[2].isNull() || a[2].toInteger() != kSqlTraceEvent)
        raiseError(ora::kUnimplementedFeature,
            QStringLiteral("unimplemented feature: DBMS_SYSTEM.SET_EV of event %1")
                .arg(a[2].isNull() ? QString() : a[2].toText()));
    const qint64 level = a[3].isNull() ? 0 : a[3].toInteger();
    ctx.runtime.host().setSqlTrace(
        a[0].toInteger(), a[1].toInteger(), int(std::clamp<qint64>(level, tracelevel::Off, tracelevel::Highest)));
    return {};
}

} // namespace

void registerDbmsSystem()
{
    registerBuiltin(QStringLiteral("DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION"),
        { { "SID", "SERIAL#", "SQL_TRACE" }, {}, 3, false, setSqlTraceInSession, {} });
    registerBuiltin(
        QStringLiteral("DBMS_SYSTEM.SET_EV"), { { "SI", "SE", "EV", "LE", "NM" }, {}, 5, false, setEvent, {} });
}

} // namespace platform::db::embedded::plsql
