#pragma once

#include <QStringView>

#include <memory>
#include <vector>

// Splits SQL and PL/SQL text into the tokens the formatter lays out. Every character of the text belongs to
// exactly one token, so the tokens joined again give the text back.
namespace sqllexer {

enum class TokenKind : quint8 {
    Word, // a run of characters that are no delimiter: names, numbers, "." "!" "+" "|" and the like
    Blank, // a run of spaces and tabs
    LineBreak, // CR LF, LF or CR
    LineComment, // "--" up to the line end (without it)
    BlockComment, // "/*" through "*/" (or the end of an unterminated comment)
    Literal, // a quoted text or name, also N'..', Q'[..]' and NQ'..' (or the rest of an unterminated one)
    Delimiter, // ( ) * , - / ; < = > and the two-character operators <= >= <> != ^= ~= := => **
};

struct Token
{
    qsizetype begin;
    qsizetype length;
    TokenKind kind;
    // A quoted text or block comment that the end of the text cuts off.
    bool unterminated = false;
};

// The tokens of a text, read as far as they are asked for and forgotten once they are released, so that
// a long text never needs a list of all its tokens.
class TokenStream
{
public:
    explicit TokenStream(QStringView text);
    ~TokenStream();

    // True when the text has a token with this index (counted from 0 over the whole text).
    bool Has(size_t index);
    // The token with this index; Has(index) must be true and the token not released.
    const Token& At(size_t index) const { return FBuffer[index - FBase]; }
    // Forgets the tokens before the index.
    void Release(size_t before);

private:
    class Lexer;
    std::unique_ptr<Lexer> FLexer;
    qsizetype FPos = 0;
    std::vector<Token> FBuffer;
    size_t FBase = 0;
};

} // namespace sqllexer
