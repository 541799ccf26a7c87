#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QScopeGuard>

// A view is a SQLite view of its translated query under its storage name, and the catalog's description of its
// columns. A view whose query cannot be translated (made with FORCE, or whose tables went) has no SQLite view: it
// stands INVALID with its error until ALTER VIEW ... COMPILE or its next use translates the query again.

namespace platform::db::embedded {

using namespace ddlsupport;

namespace {

constexpr StatementError kNotRenamable { 4044, "procedure, function, package, or type is not allowed here" };
constexpr StatementError kMaterializedViewNotRenamable { 32318, "cannot rename a materialized view" };

const QString kUndefined = QStringLiteral("UNDEFINED");

} // namespace

DdlExecutor::StoredViewQuery DdlExecutor::storeViewQuery(const QString& owner, const QString& storage,
    const TokenStream& in, const Select& select, qsizetype textStart, const QStringList& aliases, bool strictAliases)
{
    const Translation t = translateForOwner(owner, select, in.sql());
    if (!t.bindNames.isEmpty())
        raise(ora::kBindVariablesNotAllowedForDdl);
    StoredViewQuery query { t.columns, t.referenced };
    if (!aliases.isEmpty()) {
        if (size_t(aliases.size()) == query.columns.size()) {
            for (size_t i = 0; i < query.columns.size(); ++i)
                query.columns[i].name = aliases[qsizetype(i)];
        } else if (strictAliases) {
            raise(ora::kInvalidNumberOfColumnNames);
        }
    }
    QStringList quoted;
    for (const OutputColumn& c : query.columns)
        quoted.append(quoteName(c.name));
    execSchemaChange(m_db,
        QStringLiteral("CREATE VIEW %1 (%2) AS %3").arg(quoteName(storage), quoted.join(QStringLiteral(", ")), t.sql));
    try {
        refuseUnknownViewColumn(in, storage, textStart);
    } catch (const DatabaseError&) {
        execSchemaChange(m_db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteName(storage)));
        throw;
    }
    return query;
}

void DdlExecutor::recordViewQuery(qint64 viewId, const StoredViewQuery& query)
{
    execBound(m_db, QStringLiteral("DELETE FROM KL$COLUMNS WHERE OBJECT_ID = ?1"), viewId);
    int columnId = 0;
    for (const OutputColumn& c : query.columns) {
        ColumnSpec spec { c.name, c.type.isEmpty() || c.type == u"VARCHAR2" ? QStringLiteral("VARCHAR2(4000)") : c.type,
            QString(), true };
        try {
            describeType(spec.type);
        } catch (const DatabaseError&) {
            spec.type = QStringLiteral("VARCHAR2(4000)");
        }
        addColumn(viewId, ++columnId, spec);
    }
    execBound(m_db, QStringLiteral("DELETE FROM KL$DEPENDENCIES WHERE OBJECT_ID = ?1"), viewId);
    for (const qint64 referenced : query.referenced)
        addDependency(viewId, referenced);
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'VALID' WHERE OBJECT_ID = ?1"), viewId);
    execBound(m_db, QStringLiteral("DELETE FROM KL$ERRORS WHERE OBJECT_ID = ?1"), viewId);
}

void DdlExecutor::markViewInvalid(qint64 viewId, const DatabaseError& error, const QStringList& aliases)
{
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_ID = ?1"), viewId);
    execBound(m_db, QStringLiteral("DELETE FROM KL$COLUMNS WHERE OBJECT_ID = ?1"), viewId);
    for (qsizetype i = 0; i < aliases.size(); ++i) {
        execBound(m_db,
            QStringLiteral(
                "INSERT INTO KL$COLUMNS(OBJECT_ID, COLUMN_ID, COLUMN_NAME, TYPE_TEXT, DATA_TYPE) VALUES (?1, "
                "?2, ?3, ?4, ?4)"),
            viewId, i + 1, aliases[i], kUndefined);
    }
    execBound(m_db, QStringLiteral("DELETE FROM KL$ERRORS WHERE OBJECT_ID = ?1"), viewId);
    execBound(m_db,
        QStringLiteral("INSERT INTO KL$ERRORS(OBJECT_ID, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER) "
                       "VALUES (?1, 1, 0, 0, ?2, 'ERROR', 0)"),
        viewId, error.message());
    m_compileFailed = true;
}

