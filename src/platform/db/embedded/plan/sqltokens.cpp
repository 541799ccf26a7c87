#include "platform/db/embedded/plan/sqltokens.h"

namespace platform::db::embedded {

SqlToken sqlToken(const QString& sql, qsizetype at)
{
    const qsizetype size = sql.size();
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto isWordChar = [&](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    SqlToken t { SqlToken::Other, at, at + 1 };
    const QChar c = sql[at];
    const auto quoted = [&](QChar quote) {
        // To the closing quote; a doubled quote stands for one.
        qsizetype end = at + 1;
        while (end < size) {
            if (sql[end] == quote) {
                if (end + 1 < size && sql[end + 1] == quote) {
                    end += 2;
                    continue;
                }
                return end + 1;
            }
            ++end;
        }
        return size;
    };
    if (c.isSpace()) {
        t.kind = SqlToken::Blank;
        while (t.end < size && sql[t.end].isSpace())
            ++t.end;
    } else if (c == u'\'') {
        t.kind = SqlToken::Literal;
        t.end = quoted(c);
    } else if (c == u'"' || c == u'`') {
        t.kind = SqlToken::Name;
        t.end = quoted(c);
    } else if (c == u'[') {
        t.kind = SqlToken::Name;
        const qsizetype close = sql.indexOf(u']', at);
        t.end = close < 0 ? size : close + 1;
    } else if (isDigit(c) || (c == u'.' && at + 1 < size && isDigit(sql[at + 1]))) {
        t.kind = SqlToken::Literal;
        while (t.end < size
            && (isWordChar(sql[t.end]) || sql[t.end] == u'.'
                || ((sql[t.end] == u'+' || sql[t.end] == u'-') && (sql[t.end - 1] == u'e' || sql[t.end - 1] == u'E'))))
            ++t.end;
    } else if (isWordChar(c)) {
        t.kind = SqlToken::Name;
        while (t.end < size && isWordChar(sql[t.end]))
            ++t.end;
        // X'...' is a literal of bytes.
        if (t.end == at + 1 && (c == u'x' || c == u'X') && t.end < size && sql[t.end] == u'\'') {
            t.kind = SqlToken::Literal;
            at = t.end;
            t.end = quoted(u'\'');
        }
    } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
        t.kind = SqlToken::Comparison;
        while (t.end < size && (sql[t.end] == u'=' || sql[t.end] == u'>' || sql[t.end] == u'<'))
            ++t.end;
    } else if (c == u'-' && at + 1 < size && sql[at + 1] == u'-') {
        t.kind = SqlToken::Blank;
        t.end = sql.indexOf(u'\n', at);
        t.end = t.end < 0 ? size : t.end;
    } else if (c == u'/' && at + 1 < size && sql[at + 1] == u'*') {
        t.kind = SqlToken::Blank;
        t.end = sql.indexOf(QStringLiteral("*/"), at + 2);
        t.end = t.end < 0 ? size : t.end + 2;
    }
    return t;
}

} // namespace platform::db::embedded
