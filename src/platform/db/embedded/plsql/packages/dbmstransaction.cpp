#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/session/sqlite.h"

// DBMS_TRANSACTION: the session's transaction as SQL statements drive it, and its identifier as V$TRANSACTION
// numbers it (undo segment.slot.sequence).

namespace platform::db::embedded::plsql {

namespace {

void runStatement(Context& ctx, const QString& sql)
{
    ctx.runtime.host().runSql(sql, {}, {});
}

// A savepoint's name as its SQL names it: a name given in any case is an identifier in upper case.
QString savepointName(const Value& name)
{
    if (name.isNull())
        raiseError(ora::kSavepointNeverEstablished,
            QStringLiteral("savepoint '' never established in this session "
                           "or is invalid"));
    return quoteName(name.toText().toUpper());
}

QString transactionId(Context& ctx)
{
    const auto rows = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT T.XIDUSN || '.' || T.XIDSLOT || '.' || T.XIDSQN FROM \"SYS.V$TRANSACTION\" T JOIN "
                       "\"SYS.V$SESSION\" S ON S.SADDR = T.SES_ADDR WHERE S.SID = KL_SID()"),
        {});
    return rows.empty() ? QString() : rows.front().front().toString();
}

// LOCAL_TRANSACTION_ID(create_transaction): NULL without a transaction, unless asked to start one.
Value localTransactionId(Context& ctx, std::vector<Value>& a)
{
    QString id = transactionId(ctx);
    if (id.isEmpty() && !a[0].isNull() && a[0].b) {
        runStatement(ctx, QStringLiteral("SAVEPOINT \"KL$TRANSACTION\""));
        id = transactionId(ctx);
    }
    return Value::text(id);
}

Value commit(Context& ctx, std::vector<Value>&)
{
    runStatement(ctx, QStringLiteral("COMMIT"));
    return {};
}

Value rollback(Context& ctx, std::vector<Value>&)
{
    runStatement(ctx, QStringLiteral("ROLLBACK"));
    return {};
}

Value savepoint(Context& ctx, std::vector<Value>& a)
{
    runStatement(ctx, QStringLiteral("SAVEPOINT ") + savepointName(a[0]));
    return {};
}

Value rollbackSavepoint(Context& ctx, std::vector<Value>& a)
{
    runStatement(ctx, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(a[0]));
    return {};
}

} // namespace

void registerDbmsTransaction()
{
    registerBuiltin(QStringLiteral("DBMS_TRANSACTION.LOCAL_TRANSACTION_ID"),
        { { "CREATE_TRANSACTION" }, {}, 0, true, localTransactionId, { Value::boolean(false) } });
    registerBuiltin(QStringLiteral("DBMS_TRANSACTION.COMMIT"), { {}, {}, 0, false, commit, {} });
    registerBuiltin(QStringLiteral("DBMS_TRANSACTION.ROLLBACK"), { {}, {}, 0, false, rollback, {} });
    registerBuiltin(QStringLiteral("DBMS_TRANSACTION.SAVEPOINT"), { { "SAVEPT" }, {}, 1, false, savepoint, {} });
    registerBuiltin(
        QStringLiteral("DBMS_TRANSACTION.ROLLBACK_SAVEPOINT"), { { "SAVEPT" }, {}, 1, false, rollbackSavepoint, {} });
}

} // namespace platform::db::embedded::plsql
