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

[[gnu::noinline]] bool QueryParser::parseJsonArgs(Expr& call)
{
    const QString& name = call.text;
    if (call.method || !name.startsWith(u"JSON_"))
        return false;
    if (name == u"JSON_VALUE" || name == u"JSON_QUERY" || name == u"JSON_EXISTS") {
        call.args.push_back(parseExpr());
        m_in.acceptWords({ "FORMAT", "JSON" });
        m_in.expectSymbol(u",");
        call.args.push_back(parseExpr());
        if (m_in.acceptWord(u"PASSING")) {
            // The values the path names as $name: an argument of their own, before any DEFAULT value.
            auto passing = make(Expr::Kind::Function, QStringLiteral("JSON PASSING"));
            do {
                passing->args.push_back(parseExpr());
                m_in.expectWord(u"AS", ora::kMissingKeyword);
                passing->parts.append(m_in.expectName());
            } while (m_in.acceptSymbol(u","));
            call.args.push_back(std::move(passing));
        }
    } else if (name == u"JSON_MERGEPATCH") {
        call.args.push_back(parseExpr());
        m_in.expectSymbol(u",");
        call.args.push_back(parseExpr());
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

[[gnu::noinline]] void QueryParser::parseJsonArraySteps(QStringList& parts)
{
    while (parts.size() >= 3 && m_in.acceptSymbol(u"[")) {
        if (m_in.peek().type != TokenType::Number)
            m_in.fail(ora::kMissingExpression);
        parts.append(u'[' + m_in.take().text + u']');
        m_in.expectSymbol(u"]");
    }
}

[[gnu::noinline]] void QueryParser::parseJsonClauses(Expr& call)
{
    static const QStringList single = { "PRETTY", "ASCII", "STRICT", "LAX", "TRUNCATE" };
    // IS JSON (STRICT), as a check constraint may write it.
    if (m_in.peekSymbol(u"(") && (m_in.peekWord(u"STRICT", 1) || m_in.peekWord(u"LAX", 1))
        && m_in.peekSymbol(u")", 2)) {
        m_in.take();
        call.clauses.append(m_in.take().text);
        m_in.take();
    }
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

std::unique_ptr<JsonTableClause> QueryParser::parseJsonTable()
{
    m_in.take();
    m_in.take();
    auto table = std::make_unique<JsonTableClause>();
    table->passing = parseExpr();
    m_in.acceptWords({ "FORMAT", "JSON" });
    table->rows.path = m_in.acceptSymbol(u",") ? parseStringLiteral() : QStringLiteral("$");
    Expr clauses(Expr::Kind::Function);
    parseJsonClauses(clauses);
    table->clauses = clauses.clauses;
    int position = 0;
    parseJsonColumns(table->rows, position);
    m_in.expectSymbol(u")");
    return table;
}

void QueryParser::parseJsonColumns(JsonTableLevel& level, int& position)
{
    m_in.expectWord(u"COLUMNS", ora::kMissingKeyword);
    m_in.expectSymbol(u"(");
    do {
        if (m_in.acceptWord(u"NESTED")) {
            JsonTableLevel nested;
            m_in.acceptWord(u"PATH");
            nested.path = parseStringLiteral();
            parseJsonColumns(nested, position);
            level.nested.push_back(std::move(nested));
            continue;
        }
        JsonTableColumn column;
        column.position = position++;
        column.name = m_in.expectName();
        if (m_in.acceptWords({ "FOR", "ORDINALITY" })) {
            column.kind = u'O';
        } else {
            const bool typed = !(m_in.peekWord(u"FORMAT") || m_in.peekWord(u"EXISTS") || m_in.peekWord(u"PATH")
                || m_in.peekSymbol(u",") || m_in.peekSymbol(u")"));
            column.type = typed ? parseTypeName() : QStringLiteral("VARCHAR2(4000)");
            if (m_in.acceptWords({ "FORMAT", "JSON" }))
                column.kind = u'J';
            else if (m_in.acceptWord(u"EXISTS"))
                column.kind = u'E';
            // The wrapper clause stands before PATH, the ON ERROR and ON EMPTY clauses after it.
            Expr clauses(Expr::Kind::Function);
            parseJsonClauses(clauses);
            column.path = m_in.acceptWord(u"PATH") ? parseStringLiteral() : QStringLiteral("$.") + column.name;
            parseJsonClauses(clauses);
            column.clauses = clauses.clauses;
            column.defaults = std::move(clauses.args);
        }
        level.columns.push_back(std::move(column));
    } while (m_in.acceptSymbol(u","));
    m_in.expectSymbol(u")");
}

} // namespace platform::db::embedded
