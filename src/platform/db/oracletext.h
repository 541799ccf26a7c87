#pragma once

#include <QStringView>

// Reading the parts of Oracle SQL text that hide what they hold: comments, quoted texts and names, q'..'
// texts and bind names. The parameter scanner, the statement classifier, the SQL editor's lexer and the
// embedded database's tokenizer all skip them the same way through these.
namespace platform::db::oracletext {

// Where a comment or quoted part ends (one past its last character) and whether its closing mark was there;
// an unclosed part runs to the end of the text.
struct Span
{
    qsizetype end;
    bool closed;
};

// "--" at pos: the comment runs up to the line feed (not included).
qsizetype lineCommentEnd(QStringView text, qsizetype pos);
// "/*" at pos: the comment runs through "*/".
Span blockCommentEnd(QStringView text, qsizetype pos);
// A quote character at pos: the quoted part runs through the next single one; a doubled quote stays inside.
Span quotedEnd(QStringView text, qsizetype pos);
// The quote of q'<d>...<d>' at pos: the text runs through the closing mark before a quote, which is the
// partner of a bracket ([ { ( <) or else the opening mark itself.
Span alternativeQuotedEnd(QStringView text, qsizetype quotePos);
// The closing mark of a q'..' text that opens with this one.
QChar alternativeQuoteClose(QChar open);

// True for the characters of a bind name after the colon: letters, digits (also the full-width ０-９), "_",
// "$" and "#".
bool isBindNameChar(QChar c);

} // namespace platform::db::oracletext
