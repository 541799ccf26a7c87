#include "platform/db/embedded/sql/lexer.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/oracletext.h"

namespace platform::db::embedded {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

Lexer::Lexer(const QString& sql)
    : m_sql(sql)
{
}

Token Lexer::next()
{
    const QString& sql = m_sql;
    const qsizetype n = sql.size();
    qsizetype& i = m_at;
    auto push = [&i](TokenType type, QString text, qsizetype start, qsizetype end) {
        i = end;
        return Token { type, std::move(text), start, end };
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && next == u'-') {
            i = oracletext::lineCommentEnd(sql, i);
            continue;
        }
        if (c == u'/' && next == u'*') {
            const oracletext::Span comment = oracletext::blockCommentEnd(sql, i);
            if (!comment.closed)
                raise(ora::kCommentNotTerminatedProperly);
            i = comment.end;
            continue;
        }
        const qsizetype start = i;
        const bool national = (c == u'n' || c == u'N');
        const qsizetype quoteAt = national ? i + 1 : i;
        const QChar q0 = quoteAt < n ? sql[quoteAt] : QChar();
        const QChar q1 = quoteAt + 1 < n ? sql[quoteAt + 1] : QChar();
        if ((q0 == u'q' || q0 == u'Q') && q1 == u'\'') {
            const oracletext::Span literal = oracletext::alternativeQuotedEnd(sql, quoteAt + 1);
            if (!literal.closed)
                raise(ora::kQuotedStringNotTerminated);
            return push(TokenType::String, sql.mid(quoteAt + 3, literal.end - 2 - (quoteAt + 3)), start, literal.end);
        }
        if (c == u'\'' || (national && next == u'\'')) {
            const qsizetype open = (c == u'\'') ? i : i + 1;
            const oracletext::Span literal = oracletext::quotedEnd(sql, open);
            if (!literal.closed)
                raise(ora::kQuotedStringNotTerminated);
            QString text = sql.mid(open + 1, literal.end - open - 2);
            text.replace(QLatin1String("''"), QLatin1String("'"));
            return push(TokenType::String, text, start, literal.end);
        }
        if (c == u'"') {
            const qsizetype close = sql.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                raise(ora::kMissingDoubleQuoteInIdentifier);
            if (close == i + 1)
                raise(ora::kIllegalZeroLengthIdentifier);
            // no name holds a double quote: "a""b" would otherwise read as the two names "a" and "b"
            if (close + 1 < n && sql[close + 1] == u'"')
                raise(ora::kUnimplementedFeature);
            return push(TokenType::QuotedName, sql.mid(i + 1, close - i - 1), start, close + 1);
        }
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            return push(TokenType::Word, sql.mid(i, j - i).toUpper(), start, j);
        }
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == u'.' && !(j + 1 < n && sql[j + 1] == u'.')) {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            // 0.1d and 0.1f are BINARY_DOUBLE and BINARY_FLOAT literals.
            if (j < n && QStringLiteral("dDfF").contains(sql[j]) && !(j + 1 < n && isWordChar(sql[j + 1])))
                ++j;
            return push(TokenType::Number, sql.mid(i, j - i), start, j);
        }
        if (c == u':' && next != QChar() && oracletext::isBindNameChar(next)) {
            qsizetype j = i + 1;
            while (j < n && oracletext::isBindNameChar(sql[j]))
                ++j;
            return push(TokenType::Bind, sql.mid(i + 1, j - i - 1).toUpper(), start, j);
        }
        static const QStringList twoCharSymbols = { "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "..", "**" };
        const QString two = sql.mid(i, 2);
        if (twoCharSymbols.contains(two)) {
            return push(TokenType::Symbol, two == u"^=" || two == u"~=" || two == u"!=" ? QStringLiteral("<>") : two,
                start, i + 2);
        }
        static const QString singles = QStringLiteral("(),.;+-*/=<>@%|:[]");
        if (singles.contains(c)) {
            return push(TokenType::Symbol, QString(c), start, i + 1);
        }
        raise(ora::kInvalidCharacter);
    }
    return { TokenType::End, QString(), n, n };
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    Lexer lexer(sql);
    do
        tokens.push_back(lexer.next());
    while (tokens.back().type != TokenType::End);
    return tokens;
}

QString numberLiteralType(const QString& text)
{
    const QChar last = text.isEmpty() ? QChar() : text.back().toUpper();
    return last == u'D' ? QStringLiteral("BINARY_DOUBLE")
        : last == u'F'  ? QStringLiteral("BINARY_FLOAT")
                        : QStringLiteral("NUMBER");
}

std::optional<double> binaryLiteral(const QString& text)
{
    const QString type = numberLiteralType(text);
    if (type == u"NUMBER")
        return std::nullopt;
    const double value = text.chopped(1).toDouble();
    return type == u"BINARY_FLOAT" ? double(float(value)) : value;
}

} // namespace platform::db::embedded
