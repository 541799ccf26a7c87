#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/catalog/mviewlogpurge.h"
#include "platform/db/embedded/catalog/mviewlogwriter.h"
#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/catalog/uniquenullkeys.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/indexorganized.h"

#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/passwordhash.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/statistics/optimizerstatistics.h"

#include <QRegularExpression>

#include <cmath>

namespace platform::db::embedded {

namespace {

// The most columns a table or view has.
constexpr int kMostColumns = 1000;

} // namespace

namespace ddlsupport {

QString now()
{
    return storedNow();
}

bool isNotNullCondition(const QString& condition)
{
    static const QRegularExpression shape(QStringLiteral(R"(^"[^"]+" IS NOT NULL$)"));
    return shape.match(condition).hasMatch();
}

void execSchemaChange(sqlite3* db, const QString& sql)
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s))
            sqlite3_reset(s);
    }
    execSql(db, sql);
}

void addNullKeysIndex(sqlite3* db, const QString& storage, const QString& table, const QStringList& keys)
{
    if (const QString sql = nullKeysIndexSql(storage, table, keys); !sql.isEmpty())
        execSchemaChange(db, sql);
}

void dropIndexStorage(sqlite3* db, const QString& storage)
{
    execSchemaChange(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteName(storage)));
    execSchemaChange(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteName(storage + kNullKeysSuffix)));
}

QString indexOfNullKeys(const QString& storage)
{
    return storage.endsWith(kNullKeysSuffix) ? storage.chopped(kNullKeysSuffix.size()) : storage;
}

void refuse(const StatementError& e, const QStringList& args)
{
    QString text = QString::fromLatin1(e.text);
    for (const QString& arg : args)
        text = text.arg(arg);
    throw DatabaseError(e.code, text);
}

} // namespace ddlsupport

using namespace ddlsupport;

namespace {

// The owner whose objects the dictionary protection keeps out of reach of ANY privileges. Directories belong to SYS
// but are no part of the dictionary: GRANT ANY OBJECT PRIVILEGE reaches them, as DBAs grant them every day.
QString protectedOwner(const ObjectRef& object)
{
    return object.type == u"DIRECTORY" ? QString() : object.owner;
}

// The name as SQL writes it: bare when it is a plain upper-case name, otherwise in double quotes.
QString writtenName(const QString& name)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(u"[A-Z][A-Z0-9_$#]*"));
    return plain.match(name).hasMatch() ? name : u'"' + name + u'"';
}

// A trigger's source with the table of its ON clause named anew; the owner written before it stays.
QString withTriggerTable(const QString& source, const QString& table)
{
    const std::vector<Token> tokens = tokenize(source);
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isWord(u"ON") || !tokens[i + 1].isName())
            continue;
        std::size_t last = i + 1;
        while (last + 2 < tokens.size() && tokens[last + 1].isSymbol(u".") && tokens[last + 2].isName())
            last += 2;
        const Token& name = tokens[last];
        return source.left(name.pos) + writtenName(table) + source.mid(name.end);
    }
    return source;
}

// A sequence's MINVALUE or MAXVALUE; one past what a 64-bit counter reaches (the 28 nines of the default MAXVALUE)
// is no bound.
std::optional<qint64> sequenceBound(TokenStream& in)
{
    const bool negative = in.acceptSymbol(u"-");
    if (in.peek().type != TokenType::Number)
        in.fail(ora::kMissingOrInvalidOption);
    bool fits = false;
    const qint64 v = in.take().text.toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    return negative ? -v : v;
}

// CACHE n of a sequence: NOCACHE keeps none, CACHE at least two.
qint64 cacheSize(qint64 n)
{
    static constexpr StatementError tooFew { 4010, "the number of values to CACHE must be greater than 1" };
    if (n < 2)
        refuse(tooFew);
    return n;
}

// A sequence's MAXVALUE as the catalog keeps it; none is the highest a NUMBER(28) holds.
QString maxValueText(std::optional<qint64> bound)
{
    return bound ? QString::number(*bound) : QStringLiteral("9999999999999999999999999999");
}

int namespaceOf(const QString& type)
{
    if (type == u"INDEX")
        return 4;
    if (type == u"TRIGGER")
        return 3;
    if (type == u"PACKAGE BODY" || type == u"TYPE BODY")
        return 2;
    if (type == u"DATABASE LINK")
        return 10;
    if (type == u"DIRECTORY")
        return 9;
    return 1;
}

const QStringList& tablePrivileges()
{
    static const QStringList list = { "ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE" };
    return list;
}

// An expression as written in the statement, for the catalog (defaults, check conditions).
QString sourceOf(const TokenStream& in, qsizetype start)
{
    return in.source(start, in.previousEnd()).trimmed();
}

// The declared type of a stored column in a form SQLite accepts ("VARCHAR2(40)", "TIMESTAMP WITH TIME ZONE(6)");
// it only sets the column's affinity and, for a timestamp with a time zone, its order; the catalog keeps the Oracle
// declaration.
QString storageType(const QString& oracleType)
{
    if (oracleType.contains(u'.'))
        return QStringLiteral("BLOB"); // an object type
    if (oracleType.startsWith(u"INTERVAL"))
        return QStringLiteral("TEXT"); // kept as the text the client shows
    static const QRegularExpression parens(QStringLiteral(R"(\(([^)]*)\))"));
    QString words = oracleType;
    words.remove(parens);
    const auto m = parens.match(oracleType);
    QString args = m.hasMatch() ? m.captured(1) : QString();
    args.remove(QStringLiteral(" CHAR")).remove(QStringLiteral(" BYTE"));
    if (args.startsWith(u'*'))
        args.clear(); // NUMBER(*,s): SQLite keeps the number; the scale is the catalog's
    words = words.simplified();
    const QString declared = args.isEmpty() ? words : QStringLiteral("%1(%2)").arg(words, args);
    return comparesByMoment(oracleType) ? declared + QStringLiteral(" COLLATE ") + QLatin1String(kMomentOrder)
                                        : declared;
}

// The kind of a stored program unit at the reading position ("PACKAGE BODY", "TRIGGER" ...), or empty.
QString acceptUnitKind(TokenStream& in)
{
    static const QStringList kinds
        = { "PACKAGE BODY", "TYPE BODY", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "TRIGGER" };
    for (const QString& kind : kinds) {
        if (in.acceptWords(kind.split(u' ')))
            return kind;
    }
    return {};
}

} // namespace

std::pair<QString, QString> DdlExecutor::ownerAndName(const QStringList& parts) const
{
    if (parts.size() >= 2)
        return { parts[0], parts[1] };
    return { m_state.who.schema, parts.value(0) };
}

void DdlExecutor::requirePrivilege(const QString& owner, const QString& own, const QString& any) const
{
    const SessionIdentity& who = m_state.who;
    if (owner == who.user ? (who.hasPrivilege(own) || who.hasPrivilege(any)) : who.hasAnyPrivilegeOn(any, owner))
        return;
    raise(ora::kInsufficientPrivileges);
}

void DdlExecutor::requireIndexPrivilege(const QString& owner, const QString& tableOwner) const
{
    const QString& user = m_state.who.user;
    if (owner == user && tableOwner == user)
        return requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE ANY INDEX"));
    for (const QString& schema : { owner, tableOwner })
        requirePrivilege(schema == user ? QString() : schema, QString(), QStringLiteral("CREATE ANY INDEX"));
}

qint64 DdlExecutor::findObject(const QString& owner, const QString& name, const QString& type) const
{
    Statement s(m_db,
        QStringLiteral("SELECT OBJECT_ID FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3 "
                       "AND SUBOBJECT_NAME IS NULL"));
    s.bindAll(owner, name, type);
    return s.step() ? s.integer(0) : 0;
}

qint64 DdlExecutor::addObject(const QString& owner, const QString& name, const QString& type, int nameSpace,
    const QString& storage, const QString& generated)
{
    if (name.toUtf8().size() > 128)
        raise(ora::kIdentifierIsTooLong);
    // objects of every kind belong to a user, public synonyms to PUBLIC
    if (owner != u"PUBLIC" && !Catalog(m_db).userExists(owner))
        raise(ora::kNamedUserDoesNotExist, { owner });
    Statement exists(m_db,
        QStringLiteral("SELECT 1 FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND NAMESPACE = ?3 AND "
                       "SUBOBJECT_NAME IS NULL"));
    exists.bindAll(owner, name, nameSpace);
    if (exists.step())
        raise(ora::kNameAlreadyUsed);
    const QString time = now();
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$OBJECTS(OWNER, OBJECT_NAME, OBJECT_TYPE, NAMESPACE, CREATED, LAST_DDL_TIME, "
                       "TIMESTAMP, STORAGE_NAME, GENERATED) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8)"));
    insert.bindAll(owner, name, type, nameSpace, time, QString(time).replace(u' ', u':'),
        storage.isEmpty() ? QVariant() : QVariant(storage), generated);
    insert.exec();
    return sqlite3_last_insert_rowid(m_db);
}

void DdlExecutor::touch(qint64 objectId)
{
    Statement s(m_db, QStringLiteral("UPDATE KL$OBJECTS SET LAST_DDL_TIME = ?1 WHERE OBJECT_ID = ?2"));
    s.bindAll(now(), objectId);
    s.exec();
    invalidateDependants(objectId);
}

