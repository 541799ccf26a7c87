// Object and collection types: what the head of CREATE TYPE declares (its kind, attributes, method count,
// supertype, FINAL and INSTANTIABLE, a collection's element type and bound) kept in the catalog for the type views.

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <QSet>

namespace platform::db::embedded {

namespace {

// Skips to the "," or ")" that ends one item of a parenthesised list.
void skipItem(TokenStream& in)
{
    int depth = 0;
    while (!in.atEnd()) {
        if (depth == 0 && (in.peekSymbol(u",") || in.peekSymbol(u")")))
            return;
        const Token& t = in.take();
        depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
    }
}

struct InheritanceFlags
{
    bool final;
    bool instantiable;
    bool overriding;
};

// [NOT] FINAL, [NOT] INSTANTIABLE and [NOT] OVERRIDING in any order, after a type's head or before a method.
void readInheritanceFlags(TokenStream& in, InheritanceFlags& flags)
{
    for (;;) {
        const bool negated = in.acceptWord(u"NOT");
        if (in.acceptWord(u"FINAL"))
            flags.final = !negated;
        else if (in.acceptWord(u"INSTANTIABLE"))
            flags.instantiable = !negated;
        else if (in.acceptWord(u"OVERRIDING"))
            flags.overriding = !negated;
        else
            return;
    }
}

bool startsMethod(const TokenStream& in)
{
    for (const char* word :
        { "MEMBER", "STATIC", "MAP", "ORDER", "CONSTRUCTOR", "OVERRIDING", "FINAL", "INSTANTIABLE", "NOT" }) {
        if (in.peekWord(QString::fromLatin1(word)))
            return true;
    }
    return false;
}

} // namespace

DdlExecutor::TypeColumns DdlExecutor::typeColumns(const QString& declared)
{
    DdlExecutor::TypeColumns c;
    if (declared.contains(u'.')) {
        c.owner = declared.section(u'.', 0, 0);
        c.name = declared.section(u'.', 1);
        return c;
    }
    const OracleType t = describeType(declared);
    c.name = t.dataType;
    if (!t.charUsed.isEmpty()) {
        c.length = t.dataLength;
        c.charUsed = t.charUsed;
    } else if (t.dataType == u"RAW") {
        c.length = t.dataLength;
    }
    if (t.precision)
        c.precision = *t.precision;
    if (t.scale)
        c.scale = *t.scale;
    return c;
}

// An attribute's or a collection element's type: a built-in type, a user type, or REF to a user type.
DdlExecutor::TypeColumns DdlExecutor::readType(TokenStream& in, QueryParser& parser)
{
    const bool ref = in.acceptWord(u"REF");
    TypeColumns c = typeColumns(columnType(in, parser));
    if (ref)
        c.modifier = QStringLiteral("REF");
    return c;
}

void DdlExecutor::recordTypeHead(qint64 id, TokenStream& in, QueryParser& parser)
{
    // Clauses before the kind: FORCE, OID '...', AUTHID ..., ACCESSIBLE BY (...).
    while (!in.atEnd() && !in.peekWord(u"AS") && !in.peekWord(u"IS") && !in.peekWord(u"UNDER"))
        in.take();
    if (in.atEnd() || in.peekSymbol(u";")) {
        execSql(m_db,
            QStringLiteral("INSERT INTO KL$TYPES(OBJECT_ID, TYPECODE, INCOMPLETE) VALUES (%1, 'OBJECT', "
                           "'YES')")
                .arg(id));
        return;
    }
    QString supertypeOwner, supertypeName;
    if (in.acceptWord(u"UNDER")) {
        std::tie(supertypeOwner, supertypeName) = ownerAndName(parser.parseDottedName());
        if (!findObject(supertypeOwner, supertypeName, QStringLiteral("TYPE")))
            raise(ora::kObjectDoesNotExist, { supertypeName });
    } else {
        in.take(); // AS or IS
    }
    const bool table = in.acceptWord(u"TABLE");
    if (table || in.acceptWord(u"VARRAY") || in.acceptWords({ "VARYING", "ARRAY" })) {
        QVariant bound;
        if (!table) {
            in.expectSymbol(u"(");
            bound = in.take().text.toLongLong();
            in.expectSymbol(u")");
        }
        in.expectWord(u"OF");
        const DdlExecutor::TypeColumns element = readType(in, parser);
        Statement coll(m_db,
            QStringLiteral("INSERT INTO KL$COLL_TYPES(OBJECT_ID, COLL_TYPE, UPPER_BOUND, ELEM_TYPE_MOD, "
                           "ELEM_TYPE_OWNER, ELEM_TYPE_NAME, LENGTH, PRECISION, SCALE, CHAR_USED) VALUES (?1, ?2, ?3, "
                           "?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
        coll.bindAll(id, table ? QStringLiteral("TABLE") : QStringLiteral("VARYING ARRAY"), bound, element.modifier,
            element.owner, element.name, element.length, element.precision, element.scale, element.charUsed);
        coll.exec();
        execSql(m_db, QStringLiteral("INSERT INTO KL$TYPES(OBJECT_ID, TYPECODE) VALUES (%1, 'COLLECTION')").arg(id));
        return;
    }
    if (supertypeName.isEmpty())
        in.expectWord(u"OBJECT");
    int attributes = 0;
    int methods = 0;
    int inheritedMethods = 0;
    if (!supertypeName.isEmpty()) {
        std::tie(attributes, inheritedMethods)
            = inheritMembers(id, findObject(supertypeOwner, supertypeName, QStringLiteral("TYPE")));
    }
    if (in.acceptSymbol(u"(")) {
        do {
            if (in.peekWord(u"PRAGMA")) {
                skipItem(in);
                continue;
            }
            if (startsMethod(in)) {
                recordMethod(id, inheritedMethods + ++methods, in, parser);
                skipItem(in);
                continue;
            }
            const QString name = in.expectName();
            const DdlExecutor::TypeColumns type = readType(in, parser);
            Statement attr(m_db,
                QStringLiteral(
                    "INSERT INTO KL$TYPE_ATTRS(OBJECT_ID, ATTR_NO, ATTR_NAME, ATTR_TYPE_MOD, "
                    "ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, CHAR_USED, INHERITED) VALUES "
                    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'NO')"));
            attr.bindAll(id, ++attributes, name, type.modifier, type.owner, type.name, type.length, type.precision,
                type.scale, type.charUsed);
            attr.exec();
            skipItem(in);
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    // Text after the head is the compiler's to report: the type is kept with its errors.
    InheritanceFlags flags { true, true, false };
    readInheritanceFlags(in, flags);
    Statement type(m_db,
        QStringLiteral("INSERT INTO KL$TYPES(OBJECT_ID, TYPECODE, FINAL, INSTANTIABLE, SUPERTYPE_OWNER, "
                       "SUPERTYPE_NAME, METHODS, LOCAL_METHODS) VALUES (?1, 'OBJECT', ?2, ?3, ?4, ?5, ?6, ?7)"));
    const auto yesNo = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    type.bindAll(id, yesNo(flags.final), yesNo(flags.instantiable),
        supertypeOwner.isEmpty() ? QVariant() : QVariant(supertypeOwner),
        supertypeName.isEmpty() ? QVariant() : QVariant(supertypeName), inheritedMethods + methods, methods);
    type.exec();
}

std::pair<int, int> DdlExecutor::inheritMembers(qint64 subtypeId, qint64 supertypeId)
{
    // The subtype's own attributes and methods move out of the way, numbered from kAside, and come back after the
    // inherited ones (a method's parameters and result move before the method that tells which are its own).
    constexpr int kAside = 1000000;
    const auto count = [this](const char* sql, qint64 typeId) {
        Statement s(m_db, QString::fromLatin1(sql));
        s.bindAll(typeId);
        s.step();
        return int(s.integer(0));
    };
    const int oldAttributes
        = count("SELECT COUNT(*) FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1 AND INHERITED = 'YES'", subtypeId);
    const int oldMethods
        = count("SELECT COUNT(*) FROM KL$TYPE_METHODS WHERE OBJECT_ID = ?1 AND INHERITED = 'YES'", subtypeId);
    const int attributes = count("SELECT COUNT(*) FROM KL$TYPE_ATTRS WHERE OBJECT_ID = ?1", supertypeId);
    const int methods = count("SELECT COUNT(*) FROM KL$TYPE_METHODS WHERE OBJECT_ID = ?1", supertypeId);
    execSql(m_db,
        QStringLiteral(
            "UPDATE KL$TYPE_ATTRS SET ATTR_NO = ATTR_NO + %3 WHERE OBJECT_ID = %1 AND INHERITED = 'NO'; "
            "DELETE FROM KL$TYPE_ATTRS WHERE OBJECT_ID = %1 AND ATTR_NO < %3; "
            "INSERT INTO KL$TYPE_ATTRS(OBJECT_ID, ATTR_NO, ATTR_NAME, ATTR_TYPE_MOD, ATTR_TYPE_OWNER, ATTR_TYPE_NAME, "
            "LENGTH, PRECISION, SCALE, CHAR_USED, INHERITED) SELECT %1, ATTR_NO, ATTR_NAME, ATTR_TYPE_MOD, "
            "ATTR_TYPE_OWNER, ATTR_TYPE_NAME, LENGTH, PRECISION, SCALE, CHAR_USED, 'YES' FROM KL$TYPE_ATTRS WHERE "
            "OBJECT_ID = %2; "
            "UPDATE KL$TYPE_ATTRS SET ATTR_NO = ATTR_NO - %3 - %4 + %5 WHERE OBJECT_ID = %1 AND ATTR_NO > %3")
            .arg(subtypeId)
            .arg(supertypeId)
            .arg(kAside)
            .arg(oldAttributes)
            .arg(attributes));
    for (const char* table : { "KL$METHOD_PARAMS", "KL$METHOD_RESULTS", "KL$TYPE_METHODS" }) {
        execSql(m_db,
            QStringLiteral("UPDATE %1 SET METHOD_NO = METHOD_NO + %3 WHERE OBJECT_ID = %2 AND METHOD_NO IN (SELECT "
                           "METHOD_NO FROM KL$TYPE_METHODS WHERE OBJECT_ID = %2 AND INHERITED = 'NO' AND METHOD_NO < "
                           "%3); DELETE FROM %1 WHERE OBJECT_ID = %2 AND METHOD_NO < %3")
                .arg(QString::fromLatin1(table))
                .arg(subtypeId)
                .arg(kAside));
    }
    execSql(m_db,
        QStringLiteral(
            "INSERT INTO KL$TYPE_METHODS(OBJECT_ID, METHOD_NO, METHOD_NAME, METHOD_TYPE, PARAMETERS, RESULTS, FINAL, "
            "INSTANTIABLE, OVERRIDING, INHERITED) SELECT %1, METHOD_NO, METHOD_NAME, METHOD_TYPE, PARAMETERS, "
            "RESULTS, FINAL, INSTANTIABLE, OVERRIDING, 'YES' FROM KL$TYPE_METHODS WHERE OBJECT_ID = %2; "
            "INSERT INTO KL$METHOD_PARAMS SELECT %1, METHOD_NO, PARAM_NO, PARAM_NAME, PARAM_MODE, PARAM_TYPE_MOD, "
            "PARAM_TYPE_OWNER, PARAM_TYPE_NAME FROM KL$METHOD_PARAMS WHERE OBJECT_ID = %2; INSERT INTO "
            "KL$METHOD_RESULTS SELECT %1, METHOD_NO, RESULT_TYPE_MOD, RESULT_TYPE_OWNER, RESULT_TYPE_NAME FROM "
            "KL$METHOD_RESULTS WHERE OBJECT_ID = %2")
            .arg(subtypeId)
            .arg(supertypeId));
    for (const char* table : { "KL$TYPE_METHODS", "KL$METHOD_PARAMS", "KL$METHOD_RESULTS" }) {
        execSql(m_db,
            QStringLiteral("UPDATE %1 SET METHOD_NO = METHOD_NO - %3 - %4 + %5 WHERE OBJECT_ID = %2 AND METHOD_NO > %3")
                .arg(QString::fromLatin1(table))
                .arg(subtypeId)
                .arg(kAside)
                .arg(oldMethods)
                .arg(methods));
    }
    execSql(m_db,
        QStringLiteral("UPDATE KL$TYPES SET METHODS = %2 + IFNULL(LOCAL_METHODS, 0) WHERE OBJECT_ID = %1")
            .arg(subtypeId)
            .arg(methods));
    return { attributes, methods };
}

DdlExecutor::TypeColumns DdlExecutor::readParameterType(TokenStream& in, QueryParser& parser)
{
    TypeColumns c;
    if (in.acceptWord(u"REF"))
        c.modifier = QStringLiteral("REF");
    const size_t start = in.position();
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    if (!in.peekSymbol(u"%") && findObject(owner, name, QStringLiteral("TYPE"))) {
        c.owner = owner;
        c.name = name;
        return c;
    }
    // A built-in type by its first word: parameters and results have no length.
    in.rewind(start);
    const QString word = in.take().text;
    c.name = word;
    if (word == u"DOUBLE")
        in.acceptWord(u"PRECISION");
    return c;
}

void DdlExecutor::recordMethod(qint64 typeId, int methodNo, TokenStream& in, QueryParser& parser)
{
    InheritanceFlags flags { false, true, false };
    readInheritanceFlags(in, flags);
    QString methodType = QStringLiteral("PUBLIC");
    if (in.peekWord(u"MAP") || in.peekWord(u"ORDER"))
        methodType = in.take().text;
    const bool member = in.acceptWord(u"MEMBER");
    const bool constructor = !member && in.acceptWord(u"CONSTRUCTOR");
    if (!member && !constructor)
        in.expectWord(u"STATIC");
    const bool function = in.acceptWord(u"FUNCTION");
    if (!function)
        in.expectWord(u"PROCEDURE");
    const QString name = in.expectName();
    Statement type(m_db, QStringLiteral("SELECT OWNER, OBJECT_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
    type.bindAll(typeId);
    type.step();
    const auto addParameter = [&](int no, const QString& paramName, const QString& mode, const TypeColumns& t) {
        Statement p(m_db,
            QStringLiteral(
                "INSERT INTO KL$METHOD_PARAMS(OBJECT_ID, METHOD_NO, PARAM_NO, PARAM_NAME, PARAM_MODE, "
                "PARAM_TYPE_MOD, PARAM_TYPE_OWNER, PARAM_TYPE_NAME) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        p.bindAll(typeId, methodNo, no, paramName, mode, t.modifier, t.owner, t.name);
        p.exec();
    };
    TypeColumns self;
    self.owner = type.text(0);
    self.name = type.text(1);
    int parameters = 0;
    const bool explicitSelf = in.peekSymbol(u"(") && in.peekWord(u"SELF", 1);
    if ((member || constructor) && !explicitSelf)
        addParameter(++parameters, QStringLiteral("SELF"),
            function && !constructor ? QStringLiteral("IN") : QStringLiteral("IN OUT"), self);
    if (in.acceptSymbol(u"(")) {
        do {
            const QString paramName = in.expectName();
            QString mode = QStringLiteral("IN");
            if (in.acceptWord(u"OUT"))
                mode = QStringLiteral("OUT");
            else if (in.acceptWord(u"IN") && in.acceptWord(u"OUT"))
                mode = QStringLiteral("IN OUT");
            in.acceptWord(u"NOCOPY");
            addParameter(++parameters, paramName, mode, readParameterType(in, parser));
            skipItem(in); // a default value
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    if (function) {
        in.expectWord(u"RETURN");
        TypeColumns result = self;
        if (in.acceptWord(u"SELF")) {
            in.expectWord(u"AS");
            in.expectWord(u"RESULT");
        } else {
            result = readParameterType(in, parser);
        }
        Statement r(m_db,
            QStringLiteral("INSERT INTO KL$METHOD_RESULTS(OBJECT_ID, METHOD_NO, RESULT_TYPE_MOD, RESULT_TYPE_OWNER, "
                           "RESULT_TYPE_NAME) VALUES (?1, ?2, ?3, ?4, ?5)"));
        r.bindAll(typeId, methodNo, result.modifier, result.owner, result.name);
        r.exec();
    }
    const auto yesNo = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    Statement m(m_db,
        QStringLiteral(
            "INSERT INTO KL$TYPE_METHODS(OBJECT_ID, METHOD_NO, METHOD_NAME, METHOD_TYPE, PARAMETERS, "
            "RESULTS, FINAL, INSTANTIABLE, OVERRIDING, INHERITED) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
            "'NO')"));
    m.bindAll(typeId, methodNo, name, methodType, parameters, function ? 1 : 0, yesNo(flags.final),
        yesNo(flags.instantiable), yesNo(flags.overriding));
    m.exec();
}

bool DdlExecutor::readNestedTableClause(TokenStream& in, QHash<QString, NestedTableStorage>& storage)
{
    if (!in.acceptWords({ "NESTED", "TABLE" }))
        return false;
    const QString column = in.expectName();
    in.expectWord(u"STORE");
    in.expectWord(u"AS");
    NestedTableStorage& kept = storage[column];
    kept.name = in.expectName();
    if (in.acceptWord(u"RETURN")) {
        in.acceptWord(u"AS");
        if (in.acceptWord(u"LOCATOR"))
            kept.returnType = QStringLiteral("LOCATOR");
        else
            in.expectWord(u"VALUE");
    }
    if (in.peekSymbol(u"(")) {
        kept.userSpecified = true;
        int depth = 0;
        do {
            depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
            in.take();
        } while (depth > 0 && !in.atEnd());
    }
    return true;
}

void DdlExecutor::checkNestedTables(
    const std::vector<ColumnSpec>& columns, const QHash<QString, NestedTableStorage>& storage)
{
    QSet<QString> nested;
    for (const ColumnSpec& c : columns) {
        const std::optional<UserType> type = findUserType(m_db, c.type);
        if (!type || !type->nestedTable)
            continue;
        if (!storage.contains(c.name))
            raise(ora::kNestedTableStorageMissing);
        nested.insert(c.name);
    }
    for (auto it = storage.cbegin(); it != storage.cend(); ++it) {
        if (!nested.contains(it.key()))
            raise(ora::kNotANestedTable);
    }
}

void DdlExecutor::storeNestedTables(qint64 tableId, const QHash<QString, NestedTableStorage>& storage)
{
    Statement kept(m_db,
        QStringLiteral("INSERT INTO KL$NESTED_TABLES(OBJECT_ID, COLUMN_NAME, STORAGE_NAME, RETURN_TYPE, "
                       "USER_SPECIFIED) VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (auto it = storage.cbegin(); it != storage.cend(); ++it) {
        kept.reset();
        kept.bindAll(tableId, it.key(), it->name, it->returnType, it->userSpecified ? 1 : 0);
        kept.exec();
    }
}

DdlExecutor::ObjectTable DdlExecutor::readObjectTable(
    TokenStream& in, QueryParser& parser, std::vector<ColumnSpec>& columns, std::vector<Constraint>& constraints)
{
    ObjectTable table;
    std::tie(table.owner, table.type) = ownerAndName(parser.parseDottedName());
    const std::optional<UserType> type = findUserType(m_db, table.owner + u'.' + table.type);
    if (!type || type->collection)
        raise(ora::kInvalidDatatype);
    for (qsizetype i = 0; i < type->attributeNames.size(); ++i)
        columns.push_back({ type->attributeNames[i], type->attributeTypes[i] });
    if (in.acceptSymbol(u"(")) {
        // Defaults and constraints of the attributes, and constraints of the table.
        do {
            if (in.peekWord(u"CONSTRAINT") || in.peekWord(u"PRIMARY") || in.peekWord(u"UNIQUE")
                || in.peekWord(u"FOREIGN") || in.peekWord(u"CHECK")) {
                constraints.push_back(parseConstraint(in, parser, QString()));
                continue;
            }
            const ColumnSpec given = parseColumn(in, parser, constraints);
            const auto column = std::find_if(
                columns.begin(), columns.end(), [&](const ColumnSpec& c) { return c.name == given.name; });
            if (column == columns.end())
                raise(ora::kInvalidIdentifier, { given.name });
            if (given.hasType)
                raise(ora::kMissingRightParenthesis);
            column->defaultText = given.defaultText;
            column->defaultOnNull = given.defaultOnNull;
            if (given.needsNotNull())
                constraints.push_back(notNullConstraint(given.name));
        } while (in.acceptSymbol(u","));
        in.expectSymbol(u")");
    }
    if (in.acceptWords({ "OBJECT", "IDENTIFIER", "IS" })) {
        if (in.acceptWords({ "PRIMARY", "KEY" })) {
            table.identifier = QStringLiteral("USER-DEFINED");
        } else {
            in.expectWord(u"SYSTEM");
            in.expectWord(u"GENERATED");
        }
    }
    if (table.identifier == u"SYSTEM GENERATED") {
        // Each row's object identifier, which its REFs carry.
        ColumnSpec identifier { QStringLiteral("SYS_NC_OID$"), QStringLiteral("RAW(16)"),
            QStringLiteral("SYS_OP_GUID()") };
        identifier.systemGenerated = true;
        columns.push_back(identifier);
    }
    return table;
}

qint64 DdlExecutor::readScopeTable(TokenStream& in, QueryParser& parser, const QString& refType)
{
    in.expectWord(u"IS");
    const ObjectRef table = Catalog(m_db).resolve(parser.parseDottedName(), m_state.who, QStringLiteral("SELECT"));
    const QString rowType = table.type == u"TABLE" ? objectTableType(m_db, table.id) : QString();
    if (rowType.isEmpty())
        raise(ora::kScopeTableNotObjectTable, { table.name, table.owner });
    if (QStringLiteral("REF ") + rowType != refType)
        raise(ora::kScopeTableOfOtherType);
    return table.id;
}

void DdlExecutor::readScopeFor(TokenStream& in, QueryParser& parser, std::vector<ColumnSpec>& columns)
{
    in.expectWord(u"FOR");
    in.expectSymbol(u"(");
    const QString name = in.expectName();
    in.expectSymbol(u")");
    const auto column
        = std::find_if(columns.begin(), columns.end(), [&](const ColumnSpec& c) { return c.name == name; });
    if (column == columns.end())
        raise(ora::kInvalidIdentifier, { name });
    column->scopeTableId = readScopeTable(in, parser, column->type);
}

void DdlExecutor::storeReferenceScopes(qint64 tableId, const std::vector<ColumnSpec>& columns)
{
    // A column added again under the name of a dropped one has only the scope it is given now.
    Statement kept(m_db,
        QStringLiteral("INSERT OR REPLACE INTO KL$REFS(OBJECT_ID, COLUMN_NAME, SCOPE_TABLE_ID) VALUES (?1, ?2, ?3)"));
    Statement unscoped(m_db, QStringLiteral("DELETE FROM KL$REFS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    for (const ColumnSpec& c : columns) {
        if (!c.type.startsWith(u"REF "))
            continue;
        Statement& s = c.scopeTableId == 0 ? unscoped : kept;
        s.reset();
        if (c.scopeTableId == 0)
            s.bindAll(tableId, c.name);
        else
            s.bindAll(tableId, c.name, c.scopeTableId);
        s.exec();
    }
}

DdlExecutor::ObjectTable DdlExecutor::readObjectView(TokenStream& in, QueryParser& parser, QStringList& columns)
{
    ObjectTable view;
    std::tie(view.owner, view.type) = ownerAndName(parser.parseDottedName());
    const std::optional<UserType> type = findUserType(m_db, view.owner + u'.' + view.type);
    if (!type || type->collection)
        raise(ora::kInvalidDatatype);
    columns = type->attributeNames;
    if (in.acceptWord(u"UNDER")) {
        // A subview's type is a direct subtype of its superview's; it takes the superview's object identifier.
        const ObjectRef super = Catalog(m_db).resolve(parser.parseDottedName(), m_state.who, QStringLiteral("SELECT"));
        Statement superRows(m_db,
            QStringLiteral("SELECT R.OBJECT_ID_TYPE, R.OID_TEXT FROM KL$OBJECT_ROWS R JOIN KL$TYPES T ON "
                           "T.SUPERTYPE_OWNER = R.TYPE_OWNER AND T.SUPERTYPE_NAME = R.TYPE_NAME JOIN KL$OBJECTS TY ON "
                           "TY.OBJECT_ID = T.OBJECT_ID WHERE R.OBJECT_ID = ?1 AND TY.OWNER = ?2 AND TY.OBJECT_NAME = "
                           "?3"));
        superRows.bindAll(super.id, view.owner, view.type);
        if (super.type != u"VIEW" || !superRows.step())
            raise(ora::kCannotCreateSubview);
        view.identifier = superRows.text(0);
        view.identifierColumns = superRows.text(1);
        view.superviewId = super.id;
        return view;
    }
    in.expectWord(u"WITH");
    in.expectWord(u"OBJECT");
    if (!in.acceptWord(u"OID"))
        in.expectWord(u"IDENTIFIER");
    if (in.acceptWord(u"DEFAULT"))
        return view;
    view.identifier = QStringLiteral("USER-DEFINED");
    QStringList identifiers;
    in.expectSymbol(u"(");
    do {
        identifiers.append(in.expectName());
        if (!columns.contains(identifiers.last()))
            raise(ora::kInvalidIdentifier, { identifiers.last() });
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    view.identifierColumns = identifiers.join(QStringLiteral(", "));
    return view;
}

void DdlExecutor::storeObjectTable(qint64 tableId, const ObjectTable& table)
{
    Statement kept(m_db,
        QStringLiteral("INSERT INTO KL$OBJECT_ROWS(OBJECT_ID, TYPE_OWNER, TYPE_NAME, OBJECT_ID_TYPE, OID_TEXT, "
                       "SUPERVIEW_ID) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    kept.bindAll(tableId, table.owner, table.type, table.identifier,
        table.identifierColumns.isEmpty() ? QVariant() : QVariant(table.identifierColumns),
        table.superviewId == 0 ? QVariant() : QVariant(table.superviewId));
    kept.exec();
}

void DdlExecutor::rebuildViewHierarchy(qint64 viewId)
{
    Statement view(m_db,
        QStringLiteral("SELECT O.OWNER, O.STORAGE_NAME, V.TEXT, R.TYPE_OWNER || '.' || R.TYPE_NAME, R.SUPERVIEW_ID "
                       "FROM KL$OBJECTS O JOIN KL$VIEWS V ON V.OBJECT_ID = O.OBJECT_ID JOIN KL$OBJECT_ROWS R ON "
                       "R.OBJECT_ID = O.OBJECT_ID WHERE O.OBJECT_ID = ?1"));
    view.bindAll(viewId);
    if (!view.step())
        return;
    const QString owner = view.text(0);
    const QString storage = view.text(1);
    const QString text = view.text(2);
    const std::optional<UserType> type = findUserType(m_db, view.text(3));
    const qint64 superviewId = view.value(4).isNull() ? 0 : view.integer(4);
    view = Statement();
    if (!type)
        return;
    // The view's own rows, their columns named by the type's attributes, with the object each row is.
    TokenStream in(text);
    QueryParser parser(in);
    const std::unique_ptr<Select> query = parser.parseSelect();
    const Translation own = translateForOwner(owner, *query, text);
    QStringList columns;
    std::vector<bool> nested;
    for (qsizetype i = 0; i < type->attributeNames.size(); ++i) {
        columns.append(quoteName(type->attributeNames[i]));
        nested.push_back(isUserTypeDeclaration(type->attributeTypes[i]));
    }
    const QString rowObject = quoteName(QStringLiteral("SYS_NC_ROWINFO$"));
    QString sql = QStringLiteral("SELECT * FROM (WITH \"KL$OWN\"(%1) AS (%2) SELECT %1, %3 FROM \"KL$OWN\")")
                      .arg(columns.join(u", "), own.sql, constructorSql(*type, columns, nested));
    Statement subviews(m_db,
        QStringLiteral("SELECT O.STORAGE_NAME FROM KL$OBJECT_ROWS R JOIN KL$OBJECTS O ON O.OBJECT_ID = R.OBJECT_ID "
                       "WHERE R.SUPERVIEW_ID = ?1 ORDER BY O.OBJECT_ID"));
    subviews.bindAll(viewId);
    while (subviews.step())
        sql += QStringLiteral(" UNION ALL SELECT %1, %2 FROM %3")
                   .arg(columns.join(u", "), rowObject, quoteName(subviews.text(0)));
    subviews = Statement();
    ddlsupport::execSchemaChange(m_db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteName(storage)));
    ddlsupport::execSchemaChange(m_db,
        QStringLiteral("CREATE VIEW %1 (%2, %3) AS %4").arg(quoteName(storage), columns.join(u", "), rowObject, sql));
    Statement hidden(m_db,
        QStringLiteral("INSERT OR IGNORE INTO KL$COLUMNS(OBJECT_ID, COLUMN_ID, COLUMN_NAME, TYPE_TEXT, DATA_TYPE, "
                       "HIDDEN_COLUMN, USER_GENERATED) SELECT ?1, MAX(COLUMN_ID) + 1, 'SYS_NC_ROWINFO$', ?2, ?2, "
                       "'YES', 'NO' FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
    hidden.bindAll(viewId, type->qualifiedName());
    hidden.exec();
    if (superviewId != 0)
        rebuildViewHierarchy(superviewId);
}

bool DdlExecutor::typeHasDependants(const QString& owner, const QString& name) const
{
    // A type whose attributes refer to itself (REF) is not its own dependant.
    Statement s(m_db,
        QStringLiteral(
            "SELECT 1 FROM KL$COLUMNS WHERE DATA_TYPE IN (?1 || '.' || ?2, 'REF ' || ?1 || '.' || ?2) UNION ALL "
            "SELECT 1 FROM KL$TYPE_ATTRS A JOIN "
            "KL$OBJECTS O ON O.OBJECT_ID = A.OBJECT_ID WHERE A.ATTR_TYPE_OWNER = ?1 AND A.ATTR_TYPE_NAME = ?2 AND "
            "A.INHERITED = 'NO' AND NOT (O.OWNER = ?1 AND O.OBJECT_NAME = ?2) UNION ALL SELECT 1 FROM KL$COLL_TYPES "
            "WHERE ELEM_TYPE_OWNER = ?1 AND ELEM_TYPE_NAME = ?2 UNION ALL SELECT 1 FROM KL$TYPES WHERE "
            "SUPERTYPE_OWNER = ?1 AND SUPERTYPE_NAME = ?2 UNION ALL SELECT 1 FROM KL$OBJECT_ROWS R JOIN KL$OBJECTS T "
            "ON T.OBJECT_ID = R.OBJECT_ID "
            "WHERE T.OBJECT_TYPE = 'TABLE' AND R.TYPE_OWNER = ?1 AND R.TYPE_NAME = ?2 LIMIT 1"));
    s.bindAll(owner, name);
    return s.step();
}

bool DdlExecutor::isIncompleteType(qint64 id) const
{
    Statement s(m_db, QStringLiteral("SELECT 1 FROM KL$TYPES WHERE OBJECT_ID = ?1 AND INCOMPLETE = 'YES'"));
    s.bindAll(id);
    return s.step();
}

} // namespace platform::db::embedded
