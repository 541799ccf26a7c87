#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// An indextype names the operators it serves and the object type that implements it; a domain index is an index of
// one column built by an indextype, with the parameters given to it. The catalog keeps both as the statements gave
// them: the engine finds rows through its own indexes, and CONTAINS reads the text it is given.

namespace platform::db::embedded {

namespace {

using ddlsupport::refuse;
using ddlsupport::StatementError;

constexpr StatementError kInvalidAlterIndexOption { 2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option" };
constexpr StatementError kImplementationTypeDoesNotExist { 29829, "implementation type does not exist" };
constexpr StatementError kIndextypeHasDependentIndexes { 29832,
    "cannot drop or replace an indextype with dependent indexes" };
constexpr StatementError kIndextypeDoesNotExist { 29833, "indextype does not exist" };
constexpr StatementError kInvalidDomainIndexOption { 29850, "invalid option for creation of domain indexes" };
// ORA-29855 with the text indextype's own error beneath it.
constexpr StatementError kInvalidTextColumn { 29855,
    "error occurred in the execution of ODCIINDEXCREATE routine\nORA-20000: Oracle Text error:\nDRG-10509: invalid "
    "text column: %1" };
constexpr StatementError kDomainIndexOnSeveralColumns { 29851, "cannot build a domain index on more than one column" };

// The text indextypes of CTXSYS and the column types each of them indexes.
const QHash<QString, QStringList>& textIndextypes()
{
    static const QHash<QString, QStringList> types = {
        { QStringLiteral("CONTEXT"), { "CHAR", "VARCHAR2", "CLOB", "BLOB", "BFILE", "XMLTYPE", "LONG", "LONG RAW" } },
        { QStringLiteral("CTXCAT"), { "CHAR", "VARCHAR2" } },
    };
    return types;
}

const QString kTextOwner = QStringLiteral("CTXSYS");

bool hasDomainIndexes(sqlite3* db, qint64 indextypeId)
{
    Statement used(db, QStringLiteral("SELECT 1 FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1"));
    used.bindAll(indextypeId);
    return used.step();
}

// FOR operator(type, ...) [, operator(type, ...)]...: each binding of an operator.
QJsonArray readOperatorBindings(TokenStream& in, QueryParser& parser, const QString& defaultSchema)
{
    QJsonArray bindings;
    do {
        const QStringList name = parser.parseDottedName();
        QStringList types;
        in.expectSymbol(u"(");
        do {
            QStringList words;
            while (!in.atEnd() && !in.peekSymbol(u",") && !in.peekSymbol(u")"))
                words.append(in.take().text);
            if (words.isEmpty())
                in.fail(ora::kMissingExpression);
            types.append(words.join(QString()).replace(QStringLiteral("LONGRAW"), QStringLiteral("LONG RAW")));
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
        bindings.append(QJsonObject { { "schema", name.size() > 1 ? name[0] : defaultSchema }, { "name", name.last() },
            { "types", types.join(QStringLiteral(", ")) } });
    } while (in.acceptSymbol(u","));
    return bindings;
}

} // namespace

void DdlExecutor::createIndextype(TokenStream& in, bool orReplace)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE INDEXTYPE"), QStringLiteral("CREATE ANY INDEXTYPE"));
    in.expectWord(u"FOR");
    const QJsonArray bindings = readOperatorBindings(in, parser, owner);
    in.expectWord(u"USING");
    const auto [typeOwner, typeName] = ownerAndName(parser.parseDottedName());
    const qint64 implementation = findObject(typeOwner, typeName, QStringLiteral("TYPE"));
    if (implementation == 0)
        refuse(kImplementationTypeDoesNotExist);
    QString partitioning = QStringLiteral("NONE");
    QString arrayDml = QStringLiteral("NO");
    QString maintenance = QStringLiteral("USER_MANAGED");
    while (!in.atEnd()) {
        if (in.acceptWords({ "WITH", "LOCAL", "RANGE", "PARTITION" })
            || in.acceptWords({ "WITH", "LOCAL", "PARTITION" }))
            partitioning = QStringLiteral("LOCAL RANGE");
        else if (in.acceptWords({ "WITHOUT", "ARRAY", "DML" }))
            arrayDml = QStringLiteral("NO");
        else if (in.acceptWords({ "WITH", "ARRAY", "DML" })) {
            arrayDml = QStringLiteral("YES");
            // The varray types of object-type columns: ((type, varray_type), ...).
            for (int depth = in.acceptSymbol(u"(") ? 1 : 0; depth > 0 && !in.atEnd();) {
                depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
                in.take();
            }
        } else if (in.acceptWords({ "WITH", "SYSTEM", "MANAGED", "STORAGE", "TABLES" })) {
            maintenance = QStringLiteral("SYSTEM_MANAGED");
        } else if (in.acceptWords({ "WITH", "USER", "MANAGED", "STORAGE", "TABLES" })) {
            maintenance = QStringLiteral("USER_MANAGED");
        } else {
            in.fail();
        }
    }
    const QString operators = QString::fromUtf8(QJsonDocument(bindings).toJson(QJsonDocument::Compact));

    qint64 id = findObject(owner, name, QStringLiteral("INDEXTYPE"));
    if (id != 0) {
        if (!orReplace)
            raise(ora::kNameAlreadyUsed);
        if (hasDomainIndexes(m_db, id))
            refuse(kIndextypeHasDependentIndexes);
        Statement change(m_db,
            QStringLiteral("UPDATE KL$INDEXTYPES SET IMPLEMENTATION_SCHEMA = ?2, IMPLEMENTATION_NAME = ?3, "
                           "OPERATORS = ?4, PARTITIONING = ?5, ARRAY_DML = ?6, MAINTENANCE_TYPE = ?7 WHERE OBJECT_ID = "
                           "?1"));
        change.bindAll(id, typeOwner, typeName, operators, partitioning, arrayDml, maintenance);
        change.exec();
        touch(id);
        execSql(m_db, QStringLiteral("DELETE FROM KL$DEPENDENCIES WHERE OBJECT_ID = %1").arg(id));
    } else {
        id = addObject(owner, name, QStringLiteral("INDEXTYPE"), 1, {});
        Statement insert(m_db,
            QStringLiteral("INSERT INTO KL$INDEXTYPES(OWNER, INDEXTYPE_NAME, OBJECT_ID, IMPLEMENTATION_SCHEMA, "
                           "IMPLEMENTATION_NAME, OPERATORS, PARTITIONING, ARRAY_DML, MAINTENANCE_TYPE) VALUES (?1, "
                           "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
        insert.bindAll(owner, name, id, typeOwner, typeName, operators, partitioning, arrayDml, maintenance);
        insert.exec();
    }
    addDependency(id, implementation);
}

void DdlExecutor::dropIndextype(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const bool force = in.acceptWord(u"FORCE");
    in.expectEnd();
    const qint64 id = findObject(owner, name, QStringLiteral("INDEXTYPE"));
    if (id == 0)
        refuse(kIndextypeDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE INDEXTYPE"), QStringLiteral("DROP ANY INDEXTYPE"));
    if (!force && hasDomainIndexes(m_db, id))
        refuse(kIndextypeHasDependentIndexes);
    // FORCE leaves the domain indexes of the indextype in place, marked as having lost it.
    Statement indexes(m_db,
        QStringLiteral("UPDATE KL$DOMAIN_INDEXES SET DOMIDX_STATUS = 'IDXTYP_INVLD' WHERE OBJECT_ID IN (SELECT "
                       "OBJECT_ID FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1)"));
    indexes.bindAll(id);
    indexes.exec();
    dropObject(id);
}

bool DdlExecutor::readDomainIndexClause(TokenStream& in, std::optional<DomainIndex>& into)
{
    if (in.acceptWords({ "INDEXTYPE", "IS" })) {
        QueryParser parser(in);
        const QStringList name = parser.parseDottedName();
        into = DomainIndex { name.size() > 1 ? name[0] : QString(), name.last(), QString() };
        return true;
    }
    if (!in.peekWord(u"PARAMETERS"))
        return false;
    if (!into)
        raise(ora::kInvalidCreateIndexOption);
    const std::optional<QString> parameters = readDomainParameters(in);
    if (!parameters) {
        in.take();
        in.fail(ora::kMissingLeftParenthesis);
    }
    into->parameters = *parameters;
    return true;
}

std::optional<QString> DdlExecutor::readDomainParameters(TokenStream& in)
{
    if (!in.peekWord(u"PARAMETERS") || !in.peekSymbol(u"(", 1))
        return std::nullopt;
    in.take();
    in.take();
    if (in.peek().type != TokenType::String)
        in.fail(ora::kMissingExpression);
    const QString parameters = in.take().text;
    in.expectSymbol(u")");
    return parameters;
}

void DdlExecutor::checkDomainIndex(DomainIndex& index, qint64 tableId, const QStringList& columns, bool plain)
{
    // An indextype named without its schema is the user's own or, failing that, one of CTXSYS's text indextypes.
    if (index.indextypeOwner.isEmpty()) {
        index.indextypeOwner = findObject(m_state.who.schema, index.indextypeName, QStringLiteral("INDEXTYPE")) != 0
            ? m_state.who.schema
            : kTextOwner;
    }
    const bool text = index.indextypeOwner == kTextOwner && textIndextypes().contains(index.indextypeName);
    const qint64 indextype
        = text ? 0 : findObject(index.indextypeOwner, index.indextypeName, QStringLiteral("INDEXTYPE"));
    if (!text && indextype == 0)
        refuse(kIndextypeDoesNotExist);
    if (!plain || columns.value(0).endsWith(QStringLiteral(" DESC")))
        refuse(kInvalidDomainIndexOption);
    if (columns.size() > 1)
        refuse(kDomainIndexOnSeveralColumns);
    if (!text)
        return;
    Statement type(m_db, QStringLiteral("SELECT DATA_TYPE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    type.bindAll(tableId, columns.front());
    if (!type.step() || !textIndextypes().value(index.indextypeName).contains(type.text(0)))
        refuse(kInvalidTextColumn, { columns.front() });
}

void DdlExecutor::storeDomainIndex(qint64 indexId, const DomainIndex& index)
{
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$DOMAIN_INDEXES(OBJECT_ID, ITYP_OWNER, ITYP_NAME, PARAMETERS) VALUES (?1, ?2, "
                       "?3, ?4)"));
    insert.bindAll(indexId, index.indextypeOwner, index.indextypeName,
        index.parameters.isEmpty() ? QVariant() : QVariant(index.parameters));
    insert.exec();
    const qint64 indextype = findObject(index.indextypeOwner, index.indextypeName, QStringLiteral("INDEXTYPE"));
    if (indextype != 0)
        addDependency(indexId, indextype);
}

void DdlExecutor::alterDomainIndex(qint64 indexId, const std::optional<QString>& parameters, bool rebuild)
{
    Statement domain(m_db, QStringLiteral("SELECT DOMIDX_STATUS FROM KL$DOMAIN_INDEXES WHERE OBJECT_ID = ?1"));
    domain.bindAll(indexId);
    if (!domain.step()) {
        if (parameters)
            refuse(kInvalidAlterIndexOption);
        return;
    }
    // An index whose indextype was dropped is rebuilt by nothing.
    if (rebuild && domain.text(0) == u"IDXTYP_INVLD")
        refuse(kIndextypeDoesNotExist);
    domain = Statement();
    Statement change(m_db,
        QStringLiteral("UPDATE KL$DOMAIN_INDEXES SET PARAMETERS = CASE WHEN ?2 THEN ?3 ELSE PARAMETERS END, "
                       "DOMIDX_OPSTATUS = CASE WHEN ?4 THEN 'VALID' ELSE DOMIDX_OPSTATUS END WHERE OBJECT_ID = ?1"));
    change.bindAll(indexId, parameters.has_value(), parameters.value_or(QString()), rebuild);
    change.exec();
}

} // namespace platform::db::embedded
