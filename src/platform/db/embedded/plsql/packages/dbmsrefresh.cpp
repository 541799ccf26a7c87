#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/dbmsjob.h"
#include "platform/db/embedded/plsql/packages/objectnames.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"

// DBMS_REFRESH: refresh groups, named sets of materialized views that a job of the queue refreshes together. Groups
// and their members change in the session's transaction; REFRESH refreshes every member completely, committing.

namespace platform::db::embedded::plsql {

namespace dbmsrefresh {

struct Group
{
    QualifiedName name;
    qint64 id = 0;
    qint64 job = 0;
    bool implicitDestroy = false;
};

struct Member
{
    QualifiedName name;
    qint64 objectId = 0;
};

QString text(const Value& v)
{
    return v.isNull() ? QString() : v.toText();
}

QVariant flag(const Value& v)
{
    return v.isNull() ? QVariant() : QVariant(v.b ? QStringLiteral("Y") : QStringLiteral("N"));
}

QVariant optional(const Value& v)
{
    return v.isNull() ? QVariant() : v.toVariant();
}

QString quoted(const QualifiedName& n)
{
    return QStringLiteral("\"%1\".\"%2\"").arg(n.owner, n.name);
}

bool mayAlterAnyView(Context& ctx)
{
    return !sessionRows(
        ctx, QStringLiteral("SELECT 1 FROM SESSION_PRIVS WHERE PRIVILEGE = 'ALTER ANY MATERIALIZED VIEW'"))
                .empty();
}

bool mayChange(Context& ctx, const QString& owner)
{
    return owner == ctx.runtime.host().currentUser() || mayAlterAnyView(ctx);
}

// The group a name gives, when the session may change it; ORA-23404 when there is none.
Group existingGroup(Context& ctx, const Value& nameValue)
{
    Group group;
    group.name = qualifiedName(text(nameValue), ctx.runtime.host().currentSchema());
    const auto rows = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT REFGROUP, JOB, IMPLICIT_DESTROY FROM KL$REFRESH_GROUPS WHERE OWNER = ?1 AND NAME = ?2"),
        { group.name.owner, group.name.name });
    if (rows.empty() || !mayChange(ctx, group.name.owner))
        raiseError(
            ora::kRefreshGroupNotFound, QStringLiteral("refresh group %1 does not exist").arg(quoted(group.name)));
    group.id = rows.front()[0].toLongLong();
    group.job = rows.front()[1].toLongLong();
    group.implicitDestroy = rows.front()[2].toString() == u"Y";
    return group;
}

// The materialized views a list names; ORA-23401 for one the session has not or may not change.
std::vector<Member> listedViews(Context& ctx, const Value& list)
{
    std::vector<Member> members;
    for (const QualifiedName& name : qualifiedNames(text(list), ctx.runtime.host().currentSchema())) {
        const auto rows = ctx.runtime.host().catalogRows(
            QStringLiteral("SELECT O.OBJECT_ID FROM KL$OBJECTS O JOIN KL$MVIEWS M ON M.OBJECT_ID = O.OBJECT_ID "
                           "WHERE O.OWNER = ?1 AND O.OBJECT_NAME = ?2"),
            { name.owner, name.name });
        if (rows.empty() || !mayChange(ctx, name.owner))
            raiseError(ora::kMaterializedViewNotFound,
                QStringLiteral("materialized view %1 does not exist").arg(quoted(name)));
        members.push_back({ name, rows.front()[0].toLongLong() });
    }
    return members;
}

qint64 memberCount(Context& ctx, qint64 group)
{
    return ctx.runtime.host()
        .catalogRows(QStringLiteral("SELECT COUNT(*) FROM KL$REFRESH_CHILDREN WHERE REFGROUP = ?1"), { group })
        .front()[0]
        .toLongLong();
}

void destroyGroup(Context& ctx, qint64 group, qint64 job)
{
    Host& host = ctx.runtime.host();
    host.changeCatalog(QStringLiteral("DELETE FROM KL$REFRESH_CHILDREN WHERE REFGROUP = ?1"), { group });
    host.changeCatalog(QStringLiteral("DELETE FROM KL$REFRESH_GROUPS WHERE REFGROUP = ?1"), { group });
    host.changeCatalog(QStringLiteral("DELETE FROM KL$JOBS WHERE JOB = ?1"), { job });
}

// A group made to go with its last member goes when it has none left.
void destroyWhenEmpty(Context& ctx, qint64 group)
{
    const auto rows = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT JOB FROM KL$REFRESH_GROUPS WHERE REFGROUP = ?1 AND IMPLICIT_DESTROY = 'Y'"), { group });
    if (!rows.empty() && memberCount(ctx, group) == 0)
        destroyGroup(ctx, group, rows.front()[0].toLongLong());
}

// Puts the listed views into the group. One in another group moves from it when `lax`, else ORA-23410 before
// anything changes.
void addMembers(Context& ctx, qint64 group, const Value& list, const Value& lax)
{
    Host& host = ctx.runtime.host();
    std::vector<std::pair<Member, qint64>> moves;
    for (const Member& member : listedViews(ctx, list)) {
        const auto rows = host.catalogRows(
            QStringLiteral("SELECT REFGROUP FROM KL$REFRESH_CHILDREN WHERE OBJECT_ID = ?1"), { member.objectId });
        const qint64 current = rows.empty() ? 0 : rows.front()[0].toLongLong();
        if (current != 0 && current != group && !(lax.truth() == 1))
            raiseError(ora::kAlreadyInRefreshGroup,
                QStringLiteral("materialized view %1 is already in a refresh group").arg(quoted(member.name)));
        moves.emplace_back(member, current);
    }
    for (const auto& [member, from] : moves) {
        host.changeCatalog(
            QStringLiteral("INSERT OR REPLACE INTO KL$REFRESH_CHILDREN(OBJECT_ID, REFGROUP) VALUES (?1, ?2)"),
            { member.objectId, group });
        if (from != 0 && from != group)
            destroyWhenEmpty(ctx, from);
    }
}

// MAKE(name, list, next_date, interval, implicit_destroy, lax, job, rollback_seg, push_deferred_rpc,
// refresh_after_errors, purge_option, parallelism, heap_size): a group with its own job. Without a next date the
// job never runs by itself.
Value make(Context& ctx, std::vector<Value>& a)
{
    Host& host = ctx.runtime.host();
    const QualifiedName name = qualifiedName(text(a[0]), host.currentSchema());
    if (!mayChange(ctx, name.owner))
        raiseError(ora::kInsufficientPrivilegesOnUser,
            QStringLiteral("insufficient privileges on user \"%1\"").arg(name.owner));
    if (!host.catalogRows(QStringLiteral("SELECT 1 FROM KL$REFRESH_GROUPS WHERE OWNER = ?1 AND NAME = ?2"),
                 { name.owner, name.name })
             .empty())
        raiseError(ora::kRefreshGroupExists, QStringLiteral("refresh group %1 already exists").arg(quoted(name)));
    const QString interval = checkedInterval(ctx, a[3]);
    listedViews(ctx, a[1]);
    const qint64 job = addJob(ctx,
        QStringLiteral("dbms_refresh.refresh('%1');")
            .arg(quoted(name).replace(QStringLiteral("'"), QStringLiteral("''"))),
        a[2].isNull() ? kNeverRunDate : jobDate(a[2]), interval);
    const qint64 group
        = host.catalogRows(QStringLiteral("SELECT IFNULL(MAX(REFGROUP), 0) + 1 FROM KL$REFRESH_GROUPS"), {})
              .front()[0]
              .toLongLong();
    host.changeCatalog(
        QStringLiteral("INSERT INTO KL$REFRESH_GROUPS(REFGROUP, OWNER, NAME, IMPLICIT_DESTROY, PUSH_DEFERRED_RPC, "
                       "REFRESH_AFTER_ERRORS, ROLLBACK_SEG, JOB, PURGE_OPTION, PARALLELISM, HEAP_SIZE) VALUES (?1, ?2, "
                       "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
        { group, name.owner, name.name, flag(a[4]), flag(a[8]), flag(a[9]), optional(a[7]), job, optional(a[10]),
            optional(a[11]), optional(a[12]) });
    addMembers(ctx, group, a[1], a[5]);
    return {};
}

Value add(Context& ctx, std::vector<Value>& a)
{
    addMembers(ctx, existingGroup(ctx, a[0]).id, a[1], a[2]);
    return {};
}

// SUBTRACT(name, list, lax): takes the views out of the group; ORA-23411 for one that is not in it.
Value subtract(Context& ctx, std::vector<Value>& a)
{
    const Group group = existingGroup(ctx, a[0]);
    const std::vector<Member> members = listedViews(ctx, a[1]);
    for (const Member& member : members) {
        if (ctx.runtime.host()
                .catalogRows(QStringLiteral("SELECT 1 FROM KL$REFRESH_CHILDREN WHERE OBJECT_ID = ?1 AND REFGROUP = ?2"),
                    { member.objectId, group.id })
                .empty())
            raiseError(ora::kNotInRefreshGroup,
                QStringLiteral("materialized view %1 is not in refresh group %2")
                    .arg(quoted(member.name), quoted(group.name)));
    }
    for (const Member& member : members)
        ctx.runtime.host().changeCatalog(
            QStringLiteral("DELETE FROM KL$REFRESH_CHILDREN WHERE OBJECT_ID = ?1"), { member.objectId });
    destroyWhenEmpty(ctx, group.id);
    return {};
}

// CHANGE(name, next_date, interval, implicit_destroy, rollback_seg, push_deferred_rpc, refresh_after_errors,
// purge_option, parallelism, heap_size): NULL leaves a setting as it is.
Value change(Context& ctx, std::vector<Value>& a)
{
    const Group group = existingGroup(ctx, a[0]);
    Host& host = ctx.runtime.host();
    host.changeCatalog(
        QStringLiteral("UPDATE KL$JOBS SET NEXT_DATE = IFNULL(?1, NEXT_DATE), INTERVAL = IFNULL(?2, INTERVAL) WHERE "
                       "JOB = ?3"),
        { a[1].isNull() ? QVariant() : QVariant(jobDate(a[1])),
            a[2].isNull() ? QVariant() : QVariant(checkedInterval(ctx, a[2])), group.job });
    host.changeCatalog(
        QStringLiteral("UPDATE KL$REFRESH_GROUPS SET IMPLICIT_DESTROY = IFNULL(?1, IMPLICIT_DESTROY), ROLLBACK_SEG = "
                       "IFNULL(?2, ROLLBACK_SEG), PUSH_DEFERRED_RPC = IFNULL(?3, PUSH_DEFERRED_RPC), "
                       "REFRESH_AFTER_ERRORS = IFNULL(?4, REFRESH_AFTER_ERRORS), PURGE_OPTION = IFNULL(?5, "
                       "PURGE_OPTION), PARALLELISM = IFNULL(?6, PARALLELISM), HEAP_SIZE = IFNULL(?7, HEAP_SIZE) WHERE "
                       "REFGROUP = ?8"),
        { flag(a[3]), optional(a[4]), flag(a[5]), flag(a[6]), optional(a[7]), optional(a[8]), optional(a[9]),
            group.id });
    return {};
}

Value refresh(Context& ctx, std::vector<Value>& a)
{
    const Group group = existingGroup(ctx, a[0]);
    const auto members = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME FROM KL$REFRESH_CHILDREN C JOIN KL$OBJECTS O ON O.OBJECT_ID = "
                       "C.OBJECT_ID WHERE C.REFGROUP = ?1 ORDER BY O.OWNER, O.OBJECT_NAME"),
        { group.id });
    for (const auto& member : members)
        ctx.runtime.host().refreshMaterializedView(member[0].toString(), member[1].toString());
    return {};
}

