#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QRegularExpression>

#include <algorithm>

// CONTAINS(text, query [, label]) scores a text query over one value, as a text index would answer it. A query is
// made of words: the words written one after another form a phrase, which matches where the text has those words in
// that order, whatever their case; % and _ within a word stand for any characters and for one character. AND (&),
// OR (|) and NOT (~) combine phrases, parentheses group them. A phrase scores 10 for each time it occurs, up to 100;
// AND takes the lower score, OR the higher, NOT the left one when the right one is 0. The other operators of the
// text query language are refused with ORA-03001.

namespace platform::db::embedded {

namespace {

using namespace sqlfn;

class TextQuery
{
public:
    TextQuery(const QString& query, const QString& text)
        : m_text(text)
    {
        static const QRegularExpression token(QStringLiteral(R"([\w%]+|\S)"));
        for (auto it = token.globalMatch(query); it.hasNext();)
            m_tokens.append(it.next().captured());
    }

    int score()
    {
        const int result = anyOf();
        if (m_at < m_tokens.size())
            refuse(m_tokens[m_at]);
        return result;
    }

private:
    int anyOf()
    {
        int result = allOf();
        while (accept(u"OR") || accept(u"|"))
            result = std::max(result, allOf());
        return result;
    }

    int allOf()
    {
        int result = without();
        while (accept(u"AND") || accept(u"&"))
            result = std::min(result, without());
        return result;
    }

    int without()
    {
        int result = term();
        while (accept(u"NOT") || accept(u"~"))
            result = term() == 0 ? result : 0;
        return result;
    }

    int term()
    {
        if (accept(u"(")) {
            const int result = anyOf();
            if (!accept(u")"))
                refuse(m_at < m_tokens.size() ? m_tokens[m_at] : QStringLiteral("("));
            return result;
        }
        QStringList words;
        while (m_at < m_tokens.size() && isWord(m_tokens[m_at]))
            words.append(wordPattern(m_tokens[m_at++]));
        if (words.isEmpty())
            refuse(m_at < m_tokens.size() ? m_tokens[m_at] : QStringLiteral("an empty query"));
        const QRegularExpression phrase(QStringLiteral("(?<!\\w)%1(?!\\w)").arg(words.join(QStringLiteral("\\W+"))),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        int count = 0;
        for (auto it = phrase.globalMatch(m_text); it.hasNext(); it.next())
            ++count;
        return std::min(100, count * 10);
    }

    static bool isWord(const QString& token)
    {
        static const QStringList operators = { "AND", "OR", "NOT" };
        return (token.front().isLetterOrNumber() || token.front() == u'%' || token.front() == u'_')
            && !operators.contains(token.toUpper());
    }

    // A word of the query as a pattern; the reserved words of the operators this engine does not run are refused.
    static QString wordPattern(const QString& word)
    {
        static const QStringList reserved
            = { "ABOUT", "ACCUM", "BT", "BTG", "BTI", "BTP", "EQUIV", "FUZZY", "HASPATH", "INPATH", "MINUS", "NEAR",
                  "NT", "NTG", "NTI", "NTP", "PT", "RT", "SQE", "SYN", "TR", "TRSYN", "TT", "WITHIN" };
        if (reserved.contains(word.toUpper()))
            refuse(word.toUpper());
        QString pattern;
        for (const QChar c : word) {
            pattern += c == u'%' ? QStringLiteral("\\w*")
                : c == u'_'      ? QStringLiteral("\\w")
                                 : QRegularExpression::escape(QString(c));
        }
        return pattern;
    }

    bool accept(QStringView token)
    {
        if (m_at < m_tokens.size() && m_tokens[m_at].compare(token, Qt::CaseInsensitive) == 0) {
            ++m_at;
            return true;
        }
        return false;
    }

    [[noreturn]] static void refuse(const QString& token)
    {
        raiseUnimplemented(QStringLiteral("CONTAINS query operator %1").arg(token));
    }

    QString m_text;
    QStringList m_tokens;
    qsizetype m_at = 0;
};

void contains(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (argc < 2 || argc > 3)
            raise(ora::kInvalidNumberOfArguments);
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        sqlite3_result_int(ctx, TextQuery(text(argv[1]), text(argv[0])).score());
    });
}

} // namespace

void registerTextQueryFunctions(sqlite3* db)
{
    sqlite3_create_function_v2(
        db, "CONTAINS", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, contains, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
