#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/inmemoryclauses.h"
#include "platform/db/embedded/ddl/refreshschedule.h"

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"

// A materialized view is a container table of the same name, filled by its query when it is built, and a
// MATERIALIZED VIEW object whose refresh settings the dictionary shows. The object depends on what its query reads,
// which is how a change to a master table finds the materialized views it makes stale. START WITH and NEXT schedule
// its refresh as a job of its refresh group.

namespace platform::db::embedded {

namespace {

struct MaterializedViewOptions
{
    QString refreshMethod = QStringLiteral("FORCE");
    QString refreshMode = QStringLiteral("DEMAND");
    QString buildMode = QStringLiteral("IMMEDIATE");
    QString updatable = QStringLiteral("N");
    QString rewrite = QStringLiteral("N");
    QString tablespace;
    RefreshScheduleClause schedule;
};

// The expression of a START WITH / NEXT clause, up to the next clause keyword.
QString readScheduleExpression(TokenStream& in)
{
    const qsizetype start = in.atEnd() ? in.sql().size() : in.peek().pos;
    int depth = 0;
    while (!in.atEnd()) {
        if (depth == 0
            && (in.peekWord(u"AS") || in.peekWord(u"NEXT") || in.peekWord(u"WITH") || in.peekWord(u"FOR")
                || in.peekWord(u"ENABLE") || in.peekWord(u"DISABLE") || in.peekWord(u"USING") || in.peekWord(u"START")))
            break;
        depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
        in.take();
    }
    const QString expression = in.source(start, std::max(start, in.previousEnd())).trimmed();
    if (expression.isEmpty())
        in.fail(ora::kMissingExpression);
    return expression;
}

// REFRESH [FAST | COMPLETE | FORCE] [ON DEMAND | ON COMMIT] [START WITH ...] [NEXT ...] [WITH PRIMARY KEY | ROWID]
void readRefresh(TokenStream& in, MaterializedViewOptions& options)
{
    // A view that was never refreshed is refreshed on demand from now on.
    if (options.refreshMode == u"NEVER") {
        options.refreshMethod = QStringLiteral("FORCE");
        options.refreshMode = QStringLiteral("DEMAND");
    }
    for (;;) {
        if (in.peekWord(u"FAST") || in.peekWord(u"COMPLETE") || in.peekWord(u"FORCE"))
            options.refreshMethod = in.take().text;
        else if (in.acceptWords({ "ON", "DEMAND" }))
            options.refreshMode = QStringLiteral("DEMAND");
        else if (in.acceptWords({ "ON", "COMMIT" }))
            options.refreshMode = QStringLiteral("COMMIT");
        else if (in.acceptWords({ "ON", "STATEMENT" }))
            raiseUnimplemented(QStringLiteral("REFRESH ON STATEMENT"));
        else if (in.acceptWords({ "START", "WITH" }))
            options.schedule.startWith = readScheduleExpression(in);
        else if (in.acceptWord(u"NEXT"))
            options.schedule.next = readScheduleExpression(in);
        else if (!in.acceptWords({ "WITH", "PRIMARY", "KEY" }) && !in.acceptWords({ "WITH", "ROWID" }))
            return;
    }
}

// One clause the dictionary shows; false for any other token (physical attributes, index and storage clauses).
bool acceptClause(TokenStream& in, MaterializedViewOptions& options)
{
    if (in.acceptWords({ "BUILD", "DEFERRED" }))
        options.buildMode = QStringLiteral("DEFERRED");
    else if (in.acceptWords({ "BUILD", "IMMEDIATE" }))
        options.buildMode = QStringLiteral("IMMEDIATE");
    else if (in.acceptWords({ "NEVER", "REFRESH" }))
        options.refreshMethod = options.refreshMode = QStringLiteral("NEVER");
    else if (in.acceptWord(u"REFRESH"))
        readRefresh(in, options);
    else if (in.acceptWords({ "FOR", "UPDATE" }))
        options.updatable = QStringLiteral("Y");
    else if (in.acceptWords({ "ENABLE", "QUERY", "REWRITE" }))
        options.rewrite = QStringLiteral("Y");
    else if (in.acceptWords({ "DISABLE", "QUERY", "REWRITE" }))
        options.rewrite = QStringLiteral("N");
    else if (in.peekWord(u"TABLESPACE") && in.peek(1).isName()) {
        in.take();
        options.tablespace = in.expectName();
    } else {
        return false;
    }
    return true;
}

// What the materialized view's query reads.
QSet<qint64> mastersOf(sqlite3* db, qint64 id)
{
    Statement s(db, QStringLiteral("SELECT REFERENCED_ID FROM KL$DEPENDENCIES WHERE OBJECT_ID = ?1"));
    s.bindAll(id);
    QSet<qint64> masters;
    while (s.step())
        masters.insert(s.integer(0));
    return masters;
}

} // namespace

void DdlExecutor::createMaterializedView(TokenStream& in)
{
    if (in.acceptWords({ "LOG", "ON" }))
        return createMaterializedViewLog(in);
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE MATERIALIZED VIEW"), QStringLiteral("CREATE ANY MATERIALIZED VIEW"));
    MaterializedViewOptions options;
    QString partitioning; // PARTITION BY ... as written: the container table is partitioned so
    InMemoryClauses inMemory; // and keeps the In-Memory settings
    int depth = 0;
    while (!in.atEnd() && !(depth == 0 && in.peekWord(u"AS"))) {
        if (depth == 0 && (acceptClause(in, options) || readInMemoryClause(in, inMemory)))
            continue;
        if (const qsizetype start = in.peek().pos; depth == 0 && in.peekWord(u"PARTITION") && in.peekWord(u"BY", 1)) {
            std::optional<PartitioningClause> clause;
            readPartitioning(in, clause);
            partitioning = in.source(start, in.previousEnd());
            continue;
        }
        depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
        in.take();
    }
    if (!options.tablespace.isEmpty())
        existingTablespace(options.tablespace);
    in.expectWord(u"AS");
    if (in.atEnd())
        in.fail(ora::kMissingSelectKeyword);
    const QString query = in.source(in.peek().pos, in.sql().size()).trimmed();
    TokenStream select(query, tokenize(query));
    Catalog catalog(m_db);
    const Translation reading = Translator(catalog, m_state.who, query).translate(*QueryParser(select).parseSelect());
    if (options.refreshMethod == u"FAST")
        requireMaterializedViewLogs(reading.referenced);

    // The container table, built from the query (as CREATE TABLE ... AS would), in the owner's schema.
    const QString tableStatement
        = QStringLiteral("CREATE TABLE %1.%2 %3 AS %4").arg(quoteName(owner), quoteName(name), partitioning, query);
    TokenStream table(tableStatement, tokenize(tableStatement));
    table.take();
    table.take();
    createTable(table, false);
    const qint64 tableId = findObject(owner, name, QStringLiteral("TABLE"));
    storeTableInMemory(m_db, tableId, inMemory);
    const QString storage = storageOf(tableId);
    if (!options.tablespace.isEmpty()) {
        Statement place(m_db, QStringLiteral("UPDATE KL$TABLES SET TABLESPACE_NAME = ?2 WHERE OBJECT_ID = ?1"));
        place.bindAll(tableId, options.tablespace);
        place.exec();
    }
    const bool deferred = options.buildMode == u"DEFERRED";
    if (deferred)
        execSql(m_db, QStringLiteral("DELETE FROM ") + quoteName(storage));
    const qint64 id = addObject(owner, name, QStringLiteral("MATERIALIZED VIEW"), 19, storage);
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$MVIEWS(OBJECT_ID, QUERY, UPDATABLE, REWRITE_ENABLED, REFRESH_MODE, "
                       "REFRESH_METHOD, BUILD_MODE, LAST_REFRESH_DATE) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                       "(SELECT CASE WHEN ?8 THEN NULL ELSE CREATED END FROM KL$OBJECTS WHERE OBJECT_ID = ?1))"));
    insert.bindAll(id, query, options.updatable, options.rewrite, options.refreshMode, options.refreshMethod,
        options.buildMode, deferred);
    insert.exec();
    for (const qint64 master : reading.referenced)
        addDependency(id, master);
    if (options.schedule.given())
        RefreshSchedules(m_db, m_state.who, m_state.nlsDateFormat).schedule(id, owner, name, options.schedule);
}

// ALTER MATERIALIZED VIEW: COMPILE, CONSIDER FRESH, or new refresh settings, query rewrite and storage clauses.
void DdlExecutor::alterMaterializedView(TokenStream& in)
{
    // FORCE: what ADD names may be recorded already.
    if (in.acceptWords({ "LOG", "ON" }) || in.acceptWords({ "LOG", "FORCE", "ON" }))
        return alterMaterializedViewLog(in);
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, QStringLiteral("MATERIALIZED VIEW"));
    if (id == 0)
        raise(ora::kMaterializedViewDoesNotExist, { owner, name });
    requirePrivilege(owner, QStringLiteral("CREATE MATERIALIZED VIEW"), QStringLiteral("ALTER ANY MATERIALIZED VIEW"));
    if (in.acceptWord(u"COMPILE")) {
        in.expectEnd();
        MaterializedViewStaleness(m_db).markCompiled(id);
        stampDdlTime(id);
        return;
    }
    if (alterTablePartitions(in, findObject(owner, name, QStringLiteral("TABLE")))) {
        touch(id);
        return;
    }
    if (in.acceptWords({ "CONSIDER", "FRESH" })) {
        in.expectEnd();
        MaterializedViewStaleness(m_db).markConsideredFresh(id);
        return;
    }
    Statement current(m_db,
        QStringLiteral("SELECT REFRESH_METHOD, REFRESH_MODE, BUILD_MODE, UPDATABLE, REWRITE_ENABLED FROM KL$MVIEWS "
                       "WHERE OBJECT_ID = ?1"));
    current.bindAll(id);
    current.step();
    MaterializedViewOptions options { current.text(0), current.text(1), current.text(2), current.text(3),
        current.text(4), QString() };
    current = Statement();
    PhysicalAttributes attributes
        = readPhysicalClauses(in, false, [&](TokenStream& t) { return acceptClause(t, options); });
    if (!options.tablespace.isEmpty())
        attributes.tablespace = options.tablespace;
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    if (options.refreshMethod == u"FAST")
        requireMaterializedViewLogs(mastersOf(m_db, id));
    Statement change(m_db,
        QStringLiteral("UPDATE KL$MVIEWS SET REFRESH_METHOD = ?2, REFRESH_MODE = ?3, REWRITE_ENABLED = ?4 WHERE "
                       "OBJECT_ID = ?1"));
    change.bindAll(id, options.refreshMethod, options.refreshMode, options.rewrite);
    change.exec();
    storeTableAttributes(m_db, findObject(owner, name, QStringLiteral("TABLE")), attributes);
    if (options.schedule.given())
        RefreshSchedules(m_db, m_state.who, m_state.nlsDateFormat).schedule(id, owner, name, options.schedule);
    touch(id);
}

void DdlExecutor::dropMaterializedView(TokenStream& in)
{
    if (in.acceptWords({ "LOG", "ON" }))
        return dropMaterializedViewLog(in);
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const bool preserveTable = in.acceptWords({ "PRESERVE", "TABLE" });
    in.expectEnd();
    const qint64 id = findObject(owner, name, QStringLiteral("MATERIALIZED VIEW"));
    if (id == 0)
        raise(ora::kMaterializedViewDoesNotExist, { owner, name });
    requirePrivilege(owner, QStringLiteral("CREATE MATERIALIZED VIEW"), QStringLiteral("DROP ANY MATERIALIZED VIEW"));
    const qint64 tableId = findObject(owner, name, QStringLiteral("TABLE"));
    dropMaterializedViewObject(id);
    if (!preserveTable && tableId != 0)
        dropObject(tableId);
}

void DdlExecutor::dropMaterializedViewObject(qint64 id)
{
    RefreshSchedules(m_db, m_state.who, m_state.nlsDateFormat).leaveGroup(id);
    execSql(m_db, QStringLiteral("DELETE FROM KL$MVIEWS WHERE OBJECT_ID = %1").arg(id));
    dropObject(id);
}

} // namespace platform::db::embedded
