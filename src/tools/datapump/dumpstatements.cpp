#include "tools/datapump/dumpstatements.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QHash>
#include <QSet>

using platform::db::embedded::TokenStream;
using platform::db::embedded::TokenType;

namespace dumpstatementsmsg {
const QString UnknownKind = QStringLiteral("a block of the unknown kind %1");
const QString OtherStatement = QStringLiteral("a %1 block holds a statement that does not create its %2 %3");
const QString NotAGrant
    = QStringLiteral("a grant block holds a statement that is not a grant of object privileges on %1");
const QString CreatedFromQuery = QStringLiteral("a table block creates its table from a query");
const QString TwoStatements = QStringLiteral("a %1 block holds more than one statement");
const QString Unreadable = QStringLiteral("a %1 block holds a statement that cannot be read: %2");
const QString TriggerBeyond = QStringLiteral("a TRIGGER block's trigger fires on %1, outside its schema %2");
const QString NoObject = QStringLiteral("no object it names");
const QString PublicOnlySynonyms = QStringLiteral("a %1 block in the schema PUBLIC, which holds only synonyms");
} // namespace dumpstatementsmsg

namespace {

// The words between CREATE and the object's name, by kind: each entry lists the words that may come in any number
// (options) and the words that must follow in order.
struct CreateForm
{
    QStringList options;
    QStringList words;
};

const QStringList kCodeOptions = { "OR", "REPLACE", "EDITIONABLE", "NONEDITIONABLE" };

const QHash<QString, CreateForm>& createForms()
{
    static const QHash<QString, CreateForm> forms = {
        { "SEQUENCE", { {}, { "SEQUENCE" } } },
        { "TABLE",
            { { "GLOBAL", "PRIVATE", "TEMPORARY", "SHARDED", "DUPLICATED", "BLOCKCHAIN", "IMMUTABLE" }, { "TABLE" } } },
        { "INDEX", { { "UNIQUE", "BITMAP", "MULTIVALUE" }, { "INDEX" } } },
        { "VIEW",
            { { "OR", "REPLACE", "NO", "FORCE", "NOFORCE", "EDITIONABLE", "EDITIONING", "NONEDITIONABLE" },
                { "VIEW" } } },
        { "MATERIALIZED_VIEW", { {}, { "MATERIALIZED", "VIEW" } } },
        { "SYNONYM", { kCodeOptions, { "SYNONYM" } } },
        { "TYPE_SPEC", { kCodeOptions, { "TYPE" } } },
        { "TYPE_BODY", { kCodeOptions, { "TYPE", "BODY" } } },
        { "FUNCTION", { kCodeOptions, { "FUNCTION" } } },
        { "PROCEDURE", { kCodeOptions, { "PROCEDURE" } } },
        { "PACKAGE_SPEC", { kCodeOptions, { "PACKAGE" } } },
        { "PACKAGE_BODY", { kCodeOptions, { "PACKAGE", "BODY" } } },
        { "TRIGGER", { kCodeOptions, { "TRIGGER" } } },
    };
    return forms;
}

// The kinds whose text is SQL, read to its end; a code unit's body is the database's to compile.
bool isSqlKind(const QString& kind)
{
    static const QSet<QString> sql
        = { "SEQUENCE", "TABLE", "INDEX", "VIEW", "MATERIALIZED_VIEW", "SYNONYM", "COMMENT", "OBJECT_GRANT" };
    return sql.contains(kind);
}

// Reads "[schema.]name" and answers whether it is the block's object.
bool acceptObject(TokenStream& in, const DumpBlock& block)
{
    if (!in.peek().isName())
        return false;
    QString first = in.take().text;
    if (!in.acceptSymbol(u"."))
        return first == block.name;
    if (!in.peek().isName())
        return false;
    return first == block.schema && in.take().text == block.name;
}

bool acceptCreate(TokenStream& in, const DumpBlock& block, const CreateForm& form)
{
    if (!in.acceptWord(u"CREATE"))
        return false;
    while (in.peek().type == TokenType::Word && form.options.contains(in.peek().text))
        in.take();
    for (const QString& word : form.words) {
        if (!in.acceptWord(word))
            return false;
    }
    return acceptObject(in, block);
}

// ALTER TRIGGER name {ENABLE | DISABLE}: the state an export gives a trigger after creating it.
bool isTriggerState(TokenStream& in, const DumpBlock& block)
{
    return in.acceptWord(u"ALTER") && in.acceptWord(u"TRIGGER") && acceptObject(in, block)
        && (in.acceptWord(u"ENABLE") || in.acceptWord(u"DISABLE")) && in.atEnd();
}

// COMMENT ON {TABLE name | COLUMN name.column} IS '...'
bool isComment(TokenStream& in, const DumpBlock& block)
{
    if (!in.acceptWord(u"COMMENT") || !in.acceptWord(u"ON"))
        return false;
    if (in.acceptWord(u"TABLE")) {
        if (!acceptObject(in, block))
            return false;
    } else if (in.acceptWord(u"COLUMN")) {
        // schema.table.column or table.column
        QStringList parts;
        do {
            if (!in.peek().isName())
                return false;
            parts.append(in.take().text);
        } while (in.acceptSymbol(u"."));
        const bool ours = (parts.size() == 3 && parts[0] == block.schema && parts[1] == block.name)
            || (parts.size() == 2 && parts[0] == block.name);
        if (!ours)
            return false;
    } else {
        return false;
    }
    return in.acceptWord(u"IS") && in.take().type == TokenType::String && in.atEnd();
}

bool isObjectPrivilege(const QString& word)
{
    static const QSet<QString> privileges = { "SELECT", "INSERT", "UPDATE", "DELETE", "ALTER", "INDEX", "REFERENCES",
        "EXECUTE", "DEBUG", "READ", "WRITE", "FLASHBACK", "UNDER", "ON", "COMMIT", "REFRESH", "QUERY", "REWRITE",
        "MERGE", "VIEW", "KEEP", "SEQUENCE", "ALL", "PRIVILEGES", "USE", "INHERIT" };
    return privileges.contains(word);
}

// GRANT privilege [(columns)], ... ON object TO grantee, ... [WITH {GRANT | HIERARCHY} OPTION]
bool isObjectGrant(TokenStream& in, const DumpBlock& block)
{
    if (!in.acceptWord(u"GRANT"))
        return false;
    bool any = false;
    while (!(in.peekWord(u"ON") && !in.peekWord(u"COMMIT", 1))) {
        if (in.peek().type == TokenType::Word && isObjectPrivilege(in.peek().text)) {
            in.take();
            any = true;
        } else if (in.acceptSymbol(u"(")) {
            while (in.peek().isName() || in.peekSymbol(u","))
                in.take();
            if (!in.acceptSymbol(u")"))
                return false;
        } else if (!in.acceptSymbol(u",")) {
            return false;
        }
    }
    if (!any || !in.acceptWord(u"ON") || !acceptObject(in, block) || !in.acceptWord(u"TO"))
        return false;
    do {
        if (!in.peek().isName())
            return false;
        in.take();
    } while (in.acceptSymbol(u","));
    if (in.acceptWord(u"WITH")) {
        if (!in.acceptWord(u"GRANT") && !in.acceptWord(u"HIERARCHY"))
            return false;
        if (!in.acceptWord(u"OPTION"))
            return false;
    }
    return in.atEnd();
}

// Whether the rest of the statement holds, outside parentheses, a ";" (a second statement) or "AS" followed by a
// query (a table made from one).
enum class SqlTail {
    Plain,
    SecondStatement,
    FromQuery,
};

// Whether the tokens from `ahead` on begin a query, in parentheses or not.
bool startsQuery(const TokenStream& in, int ahead)
{
    while (in.peekSymbol(u"(", ahead))
        ++ahead;
    return in.peekWord(u"SELECT", ahead) || in.peekWord(u"WITH", ahead);
}

SqlTail readTail(TokenStream& in)
{
    int depth = 0;
    bool afterStore = false; // "STORE AS (...)" is a LOB's or nested table's storage, not a query
    for (; !in.atEnd(); in.take()) {
        const auto& token = in.peek();
        if (token.isSymbol(u"("))
            ++depth;
        else if (token.isSymbol(u")"))
            --depth;
        else if (depth == 0 && token.isSymbol(u";"))
            return SqlTail::SecondStatement;
        else if (depth == 0 && token.isWord(u"AS") && !afterStore && startsQuery(in, 1))
            return SqlTail::FromQuery;
        afterStore = token.isWord(u"STORE");
    }
    return SqlTail::Plain;
}

// After "CREATE TRIGGER name": the first ON of the trigger's head, and what it names.
std::optional<QString> triggerReach(TokenStream& in, const DumpBlock& block)
{
    int depth = 0;
    for (; !in.atEnd() && !(depth == 0 && in.peekWord(u"ON")); in.take()) {
        if (in.peekSymbol(u"("))
            ++depth;
        else if (in.peekSymbol(u")"))
            --depth;
    }
    if (!in.acceptWord(u"ON"))
        return dumpstatementsmsg::NoObject;
    if (in.acceptWord(u"NESTED") && in.acceptWord(u"TABLE")) {
        if (in.peek().isName())
            in.take();
        in.acceptWord(u"OF");
    }
    in.acceptWord(u"PLUGGABLE");
    if (in.peekWord(u"DATABASE"))
        return QStringLiteral("DATABASE");
    if (in.peekWord(u"SCHEMA"))
        return std::nullopt;
    if (!in.peek().isName())
        return dumpstatementsmsg::NoObject;
    const QString first = in.take().text;
    if (!in.acceptSymbol(u"."))
        return std::nullopt;
    if (!in.peek().isName())
        return dumpstatementsmsg::NoObject;
    const QString second = in.take().text;
    if (first == block.schema)
        return std::nullopt;
    return first + u'.' + second;
}

QString kindWords(const QString& kind)
{
    return QString(kind).replace(u'_', u' ').toLower();
}

} // namespace

