#include "platform/db/embedded/ddl/refreshschedule.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/jobqueue.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"

namespace platform::db::embedded {

namespace {

using ddlsupport::StatementError;

constexpr StatementError kRefreshGroupExists { ora::kRefreshGroupExists, "refresh group %1 already exists" };
constexpr StatementError kIntervalInThePast { ora::kIntervalInThePast,
    "interval must evaluate to a time in the future" };

QString quotedName(const QString& owner, const QString& name)
{
    return QStringLiteral("\"%1\".\"%2\"").arg(owner, name);
}

// Runs a catalog statement with the values bound to ?1, ?2, ...
template <typename... Values> void change(sqlite3* db, const char* sql, const Values&... values)
{
    Statement s(db, QString::fromLatin1(sql));
    s.bindAll(values...);
    s.exec();
}

} // namespace

qint64 RefreshSchedules::makeGroup(const QString& owner, const QString& name, qint64 mviewId)
{
    Statement taken(m_db, QStringLiteral("SELECT 1 FROM KL$REFRESH_GROUPS WHERE OWNER = ?1 AND NAME = ?2"));
    taken.bindAll(owner, name);
    if (taken.step())
        ddlsupport::refuse(kRefreshGroupExists, { quotedName(owner, name) });
    change(m_db,
        "INSERT INTO KL$REFRESH_GROUPS(REFGROUP, OWNER, NAME, IMPLICIT_DESTROY, PUSH_DEFERRED_RPC, "
        "REFRESH_AFTER_ERRORS) VALUES ((SELECT IFNULL(MAX(REFGROUP), 0) + 1 FROM KL$REFRESH_GROUPS), ?1, ?2, 'Y', "
        "'N', 'N')",
        owner, name);
    const qint64 group = sqlite3_last_insert_rowid(m_db);
    change(m_db, "INSERT INTO KL$REFRESH_CHILDREN(OBJECT_ID, REFGROUP) VALUES (?1, ?2)", mviewId, group);
    return group;
}

void RefreshSchedules::schedule(
    qint64 mviewId, const QString& owner, const QString& name, const RefreshScheduleClause& clause)
{
    const bool nextGiven = !clause.next.isEmpty();
    const QString nextDate
        = jobqueue::evaluatedDate(m_db, m_who, clause.startWith.isEmpty() ? clause.next : clause.startWith);
    if (nextGiven) {
        const QString following
            = clause.startWith.isEmpty() ? nextDate : jobqueue::evaluatedDate(m_db, m_who, clause.next);
        if (!following.isEmpty() && following < ddlsupport::now())
            ddlsupport::refuse(kIntervalInThePast);
    }

    Statement current(m_db,
        QStringLiteral("SELECT C.REFGROUP, G.OWNER, G.NAME, (SELECT J.JOB FROM KL$JOBS J WHERE J.JOB = G.JOB) FROM "
                       "KL$REFRESH_CHILDREN C JOIN KL$REFRESH_GROUPS G ON G.REFGROUP = C.REFGROUP WHERE C.OBJECT_ID = "
                       "?1"));
    current.bindAll(mviewId);
    const bool inGroup = current.step();
    const qint64 group = inGroup ? current.integer(0) : makeGroup(owner, name, mviewId);
    qint64 job = inGroup ? current.integer(3) : 0;
    if (job == 0) {
        // The group's job is made with it, and again after a run that left no next date removed it.
        const QString groupName = inGroup ? quotedName(current.text(1), current.text(2)) : quotedName(owner, name);
        job = jobqueue::addJob(m_db, owner,
            QStringLiteral("dbms_refresh.refresh('%1');").arg(QString(groupName).replace(u'\'', QStringLiteral("''"))),
            QVariant(), QVariant(), m_nlsDateFormat);
        change(m_db, "UPDATE KL$REFRESH_GROUPS SET JOB = ?1 WHERE REFGROUP = ?2", job, group);
    }
    current = Statement();

    // NEXT NULL: no refresh after the next one.
    const bool noInterval = clause.next.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0;
    change(m_db, "UPDATE KL$JOBS SET NEXT_DATE = ?1, INTERVAL = CASE WHEN ?2 THEN ?3 ELSE INTERVAL END WHERE JOB = ?4",
        nextDate.isEmpty() ? QVariant() : QVariant(nextDate), nextGiven,
        noInterval ? QVariant() : QVariant(clause.next), job);
}

void RefreshSchedules::leaveGroup(qint64 mviewId)
{
    Statement group(m_db,
        QStringLiteral("SELECT G.REFGROUP, G.JOB, G.IMPLICIT_DESTROY = 'Y' AND NOT EXISTS (SELECT 1 FROM "
                       "KL$REFRESH_CHILDREN O WHERE O.REFGROUP = G.REFGROUP AND O.OBJECT_ID <> ?1) FROM "
                       "KL$REFRESH_CHILDREN C JOIN KL$REFRESH_GROUPS G ON G.REFGROUP = C.REFGROUP WHERE C.OBJECT_ID = "
                       "?1"));
    group.bindAll(mviewId);
    if (!group.step())
        return;
    const qint64 groupId = group.integer(0);
    const qint64 job = group.integer(1);
    const bool destroy = group.integer(2) != 0;
    group = Statement();
    change(m_db, "DELETE FROM KL$REFRESH_CHILDREN WHERE OBJECT_ID = ?1", mviewId);
    if (destroy) {
        change(m_db, "DELETE FROM KL$REFRESH_GROUPS WHERE REFGROUP = ?1", groupId);
        change(m_db, "DELETE FROM KL$JOBS WHERE JOB = ?1", job);
    }
}

} // namespace platform::db::embedded
