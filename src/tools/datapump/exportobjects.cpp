#include "tools/datapump/exportobjects.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "tools/toolnames.h"
#include "tools/toolparameters.h"

#include <QHash>

using platform::db::Query;

namespace exportobjectssql {

// The dictionary's object type of each exported kind, in creation order.
const QList<QPair<QString, QString>>& schemaKinds()
{
    static const QList<QPair<QString, QString>> kinds = {
        { "SEQUENCE", "SEQUENCE" },
        { "TYPE_SPEC", "TYPE" },
        { "TABLE", "TABLE" },
        { "INDEX", "INDEX" },
        { "VIEW", "VIEW" },
        { "MATERIALIZED_VIEW", "MATERIALIZED VIEW" },
        { "SYNONYM", "SYNONYM" },
        { "TYPE_BODY", "TYPE BODY" },
        { "FUNCTION", "FUNCTION" },
        { "PROCEDURE", "PROCEDURE" },
        { "PACKAGE_SPEC", "PACKAGE" },
        { "PACKAGE_BODY", "PACKAGE BODY" },
        { "TRIGGER", "TRIGGER" },
    };
    return kinds;
}

const QString Objects
    = QStringLiteral("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_TYPE = :KIND "
                     "AND OBJECT_NAME NOT LIKE 'BIN$%' ORDER BY OBJECT_ID");
// A nested table's storage comes with its parent table, a materialized view's container with the view; an identity
// column's sequence with its table.
const QString Tables = QStringLiteral(
    "SELECT O.OBJECT_NAME FROM ALL_OBJECTS O WHERE O.OWNER = :OWNER AND O.OBJECT_TYPE = :KIND "
    "AND O.OBJECT_NAME NOT LIKE 'BIN$%' AND NOT EXISTS (SELECT 1 FROM ALL_NESTED_TABLES N WHERE N.OWNER = O.OWNER "
    "AND N.TABLE_NAME = O.OBJECT_NAME) AND NOT EXISTS (SELECT 1 FROM ALL_MVIEWS M WHERE M.OWNER = O.OWNER AND "
    "M.CONTAINER_NAME = O.OBJECT_NAME) ORDER BY O.OBJECT_ID");
const QString Sequences = QStringLiteral(
    "SELECT O.OBJECT_NAME FROM ALL_OBJECTS O WHERE O.OWNER = :OWNER AND O.OBJECT_TYPE = :KIND AND NOT EXISTS "
    "(SELECT 1 FROM ALL_TAB_IDENTITY_COLS I WHERE I.OWNER = O.OWNER AND I.SEQUENCE_NAME = O.OBJECT_NAME) "
    "ORDER BY O.OBJECT_ID");
// Indexes of constraints come with their table's DDL.
const QString Indexes = QStringLiteral(
    "SELECT I.INDEX_NAME FROM ALL_INDEXES I WHERE I.OWNER = :OWNER AND :KIND = 'INDEX' "
    "AND NOT EXISTS (SELECT 1 FROM ALL_CONSTRAINTS C WHERE C.OWNER = I.OWNER AND C.INDEX_NAME = I.INDEX_NAME) "
    "ORDER BY I.INDEX_NAME");
// A table's own indexes and triggers, for a table exported alone.
const QString TableIndexes = QStringLiteral(
    "SELECT I.INDEX_NAME FROM ALL_INDEXES I WHERE I.TABLE_OWNER = :OWNER AND I.TABLE_NAME = :NAME "
    "AND I.OWNER = I.TABLE_OWNER AND NOT EXISTS (SELECT 1 FROM ALL_CONSTRAINTS C WHERE C.OWNER = I.OWNER "
    "AND C.INDEX_NAME = I.INDEX_NAME) ORDER BY I.INDEX_NAME");
const QString TableTriggers
    = QStringLiteral("SELECT TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                     "AND OWNER = TABLE_OWNER ORDER BY TRIGGER_NAME");
// The grants on a schema's objects: all of them in the DBA view, else those the user made or owns.
const QString DbaGrants = QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER "
                                         "AND TABLE_NAME = :NAME ORDER BY GRANTEE, PRIVILEGE");
const QString OwnGrants = QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = "
                                         ":OWNER AND TABLE_NAME = :NAME ORDER BY GRANTEE, PRIVILEGE");
// Grants on columns, one row a column, the rows of one grant together.
const QString DbaColumnGrants = QStringLiteral(
    "SELECT PRIVILEGE, GRANTEE, GRANTABLE, COLUMN_NAME FROM DBA_COL_PRIVS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
    "ORDER BY GRANTEE, PRIVILEGE, GRANTABLE, COLUMN_NAME");
const QString OwnColumnGrants = QStringLiteral(
    "SELECT PRIVILEGE, GRANTEE, GRANTABLE, COLUMN_NAME FROM ALL_COL_PRIVS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = "
    ":NAME ORDER BY GRANTEE, PRIVILEGE, GRANTABLE, COLUMN_NAME");
