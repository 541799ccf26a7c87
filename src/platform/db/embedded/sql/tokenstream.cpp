#include "platform/db/embedded/sql/tokenstream.h"

#include "platform/db/embedded/oraerror.h"

namespace platform::db::embedded {

TokenStream::TokenStream(const QString& sql)
    : m_sql(sql)
    , m_lexer(std::in_place, sql)
{
}

TokenStream::TokenStream(const QString& sql, std::vector<Token> tokens)
    : m_sql(sql)
    , m_tokens(std::make_move_iterator(tokens.begin()), std::make_move_iterator(tokens.end()))
{
}

void TokenStream::readUpTo(size_t i) const
{
    while (m_lexer && m_tokens.size() <= i) {
        m_tokens.push_back(m_lexer->next());
        if (m_tokens.back().type == TokenType::End)
            m_lexer.reset();
    }
}

const Token& TokenStream::peek(int ahead) const
{
    const size_t i = m_pos + size_t(ahead);
    readUpTo(i);
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

const Token& TokenStream::take()
{
    readUpTo(m_pos + 1);
    return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos];
}

bool TokenStream::acceptWord(QStringView w)
{
    if (!peekWord(w))
        return false;
    ++m_pos;
    return true;
}

bool TokenStream::acceptSymbol(QStringView s)
{
    if (!peekSymbol(s))
        return false;
    ++m_pos;
    return true;
}

bool TokenStream::acceptWords(const QStringList& words)
{
    for (int i = 0; i < words.size(); ++i) {
        if (!peekWord(words[i], i))
            return false;
    }
    m_pos += size_t(words.size());
    return true;
}

void TokenStream::expectWord(QStringView w, int error)
{
    if (!acceptWord(w))
        fail(error);
}

void TokenStream::expectSymbol(QStringView s)
{
    if (acceptSymbol(s))
        return;
    if (s == u")")
        fail(ora::kMissingRightParenthesis);
    if (s == u"(")
        fail(ora::kMissingLeftParenthesis);
    fail(ora::kMissingExpression);
}

QString TokenStream::expectName(int error)
{
    if (!peek().isName())
        fail(error);
    return take().text;
}

void TokenStream::expectEnd()
{
    if (peekSymbol(u";"))
        fail(ora::kInvalidCharacter);
    if (!atEnd())
        fail(ora::kSqlCommandNotProperlyEnded);
}

void TokenStream::fail(int error) const
{
    try {
        if (atEnd())
            raise(ora::kUnexpectedEndOfSqlCommand);
        if (error == ora::kInvalidIdentifier)
            raise(ora::kInvalidIdentifier, { peek().text });
        raise(error);
    } catch (DatabaseError& failed) {
        failed.setOffset(peek().pos);
        throw;
    }
}

} // namespace platform::db::embedded
