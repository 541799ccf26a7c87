#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/queryparser.h"

// The JSON functions' own syntax: KEY ... VALUE pairs, FORMAT JSON values, RETURNING types and the ON ERROR, ON
// EMPTY, ON NULL and WRAPPER clauses.

namespace platform::db::embedded {

ExprPtr QueryParser::parseJsonValue()
{
    ExprPtr value = parseExpr();
    if (!m_in.acceptWords({ "FORMAT", "JSON" }))
        return value;
    auto json = make(Expr::Kind::Function, QStringLiteral("FORMAT JSON"));
    json->args.push_back(std::move(value));
    return json;
}

bool QueryParser::parseJsonArgs(Expr& call)
{
    const QString& name = call.text;
    if (call.method || !name.startsWith(u"JSON_"))
        return false;
    if (name == u"JSON_VALUE" || name == u"JSON_QUERY" || name == u"JSON_EXISTS") {
        call.args.push_back(parseExpr());
        m_in.acceptWords({ "FORMAT", "JSON" });
        m_in.expectSymbol(u",");
        call.args.push_back(parseExpr());
        if (m_in.peekWord(u"PASSING"))
            raiseUnimplemented(name + QStringLiteral(" PASSING"));
    } else if (name == u"JSON_OBJECT" || name == u"JSON_OBJECTAGG") {
        do {
            m_in.acceptWord(u"KEY");
            call.args.push_back(parseExpr());
            m_in.expectWord(u"VALUE", ora::kMissingKeyword);
            call.args.push_back(parseJsonValue());
        } while (name == u"JSON_OBJECT" && m_in.acceptSymbol(u","));
    } else if (name == u"JSON_ARRAY" || name == u"JSON_ARRAYAGG") {
        if (!m_in.peekSymbol(u")")) {
            do
                call.args.push_back(parseJsonValue());
            while (name == u"JSON_ARRAY" && m_in.acceptSymbol(u","));
        }
        if (name == u"JSON_ARRAYAGG" && m_in.acceptWord(u"ORDER")) {
            m_in.expectWord(u"BY", ora::kMissingByKeyword);
            call.withinGroup = parseOrderList();
        }
    } else {
        return false;
    }
    parseJsonClauses(call);
    return true;
}

void QueryParser::parseJsonClauses(Expr& call)
{
    static const QStringList single = { "PRETTY", "ASCII", "STRICT", "LAX", "TRUNCATE" };
    QStringList clause;
    for (;;) {
        if (clause.isEmpty() && m_in.acceptWord(u"RETURNING")) {
            call.typeText = parseTypeName();
            continue;
        }
        if (clause.isEmpty() && m_in.acceptWord(u"DEFAULT")) {
            // DEFAULT value ON ERROR | ON EMPTY: the value follows the function's own arguments.
            call.args.push_back(parseExpr());
            m_in.expectWord(u"ON", ora::kMissingKeyword);
            if (m_in.peek().type != TokenType::Word)
                m_in.fail(ora::kMissingKeyword);
            call.clauses.append(QStringLiteral("DEFAULT ON ") + m_in.take().text);
            continue;
        }
        if (m_in.peek().type != TokenType::Word
            || (clause.isEmpty() && !m_in.peekWord(u"NULL") && !m_in.peekWord(u"ERROR") && !m_in.peekWord(u"TRUE")
                && !m_in.peekWord(u"FALSE") && !m_in.peekWord(u"EMPTY") && !m_in.peekWord(u"ABSENT")
                && !m_in.peekWord(u"WITH") && !m_in.peekWord(u"WITHOUT") && !single.contains(m_in.peek().text)))
            break;
        const QString word = m_in.take().text;
        clause.append(word);
        if (word == u"ON") {
            if (m_in.peek().type != TokenType::Word)
                m_in.fail(ora::kMissingKeyword);
            clause.append(m_in.take().text);
        } else if (word != u"WRAPPER" && word != u"KEYS" && word != u"SCALARS"
            && !(clause.size() == 1 && single.contains(word))) {
            continue;
        }
        call.clauses.append(clause.join(u' '));
        clause.clear();
    }
    if (!clause.isEmpty())
        m_in.fail(ora::kMissingKeyword);
}

std::unique_ptr<XmlTableClause> QueryParser::parseJsonTable()
{
    m_in.take();
    m_in.take();
    auto table = std::make_unique<XmlTableClause>();
    // Only the clauses that keep the defaults: NULL ON ERROR and, for a value, NULL ON EMPTY.
    const auto defaultClauses = [&](const QStringList& allowed) {
        Expr clauses(Expr::Kind::Function);
        parseJsonClauses(clauses);
        for (const QString& clause : std::as_const(clauses.clauses)) {
            if (!allowed.contains(clause))
                raiseUnimplemented(QStringLiteral("JSON_TABLE ") + clause);
        }
    };
    table->passing = parseExpr();
    m_in.acceptWords({ "FORMAT", "JSON" });
    table->rowPath = m_in.acceptSymbol(u",") ? parseStringLiteral() : QStringLiteral("$");
    defaultClauses({ "NULL ON ERROR", "LAX" });
    m_in.expectWord(u"COLUMNS", ora::kMissingKeyword);
    m_in.expectSymbol(u"(");
    do {
        if (m_in.peekWord(u"NESTED"))
            raiseUnimplemented(QStringLiteral("JSON_TABLE NESTED PATH"));
        XmlTableColumn column;
        column.name = m_in.expectName();
        if (!m_in.acceptWords({ "FOR", "ORDINALITY" })) {
            column.type = m_in.peekWord(u"FORMAT") || m_in.peekWord(u"EXISTS") || m_in.peekWord(u"PATH")
                ? QStringLiteral("VARCHAR2(4000)")
                : parseTypeName();
            if (m_in.acceptWords({ "FORMAT", "JSON" }))
                column.kind = u'J';
            else if (m_in.acceptWord(u"EXISTS"))
                column.kind = u'E';
            column.path = m_in.acceptWord(u"PATH") ? parseStringLiteral() : QStringLiteral("$.") + column.name;
            defaultClauses(
                { "NULL ON ERROR", "NULL ON EMPTY", "WITHOUT WRAPPER", "WITHOUT ARRAY WRAPPER", "FALSE ON ERROR" });
        }
        table->columns.push_back(std::move(column));
    } while (m_in.acceptSymbol(u","));
    m_in.expectSymbol(u")");
    m_in.expectSymbol(u")");
    return table;
}

} // namespace platform::db::embedded
