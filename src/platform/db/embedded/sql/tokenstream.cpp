#include "platform/db/embedded/sql/tokenstream.h"

#include "platform/db/embedded/oraerror.h"

namespace platform::db::embedded {

const Token& TokenStream::peek(int ahead) const
{
    const size_t i = m_pos + size_t(ahead);
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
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
        raise(ora::kInvalidCharacter);
    if (!atEnd())
        raise(ora::kSqlCommandNotProperlyEnded);
}

void TokenStream::fail(int error) const
{
    if (atEnd())
        raise(ora::kUnexpectedEndOfSqlCommand);
    if (error == ora::kInvalidIdentifier)
        raise(ora::kInvalidIdentifier, { peek().text });
    raise(error);
}

} // namespace platform::db::embedded
