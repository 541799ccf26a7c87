#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"

#include <QRegularExpression>

// DBMS_SESSION.SET_NLS: ALTER SESSION SET for one NLS parameter. The parameter must be an NLS name and the value one
// literal or word, so that nothing else reaches the statement.

namespace platform::db::embedded::plsql {

namespace {

Value setNls(Context& ctx, std::vector<Value>& a)
{
    static const QRegularExpression parameter(
        QStringLiteral("^NLS_[A-Z_]+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression value(QStringLiteral(R"x(^('([^']|'')*'|[A-Za-z0-9_.$#]+)$)x"));
    const QString name = a[0].isNull() ? QString() : a[0].toText().trimmed();
    const QString setting = a[1].isNull() ? QString() : a[1].toText().trimmed();
    if (!parameter.match(name).hasMatch())
        raiseError(ora::kInvalidAlterSessionOption, QStringLiteral("invalid option for ALTER SESSION"));
    if (!value.match(setting).hasMatch())
        raiseError(ora::kMissingOrInvalidOption, QStringLiteral("missing or invalid option"));
    ctx.runtime.host().runSql(QStringLiteral("ALTER SESSION SET %1 = %2").arg(name, setting), {}, {});
    return {};
}

} // namespace

void registerDbmsSession()
{
    registerBuiltin(QStringLiteral("DBMS_SESSION.SET_NLS"), { { "PARAM", "VALUE" }, {}, 2, false, setNls, {} });
}

} // namespace platform::db::embedded::plsql
