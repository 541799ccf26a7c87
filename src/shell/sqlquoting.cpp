/*
 * Writes texts and names into SQL and takes written names apart again. Names are quoted just where
 * their spelling needs it, and a name holding a double quote is refused. Reading a qualified name
 * starts with a split at the points outside quotes; one path then merely strips the quotes, while
 * the other checks each part and writes it anew through the same quoting rule.
 */
#include "shell/sqlquoting.h"

#include "shell/settings/kloption.h"

#include <QRegularExpression>
#include <QSet>

namespace {

namespace texts {
const QString identifierWithQuote = QStringLiteral("名前に二重引用符 (\") は使用できません: %1");
} // namespace texts

} // namespace

// PUBLIC, CONNECT and RESOURCE are left out: grants name the grantee group and the standard roles by them.
bool IsSqlReservedWord(const QString& name)
{
    // The lookup is case-sensitive and the words are in upper case, so "select" is not found; pass
    // names in upper case.
    static const QSet<QString> words { "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN",
        "BY", "CHAR", "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CREATE", "CURRENT", "DATE", "DECIMAL",
        "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM",
        "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT",
        "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
        "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE",
        "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "RAW", "RENAME", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS",
        "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE",
        "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR",
        "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH" };
    return words.contains(name);
}

QString QuoteText(const QString& text, QChar quote)
{
    QString doubled = text;
    // Doubling the quote inside the text keeps it from ending the literal early: O'Brien becomes
    // 'O''Brien'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString QuoteLiteral(const QString& text)
{
    return QuoteText(text, u'\'');
}

QString QuoteIdentifier(const QString& name)
{
    return QuoteIdentifier(name, GlobalOption.UseLowerName);
}

QString QuoteIdentifier(const QString& name, bool useLowerName)
{
    static const QRegularExpression plainName(QRegularExpression::anchoredPattern(u"[A-Z][A-Z0-9_$#]*"));
    if (name.contains(u'"'))
        throw EInvalidIdentifier(texts::identifierWithQuote.arg(name).toStdString());
    // EMP stays bare, while Emp, 1ST and the reserved word ORDER are quoted. With useLowerName
    // set, even EMP is quoted. The pattern is anchored at both ends; otherwise a match of the
    // first letters would let "EMP LIST" through bare.
    if (!useLowerName && plainName.match(name).hasMatch() && !IsSqlReservedWord(name))
        return name;
    return QuoteText(name, u'"');
}

namespace {

// The parts of a [schema.]name split at the points outside double quotes, trimmed, quotes kept.
QStringList writtenParts(const QString& text)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged. "A.B".C gives the two
        // parts "A.B" and C; an empty text gives one empty part, and a point at the end adds
        // another.
        if (c == u'"')
            quoted = !quoted;
        if (c == u'.' && !quoted) {
            parts.append(part.trimmed());
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part.trimmed());
    return parts;
}

bool isQuotedPart(const QString& part)
{
    // The size test keeps a lone quote character, which both starts and ends with a quote, from
    // passing as a quoted part.
    return part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"');
}

} // namespace

QStringList SplitQualifiedName(const QString& text)
{
    QStringList parts = writtenParts(text);
    for (QString& part : parts) {
        if (isQuotedPart(part))
            part = part.mid(1, part.size() - 2);
    }
    return parts;
}

QString LogonSchemaName(const QString& userName)
{
    const QString name = userName.trimmed();
    // An unquoted name is folded to upper case, so scott gives SCOTT; a quoted one keeps its case,
    // so "Scott" gives Scott. A missing closing quote is tolerated, and doubled quotes inside
    // become single ones.
    if (!name.startsWith(u'"'))
        return name.toUpper();
    QString inner = name.mid(1);
    if (inner.endsWith(u'"'))
        inner.chop(1);
    return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

std::optional<QString> QualifiedIdentifier(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    const QStringList written = writtenParts(text);
    if (written.size() > 2)
        return std::nullopt;
    QStringList names;
    for (const QString& part : written) {
        const QString inner = part.mid(1, part.size() - 2);
        // Passing false makes the result independent of GlobalOption.UseLowerName: scott."Emp"
        // gives SCOTT."Emp", and order gives "ORDER".
        if (plain.match(part).hasMatch())
            names.append(QuoteIdentifier(part.toUpper(), false));
        else if (isQuotedPart(part) && !inner.isEmpty() && !inner.contains(u'"'))
            names.append(QuoteIdentifier(inner, false));
        else
            return std::nullopt;
    }
    return names.join(u'.');
}
