#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/userlocks.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/session/sessiondirectory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

// DBMS_LOCK: user locks named by a number or by the handle ALLOCATE_UNIQUE gives a name, held across the sessions
// of the database until released or the session ends (or, when asked, the transaction).

namespace platform::db::embedded::plsql {

namespace {

const QString kLockPackage = QStringLiteral("DBMS_LOCK");
constexpr qint64 kLastUserId = 1073741823;
constexpr qint64 kFirstAllocatedId = 1073741824;
constexpr qint64 kAllocatedIds = 1999999999 - kFirstAllocatedId + 1;
constexpr int kIllegalHandle = 5;
constexpr int kMaxWait = 32767;

UserLocks& locksOf(Context& ctx)
{
    std::shared_ptr<void>& state = ctx.runtime.serverPackageState(kLockPackage);
    if (!state) {
        Host& host = ctx.runtime.host();
        const QString file
            = host.catalogRows(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"), {})
                  .at(0)
                  .at(0)
                  .toString();
        const int sid = host.catalogRows(QStringLiteral("SELECT KL_SID()"), {}).at(0).at(0).toInt();
        // A database without a file is this process's alone.
        const QString folder = file.isEmpty()
            ? QStringLiteral("%1/kelvara-userlocks-%2").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid())
            : SessionDirectory::folderOf(file);
        // The session a session's transaction wait names, in any process of the database.
        const auto transactionBlocker = [&host](int waiter) {
            const auto found = host.catalogRows(
                QStringLiteral("SELECT CAST(json_extract(value, '$.blocker') AS INTEGER) FROM "
                               "json_each(KL_SESSIONS_JSON()) WHERE CAST(json_extract(value, '$.sid') AS INTEGER) = ?"),
                { waiter });
            return found.empty() ? 0 : found.front().front().toInt();
        };
        auto locks = std::make_shared<UserLocks>(folder, sid, transactionBlocker);
        ctx.runtime.onTransactionEnd([held = locks.get()] { held->transactionEnded(); });
        state = std::move(locks);
    }
    return *static_cast<UserLocks*>(state.get());
}

QString handleOf(qint64 id)
{
    return QStringLiteral("%1%1%2").arg(id).arg(id % 997, 3, 10, QLatin1Char('0'));
}

// The lock a number or a handle names; -1 for a handle ALLOCATE_UNIQUE did not give, -2 for a number out of range.
qint64 lockId(const Value& given)
{
    if (given.isNull())
        return -2;
    if (given.isNumber()) {
        const qint64 id = given.toInteger();
        return id < 0 || id > kLastUserId ? -2 : id;
    }
    const QString handle = given.toText();
    const qint64 id = handle.left(10).toLongLong();
    return handle.size() == 23 && id >= kFirstAllocatedId && handleOf(id) == handle ? id : -1;
}

// The number for a bad argument, 0 when the mode and time are good.
int argumentError(qint64 id, const Value& mode, const Value& timeout)
{
    if (id == -1)
        return kIllegalHandle;
    if (id < 0 || mode.isNull() || mode.toInteger() < 1 || mode.toInteger() > 6 || timeout.isNull()
        || timeout.toDouble() < 0)
        return UserLocks::ParameterError;
    return 0;
}

std::function<void()> cancelCheck(Context& ctx)
{
    return [&ctx] { raiseOnCancel(ctx); };
}

// REQUEST(id | lockhandle, lockmode, timeout, release_on_commit)
Value request(Context& ctx, std::vector<Value>& a)
{
    const qint64 id = lockId(a[0]);
    if (const int error = argumentError(id, a[1], a[2]))
        return Value::integer(error);
    return Value::integer(locksOf(ctx).request(
        id, int(a[1].toInteger()), a[2].toDouble(), !a[3].isNull() && a[3].truth() == 1, cancelCheck(ctx)));
}

// CONVERT(id | lockhandle, lockmode, timeout)
Value convert(Context& ctx, std::vector<Value>& a)
{
    const qint64 id = lockId(a[0]);
    if (const int error = argumentError(id, a[1], a[2]))
        return Value::integer(error);
    return Value::integer(locksOf(ctx).convert(id, int(a[1].toInteger()), a[2].toDouble(), cancelCheck(ctx)));
}

// RELEASE(id | lockhandle)
Value release(Context& ctx, std::vector<Value>& a)
{
    const qint64 id = lockId(a[0]);
    if (const int error = argumentError(id, Value::integer(1), Value::integer(0)))
        return Value::integer(error);
    return Value::integer(locksOf(ctx).release(id));
}

// ALLOCATE_UNIQUE(lockname, lockhandle OUT, expiration_secs): the same name gives the same lock in every session.
Value allocateUnique(Context&, std::vector<Value>& a)
{
    if (a[0].isNull())
        raise(ora::kPlsqlNumericOrValueError, { QString() });
    const QByteArray digest = QCryptographicHash::hash(a[0].toText().toUtf8(), QCryptographicHash::Sha1);
    quint64 number = 0;
    for (int i = 0; i < 8; ++i)
        number = number << 8 | quint8(digest[i]);
    a[1] = Value::text(handleOf(kFirstAllocatedId + qint64(number % quint64(kAllocatedIds))));
    return {};
}

} // namespace

void registerDbmsLock()
{
    const std::pair<const char*, int> modes[] = { { "NL_MODE", 1 }, { "SS_MODE", 2 }, { "SX_MODE", 3 }, { "S_MODE", 4 },
        { "SSX_MODE", 5 }, { "X_MODE", 6 }, { "MAXWAIT", kMaxWait } };
    for (const auto& [name, value] : modes)
        registerBuiltinConstant(kLockPackage + u'.' + QLatin1String(name), Value::integer(value));
    registerBuiltin(kLockPackage + QStringLiteral(".REQUEST"),
        { { "ID", "LOCKMODE", "TIMEOUT", "RELEASE_ON_COMMIT" }, {}, 1, true, request,
            { Value(), Value::integer(6), Value::integer(kMaxWait), Value::boolean(false) } });
    registerBuiltin(kLockPackage + QStringLiteral(".CONVERT"),
        { { "ID", "LOCKMODE", "TIMEOUT" }, {}, 2, true, convert, { Value(), Value(), Value::integer(kMaxWait) } });
    registerBuiltin(kLockPackage + QStringLiteral(".RELEASE"), { { "ID" }, {}, 1, true, release, {} });
    registerBuiltin(kLockPackage + QStringLiteral(".ALLOCATE_UNIQUE"),
        { { "LOCKNAME", "LOCKHANDLE", "EXPIRATION_SECS" }, { false, true, false }, 2, false, allocateUnique,
            { Value(), Value(), Value::integer(864000) } });
}

} // namespace platform::db::embedded::plsql
