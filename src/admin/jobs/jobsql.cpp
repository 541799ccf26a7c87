#include "admin/jobs/jobsql.h"

namespace jobsql {

const QString List = QStringLiteral(
    "SELECT JOB,WHAT,SCHEMA_USER,LAST_DATE,NEXT_DATE,TOTAL_TIME,INTERVAL,FAILURES,BROKEN FROM DBA_JOBS");
const QString Job = QStringLiteral("SELECT NEXT_DATE, INTERVAL, BROKEN, WHAT FROM DBA_JOBS WHERE JOB = :JOB");
const QString Remove = QStringLiteral("BEGIN DBMS_JOB.REMOVE(:JOB); END;");
const QString Run = QStringLiteral("BEGIN DBMS_JOB.RUN(:JOB); END;");
const QString Commit = QStringLiteral("COMMIT");
const QString DateFormat = QStringLiteral("YYYY/MM/DD HH24:MI:SS");
const QString DisplayDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

namespace {

QString NextDateValue()
{
    return QStringLiteral("TO_DATE(:NEXT_DATE, '%1')").arg(DateFormat);
}

} // namespace

QString Broken(bool broken)
{
    return broken ? QStringLiteral("BEGIN DBMS_JOB.BROKEN(:JOB, TRUE); END;")
                  : QStringLiteral("BEGIN DBMS_JOB.BROKEN(:JOB, FALSE); END;");
}

QString Submit(bool hasNextDate, bool hasInterval, bool noParse)
{
    return QStringLiteral("BEGIN DBMS_JOB.SUBMIT(:JOB, :WHAT, %1, %2, %3); END;")
        .arg(hasNextDate ? NextDateValue() : QStringLiteral("NULL"),
            hasInterval ? QStringLiteral(":INTERVAL") : QStringLiteral("NULL"),
            noParse ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QString NextDate()
{
    return QStringLiteral("BEGIN DBMS_JOB.NEXT_DATE(:JOB, %1); END;").arg(NextDateValue());
}

QString Interval()
{
    return QStringLiteral("BEGIN DBMS_JOB.INTERVAL(:JOB, :INTERVAL); END;");
}

QString What()
{
    return QStringLiteral("BEGIN DBMS_JOB.WHAT(:JOB, :WHAT); END;");
}

} // namespace jobsql
