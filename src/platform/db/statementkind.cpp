#include "platform/db/statementkind.h"

#include "platform/db/oracletext.h"

#include <QStringList>

namespace platform::db {

namespace {

// The first two words of the text, upper-cased, skipping comments, blanks and "(".
QStringList leadingWords(const QString& sql)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < 2) {
        const QChar c = sql[i];
        if (c.isSpace() || c == u'(') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            i = oracletext::lineCommentEnd(sql, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = oracletext::blockCommentEnd(sql, i).end;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#'))
                ++j;
            words.append(sql.mid(i, j - i).toUpper());
            i = j;
        } else {
            break;
        }
    }
    return words;
}

} // namespace

StatementKind classifyStatement(const QString& sql)
{
    const QStringList words = leadingWords(sql);
    if (words.isEmpty())
        return StatementKind::Unknown;
    const QString& first = words[0];
    const QString second = words.size() > 1 ? words[1] : QString();
    if (first == u"SELECT" || first == u"WITH")
        return StatementKind::Query;
    if (first == u"INSERT" || first == u"UPDATE" || first == u"DELETE" || first == u"MERGE" || first == u"LOCK"
        || first == u"EXPLAIN")
        return StatementKind::Dml;
    if (first == u"BEGIN" || first == u"DECLARE" || first == u"CALL")
        return StatementKind::PlSqlBlock;
    if (first == u"COMMIT" || first == u"ROLLBACK" || first == u"SAVEPOINT"
        || (first == u"SET" && second == u"TRANSACTION"))
        return StatementKind::Transaction;
    if ((first == u"ALTER" && (second == u"SESSION" || second == u"SYSTEM")) || (first == u"SET" && second == u"ROLE"))
        return StatementKind::Session;
    static const QStringList ddl = { "CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT", "REVOKE", "COMMENT", "RENAME",
        "ANALYZE", "AUDIT", "NOAUDIT", "PURGE", "FLASHBACK", "ASSOCIATE", "DISASSOCIATE" };
    if (ddl.contains(first))
        return StatementKind::Ddl;
    return StatementKind::Unknown;
}

} // namespace platform::db