const QString DbaGrantedObjects
    = QStringLiteral("SELECT TABLE_NAME FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER UNION SELECT TABLE_NAME FROM "
                     "DBA_COL_PRIVS WHERE OWNER = :OWNER ORDER BY 1");
const QString OwnGrantedObjects
    = QStringLiteral("SELECT TABLE_NAME FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER UNION SELECT TABLE_NAME FROM "
                     "ALL_COL_PRIVS WHERE TABLE_SCHEMA = :OWNER ORDER BY 1");

const QString TableComment = QStringLiteral(
    "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND COMMENTS IS NOT NULL");
const QString ColumnComments = QStringLiteral(
    "SELECT C.COLUMN_NAME, C.COMMENTS FROM ALL_COL_COMMENTS C JOIN ALL_TAB_COLUMNS T ON T.OWNER = C.OWNER "
    "AND T.TABLE_NAME = C.TABLE_NAME AND T.COLUMN_NAME = C.COLUMN_NAME WHERE C.OWNER = :OWNER "
    "AND C.TABLE_NAME = :NAME AND C.COMMENTS IS NOT NULL ORDER BY T.COLUMN_ID");

} // namespace exportobjectssql

QList<QStringList> DictionaryRows(platform::db::Connection& connection, const QString& sql, const QStringList& binds)
{
    Query q(&connection);
    q.setSql(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.params()[i].setValue(binds[i]);
    q.open();
    QList<QStringList> rows;
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.append(q.field(i).asString());
        rows.append(row);
    }
    return rows;
}

namespace {

QList<QStringList> grantRows(
    platform::db::Connection& connection, const QString& dbaSql, const QString& ownSql, const QStringList& binds)
{
    try {
        return DictionaryRows(connection, dbaSql, binds);
    } catch (const platform::db::DatabaseError&) {
        return DictionaryRows(connection, ownSql, binds);
    }
}

} // namespace

QList<ExportedObject> ExportedObjects(platform::db::Connection& connection, const QStringList& schemas,
    const QList<QPair<QString, QString>>& tables, const QSet<QString>& excluded)
{
    QList<ExportedObject> objects;
    for (const QString& schema : schemas) {
        for (const auto& [kind, type] : exportobjectssql::schemaKinds()) {
            if (excluded.contains(kind) || excluded.contains(type))
                continue;
            const QString& sql = kind == u"INDEX" ? exportobjectssql::Indexes
                : kind == u"TABLE"                ? exportobjectssql::Tables
                : kind == u"SEQUENCE"             ? exportobjectssql::Sequences
                                                  : exportobjectssql::Objects;
            for (const QStringList& row : DictionaryRows(connection, sql, { schema, type }))
                objects.append({ schema, kind, row[0] });
        }
        if (!excluded.contains(QStringLiteral("GRANT"))) {
            for (const QStringList& row : grantRows(
                     connection, exportobjectssql::DbaGrantedObjects, exportobjectssql::OwnGrantedObjects, { schema }))
                objects.append({ schema, QStringLiteral("OBJECT_GRANT"), row[0] });
        }
    }
    // A table goes with its indexes, its triggers and its grants (its constraints and comments go with its DDL).
    const std::pair<QString, QString> tableKinds[] = { { QStringLiteral("TABLE"), QString() },
        { QStringLiteral("INDEX"), exportobjectssql::TableIndexes },
        { QStringLiteral("TRIGGER"), exportobjectssql::TableTriggers }, { QStringLiteral("OBJECT_GRANT"), QString() } };
    for (const auto& [kind, sql] : tableKinds) {
        if (excluded.contains(kind))
            continue;
        for (const auto& [owner, table] : tables) {
            if (sql.isEmpty()) {
                objects.append({ owner, kind, table });
                continue;
            }
            for (const QStringList& row : DictionaryRows(connection, sql, { owner, table }))
                objects.append({ owner, kind, row[0] });
        }
    }
    return objects;
}

QList<ExportedObject> PublicSynonyms(platform::db::Connection& connection)
{
    QList<ExportedObject> synonyms;
    for (const QStringList& row : DictionaryRows(connection,
             QStringLiteral("SELECT SYNONYM_NAME FROM ALL_SYNONYMS WHERE OWNER = 'PUBLIC' AND TABLE_OWNER IN (SELECT "
                            "USERNAME FROM ALL_USERS WHERE ORACLE_MAINTAINED = 'N') ORDER BY SYNONYM_NAME"),
             {}))
        synonyms.append({ QStringLiteral("PUBLIC"), QStringLiteral("SYNONYM"), row[0] });
    return synonyms;
}

QSet<QString> ExcludedKinds(const ToolParameters& parameters)
{
    QSet<QString> kinds;
    for (const QString& item : parameters.list(QStringLiteral("EXCLUDE"))) {
        const QString kind = item.section(u':', 0, 0).trimmed().toUpper();
        kinds.insert(kind);
        if (kind == u"GRANT")
            kinds.insert(QStringLiteral("OBJECT_GRANT"));
        if (kind == u"PACKAGE" || kind == u"TYPE") {
            kinds.insert(kind + QStringLiteral("_SPEC"));
            kinds.insert(kind + QStringLiteral("_BODY"));
        }
    }
    return kinds;
}

