#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/mviewlogwriter.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/jobqueue.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// A materialized view log of a master table is a table of its own, MLOG$_ and the master's name, with a column for
// each thing the log records (the primary key, the ROWID, a sequence number, filter columns) and the columns that
// describe a change. The catalog keeps what the log records, and triggers on the master write each change into the
// log (catalog/mviewlogwriter.h).

namespace platform::db::embedded {

namespace {

using ddlsupport::refuse;
using ddlsupport::StatementError;

constexpr StatementError kLogExists { 12000, "a materialized view log already exists on table '%1'" };
constexpr StatementError kNoLog { 12002, "there is no materialized view log on table \"%1\".\"%2\"" };
constexpr StatementError kNoPrimaryKey { 12014, "table '%1' does not contain a primary key constraint" };
constexpr StatementError kInvalidFilterColumn { 12026, "invalid filter column detected" };
constexpr StatementError kRowidsOfIndexOrganized { 12041,
    "cannot record ROWIDs for index-organized table \"%1\".\"%2\"" };
constexpr StatementError kMasterWithoutLog { 23413, "table \"%1\".\"%2\" does not have a materialized view log" };
constexpr StatementError kUseDropLog { 32417, "must use DROP MATERIALIZED VIEW LOG to drop \"%1\".\"%2\"" };

using LogContents = MaterializedViewLogContents;

LogContents loadLogContents(sqlite3* db, qint64 masterId)
{
    Statement s(db,
        QStringLiteral("SELECT ROWIDS, PRIMARY_KEY, SEQUENCE, OBJECT_ID_LOGGED, COMMIT_SCN_BASED, INCLUDE_NEW_VALUES, "
                       "FILTER_COLUMNS FROM KL$MVIEW_LOGS WHERE OBJECT_ID = ?1"));
    s.bindAll(masterId);
    LogContents c;
    if (!s.step())
        return c;
    const auto yes = [&](int column) { return s.text(column) == u"YES"; };
    c.rowid = yes(0);
    c.primaryKey = yes(1);
    c.sequence = yes(2);
    c.objectId = yes(3);
    c.commitScn = yes(4);
    c.newValues = yes(5);
    for (const QJsonValue& column : QJsonDocument::fromJson(s.text(6).toUtf8()).array())
        c.filterColumns.append(column.toString());
    return c;
}

void storeLogContents(sqlite3* db, qint64 masterId, qint64 logTableId, const LogContents& c)
{
    const auto yes = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    Statement s(db,
        QStringLiteral(
            "INSERT INTO KL$MVIEW_LOGS(OBJECT_ID, LOG_TABLE_ID, ROWIDS, PRIMARY_KEY, SEQUENCE, OBJECT_ID_LOGGED, "
            "COMMIT_SCN_BASED, INCLUDE_NEW_VALUES, FILTER_COLUMNS) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON "
            "CONFLICT(OBJECT_ID) DO UPDATE SET ROWIDS = excluded.ROWIDS, PRIMARY_KEY = excluded.PRIMARY_KEY, "
            "SEQUENCE = excluded.SEQUENCE, OBJECT_ID_LOGGED = excluded.OBJECT_ID_LOGGED, COMMIT_SCN_BASED = "
            "excluded.COMMIT_SCN_BASED, INCLUDE_NEW_VALUES = excluded.INCLUDE_NEW_VALUES, FILTER_COLUMNS = "
            "excluded.FILTER_COLUMNS"));
    s.bindAll(masterId, logTableId, yes(c.rowid), yes(c.primaryKey), yes(c.sequence), yes(c.objectId), yes(c.commitScn),
        yes(c.newValues),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(c.filterColumns)).toJson(QJsonDocument::Compact)));
    s.exec();
}

// How a log is purged: after each refresh of a materialized view using it, at once or apart from the refresh, or on
// a schedule by a job of the queue, from START WITH's time every NEXT or REPEAT INTERVAL.
struct PurgeClause
{
    bool given = false;
    bool asynchronous = false;
    QString start;
    QString next;
    QString repeat;

    bool scheduled() const { return !start.isEmpty() || !next.isEmpty() || !repeat.isEmpty(); }
    // The job's interval: the expression of its next date.
    QString jobInterval() const { return repeat.isEmpty() ? next : QStringLiteral("SYSDATE + (%1)").arg(repeat); }
};

