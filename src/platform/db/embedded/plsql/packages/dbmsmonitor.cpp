#include "platform/db/embedded/diag/tracelevel.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_MONITOR.SESSION_TRACE_ENABLE/DISABLE and DBMS_SESSION's trace switches: SQL trace of a session (the caller's
// own when no session is named) with or without its waits and binds. PLAN_STAT is taken and has no effect: the
// trace files carry the plan of a statement's first execution.

namespace platform::db::embedded::plsql {

namespace {

int levelOf(const Value& waits, const Value& binds)
{
    return tracelevel::Calls | (!waits.isNull() && waits.b ? tracelevel::Waits : 0)
        | (!binds.isNull() && binds.b ? tracelevel::Binds : 0);
}

void setTrace(Context& ctx, const Value& sid, const Value& serial, int level)
{
    const qint64 session = sid.isNull() ? -1 : sid.toInteger();
    ctx.runtime.host().setSqlTrace(session, serial.isNull() ? -1 : serial.toInteger(), level);
}

Value monitorEnable(Context& ctx, std::vector<Value>& a)
{
    setTrace(ctx, a[0], a[1], levelOf(a[2], a[3]));
    return {};
}

Value monitorDisable(Context& ctx, std::vector<Value>& a)
{
    setTrace(ctx, a[0], a[1], 0);
    return {};
}

Value sessionEnable(Context& ctx, std::vector<Value>& a)
{
    setTrace(ctx, {}, {}, levelOf(a[0], a[1]));
    return {};
}

Value sessionDisable(Context& ctx, std::vector<Value>&)
{
    setTrace(ctx, {}, {}, 0);
    return {};
}

Value setSqlTrace(Context& ctx, std::vector<Value>& a)
{
    setTrace(ctx, {}, {}, !a[0].isNull() && a[0].b ? tracelevel::Calls : 0);
    return {};
}

} // namespace

void registerDbmsMonitor()
{
    registerBuiltin(QStringLiteral("DBMS_MONITOR.SESSION_TRACE_ENABLE"),
        { { "SESSION_ID", "SERIAL_NUM", "WAITS", "BINDS", "PLAN_STAT" }, {}, 0, false, monitorEnable,
            { Value(), Value(), Value::boolean(true), Value::boolean(false), Value() } });
    registerBuiltin(QStringLiteral("DBMS_MONITOR.SESSION_TRACE_DISABLE"),
        { { "SESSION_ID", "SERIAL_NUM" }, {}, 0, false, monitorDisable, {} });
    registerBuiltin(QStringLiteral("DBMS_SESSION.SESSION_TRACE_ENABLE"),
        { { "WAITS", "BINDS", "PLAN_STAT" }, {}, 0, false, sessionEnable,
            { Value::boolean(true), Value::boolean(false), Value() } });
    registerBuiltin(QStringLiteral("DBMS_SESSION.SESSION_TRACE_DISABLE"), { {}, {}, 0, false, sessionDisable, {} });
    registerBuiltin(QStringLiteral("DBMS_SESSION.SET_SQL_TRACE"), { { "SQL_TRACE" }, {}, 1, false, setSqlTrace, {} });
}

} // namespace platform::db::embedded::plsql