void DdlExecutor::renameTriggersTable(qint64 tableId, const QString& table)
{
    // the table's own triggers go with it and keep their state; what else uses the table must compile again
    Statement triggers(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$TRIGGERS WHERE TABLE_ID = ?1"));
    triggers.bindAll(tableId);
    std::vector<qint64> ids;
    while (triggers.step())
        ids.push_back(triggers.integer(0));
    triggers = Statement();
    for (const qint64 trigger : ids) {
        Statement lines(m_db, QStringLiteral("SELECT TEXT FROM KL$SOURCE WHERE OBJECT_ID = ?1 ORDER BY LINE"));
        lines.bindAll(trigger);
        QString source;
        while (lines.step())
            source += lines.text(0);
        lines = Statement();
        execBound(m_db, QStringLiteral("DELETE FROM KL$SOURCE WHERE OBJECT_ID = ?1"), trigger);
        const QStringList renamed = withTriggerTable(source, table).split(u'\n');
        for (int i = 0; i < renamed.size(); ++i) {
            execBound(m_db, QStringLiteral("INSERT INTO KL$SOURCE(OBJECT_ID, LINE, TEXT) VALUES (?1, ?2, ?3)"), trigger,
                i + 1, i + 1 < renamed.size() ? renamed[i] + u'\n' : renamed[i]);
        }
    }
    execBound(m_db, QStringLiteral("UPDATE KL$OBJECTS SET LAST_DDL_TIME = ?1 WHERE OBJECT_ID = ?2"), now(), tableId);
    invalidateDependants(tableId, true);
}

std::vector<qint64> DdlExecutor::dependantsOf(qint64 objectId)
{
    Statement d(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1"));
    d.bindAll(objectId);
    std::vector<qint64> dependants;
    while (d.step())
        dependants.push_back(d.integer(0));
    return dependants;
}

void DdlExecutor::addDependency(qint64 objectId, qint64 referencedId)
{
    Statement d(m_db,
        QStringLiteral("INSERT OR IGNORE INTO KL$DEPENDENCIES(OBJECT_ID, REFERENCED_ID) SELECT ?1, ?2 WHERE ?1 <> ?2"));
    d.bindAll(objectId, referencedId);
    d.exec();
}

void DdlExecutor::invalidateDependants(qint64 objectId, bool keepTableTriggers)
{
    const QString triggers = keepTableTriggers
        ? QStringLiteral("AND OBJECT_ID NOT IN (SELECT OBJECT_ID FROM KL$TRIGGERS WHERE TABLE_ID = ?1) ")
        : QString();
    Statement s(m_db,
        QStringLiteral("WITH RECURSIVE D(ID) AS (SELECT OBJECT_ID FROM KL$DEPENDENCIES WHERE REFERENCED_ID = ?1 %1"
                       "UNION SELECT K.OBJECT_ID FROM KL$DEPENDENCIES K JOIN D ON K.REFERENCED_ID = D.ID) "
                       "UPDATE KL$OBJECTS SET STATUS = 'INVALID' WHERE OBJECT_ID IN (SELECT ID FROM D) AND "
                       "OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TRIGGER', 'TYPE', "
                       "'TYPE BODY')")
            .arg(triggers));
    s.bindAll(objectId);
    s.exec();
}

qint64 DdlExecutor::tableId(const QStringList& parts, const QString& anyPrivilege)
{
    const auto [owner, name] = ownerAndName(parts);
    const qint64 id = findObject(owner, name, QStringLiteral("TABLE"));
    if (id == 0)
        raise(ora::kTableOrViewDoesNotExist);
    if (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(anyPrivilege, owner)) {
        Catalog catalog(m_db);
        if (!catalog.objectPrivileges(id, m_state.who.grantees).contains(QStringLiteral("ALTER")))
            raise(ora::kInsufficientPrivileges);
    }
    return id;
}

QString DdlExecutor::newConstraintName()
{
    // A generated name is never given twice, not even after its constraint is dropped: a script that re-creates a
    // table names the table's former constraints as they were while the database names new ones beside them. The
    // last number given is kept in the catalog's metadata; a name a user chose in the same form is passed over.
    Statement last(m_db,
        QStringLiteral("SELECT MAX(IFNULL((SELECT MAX(CON_ID) FROM KL$CONSTRAINTS), 0), IFNULL((SELECT CAST(VALUE AS "
                       "INTEGER) FROM KL$META WHERE NAME = 'LAST_CONSTRAINT_NUMBER'), 0))"));
    last.step();
    qint64 number = last.integer(0);
    last = Statement();
    Statement used(m_db, QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS WHERE CONSTRAINT_NAME = ?1"));
    QString name;
    do {
        ++number;
        name = QStringLiteral("SYS_C%1").arg(number + 10000, 7, 10, QLatin1Char('0'));
        used.reset();
        used.bindAll(name);
    } while (used.step());
    used = Statement();
    Statement keep(
        m_db, QStringLiteral("INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('LAST_CONSTRAINT_NUMBER', ?1)"));
    keep.bindAll(number);
    keep.exec();
    return name;
}

void DdlExecutor::run(TokenStream& in)
{
    if (createsJava(in))
        return createJava(in);
    const QString word = in.take().text;
    if (word == u"CREATE") {
        const bool orReplace = in.acceptWords({ "OR", "REPLACE" });
        if (in.acceptWords({ "GLOBAL", "TEMPORARY", "TABLE" }))
            return createTable(in, true);
        if (in.acceptWord(u"TABLE"))
            return createTable(in, false);
        if (in.acceptWords({ "UNIQUE", "INDEX" }))
            return createIndex(in, true);
        if (in.acceptWord(u"INDEX"))
            return createIndex(in, false);
        if (in.acceptWords({ "BITMAP", "INDEX" }))
            return createIndex(in, false, true);
        if (in.acceptWords({ "MATERIALIZED", "VIEW" }))
            return createMaterializedView(in);
        const bool force = in.acceptWord(u"FORCE");
        in.acceptWord(u"NOFORCE");
        // Views, synonyms and stored units may be marked editionable; this database has one edition.
        const bool editioned = in.acceptWord(u"EDITIONABLE") || in.acceptWord(u"NONEDITIONABLE");
        if (in.acceptWord(u"VIEW"))
            return createView(in, orReplace, force);
        if (editioned) {
            if (in.acceptWord(u"SYNONYM"))
                return createSynonym(in, orReplace, false);
            const QString kind = acceptUnitKind(in);
            if (kind.isEmpty())
                raise(ora::kInvalidCreateCommand);
            return createStoredUnit(in, orReplace, kind);
        }
        if (in.acceptWord(u"SEQUENCE"))
            return createSequence(in);
        if (in.acceptWords({ "PUBLIC", "SYNONYM" }))
            return createSynonym(in, orReplace, true);
        if (in.acceptWord(u"SYNONYM"))
            return createSynonym(in, orReplace, false);
        if (in.acceptWord(u"USER"))
            return createUser(in);
        if (in.acceptWord(u"ROLE"))
            return createRole(in);
        if (in.acceptWord(u"DIMENSION"))
            return createDimension(in);
        if (in.acceptWord(u"CLUSTER"))
            return createCluster(in);
        if (in.acceptWord(u"INDEXTYPE"))
            return createIndextype(in, orReplace);
        if (createServerObject(in, orReplace))
            return;
        const QString kind = acceptUnitKind(in);
        if (!kind.isEmpty())
            return createStoredUnit(in, orReplace, kind);
        raise(ora::kInvalidCreateCommand);
    }
    if (word == u"ALTER") {
        if (in.acceptWord(u"TABLE"))
            return alterTable(in);
        if (in.acceptWord(u"SEQUENCE"))
            return alterSequence(in);
        if (in.acceptWord(u"INDEX"))
            return alterIndex(in);
        if (in.acceptWord(u"USER"))
            return alterUser(in);
        if (in.acceptWord(u"ROLE"))
            return alterRole(in);
        if (in.acceptWord(u"DIMENSION"))
            return alterDimension(in);
        if (in.acceptWords({ "MATERIALIZED", "VIEW" }))
            return alterMaterializedView(in);
        if (in.acceptWord(u"CLUSTER"))
            return alterCluster(in);
        if (in.acceptWord(u"INDEXTYPE"))
            raiseUnimplemented(QStringLiteral("ALTER INDEXTYPE"));
        if (in.acceptWord(u"VIEW"))
            return alterView(in);
        if (in.acceptWords({ "PUBLIC", "SYNONYM" }))
            return alterSynonym(in, true);
        if (in.acceptWord(u"SYNONYM"))
            return alterSynonym(in, false);
        if (alterServerObject(in))
            return;
        in.acceptWord(u"EDITIONABLE");
        in.acceptWord(u"NONEDITIONABLE");
        const QString kind = acceptUnitKind(in);
        if (!kind.isEmpty())
            return alterStoredUnit(in, kind);
        raise(ora::kInvalidAlterCommand);
    }
    if (word == u"DROP") {
        if (in.acceptWord(u"TABLE"))
            return dropTable(in);
        if (in.acceptWord(u"INDEX"))
            return dropIndex(in);
        if (in.acceptWord(u"VIEW"))
            return dropView(in);
        if (in.acceptWords({ "MATERIALIZED", "VIEW" }))
            return dropMaterializedView(in);
        if (in.acceptWord(u"SEQUENCE"))
            return dropSequence(in);
        if (in.acceptWords({ "PUBLIC", "SYNONYM" }))
            return dropSynonym(in, true);
        if (in.acceptWord(u"SYNONYM"))
            return dropSynonym(in, false);
        if (in.acceptWord(u"USER"))
            return dropUser(in);
        if (in.acceptWord(u"ROLE"))
            return dropRole(in);
        if (in.acceptWord(u"DIMENSION"))
            return dropDimension(in);
        if (in.acceptWord(u"CLUSTER"))
            return dropCluster(in);
        if (in.acceptWord(u"INDEXTYPE"))
            return dropIndextype(in);
        if (dropServerObject(in))
            return;
        const QString kind = acceptUnitKind(in);
        if (!kind.isEmpty())
            return dropStoredUnit(in, kind);
        raise(ora::kInvalidDropOption);
    }
    if (word == u"TRUNCATE") {
        if (in.acceptWord(u"CLUSTER"))
            return truncateCluster(in);
        in.expectWord(u"TABLE");
        return truncateTable(in);
    }
    if (word == u"GRANT")
        return grant(in);
    if (word == u"REVOKE")
        return revoke(in);
    if (word == u"COMMENT")
        return comment(in);
    if (word == u"RENAME")
        return rename(in);
    if (word == u"ANALYZE" && in.peekWord(u"TABLE"))
        return analyze(in);
    if (word == u"ANALYZE" && in.peekWord(u"INDEX"))
        return analyzeIndex(in);
    if (word == u"ANALYZE" && in.peekWord(u"CLUSTER"))
        return analyzeCluster(in);
    if (word == u"PURGE")
        return purge(in);
    if (word == u"FLASHBACK")
        return flashbackTable(in);
    raise(ora::kInvalidSqlStatement);
}

// ---- tables ------------------------------------------------------------------------------------------------------

DdlExecutor::ColumnSpec DdlExecutor::parseColumn(
    TokenStream& in, QueryParser& parser, std::vector<Constraint>& constraints)
{
    ColumnSpec column;
    column.name = in.expectName();
    static const QStringList clauseWords = { "DEFAULT", "CONSTRAINT", "NOT", "NULL", "PRIMARY", "UNIQUE", "CHECK",
        "REFERENCES", "GENERATED", "AS", "INVISIBLE", "VISIBLE", "DROP" };
    if (in.peek().isName() && !(in.peek().type == TokenType::Word && clauseWords.contains(in.peek().text)))
        column.type = columnType(in, parser);
    else
        column.hasType = false;
    for (;;) {
        if (column.type.startsWith(u"REF ") && in.acceptWord(u"SCOPE")) {
            column.scopeTableId = readScopeTable(in, parser, column.type);
        } else if (column.type.startsWith(u"REF ") && in.peekWord(u"REFERENCES")) {
            raiseUnimplemented(QStringLiteral("referential constraints of REF columns"));
        } else if (in.acceptWord(u"DEFAULT")) {
            column.defaultOnNull = in.acceptWords({ "ON", "NULL" });
            const qsizetype start = in.peek().pos;
            parser.parseExpr();
            column.defaultText = sourceOf(in, start);
        } else if (in.peekWord(u"GENERATED") || in.peekWord(u"AS") || in.peekWord(u"INVISIBLE")
            || in.peekWord(u"VISIBLE") || in.peekWord(u"DROP")) {
            parseGeneratedColumn(in, parser, column);
        } else if (in.acceptWord(u"NULL")) {
        } else if (in.peekWord(u"CONSTRAINT") || in.peekWord(u"NOT") || in.peekWord(u"PRIMARY")
            || in.peekWord(u"UNIQUE") || in.peekWord(u"CHECK") || in.peekWord(u"REFERENCES")) {
            constraints.push_back(parseConstraint(in, parser, column.name));
        } else {
            break;
        }
    }
    return column;
}

QString DdlExecutor::columnType(TokenStream& in, QueryParser& parser)
{
    if (in.peekWord(u"REF") && in.peek(1).isName()) {
        in.take();
        const QString target = columnType(in, parser);
        const std::optional<UserType> type = findUserType(m_db, target);
        if (!type || type->collection)
            raise(ora::kInvalidDatatype);
        return QStringLiteral("REF ") + target;
    }
    const size_t start = in.position();
    OracleType type;
    try {
        type = describeType(parser.parseTypeName());
    } catch (const DatabaseError&) {
        in.rewind(start);
        const QStringList parts = parser.parseDottedName();
        if (parts == QStringList { QStringLiteral("SYS"), QStringLiteral("XMLTYPE") })
            return parts.last();
        const auto [owner, name] = ownerAndName(parts);
        if (findObject(owner, name, QStringLiteral("TYPE")))
            return owner + u'.' + name;
        // A type of another schema named through a synonym, such as MDSYS's spatial types.
        try {
            const ObjectRef type = Catalog(m_db).resolve(parts, m_state.who, QStringLiteral("EXECUTE"));
            if (type.type == u"TYPE")
                return type.owner + u'.' + type.name;
        } catch (const DatabaseError&) {
        }
        raise(ora::kInvalidDatatype);
    }
    refuseLengthTooLong(type);
    return type.text;
}

void DdlExecutor::refuseLengthTooLong(const OracleType& type)
{
    // The longest a column of each kind holds while MAX_STRING_SIZE is STANDARD, in its length's unit.
    static const QHash<QString, int> longest = { { QStringLiteral("VARCHAR2"), 4000 }, { QStringLiteral("CHAR"), 2000 },
        { QStringLiteral("NVARCHAR2"), 2000 }, { QStringLiteral("NCHAR"), 1000 }, { QStringLiteral("RAW"), 2000 } };
    const auto limit = longest.constFind(type.dataType);
    if (limit == longest.cend())
        return;
    const int length = type.charLength > 0 ? type.charLength : type.dataLength;
    if (length > *limit)
        raise(ora::kSpecifiedLengthTooLong);
}

QString DdlExecutor::skipPhysicalClauses(TokenStream& in)
{
    const QString tablespace = readPhysicalClauses(in).tablespace;
    return tablespace.isEmpty() ? tablespace : existingTablespace(tablespace);
}

void DdlExecutor::addColumn(qint64 tableId, int columnId, const ColumnSpec& column)
{
    if (columnId > kMostColumns) {
        Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
        count.bindAll(tableId);
        count.step();
        if (count.integer(0) >= kMostColumns)
            raise(ora::kTooManyColumns);
    }
    OracleType t;
    try {
        // A virtual column without a type takes its expression's once the table's columns are known.
        t = describeType(column.hasType ? column.type : QStringLiteral("VARCHAR2(4000)"));
    } catch (const DatabaseError&) {
        // An object or collection type: kept as "OWNER.NAME".
        t.text = t.dataType = column.type;
    }
    Statement insert(m_db,
        QStringLiteral(
            "INSERT INTO KL$COLUMNS(OBJECT_ID, COLUMN_ID, COLUMN_NAME, TYPE_TEXT, DATA_TYPE, DATA_LENGTH, "
            "DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, DATA_DEFAULT, DEFAULT_ON_NULL, "
            "VIRTUAL_COLUMN, HIDDEN_COLUMN, USER_GENERATED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11, ?12, ?13, ?14, ?15)"));
    const QString defaultText = column.virtualText.isEmpty() ? column.defaultText : column.virtualText;
    auto yesNo = [](bool yes) { return yes ? QStringLiteral("YES") : QStringLiteral("NO"); };
    insert.bindAll(tableId, columnId, column.name, t.text, t.dataType, t.dataLength,
        t.precision ? QVariant(*t.precision) : QVariant(), t.scale ? QVariant(*t.scale) : QVariant(), t.charLength,
        t.charUsed.isEmpty() ? QVariant() : QVariant(t.charUsed),
        defaultText.isEmpty() ? QVariant() : QVariant(defaultText + u' '), yesNo(column.defaultOnNull),
        yesNo(!column.virtualText.isEmpty()), yesNo(column.invisible.value_or(false) || column.systemGenerated),
        yesNo(!column.systemGenerated));
    try {
        insert.exec();
    } catch (const SqliteError&) {
        raise(ora::kDuplicateColumnName);
    }
}

void DdlExecutor::dropColumn(qint64 tableId, const QString& column)
{
    Statement del(m_db, QStringLiteral("DELETE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    del.bindAll(tableId, column);
    del.exec();
    if (sqlite3_changes(m_db) == 0)
        raise(ora::kInvalidIdentifier, { column });
    // Grants, constraints and indexes on the column go with it.
    execBound(
        m_db, QStringLiteral("DELETE FROM KL$COLPRIVS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"), tableId, column);
    Statement cons(m_db,
        QStringLiteral("SELECT DISTINCT C.CON_ID FROM KL$CONSTRAINTS C JOIN KL$CONS_COLUMNS CC "
                       "ON CC.CON_ID = C.CON_ID WHERE C.TABLE_ID = ?1 AND CC.COLUMN_NAME = ?2"));
    cons.bindAll(tableId, column);
    std::vector<qint64> gone;
    while (cons.step())
        gone.push_back(cons.integer(0));
    cons = Statement();
    for (qint64 conId : gone) {
        detachIndex(conId);
        execSql(m_db,
            QStringLiteral("DELETE FROM KL$CONS_COLUMNS WHERE CON_ID = %1; DELETE FROM "
                           "KL$CONSTRAINTS WHERE CON_ID = %1")
                .arg(conId));
    }
    Statement idx(m_db,
        QStringLiteral("SELECT DISTINCT INDEX_ID FROM KL$IND_COLUMNS IC JOIN KL$INDEXES I ON I.OBJECT_ID = "
                       "IC.INDEX_ID WHERE I.TABLE_ID = ?1 AND IC.COLUMN_NAME = ?2"));
    idx.bindAll(tableId, column);
    std::vector<qint64> indexes;
    while (idx.step())
        indexes.push_back(idx.integer(0));
    for (qint64 indexId : indexes)
        dropObject(indexId);
}

void DdlExecutor::setColumnType(qint64 tableId, const QString& column, const QString& type)
{
    const OracleType t = describeType(type);
    Statement update(m_db,
        QStringLiteral("UPDATE KL$COLUMNS SET TYPE_TEXT = ?1, DATA_TYPE = ?2, DATA_LENGTH = ?3, DATA_PRECISION = ?4, "
                       "DATA_SCALE = ?5, CHAR_LENGTH = ?6, CHAR_USED = ?7 WHERE OBJECT_ID = ?8 AND COLUMN_NAME = ?9"));
    update.bindAll(t.text, t.dataType, t.dataLength, t.precision ? QVariant(*t.precision) : QVariant(),
        t.scale ? QVariant(*t.scale) : QVariant(), t.charLength,
        t.charUsed.isEmpty() ? QVariant() : QVariant(t.charUsed), tableId, column);
    update.exec();
}

void DdlExecutor::addIndex(qint64 tableId, const QString& owner, const QString& name, const QStringList& columns,
    bool unique, bool generated, const QHash<int, QString>& expressions)
{
    const qint64 id = addObject(owner, name, QStringLiteral("INDEX"), 4, freeStorageName(owner, name),
        generated ? QStringLiteral("Y") : QStringLiteral("N"));
    // An index goes to its owner's default tablespace unless its clauses name one.
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$INDEXES(OBJECT_ID, TABLE_ID, UNIQUENESS, TABLESPACE_NAME) SELECT ?1, ?2, ?3, "
                       "IFNULL((SELECT DEFAULT_TABLESPACE FROM KL$USERS WHERE NAME = ?4), 'USERS')"));
    insert.bindAll(id, tableId, unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE"), owner);
    insert.exec();
    for (int i = 0; i < columns.size(); ++i) {
        QString column = columns[i];
        const bool descending = column.endsWith(QStringLiteral(" DESC"));
        if (descending)
            column.chop(5);
        Statement col(m_db,
            QStringLiteral(
                "INSERT INTO KL$IND_COLUMNS(INDEX_ID, POSITION, COLUMN_NAME, DESCEND) VALUES (?1, ?2, ?3, ?4)"));
        col.bindAll(id, i + 1, column, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        col.exec();
    }
    for (auto it = expressions.begin(); it != expressions.end(); ++it) {
        Statement expression(m_db,
            QStringLiteral("INSERT INTO KL$IND_EXPRESSIONS(INDEX_ID, COLUMN_POSITION, COLUMN_EXPRESSION) VALUES (?1, "
                           "?2, ?3)"));
        expression.bindAll(id, it.key(), it.value());
        expression.exec();
    }
    createPhysicalIndex(id);
}

void DdlExecutor::createPhysicalIndex(qint64 indexId)
{
    Statement s(m_db,
        QStringLiteral(
            "SELECT O.STORAGE_NAME, T.STORAGE_NAME, I.UNIQUENESS FROM KL$INDEXES I JOIN KL$OBJECTS O ON "
            "O.OBJECT_ID = I.OBJECT_ID JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE I.OBJECT_ID = ?1"));
    s.bindAll(indexId);
    if (!s.step())
        return;
    const QString storage = s.text(0);
    const QString table = s.text(1);
    const bool unique = s.text(2) == u"UNIQUE";
    Statement cols(m_db,
        QStringLiteral("SELECT C.COLUMN_NAME, C.DESCEND, E.COLUMN_EXPRESSION, I.TABLE_ID FROM KL$IND_COLUMNS C JOIN "
                       "KL$INDEXES I ON I.OBJECT_ID = C.INDEX_ID LEFT JOIN KL$IND_EXPRESSIONS E ON E.INDEX_ID = "
                       "C.INDEX_ID AND E.COLUMN_POSITION = C.POSITION WHERE C.INDEX_ID = ?1 ORDER BY C.POSITION"));
    cols.bindAll(indexId);
    QStringList keys;
    QStringList list;
    while (cols.step()) {
        keys.append(cols.isNull(2) ? quoteName(cols.text(0))
                                   : u'(' + translateExpression(cols.text(2), cols.integer(3)) + u')');
        list.append(keys.last() + u' ' + cols.text(1));
    }
    cols = Statement();
    try {
        execSchemaChange(m_db,
            QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(storage), quoteName(table),
                    list.join(QStringLiteral(", "))));
        if (unique)
            addNullKeysIndex(m_db, storage, table, keys);
    } catch (const SqliteError& e) {
        if ((e.code & 0xFF) == SQLITE_CONSTRAINT)
            raise(ora::kDuplicateKeysForUniqueIndex);
        if (e.message.contains(u"non-deterministic"))
            raise(ora::kOnlyPureFunctionsCanBeIndexed);
        throw;
    }
}

// Oracle's text of an indexed expression: names upper-cased, the table's columns in double quotes.
QString DdlExecutor::indexExpressionText(const QString& text, qint64 tableId) const
{
    QSet<QString> columnNames;
    for (const ColumnDef& c : Catalog(m_db).columns(tableId))
        columnNames.insert(c.name);
    const std::vector<Token> tokens = tokenize(text);
    QString result;
    qsizetype copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.type == TokenType::End)
            break;
        result += text.mid(copied, t.pos - copied);
        const bool call = i + 1 < tokens.size() && tokens[i + 1].isSymbol(u"(");
        if ((t.type == TokenType::Word || t.type == TokenType::QuotedName) && columnNames.contains(t.text) && !call)
            result += quoteName(t.text);
        else if (t.type == TokenType::Word)
            result += t.text;
        else
            result += text.mid(t.pos, t.end - t.pos);
        copied = t.end;
    }
    return result;
}

QString DdlExecutor::translateExpression(const QString& oracleText, qint64 tableId)
{
    TokenStream in(oracleText, tokenize(oracleText));
    QueryParser parser(in);
    ExprPtr e = parser.parseExpr();
    in.expectEnd();
    Catalog catalog(m_db);
    std::vector<OutputColumn> columns;
    for (const ColumnDef& c : catalog.columns(tableId))
        columns.push_back({ c.name, c.type });
    Translator translator(catalog, m_state.who, oracleText);
    return translator.expression(*e, columns);
}

void DdlExecutor::rebuildTable(qint64 tableId)
{
    Statement info(
        m_db, QStringLiteral("SELECT STORAGE_NAME, OWNER, OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    info.bindAll(tableId);
    info.step();
    const QString storage = info.text(0);
    QStringList defs;
    QStringList columnNames;
    QStringList lengthChecks;
    Statement cols(m_db,
        QStringLiteral("SELECT COLUMN_NAME, TYPE_TEXT, NULLABLE, DATA_DEFAULT, DATA_TYPE, CHAR_LENGTH, CHAR_USED, "
                       "DATA_LENGTH, VIRTUAL_COLUMN, DEFAULT_ON_NULL FROM KL$COLUMNS WHERE OBJECT_ID = ?1 ORDER BY "
                       "COLUMN_ID"));
    cols.bindAll(tableId);
    while (cols.step()) {
        const QString name = cols.text(0);
        QString def = quoteName(name) + u' ' + storageType(cols.text(1));
        if (cols.text(8) == u"YES") {
            // A virtual column is SQLite's generated column: computed when read, never stored or copied.
            defs.append(def
                + QStringLiteral(" GENERATED ALWAYS AS (%1) VIRTUAL")
                      .arg(translateExpression(cols.text(3).trimmed(), tableId)));
            continue;
        }
        columnNames.append(name);
        if (!cols.isNull(3)) {
            // a date's or a timestamp's default goes in as the column keeps it (SYSTIMESTAMP's zone dropped)
            const QString given = cols.text(3).trimmed();
            const QString value
                = isDateType(cols.text(4)) ? QStringLiteral("CAST((%1) AS %2)").arg(given, cols.text(1)) : given;
            const QString sql = translateExpression(value, tableId);
            def += QStringLiteral(" DEFAULT (%1)")
                       .arg(isLocalTimeZoneType(cols.text(4)) ? QStringLiteral("KL_LTZ_STORE(%1)").arg(sql) : sql);
        }
        // DEFAULT ON NULL: a NULL given to the column takes the default instead.
        if (cols.text(2) == u"N")
            def += cols.text(9) == u"YES" ? QStringLiteral(" NOT NULL ON CONFLICT REPLACE")
                                          : QStringLiteral(" NOT NULL");
        const QString type = cols.text(4);
        if (type == u"VARCHAR2" || type == u"CHAR" || type == u"NVARCHAR2" || type == u"NCHAR") {
            const bool chars = cols.text(6) == u"C";
            const qint64 limit = chars ? cols.integer(5) : cols.integer(7);
            const QString check = QStringLiteral("%1 <= %2")
                                      .arg(chars ? QStringLiteral("length(%1)").arg(quoteName(name))
                                                 : QStringLiteral("length(CAST(%1 AS BLOB))").arg(quoteName(name)))
                                      .arg(limit);
            def += QStringLiteral(" CONSTRAINT %1 CHECK (%2)").arg(quoteName(QStringLiteral("KL$LEN$") + name), check);
            lengthChecks.append(check);
        }
        defs.append(def);
    }
    Statement cons(m_db,
        QStringLiteral(
            "SELECT C.OWNER, C.CONSTRAINT_NAME, C.CONSTRAINT_TYPE, C.SEARCH_CONDITION, C.DELETE_RULE, "
            "R.STORAGE_NAME, C.CON_ID, C.R_CON_ID, C.DEFERRED FROM KL$CONSTRAINTS C LEFT JOIN KL$CONSTRAINTS RC ON "
            "RC.CON_ID = C.R_CON_ID LEFT JOIN KL$OBJECTS R ON R.OBJECT_ID = RC.TABLE_ID WHERE C.TABLE_ID = ?1 "
            "AND C.STATUS = 'ENABLED' AND C.CONSTRAINT_TYPE IN ('C','R') ORDER BY C.CON_ID"));
    cons.bindAll(tableId);
    auto columnsOf = [this](qint64 conId) {
        Statement s(
            m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 ORDER BY POSITION"));
        s.bindAll(conId);
        QStringList list;
        while (s.step())
            list.append(quoteName(s.text(0)));
        return list.join(QStringLiteral(", "));
    };
    while (cons.step()) {
        const QString name = quoteName(cons.text(0) + u'.' + cons.text(1));
        const bool deferred = cons.text(8) == u"DEFERRED";
        if (cons.text(2) == u"C") {
            // A deferred check is made at COMMIT.
            if (!isNotNullCondition(cons.text(3)) && !deferred)
                defs.append(
                    QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(name, translateExpression(cons.text(3), tableId)));
        } else {
            QString fk
                = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                      .arg(name, columnsOf(cons.integer(6)), quoteName(cons.text(5)), columnsOf(cons.integer(7)));
            if (cons.text(4) == u"CASCADE")
                fk += QStringLiteral(" ON DELETE CASCADE");
            else if (cons.text(4) == u"SET NULL")
                fk += QStringLiteral(" ON DELETE SET NULL");
            if (deferred)
                fk += QStringLiteral(" DEFERRABLE INITIALLY DEFERRED");
            defs.append(fk);
        }
    }
    // A row of a partitioned table must map to one of its partitions (ORA-14400).
    if (const auto scheme = PartitionScheme::load(m_db, tableId); scheme && !scheme->partitions.empty())
        defs.append(QStringLiteral("CONSTRAINT \"KL$PART\" CHECK (%1)").arg(scheme->mapsToAny(quoteName)));
    Statement exists(m_db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
    exists.bindAll(storage);
    const bool rebuild = exists.step();
    exists = Statement();
    // An empty table is made again in place: no rows to copy, and no rename that rewrites the whole schema.
    const bool copyRows = rebuild && Statement(m_db, QStringLiteral("SELECT 1 FROM %1").arg(quoteName(storage))).step();
    if (rebuild && !copyRows)
        execSchemaChange(m_db, QStringLiteral("DROP TABLE %1").arg(quoteName(storage)));
    const QString target = copyRows ? storage + QStringLiteral("$KL$NEW") : storage;
    execSchemaChange(
        m_db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(target), defs.join(QStringLiteral(", "))));
    if (!copyRows) {
        if (rebuild)
            restorePhysicalDependents(tableId);
        return;
    }
    // Copy the rows with their row ids (which the ROWIDs of the rows are made of) into the new layout.
    Statement oldColumns(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    oldColumns.bindAll(storage);
    QStringList common;
    while (oldColumns.step()) {
        if (columnNames.contains(oldColumns.text(0)))
            common.append(quoteName(oldColumns.text(0)));
    }
    // The rows are copied without the checks, which are then validated one by one: a constraint added with
    // NOVALIDATE holds for new rows only, and an error names the constraint that failed.
    execSql(m_db, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    try {
        execSchemaChange(m_db,
            QStringLiteral("INSERT INTO %1 (rowid%2) SELECT rowid%2 FROM %3")
                .arg(quoteName(target),
                    common.isEmpty() ? QString() : QStringLiteral(", ") + common.join(QStringLiteral(", ")),
                    quoteName(storage)));
    } catch (const SqliteError& e) {
        execSql(m_db, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        if (e.code == SQLITE_CONSTRAINT_NOTNULL)
            raise(ora::kCannotEnableNullsFound, { info.text(1) + u'.' + info.text(2) });
        throw;
    }
    execSql(m_db, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    for (const QString& check : lengthChecks) {
        Statement tooLong(
            m_db, QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2) LIMIT 1").arg(quoteName(target), check));
        if (tooLong.step())
            raise(ora::kCannotDecreaseColumnLength);
    }
    execSchemaChange(m_db, QStringLiteral("DROP TABLE %1").arg(quoteName(storage)));
    execSchemaChange(m_db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(target), quoteName(storage)));
    restorePhysicalDependents(tableId);
}

// The indexes of a table made again, its keys' uniqueness and the check of its constraints.
void DdlExecutor::restorePhysicalDependents(qint64 tableId)
{
    Statement indexes(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1"));
    indexes.bindAll(tableId);
    std::vector<qint64> ids;
    while (indexes.step())
        ids.push_back(indexes.integer(0));
    for (qint64 id : ids)
        createPhysicalIndex(id);
    Statement keys(m_db,
        QStringLiteral("SELECT CON_ID FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND STATUS = 'ENABLED' AND "
                       "CONSTRAINT_TYPE IN ('P','U') AND INDEX_ID IS NOT NULL"));
    keys.bindAll(tableId);
    std::vector<qint64> keyIds;
    while (keys.step())
        keyIds.push_back(keys.integer(0));
    for (qint64 conId : keyIds)
        keepKeyUnique(conId);
    validateConstraints(tableId);
    MaterializedViewLogWriter(m_db).install(tableId);
}

void DdlExecutor::createTable(TokenStream& in, bool temporary)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE ANY TABLE"));
    if (!Catalog(m_db).userExists(owner))
        raise(ora::kNamedUserDoesNotExist, { owner });
    std::vector<ColumnSpec> columns;
    std::vector<Constraint> constraints;
    std::unique_ptr<Select> asSelect;
    std::optional<ObjectTable> objectTable;
    if (in.acceptWord(u"OF")) {
        objectTable = readObjectTable(in, parser, columns, constraints);
    } else if (in.acceptSymbol(u"(")) {
        do {
            if (in.peekWord(u"CONSTRAINT") || in.peekWord(u"PRIMARY") || in.peekWord(u"UNIQUE")
                || in.peekWord(u"FOREIGN") || in.peekWord(u"CHECK"))
                constraints.push_back(parseConstraint(in, parser, QString()));
            else if (in.acceptWord(u"SCOPE"))
                readScopeFor(in, parser, columns);
            else if (in.peekWord(u"REF") && in.peekSymbol(u"(", 1))
                raiseUnimplemented(QStringLiteral("REF (column) WITH ROWID"));
            else {
                columns.push_back(parseColumn(in, parser, constraints));
                if (columns.back().needsNotNull())
                    constraints.push_back(notNullConstraint(columns.back().name));
            }
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    QString duration;
    if (temporary) {
        duration = QStringLiteral("SYS$TRANSACTION");
        if (in.acceptWords({ "ON", "COMMIT", "PRESERVE", "ROWS" }))
            duration = QStringLiteral("SYS$SESSION");
        else
            in.acceptWords({ "ON", "COMMIT", "DELETE", "ROWS" });
    }
    Translation ctas;
    PhysicalAttributes attributes;
    std::optional<PartitioningClause> partitioning;
    QHash<QString, NestedTableStorage> nestedStorage;
    IndexOrganization organization;
    std::optional<ClusterPlacement> cluster;
    const ClauseReader readPartitions = [&](TokenStream& t) {
        return readNestedTableClause(t, nestedStorage) || readPartitioning(t, partitioning)
            || readOrganizationClause(t, organization) || readClusterPlacement(t, cluster);
    };
    if (in.peekWord(u"AS") || columns.empty()) {
        attributes = readPhysicalClauses(in, true, readPartitions);
        in.expectWord(u"AS");
        asSelect = parser.parseSelect();
        Catalog catalog(m_db);
        ctas = Translator(catalog, m_state.who, in.sql()).translate(*asSelect);
        if (columns.empty()) {
            // The new table keeps the NOT NULL of the columns a single query selects as they are.
            const bool keepsNotNull = asSelect->rest.empty();
            for (const OutputColumn& c : ctas.columns) {
                columns.push_back(
                    { c.name, c.type.isEmpty() || c.type == u"VARCHAR2" ? QStringLiteral("VARCHAR2(4000)") : c.type,
                        QString(), true });
                if (keepsNotNull && c.notNull)
                    constraints.push_back(notNullConstraint(c.name));
            }
        }
    }
    if (asSelect)
        in.expectEnd();
    else
        attributes = readPhysicalClauses(in, false, readPartitions);
    if (partitioning && temporary)
        raiseUnimplemented(QStringLiteral("partitioned temporary tables"));
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    const QString& tablespace = attributes.tablespace;
    if (!organization.overflowAttributes.tablespace.isEmpty())
        organization.overflowAttributes.tablespace = existingTablespace(organization.overflowAttributes.tablespace);
    for (const ColumnSpec& c : columns) {
        if (!c.hasType && c.virtualText.isEmpty())
            raise(ora::kInvalidDatatype);
    }
    checkNestedTables(columns, nestedStorage);
    const qint64 id = addObject(owner, name, QStringLiteral("TABLE"), 1, freeStorageName(owner, name));
    storeNestedTables(id, nestedStorage);
    if (objectTable)
        storeObjectTable(id, *objectTable);
    Statement table(m_db,
        QStringLiteral("INSERT INTO KL$TABLES(OBJECT_ID, TEMPORARY, DURATION, TABLESPACE_NAME, LOGGING) VALUES "
                       "(?1, ?2, ?3, IFNULL(?6, (SELECT DEFAULT_TABLESPACE FROM KL$USERS WHERE NAME = ?4)), ?5)"));
    table.bindAll(id, temporary ? QStringLiteral("Y") : QStringLiteral("N"),
        duration.isEmpty() ? QVariant() : QVariant(duration), owner,
        temporary ? QStringLiteral("NO") : QStringLiteral("YES"),
        tablespace.isEmpty() ? QVariant() : QVariant(tablespace));
    table.exec();
    int columnId = 0;
    for (const ColumnSpec& c : columns)
        addColumn(id, ++columnId, c);
    for (const ColumnSpec& c : columns)
        addColumnRules(id, c);
    renumberColumns(id);
    storeReferenceScopes(id, columns);
    storeTableAttributes(m_db, id, attributes);
    if (cluster) {
        if (partitioning || organization.indexOrganized || temporary)
            raiseUnimplemented(QStringLiteral("partitioned, index-organized or temporary tables in a cluster"));
        placeInCluster(id, *cluster);
    }
    // A table partitioned by reference is partitioned once its foreign key is there.
    const bool byReference = partitioning && partitioning->method == u"REFERENCE";
    if (partitioning && !byReference)
        storePartitioning(id, *partitioning);
    rebuildTable(id);
    for (Constraint& c : constraints)
        addConstraint(id, owner, c);
    if (byReference)
        storeReferencePartitioning(id, *partitioning);
    rebuildTable(id);
    if (organization.indexOrganized)
        storeIndexOrganization(m_db, id, organization, attributes);
    // The commit that ends the statement empties a temporary table whose rows last a transaction: its copy keeps
    // only the columns.
    if (asSelect && duration != QLatin1String("SYS$TRANSACTION")) {
        Catalog catalog(m_db);
        Statement copy(m_db, QStringLiteral("INSERT INTO %1 %2").arg(quoteName(storageOf(id)), ctas.sql));
        if (!ctas.bindNames.isEmpty())
            raise(ora::kBindVariablesNotAllowedForDdl);
        copy.exec();
    }
}

bool DdlExecutor::alterTablePartitions(TokenStream& in, qint64 id)
{
    static const QStringList partitionWords = { "PARTITION", "PARTITIONS", "SUBPARTITION", "SUBPARTITIONS" };
    if (!(in.peek(1).type == TokenType::Word && partitionWords.contains(in.peek(1).text))
        && !in.peekWord(u"INTERVAL", 1) && !(in.peekWord(u"MODIFY") && in.peekWord(u"DEFAULT", 1)))
        return false;
    if (in.peekWord(u"SUBPARTITION", 1) || in.peekWord(u"SUBPARTITIONS", 1) || in.peekWord(u"INTERVAL", 1)) {
        const auto scheme = PartitionScheme::load(m_db, id);
        if (in.peekWord(u"INTERVAL", 1))
            raiseUnimplemented(QStringLiteral("ALTER TABLE ") + in.peek().text + QStringLiteral(" INTERVAL"));
        if (!scheme || !scheme->composite())
            raise(scheme ? ora::kSubpartitionDoesNotExist : ora::kObjectIsNotPartitioned);
        alterSubpartitions(in, id, *scheme);
        return true;
    }
    alterPartitions(in, id);
    return true;
}

void DdlExecutor::alterTable(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const qint64 id = tableId(parts, QStringLiteral("ALTER ANY TABLE"));
    const auto [owner, name] = ownerAndName(parts);
    if (alterTablePartitions(in, id)) {
        touch(id);
        return;
    }
    const auto scheme = PartitionScheme::load(m_db, id);
    if (scheme && in.peekWord(u"MOVE"))
        raise(ora::kOperationOnPartitionedObject);
    auto nextColumnId = [this, id] {
        Statement s(m_db, QStringLiteral("SELECT IFNULL(MAX(COLUMN_ID), 0) + 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
        s.bindAll(id);
        s.step();
        return int(s.integer(0));
    };
    if (in.acceptWord(u"ADD")) {
        std::vector<Constraint> constraints;
        const bool list = in.acceptSymbol(u"(");
        do {
            if (in.peekWord(u"CONSTRAINT") || in.peekWord(u"PRIMARY") || in.peekWord(u"UNIQUE")
                || in.peekWord(u"FOREIGN") || in.peekWord(u"CHECK")) {
                constraints.push_back(parseConstraint(in, parser, QString()));
            } else {
                const ColumnSpec c = parseColumn(in, parser, constraints);
                if (!c.hasType && c.virtualText.isEmpty())
                    raise(ora::kInvalidDatatype);
                if (c.needsNotNull())
                    constraints.push_back(notNullConstraint(c.name));
                Statement has(
                    m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
                has.bindAll(id, c.name);
                if (has.step())
                    raise(ora::kColumnAlreadyExists);
                addColumn(id, nextColumnId(), c);
                addColumnRules(id, c);
                storeReferenceScopes(id, { c });
            }
        } while (list && in.acceptSymbol(u","));
        if (list)
            in.expectSymbol(u")");
        skipPhysicalClauses(in);
        renumberColumns(id);
        rebuildTable(id);
        for (Constraint& c : constraints)
            addConstraint(id, owner, c);
        if (!constraints.empty())
            rebuildTable(id);
    } else if (in.peekWord(u"MODIFY")
        && (in.peekWord(u"CONSTRAINT", 1) || in.peekWord(u"PRIMARY", 1)
            || (in.peekWord(u"UNIQUE", 1) && in.peekSymbol(u"(", 2)))) {
        changeConstraintState(in, id, owner);
    } else if (in.acceptWord(u"MODIFY")) {
        const bool list = in.acceptSymbol(u"(");
        do {
            std::vector<Constraint> constraints;
            const ColumnSpec c = parseColumn(in, parser, constraints);
            Statement has(
                m_db, QStringLiteral("SELECT NULLABLE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
            has.bindAll(id, c.name);
            if (!has.step())
                raise(ora::kInvalidIdentifier, { c.name });
            if (c.needsNotNull() && has.text(0) != u"N")
                constraints.push_back(notNullConstraint(c.name));
            has = Statement();
            if (c.hasType)
                setColumnType(id, c.name, c.type);
            if (!c.defaultText.isEmpty()) {
                Statement update(m_db,
                    QStringLiteral(
                        "UPDATE KL$COLUMNS SET DATA_DEFAULT = ?1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME = ?3"));
                update.bindAll(c.defaultText + u' ', id, c.name);
                update.exec();
            }
            modifyColumnRules(id, c);
            for (Constraint& constraint : constraints)
                addConstraint(id, owner, constraint);
        } while (list && in.acceptSymbol(u","));
        if (list)
            in.expectSymbol(u")");
        skipPhysicalClauses(in);
        renumberColumns(id);
        rebuildTable(id);
    } else if (in.acceptWord(u"DROP")) {
        if (in.acceptWord(u"CONSTRAINT") || in.peekWord(u"PRIMARY")) {
            QString consName;
            if (in.acceptWords({ "PRIMARY", "KEY" })) {
                Statement pk(m_db,
                    QStringLiteral(
                        "SELECT CONSTRAINT_NAME FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_TYPE = 'P'"));
                pk.bindAll(id);
                if (!pk.step())
                    raise(ora::kNoPrimaryKeyToDrop);
                consName = pk.text(0);
            } else {
                consName = in.expectName();
            }
            skipPhysicalClauses(in);
            Statement con(m_db,
                QStringLiteral("SELECT CON_ID, INDEX_ID, CONSTRAINT_TYPE, SEARCH_CONDITION FROM KL$CONSTRAINTS WHERE "
                               "TABLE_ID = ?1 AND CONSTRAINT_NAME = ?2"));
            con.bindAll(id, consName);
            if (!con.step())
                raise(ora::kCannotDropMissingConstraint);
            const qint64 conId = con.integer(0);
            refuseLosingIotKey(m_db, id, con.text(2));
            refuseChangingPartitioningConstraint(conId);
            const bool notNull = con.text(2) == u"P" || (con.text(2) == u"C" && isNotNullCondition(con.text(3)));
            con = Statement();
            Statement referenced(m_db, QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS WHERE R_CON_ID = ?1"));
            referenced.bindAll(conId);
            if (referenced.step())
                raise(ora::kKeyReferencedByForeignKeys);
            if (notNull)
                setNullable(id, conId, true);
            detachIndex(conId);
            execSql(m_db,
                QStringLiteral("DELETE FROM KL$CONS_COLUMNS WHERE CON_ID = %1; DELETE FROM KL$CONSTRAINTS "
                               "WHERE CON_ID = %1")
                    .arg(conId));
            rebuildTable(id);
        } else {
            in.acceptWord(u"COLUMN");
            QStringList dropped;
            if (in.acceptSymbol(u"(")) {
                do
                    dropped.append(in.expectName());
                while (in.acceptSymbol(u","));
                in.expectSymbol(u")");
            } else {
                dropped.append(in.expectName());
            }
            skipPhysicalClauses(in);
            for (const QString& column : dropped) {
                if (scheme
                    && (scheme->keys.contains(column)
                        || (scheme->reference && scheme->reference->columns.contains(column))))
                    raise(ora::kCannotDropPartitioningColumn);
                dropColumn(id, column);
            }
            renumberColumns(id);
            rebuildTable(id);
        }
    } else if ((in.peekWord(u"ENABLE") || in.peekWord(u"DISABLE")) && in.peekWord(u"ALL", 1)
        && in.peekWord(u"TRIGGERS", 2)) {
        const bool enable = in.take().text == u"ENABLE";
        in.take();
        in.take();
        in.expectEnd();
        Statement s(m_db, QStringLiteral("UPDATE KL$TRIGGERS SET STATUS = ?1 WHERE TABLE_ID = ?2"));
        s.bindAll(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), id);
        s.exec();
    } else if ((in.peekWord(u"ENABLE") || in.peekWord(u"DISABLE"))
        && !(in.peekWord(u"ROW", 1) || in.peekWord(u"TABLE", 1))) {
        changeConstraintState(in, id, owner);
    } else if (in.acceptWord(u"RENAME")) {
        if (in.acceptWord(u"COLUMN")) {
            const QString from = in.expectName();
            in.expectWord(u"TO");
            const QString to = in.expectName();
            in.expectEnd();
            Statement s(m_db,
                QStringLiteral("UPDATE KL$COLUMNS SET COLUMN_NAME = ?1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME = ?3"));
            s.bindAll(to, id, from);
            s.exec();
            if (sqlite3_changes(m_db) == 0)
                raise(ora::kInvalidIdentifier, { from });
            // Grants on the column follow its new name.
            execBound(m_db,
                QStringLiteral("UPDATE KL$COLPRIVS SET COLUMN_NAME = ?1 WHERE OBJECT_ID = ?2 AND COLUMN_NAME = ?3"), to,
                id, from);
            for (const char* keyTable : { "KL$PART_KEYS", "KL$SUBPART_KEYS" }) {
                Statement keys(m_db,
                    QStringLiteral("UPDATE %1 SET COLUMN_NAME = ?1 WHERE COLUMN_NAME = ?2 AND (OBJECT_ID = ?3 OR "
                                   "OBJECT_ID IN (SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?3))")
                        .arg(QString::fromLatin1(keyTable)));
                keys.bindAll(to, from, id);
                keys.exec();
            }
            for (const char* table : { "KL$CONS_COLUMNS", "KL$IND_COLUMNS" }) {
                execSql(m_db,
                    QStringLiteral("UPDATE %1 SET COLUMN_NAME = %2 WHERE COLUMN_NAME = %3 AND %4 IN (SELECT %5 "
                                   "FROM %6 WHERE %7 = %8)")
                        .arg(QString::fromLatin1(table), quoteText(to), quoteText(from),
                            QString::fromLatin1(table) == u"KL$CONS_COLUMNS" ? QStringLiteral("CON_ID")
                                                                             : QStringLiteral("INDEX_ID"),
                            QString::fromLatin1(table) == u"KL$CONS_COLUMNS" ? QStringLiteral("CON_ID")
                                                                             : QStringLiteral("OBJECT_ID"),
                            QString::fromLatin1(table) == u"KL$CONS_COLUMNS" ? QStringLiteral("KL$CONSTRAINTS")
                                                                             : QStringLiteral("KL$INDEXES"),
                            QString::fromLatin1(table) == u"KL$CONS_COLUMNS" ? QStringLiteral("TABLE_ID")
                                                                             : QStringLiteral("TABLE_ID"))
                        .arg(id));
            }
            execSchemaChange(m_db,
                QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                    .arg(quoteName(storageOf(id)), quoteName(from), quoteName(to)));
            rebuildTable(id);
        } else {
            in.expectWord(u"TO");
            const QString to = in.expectName();
            in.expectEnd();
            if (findObject(owner, to, QStringLiteral("TABLE")) || findObject(owner, to, QStringLiteral("VIEW")))
                raise(ora::kNameAlreadyUsed);
            const QString storage = storageOf(id);
            const QString newStorage = freeStorageName(owner, to);
            Statement s(
                m_db, QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_NAME = ?1, STORAGE_NAME = ?2 WHERE OBJECT_ID = ?3"));
            s.bindAll(to, newStorage, id);
            s.exec();
            execSchemaChange(
                m_db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(storage), quoteName(newStorage)));
            renameTriggersTable(id, to);
            return;
        }
    } else {
        // Storage, logging, cache, compression, row movement, read only and MOVE. A moved table's indexes become
        // unusable unless the move keeps them (ONLINE, UPDATE INDEXES).
        const bool move = in.acceptWord(u"MOVE");
        const bool online = move && in.acceptWord(u"ONLINE");
        PhysicalAttributes attributes
            = readPhysicalClauses(in, false, [&](TokenStream& t) { return move && readMappingChange(m_db, t, id); });
        if (!attributes.tablespace.isEmpty())
            attributes.tablespace = existingTablespace(attributes.tablespace);
        storeTableAttributes(m_db, id, attributes);
        if (move && !online && !attributes.updateIndexes) {
            Statement unusable(m_db, QStringLiteral("UPDATE KL$INDEXES SET STATUS = 'UNUSABLE' WHERE TABLE_ID = ?1"));
            unusable.bindAll(id);
            unusable.exec();
        }
    }
    touch(id);
}

void DdlExecutor::dropObject(qint64 objectId)
{
    Statement s(m_db, QStringLiteral("SELECT OBJECT_TYPE, STORAGE_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    s.bindAll(objectId);
    if (!s.step())
        return;
    const QString type = s.text(0);
    const QString storage = s.text(1);
    s = Statement();
    invalidateDependentViews(objectId);
    if (type == u"TABLE") {
        Statement cons(m_db, QStringLiteral("SELECT CON_ID FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1"));
        cons.bindAll(objectId);
        QStringList ids;
        while (cons.step())
            ids.append(QString::number(cons.integer(0)));
        if (!ids.isEmpty())
            execSql(m_db,
                QStringLiteral("DELETE FROM KL$CONS_COLUMNS WHERE CON_ID IN (%1); DELETE FROM KL$CONSTRAINTS "
                               "WHERE CON_ID IN (%1)")
                    .arg(ids.join(u',')));
        Statement idx(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1"));
        idx.bindAll(objectId);
        std::vector<qint64> indexes;
        while (idx.step())
            indexes.push_back(idx.integer(0));
        for (qint64 index : indexes)
            dropObject(index);
        Statement trg(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$TRIGGERS WHERE TABLE_ID = ?1"));
        trg.bindAll(objectId);
        std::vector<qint64> triggers;
        while (trg.step())
            triggers.push_back(trg.integer(0));
        for (qint64 trigger : triggers)
            dropObject(trigger);
        Statement identities(m_db,
            QStringLiteral(
                "SELECT IDENTITY_SEQUENCE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND IDENTITY_SEQUENCE IS NOT NULL"));
        identities.bindAll(objectId);
        std::vector<qint64> sequences;
        while (identities.step())
            sequences.push_back(identities.integer(0));
        for (qint64 sequence : sequences)
            dropObject(sequence);
        execSchemaChange(m_db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(storage)));
    } else if (type == u"VIEW") {
        execSchemaChange(m_db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteName(storage)));
    } else if (type == u"INDEX") {
        dropIndexStorage(m_db, storage);
    } else if (type == u"SEQUENCE") {
        m_database.forgetSequence(objectId);
    }
    invalidateDependants(objectId);
    for (const char* table : { "KL$TABLES", "KL$COLUMNS", "KL$COMMENTS", "KL$INDEXES", "KL$VIEWS", "KL$SEQUENCES",
             "KL$SYNONYMS", "KL$SOURCE", "KL$ERRORS", "KL$TRIGGERS", "KL$TABPRIVS", "KL$COLPRIVS", "KL$DBLINKS",
             "KL$DIRECTORIES", "KL$LIBRARIES", "KL$PROCEDURES", "KL$ARGUMENTS", "KL$PART_OBJECTS", "KL$PART_KEYS",
             "KL$PARTITIONS", "KL$SUBPART_KEYS", "KL$SUBPARTITIONS", "KL$SUBPART_TEMPLATES", "KL$IM_COLUMNS",
             "KL$COL_STATS", "KL$HISTOGRAMS", "KL$TYPES", "KL$TYPE_ATTRS", "KL$COLL_TYPES", "KL$TYPE_METHODS",
             "KL$METHOD_PARAMS", "KL$METHOD_RESULTS", "KL$NESTED_TABLES", "KL$OBJECT_ROWS", "KL$REFS",
             "KL$REFRESH_CHILDREN", "KL$IOT", "KL$CLUSTERS", "KL$CLU_COLUMNS", "KL$INDEXTYPES", "KL$DOMAIN_INDEXES",
             "KL$MVIEW_LOGS", "KL$RECYCLEBIN", "KL$IND_STATS", "KL$JAVA" }) {
        execSql(
            m_db, QStringLiteral("DELETE FROM %1 WHERE OBJECT_ID = %2").arg(QString::fromLatin1(table)).arg(objectId));
    }
    execSql(m_db,
        QStringLiteral("DELETE FROM KL$IND_COLUMNS WHERE INDEX_ID = %1; DELETE FROM KL$IND_EXPRESSIONS WHERE "
                       "INDEX_ID = %1; DELETE FROM KL$DEPENDENCIES WHERE "
                       "OBJECT_ID = %1 OR REFERENCED_ID = %1; DELETE FROM KL$OBJECTS WHERE OBJECT_ID = %1")
            .arg(objectId));
}

void DdlExecutor::dropTable(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const auto [owner, name] = ownerAndName(parts);
    const bool cascade = in.acceptWords({ "CASCADE", "CONSTRAINTS" });
    const bool purge = in.acceptWord(u"PURGE");
    in.expectEnd();
    const qint64 id = findObject(owner, name, QStringLiteral("TABLE"));
    if (id == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY TABLE"));
    if (findObject(owner, name, QStringLiteral("MATERIALIZED VIEW")) != 0)
        raise(ora::kUseDropMaterializedView, { owner, name });
    refuseRecycleBinObject(id);
    refuseDroppingLogTable(id, owner, name);
    if (!purge && recycleBinOn() && canMoveToRecycleBin(id, owner))
        moveToRecycleBin(id, cascade);
    else
        dropTableById(id, cascade);
}

void DdlExecutor::dropTableById(qint64 id, bool cascade, const QSet<qint64>& droppedWith)
{
    refuseDroppingReferenceParent(id, droppedWith);
    const std::vector<qint64> childTables = dropReferencingKeys(id, cascade, droppedWith);
    dropMaterializedViewLogOf(id);
    dropObject(id);
    for (qint64 child : childTables)
        rebuildTable(child);
}

std::vector<qint64> DdlExecutor::dropReferencingKeys(qint64 id, bool cascade, const QSet<qint64>& droppedWith)
{
    Statement referencing(m_db,
        QStringLiteral("SELECT C.CON_ID, C.TABLE_ID FROM KL$CONSTRAINTS C JOIN KL$CONSTRAINTS P ON P.CON_ID = "
                       "C.R_CON_ID WHERE P.TABLE_ID = ?1 AND C.TABLE_ID <> ?1"));
    referencing.bindAll(id);
    std::vector<std::pair<qint64, qint64>> foreign;
    while (referencing.step())
        foreign.emplace_back(referencing.integer(0), referencing.integer(1));
    if (!cascade
        && std::any_of(foreign.begin(), foreign.end(), [&](const auto& f) { return !droppedWith.contains(f.second); }))
        raise(ora::kKeysReferencedByForeignKeys);
    std::vector<qint64> childTables;
    for (const auto& [conId, childTable] : foreign) {
        execSql(m_db,
            QStringLiteral("DELETE FROM KL$CONS_COLUMNS WHERE CON_ID = %1; DELETE FROM KL$CONSTRAINTS WHERE "
                           "CON_ID = %1")
                .arg(conId));
        childTables.push_back(childTable);
    }
    return childTables;
}

void DdlExecutor::truncateTable(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    // The rows a materialized view log holds stay unless PURGE says otherwise; the truncation itself is not logged.
    const bool purgeLog = in.acceptWords({ "PURGE", "MATERIALIZED", "VIEW", "LOG" });
    if (!purgeLog)
        in.acceptWords({ "PRESERVE", "MATERIALIZED", "VIEW", "LOG" });
    skipPhysicalClauses(in);
    const auto [owner, name] = ownerAndName(parts);
    const qint64 id = findObject(owner, name, QStringLiteral("TABLE"));
    if (id == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY TABLE"));
    Statement clustered(m_db, QStringLiteral("SELECT 1 FROM KL$CLU_COLUMNS WHERE OBJECT_ID = ?1"));
    clustered.bindAll(id);
    if (clustered.step())
        raise(ora::kTruncateClusteredTable);
    Statement referenced(m_db,
        QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS C JOIN KL$CONSTRAINTS P ON P.CON_ID = C.R_CON_ID WHERE P.TABLE_ID "
                       "= ?1 AND C.TABLE_ID <> ?1 AND C.STATUS = 'ENABLED'"));
    referenced.bindAll(id);
    if (referenced.step())
        raise(ora::kKeysReferencedByEnabledForeignKeys);
    execSql(m_db, QStringLiteral("DELETE FROM %1").arg(quoteName(storageOf(id))));
    if (purgeLog)
        MaterializedViewLogPurge(m_db).purgeAll(id);
    MaterializedViewStaleness(m_db).markChanged(id);
    touch(id);
}

void DdlExecutor::analyze(TokenStream& in)
{
    in.expectWord(u"TABLE");
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const std::optional<ObjectRef> table = Catalog(m_db).findObject(owner, name);
    if (!table || table->type != u"TABLE")
        raise(ora::kTableOrViewDoesNotExist);
    if (owner != m_state.who.user)
        requirePrivilege(owner, QString(), QStringLiteral("ANALYZE ANY"));
    const bool partition = in.peekWord(u"PARTITION");
    // A partition or subpartition named: its statistics only, not the table's.
    StatisticsScope scope;
    if (partition || in.peekWord(u"SUBPARTITION")) {
        in.take();
        in.expectSymbol(u"(");
        scope.partition = in.expectName(ora::kInvalidPartitionName);
        in.expectSymbol(u")");
        const auto scheme = PartitionScheme::load(m_db, table->id);
        if (!scheme)
            raise(ora::kObjectIsNotPartitioned);
        if (partition ? scheme->indexOf(scope.partition) < 0 : !scheme->subIndexOf(scope.partition))
            raise(partition ? ora::kPartitionDoesNotExist : ora::kSubpartitionDoesNotExist);
        scope.table = false;
        scope.partitions = partition;
    }
    OptimizerStatistics statistics(m_db);
    if (in.acceptWords({ "DELETE", "STATISTICS" })) {
        in.expectEnd();
        return statistics.remove(*table, scope);
    }
    // Statistics are always computed over every row they count: a sample or a FOR clause changes nothing.
    const bool compute = in.acceptWords({ "COMPUTE", "STATISTICS" }) || in.acceptWords({ "ESTIMATE", "STATISTICS" });
    while (!in.atEnd())
        in.take();
    if (compute)
        statistics.gather(*table, scope);
}

// ---- indexes, views, sequences, synonyms, comments -----------------------------------------------------------------

void DdlExecutor::createIndex(TokenStream& in, bool unique, bool bitmap)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectWord(u"ON");
    if (in.acceptWord(u"CLUSTER"))
        return createClusterIndex(in, owner, name, unique, bitmap);
    const QStringList tableParts = parser.parseDottedName();
    const auto tableOwner = ownerAndName(tableParts).first;
    const qint64 table = findObject(tableOwner, ownerAndName(tableParts).second, QStringLiteral("TABLE"));
    if (table == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requireIndexPrivilege(owner, tableOwner);
    in.expectSymbol(u"(");
    QStringList columns;
    QHash<int, QString> expressions; // by the position of their index column
    do {
        QString column;
        const bool plain = in.peek().isName()
            && (in.peekSymbol(u",", 1) || in.peekSymbol(u")", 1) || in.peekWord(u"ASC", 1) || in.peekWord(u"DESC", 1));
        if (plain) {
            column = in.expectName();
            Statement has(m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
            has.bindAll(table, column);
            if (!has.step())
                raise(ora::kInvalidIdentifier, { column });
        } else {
            // A function-based index: its expression is kept as Oracle shows it, in a hidden column's place.
            const qsizetype start = in.peek().pos;
            parser.parseExpr();
            const QString expression = indexExpressionText(in.source(start, in.previousEnd()).trimmed(), table);
            translateExpression(expression, table);
            Statement next(
                m_db, QStringLiteral("SELECT IFNULL(MAX(COLUMN_ID), 0) FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
            next.bindAll(table);
            next.step();
            column = QStringLiteral("SYS_NC%1$").arg(next.integer(0) + expressions.size() + 1, 5, 10, QLatin1Char('0'));
            expressions.insert(int(columns.size()) + 1, expression);
        }
        if (in.acceptWord(u"DESC"))
            column += QStringLiteral(" DESC");
        else
            in.acceptWord(u"ASC");
        columns.append(column);
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    IndexPartitioning partitioning;
    std::optional<DomainIndex> domain;
    PhysicalAttributes attributes = readPhysicalClauses(in, false,
        [&](TokenStream& t) { return readIndexPartitioning(t, partitioning) || readDomainIndexClause(t, domain); });
    if (domain) {
        if (partitioning.local || partitioning.global)
            raiseUnimplemented(QStringLiteral("partitioned domain indexes"));
        checkDomainIndex(*domain, table, columns, !unique && !bitmap && expressions.isEmpty());
    }
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    addIndex(table, owner, name, columns, unique, false, expressions);
    QString type = bitmap                    ? QStringLiteral("BITMAP")
        : attributes.reverse.value_or(false) ? QStringLiteral("NORMAL/REV")
                                             : QStringLiteral("NORMAL");
    if (!expressions.isEmpty())
        type = QStringLiteral("FUNCTION-BASED ") + type;
    const qint64 indexId = findObject(owner, name, QStringLiteral("INDEX"));
    storeIndexAttributes(m_db, indexId, attributes, domain ? QStringLiteral("DOMAIN") : type);
    storeIndexPartitioning(indexId, table, unique, bitmap, partitioning);
    if (domain) {
        storeDomainIndex(indexId, *domain);
        return;
    }
    IndexShape shape { {}, unique, bitmap,
        partitioning.local        ? QStringLiteral("LOCAL")
            : partitioning.global ? QStringLiteral("GLOBAL ") + partitioning.global->method
                                  : QString() };
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const bool descending = columns[i].endsWith(QStringLiteral(" DESC"));
        const QString key = expressions.value(int(i) + 1, descending ? columns[i].chopped(5) : columns[i]);
        shape.keys.append(key + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    }
    refuseIndexedColumnList(table, indexId, shape);
}

void DdlExecutor::dropIndex(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    skipPhysicalClauses(in);
    const qint64 id = findObject(owner, name, QStringLiteral("INDEX"));
    if (id == 0)
        raise(ora::kSpecifiedIndexDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("DROP ANY INDEX"));
    Statement used(m_db, QStringLiteral("SELECT 1 FROM KL$CONSTRAINTS WHERE INDEX_ID = ?1"));
    used.bindAll(id);
    if (used.step())
        raise(ora::kCannotDropIndexOfKey);
    dropObject(id);
}

Translation DdlExecutor::translateForOwner(const QString& owner, const Select& select, const QString& sql)
{
    Catalog catalog(m_db);
    const auto translator = [&](const SessionIdentity& who) {
        Translator t(catalog, who, sql);
        t.setViewCompiler([this](qint64 viewId) { return compileInvalidView(viewId); });
        t.runCodeAs(owner);
        return t;
    };
    const auto translatesFor = [&](const SessionIdentity& who) {
        try {
            translator(who).translate(select);
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    };
    try {
        return translator(catalog.ownerRights(owner)).translate(select);
    } catch (const DatabaseError& e) {
        SessionIdentity session = m_state.who;
        session.schema = owner;
        if (e.code() != ora::kTableOrViewDoesNotExist || !translatesFor(session))
            throw;
    }
    raise(ora::kInsufficientPrivileges);
}

void DdlExecutor::requireGrantOptionOfViewBases(const ObjectRef& view, const QString& privilege) const
{
    if (view.owner == u"SYS")
        return;
    const QString needed = privilege == u"READ" ? QStringLiteral("SELECT") : privilege;
    // The dictionary's objects granted to PUBLIC may be passed on, as the dictionary grants them WITH GRANT OPTION.
    Statement bases(m_db,
        QStringLiteral(
            "SELECT O.OWNER, O.OBJECT_NAME FROM KL$DEPENDENCIES D JOIN KL$OBJECTS O ON O.OBJECT_ID = D.REFERENCED_ID "
            "WHERE D.OBJECT_ID = ?1 AND O.OWNER <> ?2 AND NOT EXISTS (SELECT 1 FROM KL$TABPRIVS P WHERE P.OBJECT_ID = "
            "O.OBJECT_ID AND P.PRIVILEGE = CASE WHEN O.OBJECT_TYPE IN ('FUNCTION', 'PROCEDURE', 'PACKAGE', 'TYPE') "
            "THEN 'EXECUTE' ELSE ?3 END AND ((P.GRANTEE = ?2 AND P.GRANTABLE = 'YES') OR (P.GRANTEE = 'PUBLIC' AND "
            "O.OWNER = 'SYS'))) AND NOT EXISTS (SELECT 1 FROM KL$SYSPRIVS S WHERE S.GRANTEE = ?2 AND S.PRIVILEGE = ?3 "
            "|| ' ANY TABLE' AND S.ADMIN_OPTION = 'YES')"));
    bases.bindAll(view.id, view.owner, needed);
    if (bases.step())
        raise(ora::kGrantOptionDoesNotExist, { bases.text(0) + u'.' + bases.text(1) });
}

void DdlExecutor::createView(TokenStream& in, bool orReplace, bool force)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE VIEW"), QStringLiteral("CREATE ANY VIEW"));
    QStringList aliases;
    std::optional<ObjectTable> objectView;
    if (in.acceptWord(u"OF")) {
        objectView = readObjectView(in, parser, aliases);
    } else if (in.acceptSymbol(u"(")) {
        do
            aliases.append(in.expectName());
        while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    in.expectWord(u"AS");
    const qsizetype textStart = in.peek().pos;
    auto select = parser.parseSelect();
    const QString text = in.source(textStart, in.previousEnd());
    // WITH READ ONLY and WITH CHECK OPTION are constraints of the view (types O and V).
    QString viewConstraint;
    QString viewConstraintName;
    if (in.acceptWords({ "WITH", "READ", "ONLY" }))
        viewConstraint = QStringLiteral("O");
    else if (in.acceptWords({ "WITH", "CHECK", "OPTION" }))
        viewConstraint = QStringLiteral("V");
    if (!viewConstraint.isEmpty() && in.acceptWord(u"CONSTRAINT"))
        viewConstraintName = in.expectName();
    const bool readOnly = viewConstraint == u"O";
    in.expectEnd();
    qint64 existing = findObject(owner, name, QStringLiteral("VIEW"));
    if (existing && !orReplace)
        raise(ora::kNameAlreadyUsed);
    QString created;
    std::vector<qint64> dependants;
    if (existing) {
        Statement c(m_db, QStringLiteral("SELECT CREATED FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        c.bindAll(existing);
        c.step();
        created = c.text(0);
        dependants = dependantsOf(existing);
        dropObject(existing);
    }
    const QString storage = freeStorageName(owner, name);
    // FORCE: a query that names what is not there still makes the view, which stands with its error until it compiles.
    std::optional<StoredViewQuery> query;
    std::optional<platform::db::DatabaseError> error;
    try {
        query = storeViewQuery(owner, storage, in, *select, textStart, aliases, true);
    } catch (const DatabaseError& e) {
        if (!force || e.code() == ora::kInvalidNumberOfColumnNames || e.code() == ora::kBindVariablesNotAllowedForDdl)
            throw;
        error = e;
    }
    const qint64 id = addObject(owner, name, QStringLiteral("VIEW"), 1, storage);
    if (objectView)
        storeObjectTable(id, *objectView);
    if (!created.isEmpty()) {
        Statement c(m_db, QStringLiteral("UPDATE KL$OBJECTS SET CREATED = ?1 WHERE OBJECT_ID = ?2"));
        c.bindAll(created, id);
        c.exec();
    }
    for (const qint64 dependant : dependants)
        addDependency(dependant, id);
    Statement v(m_db, QStringLiteral("INSERT INTO KL$VIEWS(OBJECT_ID, TEXT, READ_ONLY) VALUES (?1, ?2, ?3)"));
    v.bindAll(id, text, readOnly ? QStringLiteral("Y") : QStringLiteral("N"));
    v.exec();
    if (!viewConstraint.isEmpty()) {
        const bool generated = viewConstraintName.isEmpty();
        Statement con(m_db,
            QStringLiteral("INSERT INTO KL$CONSTRAINTS(OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_ID, GENERATED, "
                           "LAST_CHANGE) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        con.bindAll(owner, generated ? newConstraintName() : viewConstraintName, viewConstraint, id,
            generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"), now());
        try {
            con.exec();
        } catch (const SqliteError&) {
            raise(ora::kConstraintNameAlreadyUsed);
        }
    }
    if (error) {
        markViewInvalid(id, *error, aliases);
        return;
    }
    recordViewQuery(id, *query);
    if (objectView) {
        // A replaced superview keeps its subviews, the view it is under keeps it.
        Statement subviews(m_db, QStringLiteral("UPDATE KL$OBJECT_ROWS SET SUPERVIEW_ID = ?1 WHERE SUPERVIEW_ID = ?2"));
        subviews.bindAll(id, existing);
        subviews.exec();
        const bool hasSubviews = sqlite3_changes(m_db) > 0;
        if (objectView->superviewId != 0)
            addDependency(id, objectView->superviewId);
        if (objectView->superviewId != 0 || hasSubviews)
            rebuildViewHierarchy(id);
    }
}

// SQLite keeps a view's text without resolving its names; compiling a read of the view finds a column that names
// nothing, which is ORA-00904 at its place in the view's text.
void DdlExecutor::refuseUnknownViewColumn(const TokenStream& in, const QString& storage, qsizetype textStart)
{
    static const QString unknown = QStringLiteral("no such column: ");
    try {
        Statement(m_db, QStringLiteral("SELECT * FROM %1").arg(quoteName(storage)));
    } catch (const SqliteError& e) {
        if (!e.message.startsWith(unknown))
            throw;
        const QString path = e.message.mid(unknown.size());
        DatabaseError error(ora::kInvalidIdentifier, oraText(ora::kInvalidIdentifier, { quotedPath(path.toUpper()) }));
        const QString column = path.section(u'.', -1);
        for (const Token& token : tokenize(in.sql())) {
            if (token.pos >= textStart && token.isName() && token.text.compare(column, Qt::CaseInsensitive) == 0) {
                error.setOffset(token.pos);
                break;
            }
        }
        throw error;
    }
}

void DdlExecutor::dropView(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.acceptWords({ "CASCADE", "CONSTRAINTS" });
    in.expectEnd();
    const qint64 id = findObject(owner, name, QStringLiteral("VIEW"));
    if (id == 0)
        raise(ora::kTableOrViewDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE VIEW"), QStringLiteral("DROP ANY VIEW"));
    Statement super(m_db, QStringLiteral("SELECT SUPERVIEW_ID FROM KL$OBJECT_ROWS WHERE OBJECT_ID = ?1"));
    super.bindAll(id);
    const qint64 superviewId = super.step() && !super.value(0).isNull() ? super.integer(0) : 0;
    super = Statement();
    dropObject(id);
    if (superviewId != 0)
        rebuildViewHierarchy(superviewId);
}

void DdlExecutor::createSequence(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE SEQUENCE"), QStringLiteral("CREATE ANY SEQUENCE"));
    const SequenceOptions options = parseSequenceOptions(in);
    if (!in.atEnd())
        in.fail(ora::kSqlCommandNotProperlyEnded);
    if (options.startWithLimit || options.restart)
        raise(ora::kMissingOrInvalidOption);
    insertSequence(owner, name, options);
}

DdlExecutor::SequenceOptions DdlExecutor::parseSequenceOptions(TokenStream& in)
{
    SequenceOptions o;
    auto number = [&] {
        const bool negative = in.acceptSymbol(u"-");
        if (in.peek().type != TokenType::Number)
            in.fail(ora::kMissingOrInvalidOption);
        const qint64 v = in.take().text.toLongLong();
        return negative ? -v : v;
    };
    while (!in.atEnd() && !in.peekSymbol(u")")) {
        if (in.acceptWords({ "INCREMENT", "BY" }))
            o.increment = number();
        else if (in.acceptWord(u"RESTART"))
            o.restart = true;
        else if (in.acceptWords({ "START", "WITH", "LIMIT", "VALUE" }))
            o.startWithLimit = true;
        else if (in.acceptWords({ "START", "WITH" }))
            o.start = number();
        else if (in.acceptWord(u"MINVALUE"))
            o.minValue = sequenceBound(in);
        else if (in.acceptWord(u"MAXVALUE"))
            o.maxValue = sequenceBound(in);
        else if (in.acceptWord(u"NOMINVALUE") || in.acceptWord(u"NOMAXVALUE")) {
        } else if (in.acceptWord(u"SCALE") || in.acceptWord(u"SESSION")) {
            raiseUnimplemented(QStringLiteral("scalable and session sequences"));
        } else if (in.acceptWord(u"KEEP") || in.acceptWord(u"NOKEEP") || in.acceptWord(u"NOSCALE")
            || in.acceptWord(u"GLOBAL") || in.acceptWord(u"NOSHARD")) {
            // What every sequence here is: global, unscaled, and not replayed.
        } else if (in.acceptWord(u"CYCLE"))
            o.cycle = true;
        else if (in.acceptWord(u"NOCYCLE"))
            o.cycle = false;
        else if (in.acceptWord(u"CACHE"))
            o.cache = cacheSize(number());
        else if (in.acceptWord(u"NOCACHE"))
            o.cache = 0;
        else if (in.acceptWord(u"ORDER"))
            o.order = true;
        else if (in.acceptWord(u"NOORDER"))
            o.order = false;
        else
            break;
    }
    if (o.increment == 0)
        raise(ora::kIncrementMustNotBeZero);
    return o;
}

qint64 DdlExecutor::insertSequence(const QString& owner, const QString& name, const SequenceOptions& o)
{
    const qint64 increment = o.increment.value_or(1);
    const qint64 minV = o.minValue.value_or(increment > 0 ? 1 : -999999999999999999LL);
    const QVariant maxV = o.maxValue || increment < 0 ? QVariant(o.maxValue.value_or(-1)) : QVariant(maxValueText({}));
    const qint64 first = o.start.value_or(increment > 0 ? minV : maxV.toLongLong());
    // A cycling sequence caches fewer numbers than one cycle gives.
    const double cycleLength = std::ceil((maxV.toString().toDouble() - double(minV)) / std::abs(double(increment)));
    if (o.cycle.value_or(false) && double(o.cache.value_or(20)) >= cycleLength)
        raise(ora::kCacheNotLessThanCycle);
    const qint64 id = addObject(owner, name, QStringLiteral("SEQUENCE"), 1, QString());
    Statement s(m_db,
        QStringLiteral(
            "INSERT INTO KL$SEQUENCES(OBJECT_ID, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, "
            "CACHE_SIZE, LAST_NUMBER) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    s.bindAll(id, QString::number(minV), maxV.toString(), increment,
        o.cycle.value_or(false) ? QStringLiteral("Y") : QStringLiteral("N"),
        o.order.value_or(false) ? QStringLiteral("Y") : QStringLiteral("N"), o.cache.value_or(20), first);
    s.exec();
    // The number may have named a sequence before.
    m_database.restartSequence(id);
    return id;
}

void DdlExecutor::alterSequence(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, QStringLiteral("SEQUENCE"));
    if (id == 0)
        raise(ora::kSequenceDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE SEQUENCE"), QStringLiteral("ALTER ANY SEQUENCE"));
    if (numbersIdentity(id))
        raise(ora::kCannotAlterSystemSequence);
    auto number = [&] {
        const bool negative = in.acceptSymbol(u"-");
        const qint64 v = in.take().text.toLongLong();
        return negative ? -v : v;
    };
    auto set = [&](const QString& column, const QVariant& value) {
        Statement s(m_db, QStringLiteral("UPDATE KL$SEQUENCES SET %1 = ?1 WHERE OBJECT_ID = ?2").arg(column));
        s.bindAll(value, id);
        s.exec();
    };
    bool restarted = false;
    while (!in.atEnd()) {
        if (in.acceptWords({ "INCREMENT", "BY" }))
            set(QStringLiteral("INCREMENT_BY"), number());
        else if (in.acceptWord(u"MINVALUE"))
            set(QStringLiteral("MIN_VALUE"), QString::number(sequenceBound(in).value_or(-999999999999999999LL)));
        else if (in.acceptWord(u"MAXVALUE"))
            set(QStringLiteral("MAX_VALUE"), maxValueText(sequenceBound(in)));
        else if (in.acceptWord(u"CYCLE"))
            set(QStringLiteral("CYCLE_FLAG"), QStringLiteral("Y"));
        else if (in.acceptWord(u"NOCYCLE"))
            set(QStringLiteral("CYCLE_FLAG"), QStringLiteral("N"));
        else if (in.acceptWord(u"CACHE"))
            set(QStringLiteral("CACHE_SIZE"), cacheSize(number()));
        else if (in.acceptWord(u"NOCACHE"))
            set(QStringLiteral("CACHE_SIZE"), 0);
        else if (in.acceptWord(u"ORDER"))
            set(QStringLiteral("ORDER_FLAG"), QStringLiteral("Y"));
        else if (in.acceptWord(u"NOORDER"))
            set(QStringLiteral("ORDER_FLAG"), QStringLiteral("N"));
        else if (in.acceptWords({ "RESTART", "START", "WITH" }) || in.acceptWords({ "RESTART" })) {
            set(QStringLiteral("LAST_NUMBER"), in.atEnd() ? QVariant(1) : QVariant(number()));
            restarted = true;
        } else if (in.acceptWord(u"NOMINVALUE") || in.acceptWord(u"NOMAXVALUE")) {
        } else
            in.fail(ora::kSqlCommandNotProperlyEnded);
    }
    if (restarted)
        m_database.restartSequence(id);
    else
        m_database.forgetSequence(id);
    touch(id);
}

void DdlExecutor::dropSequence(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    in.expectEnd();
    const qint64 id = findObject(owner, name, QStringLiteral("SEQUENCE"));
    if (id == 0)
        raise(ora::kSequenceDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE SEQUENCE"), QStringLiteral("DROP ANY SEQUENCE"));
    if (numbersIdentity(id))
        raise(ora::kCannotDropSystemSequence);
    dropObject(id);
}

// Whether a sequence is the one an identity column takes its numbers from, which goes only with its table.
bool DdlExecutor::numbersIdentity(qint64 sequenceId)
{
    Statement identity(m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE IDENTITY_SEQUENCE = ?1"));
    identity.bindAll(sequenceId);
    return identity.step();
}

void DdlExecutor::createSynonym(TokenStream& in, bool orReplace, bool isPublic)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : ownerAndName(parts).first;
    const QString name = parts.last();
    if (isPublic)
        requirePrivilege(QString(), QString(), QStringLiteral("CREATE PUBLIC SYNONYM"));
    else
        requirePrivilege(owner, QStringLiteral("CREATE SYNONYM"), QStringLiteral("CREATE ANY SYNONYM"));
    in.expectWord(u"FOR");
    const QStringList target = parser.parseDottedName();
    QString link;
    if (in.acceptSymbol(u"@"))
        link = parser.parseDottedName().join(u'.');
    in.expectEnd();
    if (const qint64 existing = findObject(owner, name, QStringLiteral("SYNONYM"))) {
        if (!orReplace)
            raise(ora::kNameAlreadyUsed);
        dropObject(existing);
    }
    const auto [targetOwner, targetName]
        = target.size() >= 2 ? std::pair(target[0], target[1]) : std::pair(m_state.who.schema, target[0]);
    const qint64 id = addObject(owner, name, QStringLiteral("SYNONYM"), 1, QString());
    Statement s(m_db,
        QStringLiteral("INSERT INTO KL$SYNONYMS(OBJECT_ID, TABLE_OWNER, TABLE_NAME, DB_LINK) VALUES (?1, ?2, ?3, ?4)"));
    s.bindAll(id, targetOwner, targetName, link.isEmpty() ? QVariant() : QVariant(link));
    s.exec();
}

void DdlExecutor::dropSynonym(TokenStream& in, bool isPublic)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    in.acceptWord(u"FORCE");
    in.expectEnd();
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : ownerAndName(parts).first;
    const qint64 id = findObject(owner, parts.last(), QStringLiteral("SYNONYM"));
    if (id == 0)
        raise(isPublic ? ora::kPublicSynonymDoesNotExist : ora::kPrivateSynonymDoesNotExist);
    if (isPublic)
        requirePrivilege(QString(), QString(), QStringLiteral("DROP PUBLIC SYNONYM"));
    else
        requirePrivilege(owner, QStringLiteral("CREATE SYNONYM"), QStringLiteral("DROP ANY SYNONYM"));
    dropObject(id);
}

void DdlExecutor::comment(TokenStream& in)
{
    in.expectWord(u"ON");
    const bool onColumn = in.acceptWord(u"COLUMN");
    if (!onColumn && !in.acceptWord(u"TABLE") && !in.acceptWords({ "MATERIALIZED", "VIEW" }))
        in.fail(ora::kMissingKeyword);
    QueryParser parser(in);
    QStringList parts = parser.parseDottedName();
    QString column;
    if (onColumn) {
        if (parts.size() < 2)
            raise(ora::kInvalidIdentifier, { parts.join(u'.') });
        column = parts.takeLast();
    }
    in.expectWord(u"IS");
    if (in.peek().type != TokenType::String)
        raise(ora::kStringLiteralRequired);
    const QString text = in.take().text;
    in.expectEnd();
    Catalog catalog(m_db);
    const ObjectRef object = catalog.resolve(parts, m_state.who, QStringLiteral("SELECT"));
    if (object.owner != m_state.who.user
        && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("COMMENT ANY TABLE"), object.owner))
        raise(ora::kInsufficientPrivileges);
    if (onColumn) {
        Statement has(m_db, QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
        has.bindAll(object.id, column);
        if (!has.step())
            raise(ora::kInvalidIdentifier, { column });
    }
    Statement s(m_db,
        QStringLiteral("INSERT OR REPLACE INTO KL$COMMENTS(OBJECT_ID, COLUMN_NAME, COMMENTS) VALUES (?1, ?2, ?3)"));
    s.bindAll(object.id, column, text.isEmpty() ? QVariant() : QVariant(text));
    s.exec();
}

namespace {

// One privilege of a GRANT or REVOKE: its words joined by blanks, and the columns it is granted on, if any.
struct PrivilegeItem
{
    QString name;
    QStringList columns;
};

// Reads "priv [(column [, column ...])] [, priv ...]" up to ON / TO / FROM.
std::vector<PrivilegeItem> readPrivileges(TokenStream& in)
{
    std::vector<PrivilegeItem> privileges;
    PrivilegeItem current;
    const auto finish = [&] {
        if (current.name.isEmpty())
            raise(ora::kMissingOrInvalidPrivilege);
        privileges.push_back(std::exchange(current, {}));
    };
    while (!in.atEnd() && !in.peekWord(u"ON") && !in.peekWord(u"TO") && !in.peekWord(u"FROM")) {
        if (in.acceptSymbol(u",")) {
            finish();
            continue;
        }
        if (in.acceptSymbol(u"(")) {
            if (current.name.isEmpty() || !current.columns.isEmpty())
                raise(ora::kMissingOrInvalidPrivilege);
            do
                current.columns.append(in.expectName());
            while (in.acceptSymbol(u","));
            in.expectSymbol(u")");
            continue;
        }
        const Token& t = in.take();
        if (!t.isName() || !current.columns.isEmpty())
            raise(ora::kMissingOrInvalidPrivilege);
        current.name += (current.name.isEmpty() ? QString() : QStringLiteral(" ")) + t.text;
    }
    finish();
    return privileges;
}

QStringList readGrantees(TokenStream& in)
{
    QStringList grantees;
    do
        grantees.append(in.expectName(ora::kMissingOrInvalidUsername));
    while (in.acceptSymbol(u","));
    return grantees;
}

} // namespace

// The object after ON: DIRECTORY d, JAVA {SOURCE | RESOURCE} [s.]name, or [s.]name (a Java class among them).
ObjectRef DdlExecutor::privilegeObject(TokenStream& in)
{
    if (in.acceptWord(u"DIRECTORY"))
        return directory(in.expectName());
    const bool java = in.peekWord(u"JAVA") && (in.peekWord(u"SOURCE", 1) || in.peekWord(u"RESOURCE", 1));
    if (java) {
        in.take();
        in.take();
    }
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    std::optional<ObjectRef> found;
    if (!java)
        found = Catalog(m_db).findObject(owner, name);
    if (!found)
        found = findJavaObject(owner, name);
    if (!found)
        raise(ora::kTableOrViewDoesNotExist);
    return *found;
}

void DdlExecutor::grant(TokenStream& in)
{
    const std::vector<PrivilegeItem> privileges = readPrivileges(in);
    const bool onObject = in.acceptWord(u"ON");
    const ObjectRef object = onObject ? privilegeObject(in) : ObjectRef {};
    in.expectWord(u"TO");
    const QStringList grantees = readGrantees(in);
    const bool withOption
        = in.acceptWords({ "WITH", "ADMIN", "OPTION" }) || in.acceptWords({ "WITH", "GRANT", "OPTION" });
    in.expectEnd();
    for (const QString& grantee : grantees) {
        Statement exists(m_db, QStringLiteral("SELECT TYPE FROM KL$USERS WHERE NAME = ?1"));
        exists.bindAll(grantee);
        if (!exists.step())
            raise(ora::kUserOrRoleDoesNotExist, { grantee });
    }
    if (onObject) {
        std::vector<PrivilegeItem> expanded;
        for (const PrivilegeItem& p : privileges) {
            if (p.name != u"ALL" && p.name != u"ALL PRIVILEGES") {
                expanded.push_back(p);
                continue;
            }
            const QStringList all = object.type == u"SEQUENCE" ? QStringList { "ALTER", "SELECT" }
                : object.type == u"VIEW"                       ? QStringList { "DELETE", "INSERT", "SELECT", "UPDATE" }
                : object.type == u"TABLE"                      ? tablePrivileges()
                : object.type == u"DIRECTORY"                  ? QStringList { "EXECUTE", "READ", "WRITE" }
                                                               : QStringList { "EXECUTE" };
            for (const QString& name : all)
                expanded.push_back({ name, {} });
        }
        for (const PrivilegeItem& p : expanded)
            grantObjectPrivilege(object, p.name, p.columns, grantees, withOption);
        return;
    }
    for (const PrivilegeItem& item : privileges) {
        if (!item.columns.isEmpty())
            raise(ora::kMissingOnKeyword);
        const QString& p = item.name;
        Statement role(m_db, QStringLiteral("SELECT 1 FROM KL$USERS WHERE NAME = ?1 AND TYPE = 'ROLE'"));
        role.bindAll(p);
        const bool isRole = role.step();
        if (isRole) {
            Statement admin(m_db,
                QStringLiteral(
                    "SELECT 1 FROM KL$ROLEPRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2 AND ADMIN_OPTION = 'YES'"));
            admin.bindAll(m_state.who.user, p);
            if (!admin.step() && !m_state.who.hasPrivilege(QStringLiteral("GRANT ANY ROLE")))
                raise(ora::kAdminOptionNotGranted, { p });
        } else {
            Statement known(m_db, QStringLiteral("SELECT 1 FROM KL$SYSPRIVS WHERE GRANTEE = 'DBA' AND PRIVILEGE = ?1"));
            known.bindAll(p);
            if (!known.step() && p != u"SYSDBA" && p != u"SYSOPER")
                raise(ora::kMissingOrInvalidPrivilege);
            Statement admin(m_db,
                QStringLiteral(
                    "SELECT 1 FROM KL$SYSPRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2 AND ADMIN_OPTION = 'YES'"));
            admin.bindAll(m_state.who.user, p);
            if (!admin.step() && !m_state.who.hasPrivilege(QStringLiteral("GRANT ANY PRIVILEGE")))
                raise(ora::kInsufficientPrivileges);
        }
        for (const QString& grantee : grantees) {
            if (isRole) {
                grantRole(grantee, p, withOption);
                continue;
            }
            Statement s(m_db,
                QStringLiteral(
                    "INSERT OR REPLACE INTO KL$SYSPRIVS(GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES (?1, ?2, ?3)"));
            s.bindAll(grantee, p, withOption ? QStringLiteral("YES") : QStringLiteral("NO"));
            s.exec();
        }
    }
}

// An object privilege, on the whole object or on the columns given (INSERT, UPDATE and REFERENCES only, ORA-00969
// for another). Who is not the owner passes on what he holds with the grant option: the privilege on the object, or
// on each of the columns.
void DdlExecutor::grantObjectPrivilege(const ObjectRef& object, const QString& privilege, const QStringList& columns,
    const QStringList& grantees, bool withOption)
{
    static const QStringList known = { "ALTER", "DELETE", "INDEX", "INSERT", "REFERENCES", "SELECT", "UPDATE",
        "EXECUTE", "READ", "WRITE", "DEBUG", "FLASHBACK", "ON COMMIT REFRESH", "QUERY REWRITE", "UNDER" };
    if (!known.contains(privilege))
        raise(ora::kMissingOrInvalidPrivilege);
    static const QStringList byColumn = { "INSERT", "UPDATE", "REFERENCES" };
    if (!columns.isEmpty() && (!byColumn.contains(privilege) || (object.type != u"TABLE" && object.type != u"VIEW")))
        raise(ora::kMissingOnKeyword);
    if (!columns.isEmpty()) {
        const std::vector<ColumnDef> tableColumns = Catalog(m_db).columns(object.id);
        for (const QString& column : columns) {
            if (std::none_of(
                    tableColumns.begin(), tableColumns.end(), [&](const ColumnDef& c) { return c.name == column; }))
                raise(ora::kInvalidIdentifier, { column });
        }
    }
    const bool owner = object.owner == m_state.who.user;
    if (!owner
        && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("GRANT ANY OBJECT PRIVILEGE"), protectedOwner(object))) {
        Statement grantable(m_db,
            QStringLiteral("SELECT 1 FROM KL$TABPRIVS WHERE OBJECT_ID = ?1 AND GRANTEE = ?2 AND PRIVILEGE = ?3 AND "
                           "GRANTABLE = 'YES'"));
        grantable.bindAll(object.id, m_state.who.user, privilege);
        if (!grantable.step()) {
            Statement column(m_db,
                QStringLiteral("SELECT 1 FROM KL$COLPRIVS WHERE OBJECT_ID = ?1 AND GRANTEE = ?2 AND PRIVILEGE = ?3 "
                               "AND COLUMN_NAME = ?4 AND GRANTABLE = 'YES'"));
            const bool eachColumn
                = !columns.isEmpty() && std::all_of(columns.begin(), columns.end(), [&](const QString& c) {
                      column.reset();
                      column.bindAll(object.id, m_state.who.user, privilege, c);
                      return column.step();
                  });
            if (!eachColumn)
                raise(ora::kInsufficientPrivileges);
        }
    }
    static const QStringList throughView = { "SELECT", "READ", "INSERT", "UPDATE", "DELETE" };
    if (object.type == u"VIEW" && throughView.contains(privilege))
        requireGrantOptionOfViewBases(object, privilege);
    const QString grantable = withOption ? QStringLiteral("YES") : QStringLiteral("NO");
    for (const QString& grantee : grantees) {
        if (grantee == m_state.who.user)
            raise(ora::kCannotGrantToYourself);
        if (columns.isEmpty()) {
            execBound(m_db,
                QStringLiteral("INSERT OR REPLACE INTO KL$TABPRIVS(GRANTEE, OBJECT_ID, GRANTOR, PRIVILEGE, GRANTABLE) "
                               "VALUES (?1, ?2, ?3, ?4, ?5)"),
                grantee, object.id, m_state.who.user, privilege, grantable);
            continue;
        }
        for (const QString& column : columns)
            execBound(m_db,
                QStringLiteral("INSERT OR REPLACE INTO KL$COLPRIVS(GRANTEE, OBJECT_ID, COLUMN_NAME, GRANTOR, "
                               "PRIVILEGE, GRANTABLE) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                grantee, object.id, column, m_state.who.user, privilege, grantable);
    }
}

void DdlExecutor::revoke(TokenStream& in)
{
    const std::vector<PrivilegeItem> privileges = readPrivileges(in);
    const bool onObject = in.acceptWord(u"ON");
    const ObjectRef object = onObject ? privilegeObject(in) : ObjectRef {};
    in.expectWord(u"FROM");
    const QStringList grantees = readGrantees(in);
    in.acceptWords({ "CASCADE", "CONSTRAINTS" });
    in.acceptWord(u"FORCE");
    in.expectEnd();
    for (const PrivilegeItem& item : privileges) {
        if (!item.columns.isEmpty())
            raise(onObject ? ora::kRevokeOnlyFromWholeTable : ora::kMissingOnKeyword);
    }
    for (const QString& grantee : grantees) {
        for (const PrivilegeItem& item : privileges) {
            const QString& p = item.name;
            if (onObject) {
                // The privilege goes on the whole object and on each column it was granted on.
                const bool all = p == u"ALL" || p == u"ALL PRIVILEGES";
                const bool anyGrantor = m_state.who.hasAnyPrivilegeOn(
                                            QStringLiteral("GRANT ANY OBJECT PRIVILEGE"), protectedOwner(object))
                    || object.owner == m_state.who.user;
                int revoked = 0;
                for (const char* table : { "KL$TABPRIVS", "KL$COLPRIVS" }) {
                    execBound(m_db,
                        QStringLiteral("DELETE FROM %1 WHERE OBJECT_ID = ?1 AND GRANTEE = ?2 AND (?3 OR PRIVILEGE = "
                                       "?4) AND (GRANTOR = ?5 OR ?6)")
                            .arg(QLatin1String(table)),
                        object.id, grantee, all, p, m_state.who.user, anyGrantor);
                    revoked += sqlite3_changes(m_db);
                }
                if (revoked == 0)
                    raise(ora::kCannotRevokeOthersGrants);
                revokeGrantsPassedOn(object.id, grantee);
                continue;
            }
            Statement role(m_db, QStringLiteral("DELETE FROM KL$ROLEPRIVS WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2"));
            role.bindAll(grantee, p);
            role.exec();
            if (sqlite3_changes(m_db) > 0)
                continue;
            Statement sys(m_db, QStringLiteral("DELETE FROM KL$SYSPRIVS WHERE GRANTEE = ?1 AND PRIVILEGE = ?2"));
            sys.bindAll(grantee, p);
            sys.exec();
            if (sqlite3_changes(m_db) == 0)
                raise(ora::kSystemPrivilegesNotGranted, { grantee });
        }
    }
}

// What a grantee had passed on of object privileges it no longer holds with the grant option goes with them, and so
// on down the chain of grantors.
void DdlExecutor::revokeGrantsPassedOn(qint64 objectId, const QString& grantor)
{
    // A grant is kept while its grantor holds the privilege with the grant option on the object, or, for a grant on
    // a column, on that column.
    static const QString kept = QStringLiteral(
        "EXISTS (SELECT 1 FROM KL$TABPRIVS H WHERE H.OBJECT_ID = ?1 AND H.GRANTEE = ?2 AND H.PRIVILEGE = P.PRIVILEGE "
        "AND H.GRANTABLE = 'YES')");
    static const QString columnKept = kept
        + QStringLiteral(" OR EXISTS (SELECT 1 FROM KL$COLPRIVS H WHERE H.OBJECT_ID = ?1 AND H.GRANTEE = ?2 AND "
                         "H.PRIVILEGE = P.PRIVILEGE AND H.COLUMN_NAME = P.COLUMN_NAME AND H.GRANTABLE = 'YES')");
    QStringList grantors { grantor };
    while (!grantors.isEmpty()) {
        const QString from = grantors.takeFirst();
        Statement passed(m_db,
            QStringLiteral("SELECT P.GRANTEE FROM KL$TABPRIVS P WHERE P.OBJECT_ID = ?1 AND P.GRANTOR = ?2 AND NOT %1 "
                           "UNION SELECT P.GRANTEE FROM KL$COLPRIVS P WHERE P.OBJECT_ID = ?1 AND P.GRANTOR = ?2 AND "
                           "NOT (%2)")
                .arg(kept, columnKept));
        passed.bindAll(objectId, from);
        while (passed.step())
            grantors.append(passed.text(0));
        passed = Statement();
        execBound(m_db,
            QStringLiteral("DELETE FROM KL$TABPRIVS AS P WHERE P.OBJECT_ID = ?1 AND P.GRANTOR = ?2 AND NOT %1")
                .arg(kept),
            objectId, from);
        execBound(m_db,
            QStringLiteral("DELETE FROM KL$COLPRIVS AS P WHERE P.OBJECT_ID = ?1 AND P.GRANTOR = ?2 AND NOT (%1)")
                .arg(columnKept),
            objectId, from);
    }
}

// ---- stored program units -----------------------------------------------------------------------------------------

void DdlExecutor::createStoredUnit(TokenStream& in, bool orReplace, const QString& kind)
{
    QueryParser parser(in);
    const qsizetype nameStart = in.peek().pos;
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const QString privilege = kind == u"TRIGGER" ? QStringLiteral("CREATE TRIGGER")
        : kind.startsWith(u"TYPE")               ? QStringLiteral("CREATE TYPE")
                                                 : QStringLiteral("CREATE PROCEDURE");
    requirePrivilege(
        owner, privilege, privilege.section(u' ', 0, 0) + QStringLiteral(" ANY ") + privilege.section(u' ', 1));
    // The stored source starts at the unit's kind, as the dictionary shows it, with the owner left out.
    const QString source = kind + u' ' + in.sql().mid(nameStart).trimmed();
    qint64 existing = findObject(owner, name, kind);
    QString created;
    std::vector<qint64> dependants;
    if (existing) {
        // CREATE TYPE completes a type declared incomplete, which other types may already name.
        const bool completes = kind == u"TYPE" && isIncompleteType(existing);
        if (!orReplace && !completes)
            raise(ora::kNameAlreadyUsed);
        if (kind == u"TYPE" && !completes && typeHasDependants(owner, name))
            raise(ora::kTypeHasDependants);
        Statement c(m_db, QStringLiteral("SELECT CREATED FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        c.bindAll(existing);
        c.step();
        created = c.text(0);
        dependants = dependantsOf(existing);
        dropObject(existing);
    }
    qint64 id = addObject(owner, name, kind, namespaceOf(kind), QString());
    if (existing) {
        // A replaced unit keeps its number, its creation time and what depends on it.
        Statement c(m_db, QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_ID = ?1, CREATED = ?2 WHERE OBJECT_ID = ?3"));
        c.bindAll(existing, created, id);
        c.exec();
        id = existing;
        for (const qint64 dependant : dependants)
            addDependency(dependant, id);
    }
    m_storedUnit = id;
    const QStringList lines = source.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        Statement s(m_db, QStringLiteral("INSERT INTO KL$SOURCE(OBJECT_ID, LINE, TEXT) VALUES (?1, ?2, ?3)"));
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        s.bindAll(id, i + 1, i + 1 < lines.size() ? line + u'\n' : line);
        s.exec();
    }
    if (kind == u"TYPE")
        recordTypeHead(id, in, parser);
    if (kind != u"TRIGGER")
        return;
    // Trigger header: BEFORE|AFTER|INSTEAD OF <events> ON <table> [REFERENCING ...] [FOR EACH ROW] [WHEN (...)],
    // or FOR <events> ON <table> ... COMPOUND TRIGGER.
    QString timing = in.take().text;
    if (timing == u"INSTEAD") {
        in.expectWord(u"OF");
        timing = QStringLiteral("INSTEAD OF");
    }
    static const QStringList systemEvents = { "DDL", "CREATE", "ALTER", "DROP", "TRUNCATE", "RENAME", "COMMENT",
        "GRANT", "REVOKE", "ANALYZE", "AUDIT", "NOAUDIT", "LOGON", "LOGOFF", "SERVERERROR" };
    QStringList events;
    QString columns;
    while (!in.atEnd() && !in.peekWord(u"ON")) {
        const Token t = in.take();
        if (t.isWord(u"INSERT") || t.isWord(u"UPDATE") || t.isWord(u"DELETE")
            || (t.type == TokenType::Word && systemEvents.contains(t.text)))
            events.append(t.text);
        else if (t.isWord(u"OF")) {
            QStringList cols;
            do
                cols.append(in.expectName());
            while (in.acceptSymbol(u","));
            columns = cols.join(u',');
        }
    }
    in.expectWord(u"ON");
    if (in.peekWord(u"SCHEMA") || in.peekWord(u"DATABASE") || in.peekWord(u"SCHEMA", 2)) {
        storeSystemTrigger(in, id, timing, events, nameStart);
        return;
    }
    const QStringList tableParts = parser.parseDottedName();
    const auto [tableOwner, tableName] = ownerAndName(tableParts);
    // A trigger fires in the sessions of the table's owner: on another schema's table it takes CREATE ANY TRIGGER.
    if (tableOwner != m_state.who.user
        && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("CREATE ANY TRIGGER"), tableOwner))
        raise(ora::kInsufficientPrivileges);
    // INSTEAD OF triggers are for views, the others for tables.
    const bool insteadOf = timing == u"INSTEAD OF";
    const qint64 table
        = findObject(tableOwner, tableName, insteadOf ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
    if (table == 0) {
        const qint64 other
            = findObject(tableOwner, tableName, insteadOf ? QStringLiteral("TABLE") : QStringLiteral("VIEW"));
        raise(other == 0    ? ora::kTableOrViewDoesNotExist
                : insteadOf ? ora::kInsteadOfTriggerOnTable
                            : ora::kTriggerTypeNotOnViews);
    }
    QString referencing = QStringLiteral("REFERENCING NEW AS NEW OLD AS OLD");
    if (in.peekWord(u"REFERENCING")) {
        const qsizetype start = in.peek().pos;
        while (!in.atEnd() && !in.peekWord(u"FOR") && !in.peekWord(u"WHEN") && !in.peekWord(u"BEGIN")
            && !in.peekWord(u"DECLARE"))
            in.take();
        referencing = in.source(start, in.previousEnd()).simplified().toUpper();
    }
    const bool eachRow = in.acceptWords({ "FOR", "EACH", "ROW" }) || insteadOf;
    // FOLLOWS and PRECEDES stay in the description, where the order of firing is read from.
    if (in.acceptWord(u"FOLLOWS") || in.acceptWord(u"PRECEDES")) {
        do
            parser.parseDottedName();
        while (in.acceptSymbol(u","));
    }
    const bool disabled = in.acceptWord(u"DISABLE");
    if (!disabled)
        in.acceptWord(u"ENABLE");
    QString when;
    if (in.acceptWord(u"WHEN")) {
        if (!eachRow)
            raise(ora::kWhenInTableLevelTrigger);
        in.expectSymbol(u"(");
        const qsizetype start = in.peek().pos;
        parser.parseExpr();
        when = in.source(start, in.previousEnd()).trimmed();
        in.expectSymbol(u")");
    }
    const QString body = in.sql().mid(in.peek().pos).trimmed();
    // A statement's trigger has no row to read.
    if (!eachRow && timing != u"FOR") {
        for (const Token& t : tokenize(body)) {
            if (t.type == TokenType::Bind && (t.text == u"NEW" || t.text == u"OLD"))
                raise(ora::kNewOrOldInTableLevelTrigger);
        }
    }
    const QString description = in.sql().mid(nameStart, in.peek().pos - nameStart).trimmed() + u'\n';
    Statement t(m_db,
        QStringLiteral(
            "INSERT INTO KL$TRIGGERS(OBJECT_ID, TABLE_ID, TRIGGER_TYPE, TRIGGERING_EVENT, COLUMN_NAME, "
            "REFERENCING_NAMES, WHEN_CLAUSE, DESCRIPTION, TRIGGER_BODY, STATUS, BASE_OBJECT_TYPE) VALUES (?1, "
            "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    const QString level = insteadOf ? QString() : eachRow ? QStringLiteral(" EACH ROW") : QStringLiteral(" STATEMENT");
    t.bindAll(id, table, timing == u"FOR" ? QStringLiteral("COMPOUND") : timing + level,
        events.join(QStringLiteral(" OR ")), columns.isEmpty() ? QVariant() : QVariant(columns), referencing,
        when.isEmpty() ? QVariant() : QVariant(when), description, body,
        disabled ? QStringLiteral("DISABLED") : QStringLiteral("ENABLED"),
        insteadOf ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
    t.exec();
    while (!in.atEnd())
        in.take();
}

// The rest of a trigger on a schema's or the database's events: ON [schema.]SCHEMA | DATABASE, then its body.
void DdlExecutor::storeSystemTrigger(
    TokenStream& in, qint64 id, const QString& timing, const QStringList& events, qsizetype nameStart)
{
    QString schema = m_state.who.user;
    QString base = QStringLiteral("SCHEMA");
    if (in.acceptWord(u"DATABASE")) {
        base = QStringLiteral("DATABASE");
        schema = QStringLiteral("SYS");
        if (!m_state.who.hasPrivilege(QStringLiteral("ADMINISTER DATABASE TRIGGER")))
            raise(ora::kInsufficientPrivileges);
    } else if (!in.acceptWord(u"SCHEMA")) {
        schema = in.expectName();
        in.expectSymbol(u".");
        in.expectWord(u"SCHEMA");
        if (schema != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("CREATE ANY TRIGGER"), schema))
            raise(ora::kInsufficientPrivileges);
    }
    if (events.isEmpty() || (timing != u"BEFORE" && timing != u"AFTER"))
        raise(ora::kMissingOrInvalidOption);
    if (in.acceptWord(u"FOLLOWS") || in.acceptWord(u"PRECEDES")) {
        QueryParser parser(in);
        do
            parser.parseDottedName();
        while (in.acceptSymbol(u","));
    }
    const bool disabled = in.acceptWord(u"DISABLE");
    if (!disabled)
        in.acceptWord(u"ENABLE");
    const QString body = in.sql().mid(in.peek().pos).trimmed();
    const QString description = in.sql().mid(nameStart, in.peek().pos - nameStart).trimmed() + u'\n';
    Statement t(m_db,
        QStringLiteral("INSERT INTO KL$TRIGGERS(OBJECT_ID, TABLE_ID, TRIGGER_TYPE, TRIGGERING_EVENT, "
                       "REFERENCING_NAMES, DESCRIPTION, TRIGGER_BODY, STATUS, BASE_OBJECT_TYPE, SCHEMA_OWNER) "
                       "VALUES (?1, NULL, ?2, ?3, 'REFERENCING NEW AS NEW OLD AS OLD', ?4, ?5, ?6, ?7, ?8)"));
    t.bindAll(id, timing + QStringLiteral(" EVENT"), events.join(QStringLiteral(" OR ")) + u' ', description, body,
        disabled ? QStringLiteral("DISABLED") : QStringLiteral("ENABLED"), base, schema);
    t.exec();
    while (!in.atEnd())
        in.take();
}

void DdlExecutor::dropStoredUnit(TokenStream& in, const QString& kind)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const bool force = kind == u"TYPE" && in.acceptWord(u"FORCE");
    if (kind == u"TYPE" && !force)
        in.acceptWord(u"VALIDATE");
    in.expectEnd();
    const qint64 id = findObject(owner, name, kind);
    if (id == 0)
        raise(ora::kObjectDoesNotExist, { name });
    if (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(QStringLiteral("CREATE ANY PROCEDURE"), owner))
        raise(ora::kInsufficientPrivileges);
    if (kind == u"TYPE" && typeHasDependants(owner, name)) {
        if (!force)
            raise(ora::kTypeHasDependants);
        dropTypeInUse(owner, name);
    }
    if (kind == u"PACKAGE" || kind == u"TYPE") {
        if (const qint64 body = findObject(owner, name, kind + QStringLiteral(" BODY")))
            dropObject(body);
    }
    dropObject(id);
}

void DdlExecutor::alterStoredUnit(TokenStream& in, const QString& kind)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, kind);
    if (id == 0)
        raise(kind == u"TRIGGER" ? ora::kTriggerDoesNotExist : ora::kObjectDoesNotExist, { name });
    const QString alterAny
        = kind == u"TRIGGER" ? QStringLiteral("ALTER ANY TRIGGER") : QStringLiteral("ALTER ANY PROCEDURE");
    if (owner != m_state.who.user && !m_state.who.hasAnyPrivilegeOn(alterAny, owner))
        raise(ora::kInsufficientPrivileges);
    if (kind == u"TRIGGER" && (in.peekWord(u"ENABLE") || in.peekWord(u"DISABLE"))) {
        const bool enable = in.take().isWord(u"ENABLE");
        in.expectEnd();
        Statement s(m_db, QStringLiteral("UPDATE KL$TRIGGERS SET STATUS = ?1 WHERE OBJECT_ID = ?2"));
        s.bindAll(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), id);
        s.exec();
        touch(id);
        return;
    }
    if (kind == u"TYPE" && !in.peekWord(u"COMPILE")) {
        alterType(in, parser, id, owner, name);
        return;
    }
    in.expectWord(u"COMPILE", ora::kMissingOrInvalidOption);
    in.acceptWord(u"DEBUG");
    const bool body = in.acceptWord(u"BODY");
    if (!body && !in.acceptWord(u"SPECIFICATION"))
        in.acceptWord(u"PACKAGE");
    while (!in.atEnd())
        in.take(); // REUSE SETTINGS and compiler parameters
    m_storedUnit = body ? findObject(owner, name, kind + QStringLiteral(" BODY")) : id;
    if (m_storedUnit == 0)
        raise(ora::kObjectDoesNotExist, { name });
    stampDdlTime(m_storedUnit);
}

// ---- messages ------------------------------------------------------------------------------------------------------

QString DdlExecutor::foreignKeyName(sqlite3* db, qint64 tableId, bool parentSide)
{
    Statement s(db,
        parentSide
            ? QStringLiteral("SELECT C.OWNER, C.CONSTRAINT_NAME FROM KL$CONSTRAINTS C JOIN KL$CONSTRAINTS P ON "
                             "P.CON_ID = C.R_CON_ID WHERE P.TABLE_ID = ?1 AND C.STATUS = 'ENABLED' ORDER BY C.CON_ID")
            : QStringLiteral("SELECT OWNER, CONSTRAINT_NAME FROM KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND "
                             "CONSTRAINT_TYPE = 'R' AND STATUS = 'ENABLED' ORDER BY CON_ID"));
    s.bindAll(tableId);
    return s.step() ? s.text(0) + u'.' + s.text(1) : QString();
}

} // namespace platform::db::embedded