namespace {

QString grantStatement(const QString& privilege, const QString& target, const QString& grantee, bool grantable)
{
    return QStringLiteral("GRANT %1 ON %2 TO %3%4")
        .arg(privilege, target, QuotedToolName(grantee), grantable ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

// The grants of the object, those on some of its columns naming them, so that an import grants no more than was held.
QStringList grantDdl(platform::db::Connection& connection, const ExportedObject& object)
{
    QStringList grants;
    const QString target = QuotedToolName(object.owner) + u'.' + QuotedToolName(object.name);
    const QStringList binds { object.owner, object.name };
    for (const QStringList& row :
        grantRows(connection, exportobjectssql::DbaGrants, exportobjectssql::OwnGrants, binds))
        grants.append(grantStatement(row[0], target, row[1], row[2] == u"YES"));
    QStringList grant;
    QStringList columns;
    const auto flush = [&] {
        if (!columns.isEmpty())
            grants.append(grantStatement(grant[0] + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')',
                target, grant[1], grant[2] == u"YES"));
        columns.clear();
    };
    for (const QStringList& row :
        grantRows(connection, exportobjectssql::DbaColumnGrants, exportobjectssql::OwnColumnGrants, binds)) {
        if (row.mid(0, 3) != grant) {
            flush();
            grant = row.mid(0, 3);
        }
        columns.append(QuotedToolName(row[3]));
    }
    flush();
    return grants;
}

} // namespace

QStringList ExportedDdl(platform::db::Connection& connection, const ExportedObject& object)
{
    if (object.kind == u"OBJECT_GRANT")
        return grantDdl(connection, object);
    Query q(&connection);
    q.setSql(QStringLiteral("SELECT DBMS_METADATA.GET_DDL(:KIND, :NAME, :OWNER) FROM DUAL"));
    q.paramByName(QStringLiteral("KIND")).setValue(object.kind);
    q.paramByName(QStringLiteral("NAME")).setValue(object.name);
    q.paramByName(QStringLiteral("OWNER")).setValue(object.owner);
    q.open();
    const QString ddl = q.field(0).asString().trimmed();
    if (object.kind != u"TRIGGER")
        return { ddl };
    // A trigger's DDL ends with the ALTER TRIGGER that sets its state; one created disabled needs it run.
    const qsizetype alter = ddl.lastIndexOf(QStringLiteral("\nALTER TRIGGER "));
    if (alter < 0)
        return { ddl };
    const QString state = ddl.mid(alter + 1).trimmed();
    const QString create = ddl.left(alter).trimmed();
    return state.endsWith(QStringLiteral(" DISABLE")) ? QStringList { create, state } : QStringList { create };
}

QStringList CommentDdl(platform::db::Connection& connection, const ExportedObject& object)
{
    const auto literal = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
    const QString target = QuotedToolName(object.owner) + u'.' + QuotedToolName(object.name);
    QStringList statements;
    for (const QStringList& row :
        DictionaryRows(connection, exportobjectssql::TableComment, { object.owner, object.name }))
        statements.append(QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(target, literal(row[0])));
    for (const QStringList& row :
        DictionaryRows(connection, exportobjectssql::ColumnComments, { object.owner, object.name }))
        statements.append(
            QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(target, QuotedToolName(row[0]), literal(row[1])));
    return statements;
}

QString ObjectPath(const QString& kind)
{
    static const QHash<QString, QString> paths = {
        { "TABLE", "TABLE/TABLE" },
        { "INDEX", "TABLE/INDEX/INDEX" },
        { "TRIGGER", "TABLE/TRIGGER" },
        { "COMMENT", "TABLE/COMMENT" },
        { "OBJECT_GRANT", "TABLE/GRANT/OWNER_GRANT/OBJECT_GRANT" },
        { "SEQUENCE", "SEQUENCE/SEQUENCE" },
        { "VIEW", "VIEW/VIEW" },
        { "MATERIALIZED_VIEW", "MATERIALIZED_VIEW" },
        { "SYNONYM", "SYNONYM/SYNONYM" },
        { "FUNCTION", "FUNCTION/FUNCTION" },
        { "PROCEDURE", "PROCEDURE/PROCEDURE" },
        { "PACKAGE_SPEC", "PACKAGE/PACKAGE_SPEC" },
        { "PACKAGE_BODY", "PACKAGE/PACKAGE_BODY" },
        { "TYPE_SPEC", "TYPE/TYPE_SPEC" },
        { "TYPE_BODY", "TYPE/TYPE_BODY" },
    };
    return paths.value(kind, kind);
}

bool IsCodeKind(const QString& kind)
{
    static const QSet<QString> code
        = { "FUNCTION", "PROCEDURE", "PACKAGE_SPEC", "PACKAGE_BODY", "TYPE_SPEC", "TYPE_BODY", "TRIGGER" };
    return code.contains(kind);
}
