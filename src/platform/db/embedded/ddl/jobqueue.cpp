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

qint64 addJob(sqlite3* db, const QString& owner, const QString& what, const QVariant& nextDate,
    const QVariant& interval, const QString& nlsDateFormat)
{
    Statement add(db,
        QStringLiteral("INSERT INTO KL$JOBS(JOB, LOG_USER, PRIV_USER, SCHEMA_USER, NEXT_DATE, INTERVAL, WHAT, NLS_ENV) "
                       "VALUES ((SELECT IFNULL(MAX(JOB), 0) + 1 FROM KL$JOBS), ?1, ?1, ?1, ?2, ?3, ?4, ?5)"));
    add.bindAll(owner, nextDate, interval, what, QStringLiteral("NLS_DATE_FORMAT='%1'").arg(nlsDateFormat));
    add.exec();
    return sqlite3_last_insert_rowid(db);
}

} // namespace platform::db::embedded::jobqueue
