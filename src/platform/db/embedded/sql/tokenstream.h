#pragma once

#include "platform/db/embedded/sql/lexer.h"

#include <deque>
#include <optional>

namespace platform::db::embedded {

// Reading position over the tokens of one statement, with the checks every parser of the engine shares. Tokens
// are read from the text only as far as the parser looks, so a statement refused early costs little however long
// its text; references to tokens stay valid while the stream lives.
class TokenStream
{
public:
    explicit TokenStream(const QString& sql);
    TokenStream(const QString& sql, std::vector<Token> tokens);

    const Token& peek(int ahead = 0) const;
    const Token& take();
    bool atEnd() const { return peek().type == TokenType::End; }
    bool peekWord(QStringView w, int ahead = 0) const { return peek(ahead).isWord(w); }
    bool peekSymbol(QStringView s, int ahead = 0) const { return peek(ahead).isSymbol(s); }
    bool acceptWord(QStringView w);
    bool acceptSymbol(QStringView s);
    bool acceptWords(const QStringList& words); // all in sequence, or none consumed
    // Missing keyword (ORA-00905) unless a more specific number is given.
    void expectWord(QStringView w, int error = 905);
    void expectSymbol(QStringView s);
    // An identifier (unquoted names upper-cased); ORA-00904/ORA-00903 style errors otherwise.
    QString expectName(int error = 904);
    // Raises ORA-00933 (or ORA-00911 for a ';') unless all tokens were read.
    void expectEnd();
    // Raises the error that fits the current token: ORA-00921 at the end, else the given number.
    [[noreturn]] void fail(int error = 933) const;

    size_t position() const { return m_pos; }
    void rewind(size_t pos) { m_pos = pos; }
    const QString& sql() const { return m_sql; }
    QString source(qsizetype from, qsizetype to) const { return m_sql.mid(from, to - from); }
    qsizetype previousEnd() const { return m_pos == 0 ? 0 : m_tokens[m_pos - 1].end; }

private:
    // Reads tokens until the one at index i is there or the End token is read.
    void readUpTo(size_t i) const;

    QString m_sql;
    mutable std::optional<Lexer> m_lexer; // empty once the End token is read
    mutable std::deque<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace platform::db::embedded
