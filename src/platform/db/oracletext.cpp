#include "platform/db/oracletext.h"

namespace platform::db::oracletext {

qsizetype lineCommentEnd(QStringView text, qsizetype pos)
{
    qsizetype end = pos + 2;
    while (end < text.size() && text[end] != u'\n')
        ++end;
    return end;
}

Span blockCommentEnd(QStringView text, qsizetype pos)
{
    const qsizetype close = text.indexOf(u"*/", pos + 2);
    return close < 0 ? Span { text.size(), false } : Span { close + 2, true };
}

Span quotedEnd(QStringView text, qsizetype pos)
{
    const QChar quote = text[pos];
    qsizetype at = pos + 1;
    while (true) {
        const qsizetype close = text.indexOf(quote, at);
        if (close < 0)
            return { text.size(), false };
        if (close + 1 >= text.size() || text[close + 1] != quote)
            return { close + 1, true };
        at = close + 2;
    }
}

QChar alternativeQuoteClose(QChar open)
{
    switch (open.unicode()) {
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'(':
        return u')';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

Span alternativeQuotedEnd(QStringView text, qsizetype quotePos)
{
    if (quotePos + 1 >= text.size())
        return { text.size(), false };
    const QChar close = alternativeQuoteClose(text[quotePos + 1]);
    for (qsizetype at = quotePos + 2; at + 1 < text.size(); ++at) {
        if (text[at] == close && text[at + 1] == u'\'')
            return { at + 2, true };
    }
    return { text.size(), false };
}

bool isBindNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'#' || u == u'$' || u == u'_')
        return true;
    if (u >= u'0' && u <= u'9')
        return true;
    if (u >= 0xFF10 && u <= 0xFF19)
        return true;
    return c.isLetter();
}

} // namespace platform::db::oracletext
