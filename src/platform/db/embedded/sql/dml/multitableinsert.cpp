#include "platform/db/embedded/sql/dml/multitableinsert.h"

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/lexer.h"

#include <vector>

namespace platform::db::embedded {

namespace {

// One INTO clause: the condition it comes under (an index into the conditions, -1 for none, -2 for ELSE), its table
// and column list as written, and its VALUES list without the parentheses (empty for the subquery's columns).
struct IntoClause
{
    int condition = -1;
    QString target;
    QString columns;
    QString values;
};

constexpr int kUnconditional = -1;
constexpr int kElse = -2;

class ClauseReader
{
public:
    explicit ClauseReader(const QString& sql)
        : m_sql(sql)
        , m_tokens(tokenize(sql))
    {
    }

    QStringList inserts()
    {
        m_at = 2; // past INSERT ALL | FIRST
        const bool first = m_tokens[1].isWord(u"FIRST");
        int condition = kUnconditional;
        while (!atEnd()) {
            if (word(u"WHEN")) {
                const qsizetype from = m_tokens[++m_at].pos;
                skipTo({ u"THEN" });
                if (atEnd())
                    raise(ora::kMissingKeyword);
                m_conditions.append(text(from, m_tokens[m_at - 1].end));
                condition = int(m_conditions.size()) - 1;
                ++m_at;
            } else if (word(u"ELSE")) {
                condition = kElse;
                ++m_at;
            } else if (word(u"INTO")) {
                if (first && condition == kUnconditional)
                    raise(ora::kMissingKeyword); // INSERT FIRST takes WHEN clauses only
                ++m_at;
                m_clauses.push_back(intoClause(condition));
            } else {
                break;
            }
        }
        if (m_clauses.empty())
            raise(ora::kMissingIntoKeyword);
        if (atEnd() || !(word(u"SELECT") || word(u"WITH") || m_tokens[m_at].isSymbol(u"(")))
            raise(ora::kMissingSelectKeyword);
        const QString subquery = text(m_tokens[m_at].pos, m_tokens.back().pos);
        QStringList statements;
        for (const IntoClause& clause : m_clauses) {
            QString statement = QStringLiteral("INSERT INTO ") + clause.target;
            if (!clause.columns.isEmpty())
                statement += QStringLiteral(" (") + clause.columns + u')';
            statement += QStringLiteral(" SELECT ") + (clause.values.isEmpty() ? QStringLiteral("*") : clause.values)
                + QStringLiteral(" FROM (") + subquery + u')';
            const QString where = predicate(clause.condition, first);
            if (!where.isEmpty())
                statement += QStringLiteral(" WHERE ") + where;
            statements.append(statement);
        }
        return statements;
    }

private:
    bool atEnd() const { return m_tokens[m_at].type == TokenType::End; }
    bool word(QStringView w) const { return m_tokens[m_at].isWord(w); }
    QString text(qsizetype from, qsizetype to) const { return m_sql.mid(from, to - from).trimmed(); }

    // Moves to the next of the words outside parentheses, or to the end.
    void skipTo(std::initializer_list<QStringView> words)
    {
        for (int depth = 0; !atEnd(); ++m_at) {
            const Token& t = m_tokens[m_at];
            if (depth == 0 && t.type == TokenType::Word && std::find(words.begin(), words.end(), t.text) != words.end())
                return;
            if (t.isSymbol(u"("))
                ++depth;
            else if (t.isSymbol(u")") && --depth < 0)
                raise(ora::kMissingLeftParenthesis);
        }
    }

    // The text inside the parentheses that start at the current token, moving past them.
    QString parenthesised()
    {
        const qsizetype from = m_tokens[m_at].end;
        int depth = 0;
        for (; !atEnd(); ++m_at) {
            if (m_tokens[m_at].isSymbol(u"("))
                ++depth;
            else if (m_tokens[m_at].isSymbol(u")") && --depth == 0)
                return text(from, m_tokens[m_at++].pos);
        }
        raise(ora::kMissingRightParenthesis);
    }

    IntoClause intoClause(int condition)
    {
        IntoClause clause;
        clause.condition = condition;
        const qsizetype from = m_tokens[m_at].pos;
        while (!atEnd() && !m_tokens[m_at].isSymbol(u"(") && !word(u"VALUES") && !word(u"INTO") && !word(u"WHEN")
            && !word(u"ELSE") && !word(u"SELECT") && !word(u"WITH"))
            ++m_at;
        if (atEnd() || m_tokens[m_at].pos == from)
            raise(ora::kInvalidTableName);
        clause.target = text(from, m_tokens[m_at - 1].end);
        const bool columnList = m_tokens[m_at].isSymbol(u"(") && !m_tokens[m_at + 1].isWord(u"SELECT")
            && !m_tokens[m_at + 1].isWord(u"WITH");
        if (columnList)
            clause.columns = parenthesised();
        if (word(u"VALUES")) {
            ++m_at;
            if (atEnd() || !m_tokens[m_at].isSymbol(u"("))
                raise(ora::kMissingLeftParenthesis);
            clause.values = parenthesised();
        }
        return clause;
    }

    // Which of the subquery's rows a clause takes.
    QString predicate(int condition, bool first) const
    {
        if (condition == kUnconditional)
            return {};
        if (condition >= 0 && (!first || condition == 0))
            return u'(' + m_conditions[condition] + u')';
        // INSERT FIRST: the first condition that holds is this one; ELSE: none holds.
        QString cases = QStringLiteral("CASE");
        const qsizetype earlier = condition == kElse ? m_conditions.size() : condition;
        for (qsizetype i = 0; i < earlier; ++i)
            cases += QStringLiteral(" WHEN (%1) THEN 1").arg(m_conditions[i]);
        if (condition == kElse)
            return cases + QStringLiteral(" ELSE 0 END = 0");
        return cases + QStringLiteral(" WHEN (%1) THEN 2 ELSE 0 END = 2").arg(m_conditions[condition]);
    }

    const QString& m_sql;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    QStringList m_conditions;
    std::vector<IntoClause> m_clauses;
};

} // namespace

bool isMultiTableInsert(const QString& sql)
{
    Lexer lexer(sql);
    if (!lexer.next().isWord(u"INSERT"))
        return false;
    const Token second = lexer.next();
    return second.isWord(u"ALL") || second.isWord(u"FIRST");
}

QStringList multiTableInserts(const QString& sql)
{
    return ClauseReader(sql).inserts();
}

} // namespace platform::db::embedded