// The text of the expression the stream is at, which it passes.
QString expressionText(TokenStream& in)
{
    const qsizetype from = in.peek().pos;
    QueryParser(in).parseExpr();
    return in.source(from, in.atEnd() ? in.sql().size() : in.peek().pos).trimmed();
}

void readPurgeClause(TokenStream& in, PurgeClause& into)
{
    into = PurgeClause();
    into.given = true;
    if (in.acceptWord(u"IMMEDIATE")) {
        into.asynchronous = in.acceptWord(u"ASYNCHRONOUS");
        if (!into.asynchronous)
            in.acceptWord(u"SYNCHRONOUS");
        return;
    }
    if (in.acceptWords({ "START", "WITH" }))
        into.start = expressionText(in);
    if (in.acceptWord(u"NEXT"))
        into.next = expressionText(in);
    else if (in.acceptWords({ "REPEAT", "INTERVAL" }))
        into.repeat = expressionText(in);
    if (!into.scheduled())
        in.fail(ora::kMissingKeyword);
}

// Keeps how the log of a master is purged; a schedule is a job of the owner's queue that runs DBMS_MVIEW.PURGE_LOG,
// replacing the job of an earlier schedule.
void storePurgeClause(sqlite3* db, const SessionIdentity& who, const QString& dateFormat, qint64 masterId,
    const QString& owner, const QString& name, const PurgeClause& purge)
{
    if (!purge.given)
        return;
    Statement dropJob(db,
        QStringLiteral("DELETE FROM KL$JOBS WHERE JOB = (SELECT PURGE_JOB FROM KL$MVIEW_LOGS WHERE OBJECT_ID = ?1)"));
    dropJob.bindAll(masterId);
    dropJob.exec();
    QVariant start;
    QVariant job;
    if (purge.scheduled()) {
        start = jobqueue::evaluatedDate(db, who, purge.start.isEmpty() ? purge.jobInterval() : purge.start);
        job = jobqueue::addJob(db, owner,
            QStringLiteral("DBMS_MVIEW.PURGE_LOG(%1, 0);").arg(quoteText(quoteName(owner) + u'.' + quoteName(name))),
            start, purge.jobInterval().isEmpty() ? QVariant() : QVariant(purge.jobInterval()), dateFormat);
    }
    const auto yes = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    const QString interval = purge.repeat.isEmpty() ? purge.next : purge.repeat;
    Statement store(db,
        QStringLiteral("UPDATE KL$MVIEW_LOGS SET PURGE_ASYNCHRONOUS = ?2, PURGE_DEFERRED = ?3, PURGE_START = ?4, "
                       "PURGE_INTERVAL = ?5, PURGE_JOB = ?6 WHERE OBJECT_ID = ?1"));
    store.bindAll(masterId, yes(purge.asynchronous), yes(purge.scheduled()), start,
        interval.isEmpty() ? QVariant() : QVariant(interval), job);
    store.exec();
}

// One item of WITH or ADD: PRIMARY KEY, ROWID, SEQUENCE, OBJECT ID or COMMIT SCN, or a list of filter columns,
// each kind optionally followed by filter columns.
void readLogItems(TokenStream& in, LogContents& into)
{
    do {
        if (in.acceptWords({ "PRIMARY", "KEY" }))
            into.primaryKey = true;
        else if (in.acceptWord(u"ROWID"))
            into.rowid = true;
        else if (in.acceptWord(u"SEQUENCE"))
            into.sequence = true;
        else if (in.acceptWords({ "OBJECT", "ID" }))
            into.objectId = true;
        else if (in.acceptWords({ "COMMIT", "SCN" }))
            into.commitScn = true;
        else if (!in.peekSymbol(u"("))
            in.fail(ora::kMissingKeyword);
        if (in.acceptSymbol(u"(")) {
            do {
                const QString column = in.expectName();
                if (!into.filterColumns.contains(column))
                    into.filterColumns.append(column);
            } while (in.acceptSymbol(u","));
            in.expectSymbol(u")");
        }
    } while (in.acceptSymbol(u","));
}

