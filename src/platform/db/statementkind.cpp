#include "platform/db/statementkind.h"

#include "platform/db/oracletext.h"

#include <QStringList>

namespace platform::db {

namespace {

// The first words of the text, upper-cased, skipping comments, blanks and "(".
QStringList leadingWords(const QString& sql, int count = 2)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < count) {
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

// True when the words "FOR" "UPDATE" follow each other outside comments and quoted parts.
bool locksRows(const QString& sql)
{
    QString previous;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            i = oracletext::lineCommentEnd(sql, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = oracletext::blockCommentEnd(sql, i).end;
        } else if (c == u'\'' || c == u'"') {
            i = oracletext::quotedEnd(sql, i).end;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#'))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            if (previous == u"FOR" && word == u"UPDATE")
                return true;
            previous = word;
            i = j;
        } else {
            ++i;
        }
    }
    return false;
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

CommandKind commandKind(const QString& sql)
{
    const QStringList words = leadingWords(sql, 5);
    if (words.isEmpty())
        return CommandKind::Unknown;
    const QString& first = words[0];
    const QString second = words.value(1);
    if (first == u"SELECT" || first == u"WITH")
        return locksRows(sql) ? CommandKind::SelectForLock : CommandKind::Select;
    static const QList<QPair<QString, CommandKind>> byFirstWord = { { "DELETE", CommandKind::Delete },
        { "INSERT", CommandKind::Insert }, { "MERGE", CommandKind::Merge }, { "UPDATE", CommandKind::Update },
        { "CREATE", CommandKind::Create }, { "DROP", CommandKind::Drop }, { "CALL", CommandKind::StoredProc },
        { "EXEC", CommandKind::StoredProc }, { "EXECUTE", CommandKind::StoredProc }, { "BEGIN", CommandKind::Execute },
        { "DECLARE", CommandKind::Execute }, { "COMMIT", CommandKind::Commit }, { "ROLLBACK", CommandKind::Rollback } };
    for (const auto& [word, kind] : byFirstWord) {
        if (first == word)
            return kind;
    }
    if (first == u"ALTER" && second == u"SESSION")
        return words.value(2) == u"SET" && words.value(3) == u"CURRENT_SCHEMA" ? CommandKind::SetSchema
                                                                               : CommandKind::Set;
    if (first == u"ALTER" && second == u"SYSTEM")
        return CommandKind::Set;
    if (first == u"ALTER")
        return CommandKind::Alter;
    if (first == u"SET")
        return second == u"TRANSACTION" ? CommandKind::StartTransaction : CommandKind::Set;
    return CommandKind::Other;
}

bool createsProgramUnit(const QString& sql)
{
    QStringList words = leadingWords(sql, 6);
    if (words.value(0) != u"CREATE")
        return false;
    words.removeFirst();
    if (words.value(0) == u"OR" && words.value(1) == u"REPLACE")
        words.remove(0, 2);
    while (!words.isEmpty()
        && QStringList { "EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "AND", "COMPILE", "RESOLVE", "NOFORCE" }
               .contains(words.value(0)))
        words.removeFirst();
    static const QStringList units = { "PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY", "JAVA" };
    return units.contains(words.value(0));
}

} // namespace platform::db
