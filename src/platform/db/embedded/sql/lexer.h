#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace platform::db::embedded {

enum class TokenType {
    Word, // unquoted identifier or keyword; text upper-cased
    QuotedName, // "Name"; text without the quotes
    String, // '...', N'...', q'[...]'; text unescaped
    Number,
    Bind, // :NAME or :1; text upper-cased without the colon
    Symbol, // operators and punctuation
    End,
};

struct Token
{
    TokenType type = TokenType::End;
    QString text;
    qsizetype pos = 0; // start in the statement text
    qsizetype end = 0; // one past the last character

    bool is(TokenType t, QStringView s) const { return type == t && text == s; }
    bool isWord(QStringView s) const { return type == TokenType::Word && text == s; }
    bool isSymbol(QStringView s) const { return type == TokenType::Symbol && text == s; }
    bool isName() const { return type == TokenType::Word || type == TokenType::QuotedName; }
};

// Reads the tokens of an Oracle SQL statement one at a time; comments and hints are dropped. Raises ORA-01756
// (open literal), ORA-01740 (open quoted name), ORA-01742 (open comment), ORA-00911 (invalid character).
class Lexer
{
public:
    explicit Lexer(const QString& sql);
    Token next(); // the End token once the text is read, again on every further call

private:
    QString m_sql;
    qsizetype m_at = 0;
};

// All tokens of a statement, the End token last.
std::vector<Token> tokenize(const QString& sql);

// A number token's type: BINARY_DOUBLE for 0.1d, BINARY_FLOAT for 0.1f, else NUMBER.
QString numberLiteralType(const QString& text);
// The value of a BINARY_DOUBLE or BINARY_FLOAT literal (a BINARY_FLOAT's rounded to a float); nullopt for a NUMBER.
std::optional<double> binaryLiteral(const QString& text);

} // namespace platform::db::embedded
