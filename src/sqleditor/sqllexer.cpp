/*
 * Cuts a text into adjoining tokens on demand. TokenStream::Has lets the lexer read forward until
 * the wanted index is buffered, and Release drops tokens from the buffer's front. FPos is where
 * the next token begins in the text, and FBase is the index of the first token still buffered. The
 * lexer holds a view, not a copy, so the text must outlive the stream.
 */
#include "sqleditor/sqllexer.h"

#include "platform/db/oracletext.h"
#include "sqleditor/sqlchars.h"

#include <algorithm>

namespace sqllexer {

namespace oracletext = platform::db::oracletext;

namespace {

// Characters that continue a name or number.
bool IsNameChar(QChar c)
{
    // The period counts as part of a name, so the N in "t.N'x'" is not taken for a literal prefix.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.' || c.unicode() >= 0x80;
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}
bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

class TokenStream::Lexer
{
public:
    explicit Lexer(QStringView text)
        : FText(text)
    {
    }

    qsizetype Size() const { return FText.size(); }

    // The token that starts at the position.
    Token Next(qsizetype pos) const
    {
        // The order of the tests matters: comments and two-character operators must be tried
        // before single delimiters, or "--" and "<=" would fall apart. What is left for the word
        // branch starts with a word character, so a token is never empty and Has always moves on.
        const QChar c = FText[pos];
        if (IsSpace(c))
            return Make(pos, RunEnd(pos, IsSpace), TokenKind::Blank);
        if (c == u'\r')
            return Make(pos, pos + (At(pos + 1) == u'\n' ? 2 : 1), TokenKind::LineBreak);
        if (c == u'\n')
            return Make(pos, pos + 1, TokenKind::LineBreak);
        if (c == u'-' && At(pos + 1) == u'-')
            return Make(pos, RunEnd(pos, [](QChar ch) { return !IsLineEnd(ch); }), TokenKind::LineComment);
        if (c == u'/' && At(pos + 1) == u'*')
            return Make(pos, oracletext::blockCommentEnd(FText, pos), TokenKind::BlockComment);
        if (c == u'\'' || c == u'"')
            return Make(pos, oracletext::quotedEnd(FText, pos), TokenKind::Literal);
        if (const qsizetype op = OperatorLength(pos))
            return Make(pos, pos + op, TokenKind::Delimiter);
        if (sqlchars::IsDelimiterChar(c))
            return Make(pos, pos + 1, TokenKind::Delimiter);
        return WordOrPrefixedLiteral(pos);
    }

private:
    // Past the end this gives a null character, which matches none of the looked-for characters,
    // so looking ahead needs no bounds check.
    QChar At(qsizetype pos) const { return pos < FText.size() ? FText[pos] : QChar(); }

    template <typename Pred> qsizetype RunEnd(qsizetype pos, Pred pred) const
    {
        while (pos < FText.size() && pred(FText[pos]))
            ++pos;
        return pos;
    }

    // The two-character operators that must stay whole.
    qsizetype OperatorLength(qsizetype pos) const
    {
        const char16_t a = FText[pos].unicode();
        const char16_t b = At(pos + 1).unicode();
        if (b == u'=' && (a == u'<' || a == u'>' || a == u'!' || a == u'^' || a == u'~' || a == u':'))
            return 2;
        if ((a == u'<' && b == u'>') || (a == u'=' && b == u'>') || (a == u'*' && b == u'*'))
            return 2;
        return 0;
    }

    Token WordOrPrefixedLiteral(qsizetype pos) const
    {
        qsizetype end = pos;
        while (end < FText.size()) {
            const QChar c = FText[end];
            // An operator may begin with a character that could otherwise continue the word, hence
            // the check at each position: "x:=1" gives "x", ":=" and "1".
            if (IsSpace(c) || IsLineEnd(c) || sqlchars::IsDelimiterChar(c) || c == u'\'' || c == u'"'
                || OperatorLength(end))
                break;
            ++end;
        }
        if (At(end) != u'\'')
            return Make(pos, end, TokenKind::Word);
        // N'..', Q'..' and NQ'..' at the end of the run start a quoted text, unless a name runs into them.
        for (QLatin1StringView prefix : { QLatin1StringView("NQ"), QLatin1StringView("Q"), QLatin1StringView("N") }) {
            const qsizetype start = end - prefix.size();
            if (start < pos || !sqlchars::MatchesKeywordAt(FText, start, prefix))
                continue;
            if (start > pos && IsNameChar(FText[start - 1]))
                continue;
            // The word before the prefix is returned first, and the next call then starts at the
            // prefix itself. "1||N'a'" gives the word "1||", then the literal "N'a'".
            if (start > pos)
                return Make(pos, start, TokenKind::Word);
            return Make(pos,
                prefix.endsWith(u'Q') ? oracletext::alternativeQuotedEnd(FText, end)
                                      : oracletext::quotedEnd(FText, end),
                TokenKind::Literal);
        }
        return Make(pos, end, TokenKind::Word);
    }

    static Token Make(qsizetype begin, qsizetype end, TokenKind kind) { return Token { begin, end - begin, kind }; }
    static Token Make(qsizetype begin, oracletext::Span span, TokenKind kind)
    {
        return Token { begin, span.end - begin, kind, !span.closed };
    }

    QStringView FText;
};

TokenStream::TokenStream(QStringView text)
    : FLexer(std::make_unique<Lexer>(text))
{
}

// Defined here because unique_ptr can delete the lexer only where its class is complete.
TokenStream::~TokenStream() = default;

bool TokenStream::Has(size_t index)
{
    if (index < FBase)
        return false;
    while (index >= FBase + FBuffer.size()) {
        if (FPos >= FLexer->Size())
            return false;
        // Growing the buffer may move its tokens, so a reference from At holds only until the next
        // Has or Release.
        FBuffer.push_back(FLexer->Next(FPos));
        FPos += FBuffer.back().length;
    }
    return true;
}

void TokenStream::Release(size_t before)
{
    // Released tokens are dropped in batches, so that the buffer moves its tokens rarely.
    constexpr size_t kBatch = 4096;
    if (before < FBase + kBatch)
        return;
    // An index beyond what has been read drops just the buffered tokens, which keeps FBase in step
    // with FPos.
    const size_t drop = std::min(before - FBase, FBuffer.size());
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + qsizetype(drop));
    FBase += drop;
}

} // namespace sqllexer