void DdlExecutor::alterView(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, QStringLiteral("VIEW"));
    if (id == 0)
        raise(ora::kTableOrViewDoesNotExist);
    if (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("ALTER ANY TABLE"), owner))
        raise(ora::kInsufficientPrivileges);
    if (in.acceptWord(u"COMPILE")) {
        in.expectEnd();
        compileView(id);
        return;
    }
    if (in.acceptWord(u"EDITIONABLE") || in.acceptWord(u"NONEDITIONABLE")) {
        in.expectEnd();
        stampDdlTime(id);
        return;
    }
    if (in.atEnd())
        in.fail(ora::kMissingOrInvalidOption);
    // View constraints and READ ONLY / READ WRITE are not kept apart from the view's query here.
    raiseUnimplemented(QStringLiteral("ALTER VIEW ... ") + in.peek().text);
}

void DdlExecutor::compileView(qint64 viewId)
{
    stampDdlTime(viewId);
    translateView(viewId);
}

bool DdlExecutor::compileInvalidView(qint64 viewId)
{
    if (m_viewsCompiling.contains(viewId))
        return false; // a view its own query reads through others
    m_viewsCompiling.insert(viewId);
    // The statement that uses the view reports its own result, not the view's compilation.
    const auto done = qScopeGuard([&, compileFailed = m_compileFailed] {
        m_viewsCompiling.remove(viewId);
        m_compileFailed = compileFailed;
    });
    translateView(viewId);
    Statement status(m_db, QStringLiteral("SELECT STATUS FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    status.bindAll(viewId);
    return status.step() && status.text(0) == u"VALID";
}

void DdlExecutor::translateView(qint64 viewId)
{
    Statement view(m_db,
        QStringLiteral("SELECT O.OWNER, O.STORAGE_NAME, V.TEXT, EXISTS (SELECT 1 FROM KL$OBJECT_ROWS R WHERE "
                       "R.OBJECT_ID = O.OBJECT_ID) FROM KL$OBJECTS O JOIN KL$VIEWS V ON V.OBJECT_ID = O.OBJECT_ID "
                       "WHERE O.OBJECT_ID = ?1"));
    view.bindAll(viewId);
    view.step();
    const QString owner = view.text(0);
    const QString storage = view.text(1);
    const QString text = view.text(2);
    const bool objectView = view.integer(3) != 0;
    view = Statement();
    // An object view is made with its hierarchy; there is nothing of it to translate apart.
    if (objectView)
        return;
    Statement names(m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$COLUMNS WHERE OBJECT_ID = ?1 ORDER BY COLUMN_ID"));
    names.bindAll(viewId);
    QStringList aliases;
    while (names.step())
        aliases.append(names.text(0));
    names = Statement();
    TokenStream in(text, tokenize(text));
    const auto select = QueryParser(in).parseSelect();
    execSchemaChange(m_db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteName(storage)));
    try {
        recordViewQuery(viewId, storeViewQuery(owner, storage, in, *select, 0, aliases, false));
    } catch (const DatabaseError& e) {
        markViewInvalid(viewId, e, aliases);
    }
}

void DdlExecutor::alterSynonym(TokenStream& in, bool isPublic)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : ownerAndName(parts).first;
    const qint64 id = findObject(owner, parts.last(), QStringLiteral("SYNONYM"));
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { parts.join(u'.') });
    if (isPublic)
        requirePrivilege(QString(), QString(), QStringLiteral("CREATE PUBLIC SYNONYM"));
    else if (owner != m_state.who.user)
        requirePrivilege(owner, QString(), QStringLiteral("CREATE ANY SYNONYM"));
    if (!in.acceptWord(u"EDITIONABLE") && !in.acceptWord(u"NONEDITIONABLE"))
        in.expectWord(u"COMPILE", ora::kMissingOrInvalidOption);
    in.expectEnd();
    // A synonym over a database link names what only the remote database knows.
    execBound(m_db,
        QStringLiteral("UPDATE KL$OBJECTS SET STATUS = CASE WHEN EXISTS (SELECT 1 FROM KL$SYNONYMS S WHERE "
                       "S.OBJECT_ID = ?1 AND (S.DB_LINK IS NOT NULL OR EXISTS (SELECT 1 FROM KL$OBJECTS T WHERE "
                       "T.OWNER = S.TABLE_OWNER AND T.OBJECT_NAME = S.TABLE_NAME AND T.NAMESPACE = 1))) THEN 'VALID' "
                       "ELSE 'INVALID' END WHERE OBJECT_ID = ?1"),
        id);
    stampDdlTime(id);
}

