#include "platform/db/embedded/ddl/jobqueue.h"

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"

namespace platform::db::embedded::jobqueue {

QString evaluatedDate(sqlite3* db, const SessionIdentity& who, const QString& expression)
{
    const QString sql = QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(expression);
    TokenStream select(sql, tokenize(sql));
    Catalog catalog(db);
    Statement s(db, Translator(catalog, who, sql).translate(*QueryParser(select).parseSelect()).sql);
    return s.step() ? s.text(0) : QString();
}

const QString kNextJobNumber = QStringLiteral(
    "SELECT MAX(IFNULL((SELECT MAX(JOB) FROM KL$JOBS), 0), IFNULL((SELECT CAST(VALUE AS INTEGER) FROM KL$META WHERE "
    "NAME = 'LAST_JOB_NUMBER'), 0)) + 1");
const QString kKeepJobNumber
    = QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('LAST_JOB_NUMBER', ?1)");

qint64 addJob(sqlite3* db, const QString& owner, const QString& what, const QVariant& nextDate,
    const QVariant& interval, const QString& nlsDateFormat)
{
    Statement number(db, kNextJobNumber);
    number.step();
    const qint64 job = number.integer(0);
    number = Statement();
    Statement add(db,
        QStringLiteral("INSERT INTO KL$JOBS(JOB, LOG_USER, PRIV_USER, SCHEMA_USER, NEXT_DATE, INTERVAL, WHAT, NLS_ENV) "
                       "VALUES (?1, ?2, ?2, ?2, ?3, ?4, ?5, ?6)"));
    add.bindAll(job, owner, nextDate, interval, what, QStringLiteral("NLS_DATE_FORMAT='%1'").arg(nlsDateFormat));
    add.exec();
    Statement keep(db, kKeepJobNumber);
    keep.bindAll(job);
    keep.exec();
    return job;
}

} // namespace platform::db::embedded::jobqueue
