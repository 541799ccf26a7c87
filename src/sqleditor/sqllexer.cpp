#include "sqleditor/sqllexer.h"

#include "sqleditor/sqlchars.h"

namespace sqllexer {

namespace {

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}
bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

class Lexer
{
public:
    explicit Lexer(QStringView text)
        : FText(text)
    {
    }

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        tokens.reserve(size_t(FText.size() / 3 + 16));
        qsizetype pos = 0;
        while (pos < FText.size()) {
            const Token token = Next(pos);
            tokens.push_back(token);
            pos += token.length;
        }
        return tokens;
    }

private:
    QChar At(qsizetype pos) const { return pos < FText.size() ? FText[pos] : QChar(); }

    Token Next(qsizetype pos) const
    {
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
            return Make(pos, BlockCommentEnd(pos), TokenKind::BlockComment);
        if (c == u'\'' || c == u'"')
            return Make(pos, QuotedEnd(pos, c), TokenKind::Literal);
        if (const qsizetype op = OperatorLength(pos))
            return Make(pos, pos + op, TokenKind::Delimiter);
        if (sqlchars::IsDelimiterChar(c))
            return Make(pos, pos + 1, TokenKind::Delimiter);
        return WordOrPrefixedLiteral(pos);
    }

    template <typename Pred> qsizetype RunEnd(qsizetype pos, Pred pred) const
    {
        while (pos < FText.size() && pred(FText[pos]))
            ++pos;
        return pos;
    }

    qsizetype BlockCommentEnd(qsizetype pos) const
    {
        const qsizetype close = FText.indexOf(u"*/", pos + 2);
        return close < 0 ? FText.size() : close + 2;
    }

    // A quoted text or name; a doubled quote stays inside it.
    qsizetype QuotedEnd(qsizetype pos, QChar quote) const
    {
        qsizetype at = pos + 1;
        while (true) {
            const qsizetype close = FText.indexOf(quote, at);
            if (close < 0)
                return FText.size();
            if (At(close + 1) != quote)
                return close + 1;
            at = close + 2;
        }
    }

    // Q'<d>...<d>' with the closing mark of a bracket pair or the same character.
    qsizetype AlternativeQuotedEnd(qsizetype quotePos) const
    {
        if (quotePos + 1 >= FText.size())
            return FText.size();
        const QChar open = FText[quotePos + 1];
        QChar close = open;
        switch (open.unicode()) {
        case u'[':
            close = u']';
            break;
        case u'{':
            close = u'}';
            break;
        case u'(':
            close = u')';
            break;
        case u'<':
            close = u'>';
            break;
        default:
            break;
        }
        for (qsizetype at = quotePos + 2; at + 1 < FText.size(); ++at) {
            if (FText[at] == close && FText[at + 1] == u'\'')
                return at + 2;
        }
        return FText.size();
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
            if (IsSpace(c) || IsLineEnd(c) || sqlchars::IsDelimiterChar(c) || c == u'\'' || c == u'"'
                || OperatorLength(end))
                break;
            ++end;
        }
        if (At(end) == u'\'') {
            const QStringView prefix = FText.sliced(pos, end - pos);
            if (sqlchars::IsKeyword(prefix, QLatin1StringView("N")))
                return Make(pos, QuotedEnd(end, u'\''), TokenKind::Literal);
            if (sqlchars::IsKeyword(prefix, QLatin1StringView("Q"))
                || sqlchars::IsKeyword(prefix, QLatin1StringView("NQ")))
                return Make(pos, AlternativeQuotedEnd(end), TokenKind::Literal);
        }
        return Make(pos, end, TokenKind::Word);
    }

    static Token Make(qsizetype begin, qsizetype end, TokenKind kind) { return Token { begin, end - begin, kind }; }

    QStringView FText;
};

} // namespace

std::vector<Token> Tokenize(QStringView text)
{
    return Lexer(text).Run();
}

} // namespace sqllexer