// A clause of CREATE or ALTER MATERIALIZED VIEW LOG that says what the log records or how it is purged; `word` is
// WITH or ADD.
bool readLogClause(TokenStream& in, QStringView word, LogContents& into, PurgeClause& purge)
{
    if (in.acceptWord(word)) {
        readLogItems(in, into);
        return true;
    }
    if (in.acceptWords({ "INCLUDING", "NEW", "VALUES" })) {
        into.newValues = true;
        return true;
    }
    if (in.acceptWords({ "EXCLUDING", "NEW", "VALUES" })) {
        into.newValues = false;
        return true;
    }
    if (in.acceptWord(u"PURGE")) {
        readPurgeClause(in, purge);
        return true;
    }
    if (in.peekWord(u"FOR") && in.peekWord(u"SYNCHRONOUS", 1))
        raiseUnimplemented(QStringLiteral("FOR SYNCHRONOUS REFRESH"));
    return false;
}

} // namespace

qint64 DdlExecutor::materializedViewLogTable(qint64 masterId) const
{
    Statement s(m_db, QStringLiteral("SELECT LOG_TABLE_ID FROM KL$MVIEW_LOGS WHERE OBJECT_ID = ?1"));
    s.bindAll(masterId);
    return s.step() ? s.integer(0) : 0;
}

