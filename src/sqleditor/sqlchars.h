#pragma once

#include <QLatin1StringView>
#include <QStringView>

// Character tests shared by the SQL text services.
namespace sqlchars {

// Tab, LF, CR and space.
inline bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

inline bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

inline bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The characters that end a word for the formatter, besides blanks, line breaks and quotes.
inline bool IsDelimiterChar(QChar c)
{
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u'-':
    case u'/':
    case u';':
    case u'<':
    case u'=':
    case u'>':
        return true;
    default:
        return false;
    }
}

// The view without blanks at both ends.
inline QStringView TrimBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// ASCII comparison without case of the text at pos with an upper-case keyword.
inline bool MatchesKeywordAt(QStringView text, qsizetype pos, QLatin1StringView keyword)
{
    if (pos < 0 || keyword.size() > text.size() - pos)
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        char16_t c = text[pos + i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != char16_t(keyword[i].unicode()))
            return false;
    }
    return true;
}

inline bool IsKeyword(QStringView word, QLatin1StringView keyword)
{
    return word.size() == keyword.size() && MatchesKeywordAt(word, 0, keyword);
}

} // namespace sqlchars
