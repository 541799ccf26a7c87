#include "platform/db/paramscanner.h"

namespace platform::db {

bool isParamNameChar(QChar c)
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

namespace {

// Index just past a quoted run that starts at i (the opening quote), or the text end when unterminated.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote)
{
    ++i;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

qsizetype skipAlternativeQuote(const QString& s, qsizetype i)
{
    // i is at the opening quote of q'<d>...<d>'
    if (i + 1 >= s.size())
        return s.size();
    QChar open = s[i + 1];
    QChar close = open;
    if (open == u'[')
        close = u']';
    else if (open == u'{')
        close = u'}';
    else if (open == u'(')
        close = u')';
    else if (open == u'<')
        close = u'>';
    for (qsizetype j = i + 2; j + 1 < s.size(); ++j) {
        if (s[j] == close && s[j + 1] == u'\'')
            return j + 2;
    }
    return s.size();
}

} // namespace

QList<ParamMarker> scanParamMarkers(const QString& sql)
{
    QList<ParamMarker> markers;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            const bool alternative = i > 0 && (sql[i - 1] == u'q' || sql[i - 1] == u'Q')
                && (i < 2 || !isParamNameChar(sql[i - 2]) || sql[i - 2] == u'n' || sql[i - 2] == u'N');
            i = alternative ? skipAlternativeQuote(sql, i) : skipQuoted(sql, i, c);
        } else if (c == u'"') {
            i = skipQuoted(sql, i, c);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u':' && i + 1 < n && isParamNameChar(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype j = i + 1;
            while (j < n && isParamNameChar(sql[j]))
                ++j;
            markers.append({ sql.mid(i + 1, j - i - 1).toUpper(), i, j - i });
            i = j;
        } else {
            ++i;
        }
    }
    return markers;
}

QStringList scanParamNames(const QString& sql)
{
    QStringList names;
    for (const ParamMarker& m : scanParamMarkers(sql)) {
        if (!names.contains(m.name))
            names.append(m.name);
    }
    return names;
}

} // namespace platform::db
