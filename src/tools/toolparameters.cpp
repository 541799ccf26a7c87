#include "tools/toolparameters.h"

#include "tools/toolcharset.h"
#include "tools/toollogon.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace toolparametersmsg {
const QString CannotOpen = QStringLiteral("LRM-00109: could not open parameter file '%1'");
const QString NotPrivate
    = QStringLiteral("The parameter file '%1' holds a password but others may read it: make it mode 0600.");
const QString BadLine = QStringLiteral("LRM-00116: syntax error at '%1' following '='");
const QString UnknownKeyword = QStringLiteral("LRM-00101: unknown parameter name '%1'");
const QString NotAllowed = QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'");
const QString NotInteger = QStringLiteral("LRM-00104: '%1' is not a legal integer for '%2'");
} // namespace toolparametersmsg

namespace {

QString unquoteParameter(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && (text.startsWith(u'"') || text.startsWith(u'\'')) && text.endsWith(text[0]))
        return text.mid(1, text.size() - 2);
    return text;
}

// The text of a parameter file in the tools' character set (NLS_LANG's), its "#" comments removed: a "#"
// inside quotes belongs to the value (a file name may hold one).
QString parameterFileText(const QByteArray& bytes)
{
    const QString text = DecodeToolText(bytes);
    QString kept;
    QChar quote;
    bool comment = false;
    for (const QChar c : text) {
        if (comment && c != u'\n')
            continue;
        comment = false;
        if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
        } else if (quote.isNull() && c == u'#') {
            comment = true;
            continue;
        }
        kept += c;
    }
    return kept;
}

// Splits "A=1 B=(x, y) C='a b'" into its KEY=value pieces, blanks inside quotes and parentheses kept.
QStringList splitAssignments(const QString& text)
{
    QStringList pieces;
    QString current;
    QChar quote;
    int depth = 0;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c.isSpace() && depth == 0) {
            if (!current.isEmpty() && !current.endsWith(u'=')) {
                pieces.append(current);
                current.clear();
            }
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

bool isFlagWord(const QString& word)
{
    static const QStringList words = { "Y", "N", "YES", "NO", "TRUE", "FALSE", "1", "0" };
    return words.contains(word, Qt::CaseInsensitive);
}

// The message for a value its keyword does not take; empty for a value it takes.
QString refusedValue(const ToolKeyword& keyword, const QString& value)
{
    const QString name = QString::fromLatin1(keyword.name).toLower();
    switch (keyword.kind) {
    case ToolValueKind::Flag:
        return isFlagWord(value) ? QString() : toolparametersmsg::NotAllowed.arg(value, name);
    case ToolValueKind::Integer: {
        bool ok = false;
        value.toLongLong(&ok);
        return ok ? QString() : toolparametersmsg::NotInteger.arg(value, name);
    }
    case ToolValueKind::Choice:
        return QString::fromLatin1(keyword.choices).split(u'|').contains(value, Qt::CaseInsensitive)
            ? QString()
            : toolparametersmsg::NotAllowed.arg(value, name);
    case ToolValueKind::Text:
    case ToolValueKind::List:
        break;
    }
    return {};
}

} // namespace

bool ToolParameters::set(const QString& key, const QString& value, QString& error)
{
    const ToolKeyword* keyword = FindToolKeyword(m_keywords, key.trimmed());
    if (!keyword) {
        error = toolparametersmsg::UnknownKeyword.arg(key.trimmed());
        return false;
    }
    error = refusedValue(*keyword, unquoteParameter(value));
    if (!error.isEmpty())
        return false;
    set(key, value);
    return true;
}

void ToolParameters::set(const QString& key, const QString& value)
{
    // EXCLUDE and REMAP_SCHEMA may be given more than once: their values gather into one list.
    const QString name = key.trimmed().toUpper();
    const auto kept = m_values.constFind(name);
    if ((name == u"EXCLUDE" || name == u"REMAP_SCHEMA") && kept != m_values.constEnd())
        m_values.insert(name, *kept + u',' + value.trimmed());
    else
        m_values.insert(name, value.trimmed());
}

bool ToolParameters::readFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = toolparametersmsg::CannotOpen.arg(path);
        return false;
    }
    QString text = parameterFileText(file.readAll());
    for (const QString& piece : splitAssignments(text.replace(u'\r', u' ').replace(u'\n', u' '))) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals <= 0) {
            error = toolparametersmsg::BadLine.arg(piece);
            return false;
        }
        const QString key = piece.left(equals).trimmed();
        const QString value = piece.mid(equals + 1);
        if (key.compare(u"USERID", Qt::CaseInsensitive) == 0) {
            const std::optional<ToolLogon> logon = ParseToolLogon(unquoteParameter(value));
            struct stat info
            {
            };
            if (logon && logon->hasPassword
                && (::stat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & 077) != 0)) {
                error = toolparametersmsg::NotPrivate.arg(path);
                return false;
            }
            m_logon = unquoteParameter(value);
            continue;
        }
        if (!set(key, value, error))
            return false;
    }
    return true;
}

bool ToolParameters::read(const QStringList& arguments, QString& error)
{
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString key = equals > 0 ? argument.left(equals).trimmed().toUpper() : QString();
        const QString value = equals > 0 ? unquoteParameter(argument.mid(equals + 1)) : argument;
        if (key.isEmpty() || key == u"USERID") {
            const std::optional<ToolLogon> logon = ParseToolLogon(value);
            if (logon && logon->hasPassword) {
                error = QString::fromLatin1(kPasswordOnCommandLine).trimmed();
                return false;
            }
            m_logon = value;
        } else if (key == u"PARFILE") {
            if (!readFile(value, error))
                return false;
        } else if (!set(argument.left(equals), argument.mid(equals + 1), error)) {
            return false;
        }
    }
    return true;
}

QString ToolParameters::value(const QString& key, const QString& fallback) const
{
    const auto it = m_values.constFind(key.toUpper());
    return it == m_values.constEnd() ? fallback : unquoteParameter(*it);
}

QStringList ToolParameters::list(const QString& key) const
{
    QString text = m_values.value(key.toUpper()).trimmed();
    if (text.startsWith(u'(') && text.endsWith(u')'))
        text = text.mid(1, text.size() - 2);
    QStringList items;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QString clean = unquoteParameter(item);
        if (!clean.isEmpty())
            items.append(clean);
    }
    return items;
}

bool ToolParameters::flag(const QString& key, bool fallback) const
{
    if (!contains(key))
        return fallback;
    const QString v = value(key).toUpper();
    return v == u"Y" || v == u"YES" || v == u"TRUE" || v == u"1";
}

int ToolParameters::number(const QString& key, int fallback) const
{
    bool ok = false;
    const int n = value(key).toInt(&ok);
    return ok ? n : fallback;
}