void DdlExecutor::stampDdlTime(qint64 objectId)
{
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET LAST_DDL_TIME = ?1 WHERE OBJECT_ID = ?2"), now(), objectId);
}

// RENAME old TO new: a table, view, sequence or private synonym of the session's schema.
void DdlExecutor::rename(TokenStream& in)
{
    const QString from = in.expectName();
    in.expectWord(u"TO");
    const QString to = in.expectName();
    in.expectEnd();
    const QString owner = m_state.who.schema;
    Statement object(m_db,
        QStringLiteral("SELECT OBJECT_ID, OBJECT_TYPE, STORAGE_NAME FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = "
                       "?2 AND NAMESPACE = 1 AND SUBOBJECT_NAME IS NULL"));
    object.bindAll(owner, from);
    if (!object.step())
        raise(ora::kObjectDoesNotExist, { from });
    const qint64 id = object.integer(0);
    const QString type = object.text(1);
    const QString storage = object.text(2);
    object = Statement();
    if (findObject(owner, from, QStringLiteral("MATERIALIZED VIEW")))
        refuse(kMaterializedViewNotRenamable);
    if (type != u"TABLE" && type != u"VIEW" && type != u"SEQUENCE" && type != u"SYNONYM")
        refuse(kNotRenamable);
    if (to.toUtf8().size() > 128)
        raise(ora::kIdentifierIsTooLong);
    Statement taken(m_db,
        QStringLiteral("SELECT 1 FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND NAMESPACE = 1 AND "
                       "SUBOBJECT_NAME IS NULL"));
    taken.bindAll(owner, to);
    if (taken.step())
        raise(ora::kNameAlreadyUsed);
    taken = Statement();
    const QString newStorage = storage.isEmpty() ? QString() : freeStorageName(owner, to);
    if (type == u"TABLE") {
        invalidateDependentViews(id);
        execSchemaChange(
            m_db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(storage), quoteName(newStorage)));
    } else if (type == u"VIEW") {
        renameStoredView(id, storage, newStorage);
    } else if (type == u"SEQUENCE") {
        m_database.forgetSequence(id);
    }
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_NAME = ?1, STORAGE_NAME = ?2 WHERE OBJECT_ID = ?3"),
        to, newStorage.isEmpty() ? QVariant() : QVariant(newStorage), id);
    if (type == u"TABLE")
        renameTriggersTable(id, to);
    else
        touch(id);
}

// SQLite renames no view: it is made again under the new name. The views that read it by its old name stand
// INVALID until they compile again.
void DdlExecutor::renameStoredView(qint64 viewId, const QString& storage, const QString& newStorage)
{
    Statement stored(m_db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1"));
    stored.bindAll(storage);
    const QString sql = stored.step() ? stored.text(0) : QString();
    stored = Statement();
    const QString head = QStringLiteral("CREATE VIEW ") + quoteName(storage);
    invalidateDependentViews(viewId);
    if (!sql.startsWith(head))
        return; // a view with errors has no SQLite view
    execSchemaChange(m_db, QStringLiteral("DROP VIEW %1").arg(quoteName(storage)));
    execSchemaChange(m_db, QStringLiteral("CREATE VIEW ") + quoteName(newStorage) + sql.mid(head.size()));
}

// The views that read an object, directly or through other views, stand INVALID without their SQLite views when
// it is renamed or dropped: their queries name it as it was, and they compile again on their next use.
void DdlExecutor::invalidateDependentViews(qint64 objectId)
{
    Statement readers(m_db,
        QStringLiteral("WITH RECURSIVE D(ID) AS (SELECT OBJECT_ID FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1 UNION "
                       "SELECT K.OBJECT_ID FROM KL$DEPENDENCIES K JOIN D ON K.REFERENCED_ID = D.ID) SELECT "
                       "O.OBJECT_ID, O.STORAGE_NAME FROM KL$OBJECTS O JOIN D ON D.ID = O.OBJECT_ID WHERE "
                       "O.OBJECT_TYPE = 'VIEW'"));
    readers.bindAll(objectId);
    std::vector<std::pair<qint64, QString>> invalidated;
    while (readers.step())
        invalidated.emplace_back(readers.integer(0), readers.text(1));
    readers = Statement();
    for (const auto& [reader, readerStorage] : invalidated) {
        execSchemaChange(m_db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteName(readerStorage)));
        execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_ID = ?1"), reader);
    }
}

} // namespace platform::db::embedded
