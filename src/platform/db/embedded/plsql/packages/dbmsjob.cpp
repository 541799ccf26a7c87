#include "platform/db/embedded/plsql/packages/dbmsjob.h"
#include "platform/db/embedded/ddl/jobqueue.h"
#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/plsql/builtins.h"
#include "platform/db/embedded/plsql/packages/serverpackages.h"
#include "platform/db/embedded/plsql/packages/sessionquery.h"
#include "platform/db/embedded/plsql/runtime.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <QDateTime>

// DBMS_JOB: the job queue of the session's user. Changes are part of the session's transaction, so a submitted job
// runs once the session commits; the job runner of the database runs due jobs in a session of their own.

namespace platform::db::embedded::plsql {

namespace {

} // namespace

const QString kNeverRunDate = QStringLiteral("4000-01-01 00:00:00");

QString jobDate(const Value& v)
{
    return v.isNull() ? storedNow() : v.toText();
}

QString checkedInterval(Context& ctx, const Value& v)
{
    const QString interval = v.isNull() ? QStringLiteral("null") : v.toText().trimmed();
    const auto next = sessionRows(ctx,
        QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL")
            .arg(interval.isEmpty() ? QStringLiteral("NULL") : interval));
    const QString first = next.empty() ? QString() : next.front()[0].toString();
    if (!first.isEmpty() && first < storedNow())
        raiseError(ora::kIntervalInThePast, QStringLiteral("interval must evaluate to a time in the future"));
    return interval;
}

qint64 addJob(Context& ctx, const QString& what, const QString& nextDate, const QString& interval)
{
    Host& host = ctx.runtime.host();
    const auto next = host.catalogRows(jobqueue::kNextJobNumber, {});
    const qint64 job = next.front()[0].toLongLong();
    host.changeCatalog(jobqueue::kKeepJobNumber, { job });
    host.changeCatalog(
        QStringLiteral("INSERT INTO KL$JOBS(JOB, LOG_USER, PRIV_USER, SCHEMA_USER, NEXT_DATE, INTERVAL, WHAT, "
                       "NLS_ENV) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7)"),
        { job, host.currentUser(), host.currentSchema(), nextDate, interval, what,
            QStringLiteral("NLS_DATE_FORMAT='%1'").arg(host.nlsDateFormat()) });
    return job;
}

namespace {

// Changes a job of the session's user; ORA-23421 when the user has no such job.
void changeJob(Context& ctx, const Value& job, const QString& assignments, const std::vector<QVariant>& values)
{
    std::vector<QVariant> all = values;
    all.push_back(job.toInteger());
    all.push_back(ctx.runtime.host().currentUser());
    const int at = int(values.size());
    if (ctx.runtime.host().changeCatalog(QStringLiteral("UPDATE KL$JOBS SET %1 WHERE JOB = ?%2 AND LOG_USER = ?%3")
                                             .arg(assignments)
                                             .arg(at + 1)
                                             .arg(at + 2),
            all)
        == 0)
        raiseError(ora::kNotAJob, QStringLiteral("job number %1 is not a job in the job queue").arg(job.toInteger()));
}

Value submit(Context& ctx, std::vector<Value>& a)
{
    const QString what = a[1].isNull() ? QString() : a[1].toText();
    if (a[4].isNull() || !a[4].b)
        ctx.runtime.checkBlock(jobBlock(what));
    a[0] = Value::integer(addJob(ctx, what, jobDate(a[2]), checkedInterval(ctx, a[3])));
    return {};
}

Value remove(Context& ctx, std::vector<Value>& a)
{
    if (ctx.runtime.host().changeCatalog(QStringLiteral("DELETE FROM KL$JOBS WHERE JOB = ?1 AND LOG_USER = ?2"),
            { a[0].toInteger(), ctx.runtime.host().currentUser() })
        == 0)
        raiseError(ora::kNotAJob, QStringLiteral("job number %1 is not a job in the job queue").arg(a[0].toInteger()));
    return {};
}

Value what(Context& ctx, std::vector<Value>& a)
{
    const QString text = a[1].isNull() ? QString() : a[1].toText();
    ctx.runtime.checkBlock(jobBlock(text));
    changeJob(ctx, a[0], QStringLiteral("WHAT = ?1"), { text });
    return {};
}

Value nextDate(Context& ctx, std::vector<Value>& a)
{
    changeJob(ctx, a[0], QStringLiteral("NEXT_DATE = ?1"), { jobDate(a[1]) });
    return {};
}

Value interval(Context& ctx, std::vector<Value>& a)
{
    changeJob(ctx, a[0], QStringLiteral("INTERVAL = ?1"), { checkedInterval(ctx, a[1]) });
    return {};
}

// CHANGE: NULL leaves WHAT, NEXT_DATE and INTERVAL as they are.
Value change(Context& ctx, std::vector<Value>& a)
{
    if (!a[1].isNull())
        ctx.runtime.checkBlock(jobBlock(a[1].toText()));
    changeJob(ctx, a[0],
        QStringLiteral("WHAT = IFNULL(?1, WHAT), NEXT_DATE = IFNULL(?2, NEXT_DATE), INTERVAL = IFNULL(?3, INTERVAL)"),
        { a[1].isNull() ? QVariant() : QVariant(a[1].toText()), a[2].isNull() ? QVariant() : QVariant(a[2].toText()),
            a[3].isNull() ? QVariant() : QVariant(checkedInterval(ctx, a[3])) });
    return {};
}

// BROKEN(job, TRUE) keeps the job from running; BROKEN(job, FALSE, next_date) lets it run again at that date.
Value broken(Context& ctx, std::vector<Value>& a)
{
    const bool isBroken = !a[1].isNull() && a[1].b;
    changeJob(ctx, a[0], QStringLiteral("BROKEN = ?1, NEXT_DATE = ?2"),
        { isBroken ? QStringLiteral("Y") : QStringLiteral("N"), isBroken ? kNeverRunDate : jobDate(a[2]) });
    return {};
}

Value run(Context& ctx, std::vector<Value>& a)
{
    const auto owner = ctx.runtime.host().catalogRows(
        QStringLiteral("SELECT LOG_USER FROM KL$JOBS WHERE JOB = ?1"), { a[0].toInteger() });
    if (owner.empty() || owner.front()[0].toString() != ctx.runtime.host().currentUser())
        raiseError(ora::kNotAJob, QStringLiteral("job number %1 is not a job in the job queue").arg(a[0].toInteger()));
    ctx.runtime.host().runJob(a[0].toInteger());
    return {};
}

} // namespace

QString jobBlock(const QString& what)
{
    // The job sees JOB, NEXT_DATE and BROKEN as Oracle's job block declares them, and may change the last two.
    return QStringLiteral("DECLARE job BINARY_INTEGER := :JOB; next_date DATE := TO_DATE(:NEXT_DATE, "
                          "'YYYY-MM-DD HH24:MI:SS'); broken BOOLEAN := FALSE; BEGIN ")
        + what
        + QStringLiteral("\n:NEXT_DATE := TO_CHAR(next_date, 'YYYY-MM-DD HH24:MI:SS'); IF broken THEN :BROKEN := 'Y'; "
                         "ELSE :BROKEN := 'N'; END IF; END;");
}

void registerDbmsJob()
{
    const Value no = Value::boolean(false);
    registerBuiltin(QStringLiteral("DBMS_JOB.SUBMIT"),
        { { "JOB", "WHAT", "NEXT_DATE", "INTERVAL", "NO_PARSE", "INSTANCE", "FORCE" },
            { true, false, false, false, false, false, false }, 2, false, submit,
            { {}, {}, {}, Value::text(QStringLiteral("null")), no, Value::integer(0), no } });
    registerBuiltin(QStringLiteral("DBMS_JOB.REMOVE"), { { "JOB" }, {}, 1, false, remove, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.WHAT"), { { "JOB", "WHAT" }, {}, 2, false, what, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.NEXT_DATE"), { { "JOB", "NEXT_DATE" }, {}, 2, false, nextDate, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.INTERVAL"), { { "JOB", "INTERVAL" }, {}, 2, false, interval, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.CHANGE"),
        { { "JOB", "WHAT", "NEXT_DATE", "INTERVAL", "INSTANCE", "FORCE" }, {}, 4, false, change, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.BROKEN"), { { "JOB", "BROKEN", "NEXT_DATE" }, {}, 2, false, broken, {} });
    registerBuiltin(QStringLiteral("DBMS_JOB.RUN"), { { "JOB", "FORCE" }, {}, 1, false, run, { {}, no } });
}

} // namespace platform::db::embedded::plsql
