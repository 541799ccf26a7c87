#pragma once

#include <QStringView>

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
};

std::vector<Token> Tokenize(QStringView text);

} // namespace sqllexer
