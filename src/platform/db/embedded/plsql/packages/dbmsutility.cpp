#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QDateTime>
#include <QThread>

// DBMS_UTILITY, DBMS_LOCK and DBMS_SESSION.SLEEP: the error stack of the handled exception and timing.

namespace platform::db::embedded::plsql {

namespace {

const Raised* handled(Context& ctx)
{
    return ctx.handling.empty() ? nullptr : ctx.handling.back();
}

Value formatErrorStack(Context& ctx, std::vector<Value>&)
{
    const Raised* r = handled(ctx);
    if (!r)
        return {};
    if (r->user)
        return Value::text(QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception\n"));
    return Value::text(QStringLiteral("ORA-%1: %2\n").arg(r->code, 5, 10, QLatin1Char('0')).arg(r->message));
}

Value formatErrorBacktrace(Context& ctx, std::vector<Value>&)
{
    const Raised* r = handled(ctx);
    if (!r)
        return {};
    QString text;
    for (const QString& line : r->backtrace)
        text += QStringLiteral("ORA-06512: ") + line + u'\n';
    return Value::text(text);
}

// Hundredths of a second from an arbitrary point, as GET_TIME counts them: the clock's, wrapped to 32 bits with a
// sign as the server's count wraps.
Value getTime(Context&, std::vector<Value>&)
{
    const auto hundredths = quint32(quint64(QDateTime::currentMSecsSinceEpoch()) / 10);
    return Value::integer(qint32(hundredths));
}

} // namespace

void raiseOnCancel(Context& ctx)
{
    if (ctx.runtime.killed())
        raiseError(ora::kSessionKilled, oraText(ora::kSessionKilled));
    if (ctx.runtime.cancelRequested()) {
        ctx.runtime.clearCancel();
        raiseError(ora::kUserRequestedCancel, QStringLiteral("user requested cancel of current operation"));
    }
}

namespace {

Value sleep(Context& ctx, std::vector<Value>& a)
{
    // Sleeps in short steps so that a cancel still stops the block.
    qint64 left = qint64(a[0].toDouble() * 1000);
    while (left > 0) {
        raiseOnCancel(ctx);
        const qint64 step = std::min<qint64>(left, 50);
        QThread::msleep(quint64(step));
        left -= step;
    }
    return {};
}

// DB_VERSION(version OUT, compatibility OUT): the release, and the COMPATIBLE parameter.
Value dbVersion(Context& ctx, std::vector<Value>& a)
{
    const auto release = sessionRows(
        ctx, QStringLiteral("SELECT VERSION FROM PRODUCT_COMPONENT_VERSION WHERE PRODUCT LIKE 'Oracle Database%'"));
    const auto compatible = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'compatible'"), {});
    a[0] = release.empty() ? Value() : Value::text(release.front()[0].toString());
    a[1] = compatible.empty() ? Value() : Value::text(compatible.front()[0].toString());
    return {};
}

// COMPILE_SCHEMA(schema, compile_all, reuse_settings): compiles the schema's stored units again, heads before
// bodies, then once more those a unit compiled later left INVALID; with compile_all FALSE only the INVALID ones.
Value compileSchema(Context& ctx, std::vector<Value>& a)
{
    const QString schema = a[0].toText().toUpper();
    const bool all = a[1].isNull() || a[1].truth() == 1;
    Host& host = ctx.runtime.host();
    const auto user
        = host.catalogRows(QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'USER'"), { schema });
    const auto mayAlter = sessionRows(ctx,
        QStringLiteral("SELECT 1 FROM SESSION_PRIVS WHERE PRIVILEGE = 'ALTER ANY PROCEDURE' AND :S <> 'SYS' UNION ALL "
                       "SELECT 1 FROM DUAL WHERE USER = :S"),
        { inputBind(QStringLiteral("S"), schema) });
    if (user.empty() || mayAlter.empty())
        raiseError(20000, QStringLiteral("You have insufficient privileges for an object in this schema."));
    const QString units = QStringLiteral(
        "SELECT OBJECT_NAME, OBJECT_TYPE FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_TYPE IN ('TYPE', 'PACKAGE', "
        "'FUNCTION', 'PROCEDURE', 'TYPE BODY', 'PACKAGE BODY', 'TRIGGER') AND (STATUS = 'INVALID' OR ?2 = 1) ORDER BY "
        "CASE OBJECT_TYPE WHEN 'TYPE' THEN 1 WHEN 'PACKAGE' THEN 2 WHEN 'FUNCTION' THEN 3 WHEN 'PROCEDURE' THEN 3 "
        "WHEN 'TYPE BODY' THEN 4 WHEN 'PACKAGE BODY' THEN 4 ELSE 5 END, OBJECT_ID");
    for (const int pass : { all ? 1 : 0, 0 }) {
        for (const auto& unit : host.catalogRows(units, { schema, pass }))
            host.recompile(schema, unit[0].toString(), unit[1].toString());
    }
    return {};
}

} // namespace

void registerDbmsUtility()
{
    registerBuiltin(QStringLiteral("DBMS_UTILITY.FORMAT_ERROR_STACK"), { {}, {}, 0, true, formatErrorStack, {} });
    registerBuiltin(
        QStringLiteral("DBMS_UTILITY.FORMAT_ERROR_BACKTRACE"), { {}, {}, 0, true, formatErrorBacktrace, {} });
    registerBuiltin(QStringLiteral("DBMS_UTILITY.DB_VERSION"),
        { { "VERSION", "COMPATIBILITY" }, { true, true }, 2, false, dbVersion, {} });
    registerBuiltin(QStringLiteral("DBMS_UTILITY.GET_TIME"), { {}, {}, 0, true, getTime, {} });
    registerBuiltin(QStringLiteral("DBMS_UTILITY.COMPILE_SCHEMA"),
        { { "SCHEMA", "COMPILE_ALL", "REUSE_SETTINGS" }, {}, 1, false, compileSchema,
            { Value(), Value::boolean(true), Value::boolean(false) } });
    registerBuiltin(QStringLiteral("DBMS_LOCK.SLEEP"), { { "SECONDS" }, {}, 1, false, sleep, {} });
    registerBuiltin(QStringLiteral("DBMS_SESSION.SLEEP"), { { "SECONDS" }, {}, 1, false, sleep, {} });
}

} // namespace platform::db::embedded::plsql