std::optional<QString> TriggerReachBeyondSchema(const DumpBlock& block, const QString& statement)
{
    try {
        TokenStream in(statement);
        if (!acceptCreate(in, block, createForms().value(QStringLiteral("TRIGGER"))))
            return std::nullopt;
        return triggerReach(in, block);
    } catch (const platform::db::DatabaseError&) {
        return dumpstatementsmsg::NoObject;
    }
}

std::optional<QString> DumpStatementFault(const DumpBlock& block, const QString& statement)
{
    const QString& kind = block.kind;
    const bool grant = kind == u"OBJECT_GRANT";
    if (!grant && kind != u"COMMENT" && !createForms().contains(kind))
        return dumpstatementsmsg::UnknownKind.arg(kind);
    // PUBLIC owns nothing a dump holds but its synonyms.
    if (block.schema == u"PUBLIC" && kind != u"SYNONYM")
        return dumpstatementsmsg::PublicOnlySynonyms.arg(kind);
    const QString object = block.schema + u'.' + block.name;
    try {
        TokenStream in(statement);
        bool matches = false;
        if (grant) {
            matches = isObjectGrant(in, block);
            if (!matches)
                return dumpstatementsmsg::NotAGrant.arg(object);
        } else if (kind == u"COMMENT") {
            matches = isComment(in, block);
        } else if (kind == u"SYNONYM" && block.schema == u"PUBLIC") {
            matches = acceptCreate(in, block, { kCodeOptions, { "PUBLIC", "SYNONYM" } });
        } else {
            matches = acceptCreate(in, block, createForms().value(kind));
            if (!matches && kind == u"TRIGGER") {
                TokenStream again(statement);
                matches = isTriggerState(again, block);
            }
        }
        if (!matches)
            return dumpstatementsmsg::OtherStatement.arg(kind, kindWords(kind == u"COMMENT" ? "TABLE" : kind), object);
        if (kind == u"TRIGGER" && !block.fullExport) {
            if (const auto beyond = TriggerReachBeyondSchema(block, statement))
                return dumpstatementsmsg::TriggerBeyond.arg(*beyond, block.schema);
        }
        if (isSqlKind(kind)) {
            const SqlTail tail = readTail(in);
            if (tail == SqlTail::SecondStatement)
                return dumpstatementsmsg::TwoStatements.arg(kind);
            if (tail == SqlTail::FromQuery && kind == u"TABLE")
                return dumpstatementsmsg::CreatedFromQuery;
        }
    } catch (const platform::db::DatabaseError& error) {
        return dumpstatementsmsg::Unreadable.arg(kind, error.message());
    }
    return std::nullopt;
}

std::optional<QString> BlockTable(const DumpBlock& block, const QString& statement)
{
    if (block.kind != u"INDEX" && block.kind != u"TRIGGER")
        return std::nullopt;
    try {
        TokenStream in(statement);
        if (!acceptCreate(in, block, createForms().value(block.kind)))
            return std::nullopt;
        // The first ON outside parentheses: an index's comes at once, a trigger's after its events.
        for (int depth = 0; !in.atEnd() && !(depth == 0 && in.peekWord(u"ON")); in.take())
            depth += in.peekSymbol(u"(") ? 1 : in.peekSymbol(u")") ? -1 : 0;
        if (!in.acceptWord(u"ON") || !in.peek().isName())
            return std::nullopt;
        QString table = in.take().text;
        if (in.acceptSymbol(u".") && in.peek().isName())
            table = in.take().text;
        return table;
    } catch (const platform::db::DatabaseError&) {
        return std::nullopt;
    }
}
