#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_APPLICATION_INFO: the module, action and client texts of the session, shown in V$SESSION. Longer texts are
// cut to Oracle's limits of 48, 32 and 64 bytes.

namespace platform::db::embedded::plsql {

namespace {

constexpr qsizetype kModuleBytes = 48;
constexpr qsizetype kActionBytes = 32;
constexpr qsizetype kClientInfoBytes = 64;

// The longest start of the text that takes at most `bytes` bytes in UTF-8.
QString cut(const Value& v, qsizetype bytes)
{
    QString text = v.isNull() ? QString() : v.toText();
    while (text.toUtf8().size() > bytes)
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    return text;
}

Value setModule(Context& ctx, std::vector<Value>& a)
{
    ApplicationInfo info = ctx.runtime.host().applicationInfo();
    info.module = cut(a[0], kModuleBytes);
    info.action = cut(a[1], kActionBytes);
    ctx.runtime.host().setApplicationInfo(info);
    return {};
}

Value setAction(Context& ctx, std::vector<Value>& a)
{
    ApplicationInfo info = ctx.runtime.host().applicationInfo();
    info.action = cut(a[0], kActionBytes);
    ctx.runtime.host().setApplicationInfo(info);
    return {};
}

Value setClientInfo(Context& ctx, std::vector<Value>& a)
{
    ApplicationInfo info = ctx.runtime.host().applicationInfo();
    info.clientInfo = cut(a[0], kClientInfoBytes);
    ctx.runtime.host().setApplicationInfo(info);
    return {};
}

Value readModule(Context& ctx, std::vector<Value>& a)
{
    const ApplicationInfo info = ctx.runtime.host().applicationInfo();
    a[0] = Value::text(info.module);
    a[1] = Value::text(info.action);
    return {};
}

Value readClientInfo(Context& ctx, std::vector<Value>& a)
{
    a[0] = Value::text(ctx.runtime.host().applicationInfo().clientInfo);
    return {};
}

} // namespace

void registerDbmsApplicationInfo()
{
    registerBuiltin(QStringLiteral("DBMS_APPLICATION_INFO.SET_MODULE"),
        { { "MODULE_NAME", "ACTION_NAME" }, {}, 2, false, setModule, {} });
    registerBuiltin(
        QStringLiteral("DBMS_APPLICATION_INFO.SET_ACTION"), { { "ACTION_NAME" }, {}, 1, false, setAction, {} });
    registerBuiltin(QStringLiteral("DBMS_APPLICATION_INFO.SET_CLIENT_INFO"),
        { { "CLIENT_INFO" }, {}, 1, false, setClientInfo, {} });
    registerBuiltin(QStringLiteral("DBMS_APPLICATION_INFO.READ_MODULE"),
        { { "MODULE_NAME", "ACTION_NAME" }, { true, true }, 2, false, readModule, {} });
    registerBuiltin(QStringLiteral("DBMS_APPLICATION_INFO.READ_CLIENT_INFO"),
        { { "CLIENT_INFO" }, { true }, 1, false, readClientInfo, {} });
}

} // namespace platform::db::embedded::plsql
