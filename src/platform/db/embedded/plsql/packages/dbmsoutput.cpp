#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_OUTPUT: lines a block writes for the client, kept per session until the client reads them.

namespace platform::db::embedded::plsql {

namespace {

constexpr qint64 kDefaultLimit = 20000;
constexpr qint64 kSmallestLimit = 2000;
constexpr qint64 kLargestLimit = 1000000;

void addLine(Context& ctx, const QString& line)
{
    OutputBuffer& out = ctx.runtime.output();
    const qint64 bytes = line.toUtf8().size();
    if (out.limit > 0 && out.used + bytes > out.limit)
        raiseError(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out.limit));
    out.used += bytes;
    out.lines.append(line);
}

Value enable(Context& ctx, std::vector<Value>& a)
{
    OutputBuffer& out = ctx.runtime.output();
    out.enabled = true;
    out.limit = a[0].isNull() ? 0 : std::clamp(a[0].toInteger(), kSmallestLimit, kLargestLimit);
    return {};
}

Value disable(Context& ctx, std::vector<Value>&)
{
    ctx.runtime.output() = OutputBuffer {};
    return {};
}

Value put(Context& ctx, std::vector<Value>& a)
{
    OutputBuffer& out = ctx.runtime.output();
    if (out.enabled)
        out.partial += implicitText(a[0], ctx);
    return {};
}

Value putLine(Context& ctx, std::vector<Value>& a)
{
    OutputBuffer& out = ctx.runtime.output();
    if (!out.enabled)
        return {};
    if (a[0].type == Value::Type::Boolean)
        raise(ora::kPlsqlCompilationError,
            { QString(), QString(),
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'PUT_LINE'") });
    const QString line = out.partial + implicitText(a[0], ctx);
    out.partial.clear();
    addLine(ctx, line);
    return {};
}

Value newLine(Context& ctx, std::vector<Value>&)
{
    OutputBuffer& out = ctx.runtime.output();
    if (!out.enabled)
        return {};
    const QString line = out.partial;
    out.partial.clear();
    addLine(ctx, line);
    return {};
}

// GET_LINE(line OUT, status OUT): status 0 with a line, 1 when none is left.
Value getLine(Context& ctx, std::vector<Value>& a)
{
    OutputBuffer& out = ctx.runtime.output();
    if (out.lines.isEmpty()) {
        a[0] = Value();
        a[1] = Value::integer(1);
        return {};
    }
    const QString line = out.lines.takeFirst();
    out.used -= line.toUtf8().size();
    a[0] = Value::text(line);
    a[1] = Value::integer(0);
    return {};
}

// GET_LINES(lines OUT, numlines IN OUT): up to numlines lines; numlines comes back as the number read.
Value getLines(Context& ctx, std::vector<Value>& a)
{
    OutputBuffer& out = ctx.runtime.output();
    const qint64 wanted = a[1].isNull() ? 0 : a[1].toInteger();
    auto lines = std::make_shared<Collection>();
    qint64 n = 0;
    while (n < wanted && !out.lines.isEmpty()) {
        const QString line = out.lines.takeFirst();
        out.used -= line.toUtf8().size();
        lines->elements[++n] = Value::text(line);
    }
    lines->extended = n;
    a[0].type = Value::Type::Collection;
    a[0].collection = lines;
    a[1] = Value::integer(n);
    return {};
}

} // namespace

void registerDbmsOutput()
{
    registerBuiltin(QStringLiteral("DBMS_OUTPUT.ENABLE"),
        { { "BUFFER_SIZE" }, {}, 0, false, enable, { Value::integer(kDefaultLimit) } });
    registerBuiltin(QStringLiteral("DBMS_OUTPUT.DISABLE"), { {}, {}, 0, false, disable, {} });
    registerBuiltin(QStringLiteral("DBMS_OUTPUT.PUT"), { { "A" }, {}, 1, false, put, {} });
    registerBuiltin(QStringLiteral("DBMS_OUTPUT.PUT_LINE"), { { "A" }, {}, 1, false, putLine, {} });
    registerBuiltin(QStringLiteral("DBMS_OUTPUT.NEW_LINE"), { {}, {}, 0, false, newLine, {} });
    registerBuiltin(
        QStringLiteral("DBMS_OUTPUT.GET_LINE"), { { "LINE", "STATUS" }, { true, true }, 2, false, getLine, {} });
    registerBuiltin(
        QStringLiteral("DBMS_OUTPUT.GET_LINES"), { { "LINES", "NUMLINES" }, { true, true }, 2, false, getLines, {} });
}

} // namespace platform::db::embedded::plsql
