#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QDateTime>
#include <QElapsedTimer>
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
    if (text.isEmpty())
        text = QStringLiteral("ORA-06512: at line %1\n").arg(ctx.frame->line);
    return Value::text(text);
}

// Hundredths of a second from an arbitrary point, as GET_TIME counts them.
Value getTime(Context&, std::vector<Value>&)
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return Value::integer(clock.elapsed() / 10);
}

Value sleep(Context& ctx, std::vector<Value>& a)
{
    // Sleeps in short steps so that a cancel still stops the block.
    qint64 left = qint64(a[0].toDouble() * 1000);
    while (left > 0) {
        if (ctx.runtime.cancelRequested()) {
            ctx.runtime.clearCancel();
            raiseError(ora::kUserRequestedCancel, QStringLiteral("user requested cancel of current operation"));
        }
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

} // namespace

void registerDbmsUtility()
{
    registerBuiltin(QStringLiteral("DBMS_UTILITY.FORMAT_ERROR_STACK"), { {}, {}, 0, true, formatErrorStack, {} });
    registerBuiltin(
        QStringLiteral("DBMS_UTILITY.FORMAT_ERROR_BACKTRACE"), { {}, {}, 0, true, formatErrorBacktrace, {} });
    registerBuiltin(QStringLiteral("DBMS_UTILITY.DB_VERSION"),
        { { "VERSION", "COMPATIBILITY" }, { true, true }, 2, false, dbVersion, {} });
    registerBuiltin(QStringLiteral("DBMS_UTILITY.GET_TIME"), { {}, {}, 0, true, getTime, {} });
    registerBuiltin(QStringLiteral("DBMS_LOCK.SLEEP"), { { "SECONDS" }, {}, 1, false, sleep, {} });
    registerBuiltin(QStringLiteral("DBMS_SESSION.SLEEP"), { { "SECONDS" }, {}, 1, false, sleep, {} });
}

} // namespace platform::db::embedded::plsql