Value destroy(Context& ctx, std::vector<Value>& a)
{
    const Group group = existingGroup(ctx, a[0]);
    destroyGroup(ctx, group.id, group.job);
    return {};
}

} // namespace dbmsrefresh

void registerDbmsRefresh()
{
    const Value no = Value::boolean(false);
    registerBuiltin(QStringLiteral("DBMS_REFRESH.MAKE"),
        { { "NAME", "LIST", "NEXT_DATE", "INTERVAL", "IMPLICIT_DESTROY", "LAX", "JOB", "ROLLBACK_SEG",
              "PUSH_DEFERRED_RPC", "REFRESH_AFTER_ERRORS", "PURGE_OPTION", "PARALLELISM", "HEAP_SIZE" },
            {}, 4, false, dbmsrefresh::make,
            { {}, {}, {}, {}, no, no, Value::integer(0), {}, Value::boolean(true), no, {}, {}, {} } });
    registerBuiltin(QStringLiteral("DBMS_REFRESH.ADD"),
        { { "NAME", "LIST", "LAX", "SITEID", "EXPORT_DB" }, {}, 2, false, dbmsrefresh::add, { {}, {}, no } });
    registerBuiltin(QStringLiteral("DBMS_REFRESH.SUBTRACT"),
        { { "NAME", "LIST", "LAX" }, {}, 2, false, dbmsrefresh::subtract, { {}, {}, no } });
    registerBuiltin(QStringLiteral("DBMS_REFRESH.CHANGE"),
        { { "NAME", "NEXT_DATE", "INTERVAL", "IMPLICIT_DESTROY", "ROLLBACK_SEG", "PUSH_DEFERRED_RPC",
              "REFRESH_AFTER_ERRORS", "PURGE_OPTION", "PARALLELISM", "HEAP_SIZE" },
            {}, 1, false, dbmsrefresh::change, {} });
    registerBuiltin(QStringLiteral("DBMS_REFRESH.REFRESH"), { { "NAME" }, {}, 1, false, dbmsrefresh::refresh, {} });
    registerBuiltin(QStringLiteral("DBMS_REFRESH.DESTROY"), { { "NAME" }, {}, 1, false, dbmsrefresh::destroy, {} });
}

} // namespace platform::db::embedded::plsql