void DdlExecutor::createMaterializedViewLog(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 master = findObject(owner, name, QStringLiteral("TABLE"));
    if (master == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE ANY TABLE"));
    if (materializedViewLogTable(master) != 0)
        refuse(kLogExists, { name });
    LogContents contents;
    PurgeClause purge;
    PhysicalAttributes attributes
        = readPhysicalClauses(in, false, [&](TokenStream& t) { return readLogClause(t, u"WITH", contents, purge); });
    // Without ROWID or OBJECT ID the log records the primary key.
    if (!contents.rowid && !contents.objectId)
        contents.primaryKey = true;
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    const QStringList columns = logColumns(master, owner, name, {}, contents);

    const QString logName = QStringLiteral("MLOG$_") + name.left(20);
    const QString statement = QStringLiteral("CREATE TABLE %1.%2 (%3)")
                                  .arg(quoteName(owner), quoteName(logName), columns.join(QStringLiteral(", ")));
    TokenStream table(statement, tokenize(statement));
    table.take();
    table.take();
    createTable(table, false);
    const qint64 logTable = findObject(owner, logName, QStringLiteral("TABLE"));
    storeTableAttributes(m_db, logTable, attributes);
    storeLogContents(m_db, master, logTable, contents);
    storePurgeClause(m_db, m_state.who, m_state.nlsDateFormat, master, owner, name, purge);
    MaterializedViewLogWriter(m_db).install(master);
}

void DdlExecutor::alterMaterializedViewLog(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 master = findObject(owner, name, QStringLiteral("TABLE"));
    if (master == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("ALTER ANY TABLE"));
    const qint64 logTable = materializedViewLogTable(master);
    if (logTable == 0)
        refuse(kNoLog, { owner, name });
    const LogContents before = loadLogContents(m_db, master);
    LogContents after = before;
    PurgeClause purge;
    PhysicalAttributes attributes
        = readPhysicalClauses(in, false, [&](TokenStream& t) { return readLogClause(t, u"ADD", after, purge); });
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    const QStringList added = logColumns(master, owner, name, before, after);
    const MaterializedViewLogWriter writer(m_db);
    if (!added.isEmpty()) {
        // The log table is made again with its new columns: the master's triggers write into it again after.
        writer.remove(master);
        Statement logName(m_db, QStringLiteral("SELECT OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        logName.bindAll(logTable);
        logName.step();
        const QString statement
            = QStringLiteral("ALTER TABLE %1.%2 ADD (%3)")
                  .arg(quoteName(owner), quoteName(logName.text(0)), added.join(QStringLiteral(", ")));
        logName = Statement();
        TokenStream table(statement, tokenize(statement));
        table.take();
        table.take();
        alterTable(table);
    }
    storeTableAttributes(m_db, logTable, attributes);
    storeLogContents(m_db, master, logTable, after);
    storePurgeClause(m_db, m_state.who, m_state.nlsDateFormat, master, owner, name, purge);
    writer.install(master);
}

void DdlExecutor::dropMaterializedViewLog(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectEnd();
    const qint64 master = findObject(owner, name, QStringLiteral("TABLE"));
    if (master == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY TABLE"));
    if (materializedViewLogTable(master) == 0)
        refuse(kNoLog, { owner, name });
    dropMaterializedViewLogOf(master);
}

void DdlExecutor::dropMaterializedViewLogOf(qint64 masterId)
{
    const qint64 logTable = materializedViewLogTable(masterId);
    if (logTable == 0)
        return;
    MaterializedViewLogWriter(m_db).remove(masterId);
    execSql(m_db,
        QStringLiteral("DELETE FROM KL$JOBS WHERE JOB = (SELECT PURGE_JOB FROM KL$MVIEW_LOGS WHERE OBJECT_ID = %1); "
                       "DELETE FROM KL$MVIEW_LOGS WHERE OBJECT_ID = %1")
            .arg(masterId));
    dropObject(logTable);
}

void DdlExecutor::refuseDroppingLogTable(qint64 tableId, const QString& owner, const QString& name) const
{
    Statement s(m_db, QStringLiteral("SELECT 1 FROM KL$MVIEW_LOGS WHERE LOG_TABLE_ID = ?1"));
    s.bindAll(tableId);
    if (s.step())
        refuse(kUseDropLog, { owner, name });
}

void DdlExecutor::requireMaterializedViewLogs(const QSet<qint64>& masters) const
{
    for (const qint64 master : masters) {
        Statement s(m_db,
            QStringLiteral(
                "SELECT OWNER, OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1 AND OBJECT_TYPE = 'TABLE' AND "
                "OBJECT_ID NOT IN (SELECT OBJECT_ID FROM KL$MVIEW_LOGS)"));
        s.bindAll(master);
        if (s.step())
            refuse(kMasterWithoutLog, { s.text(0), s.text(1) });
    }
}

QStringList DdlExecutor::logColumns(
    qint64 masterId, const QString& owner, const QString& name, const LogContents& before, const LogContents& after)
{
    Statement iot(m_db, QStringLiteral("SELECT 1 FROM KL$TABLES WHERE OBJECT_ID = ?1 AND IOT_TYPE = 'IOT'"));
    iot.bindAll(masterId);
    if (after.rowid && iot.step())
        refuse(kRowidsOfIndexOrganized, { owner, name });
    iot = Statement();
    Statement key(m_db,
        QStringLiteral("SELECT K.COLUMN_NAME FROM KL$CONSTRAINTS C JOIN KL$CONS_COLUMNS K ON K.CON_ID = C.CON_ID WHERE "
                       "C.TABLE_ID = ?1 AND C.CONSTRAINT_TYPE = 'P' ORDER BY K.POSITION"));
    key.bindAll(masterId);
    QStringList keyColumns;
    while (key.step())
        keyColumns.append(key.text(0));
    key = Statement();
    if (after.primaryKey && keyColumns.isEmpty())
        refuse(kNoPrimaryKey, { name });

    Statement type(m_db, QStringLiteral("SELECT TYPE_TEXT FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    const auto column = [&](const QString& columnName) {
        type.reset();
        type.bindAll(masterId, columnName);
        if (!type.step())
            raise(ora::kInvalidIdentifier, { columnName });
        return quoteName(columnName) + u' ' + type.text(0);
    };
    // A log that is being made gets the columns that describe a change as well; a log that is being changed has
    // them and gets the columns of what it records from now on.
    const bool made = !before.primaryKey && !before.rowid && !before.objectId;
    QStringList columns;
    QStringList logged = before.primaryKey ? keyColumns : QStringList();
    logged += before.filterColumns;
    const auto addColumn = [&](const QString& columnName) {
        if (!logged.contains(columnName)) {
            columns.append(column(columnName));
            logged.append(columnName);
        }
    };
    if (after.primaryKey)
        std::for_each(keyColumns.begin(), keyColumns.end(), addColumn);
    for (const QString& filter : after.filterColumns) {
        if (keyColumns.contains(filter) && after.primaryKey)
            refuse(kInvalidFilterColumn);
        addColumn(filter);
    }
    if (after.objectId && !before.objectId)
        columns.append(QStringLiteral("SYS_NC_OID$ RAW(16)"));
    if (after.rowid && !before.rowid)
        columns.append(QStringLiteral("M_ROW$$ VARCHAR2(255)"));
    if (after.sequence && !before.sequence)
        columns.append(QStringLiteral("SEQUENCE$$ NUMBER"));
    if (made) {
        columns += { QStringLiteral("SNAPTIME$$ DATE"), QStringLiteral("DMLTYPE$$ VARCHAR2(1)"),
            QStringLiteral("OLD_NEW$$ VARCHAR2(1)"), QStringLiteral("CHANGE_VECTOR$$ RAW(255)"),
            QStringLiteral("XID$$ NUMBER") };
    }
    return columns;
}

} // namespace platform::db::embedded
