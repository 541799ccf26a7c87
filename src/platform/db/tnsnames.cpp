#include "platform/db/tnsnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::db {

namespace {

bool isNameStart(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c == u'_' || c == u'.' || c == u'-' || c == u'#' || c == u'$';
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

QString unquoted(const QString& text)
{
    if (text.size() >= 2 && isQuote(text.front()) && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    return text;
}

TnsNames parseFileOnChain(const QString& path, const QStringList& chain);

// One pass over the text of one file. Values are read whole, so that nothing inside them is taken for a name.
class Scanner
{
public:
    Scanner(const QString& text, const QString& folder, const QStringList& chain, TnsNames& out)
        : m_text(text)
        , m_folder(folder)
        , m_chain(chain)
        , m_out(out)
    {
    }

    void run()
    {
        while (!atEnd() && !m_out.unbalanced) {
            const QChar c = peek();
            if (c == u'#')
                skipComment();
            else if (isQuote(c))
                skipQuoted();
            else if (c == u'(')
                readGroups();
            else if (c == u')')
                markUnbalanced();
            else if (isNameStart(c))
                readEntry();
            else
                ++m_pos;
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size() || m_text[m_pos].isNull(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    void skipComment()
    {
        while (!atEnd() && peek() != u'\n' && peek() != u'\r')
            ++m_pos;
    }

    void skipQuoted()
    {
        const QChar quote = peek();
        ++m_pos;
        while (!atEnd() && peek() != quote)
            ++m_pos;
        ++m_pos;
    }

    // Skips blanks, line ends and comments; true when a line end was crossed.
    bool skipBlanks()
    {
        bool newLine = false;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'#') {
                skipComment();
            } else if (c.isSpace()) {
                newLine = newLine || c == u'\n' || c == u'\r';
                ++m_pos;
            } else {
                break;
            }
        }
        return newLine;
    }

    bool atLineStart() const { return m_pos == 0 || m_text[m_pos - 1] == u'\n' || m_text[m_pos - 1] == u'\r'; }

    QString readName()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void readEntry()
    {
        TnsEntry entry;
        entry.names.append(readName());
        for (;;) {
            skipBlanks();
            if (peek() != u',')
                break;
            ++m_pos;
            skipBlanks();
            if (!isNameStart(peek()))
                break;
            entry.names.append(readName());
        }
        if (peek() == u'=') {
            ++m_pos;
            entry.descriptor = readValue();
        }
        if (entry.names.size() == 1 && entry.names.front().compare(QLatin1String("IFILE"), Qt::CaseInsensitive) == 0)
            include(unquoted(entry.descriptor));
        else
            m_out.entries.append(entry);
    }

    // A value is one or more parenthesised groups, or a plain word up to the line's end. A value may start on
    // an indented following line; a line starting in the first column begins the next entry.
    QString readValue()
    {
        const bool newLine = skipBlanks();
        if (peek() == u'(')
            return readGroups();
        if (atEnd() || (newLine && atLineStart()))
            return {};
        const qsizetype start = m_pos;
        QChar quote;
        while (!atEnd()) {
            const QChar c = peek();
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (isQuote(c)) {
                quote = c;
            } else if (c == u'#' || c == u'\n' || c == u'\r') {
                break;
            }
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start).trimmed();
    }

    QString readGroups()
    {
        QString text;
        while (peek() == u'(') {
            int depth = 0;
            QChar quote;
            while (!atEnd()) {
                const QChar c = peek();
                if (quote.isNull() && c == u'#') {
                    skipComment();
                    text += u' ';
                    continue;
                }
                ++m_pos;
                text += c;
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (isQuote(c)) {
                    quote = c;
                } else if (c == u'(') {
                    ++depth;
                } else if (c == u')' && --depth == 0) {
                    break;
                }
            }
            if (depth != 0)
                break;
            skipBlanks();
        }
        return text.simplified();
    }

    void include(const QString& path)
    {
        if (path.isEmpty() || m_chain.size() > TnsNamesParser::kMaxIncludeDepth)
            return;
        const QString file = QDir::isRelativePath(path) ? QDir(m_folder).absoluteFilePath(path) : path;
        const TnsNames included = parseFileOnChain(file, m_chain);
        m_out.entries.append(included.entries);
        if (included.unbalanced) {
            m_out.unbalanced = true;
            m_out.unbalancedLine = included.unbalancedLine;
            m_out.unbalancedFile = included.unbalancedFile;
        }
    }

    void markUnbalanced()
    {
        m_out.unbalanced = true;
        m_out.unbalancedLine = int(m_text.left(m_pos).count(u'\n')) + 1;
        m_out.unbalancedFile = m_chain.isEmpty() ? QString() : m_chain.back();
    }

    const QString& m_text;
    QString m_folder;
    QStringList m_chain;
    TnsNames& m_out;
    qsizetype m_pos = 0;
};

TnsNames parseTextOnChain(const QString& text, const QString& folder, const QStringList& chain)
{
    TnsNames result;
    Scanner(text, folder, chain, result).run();
    return result;
}

TnsNames parseFileOnChain(const QString& path, const QStringList& chain)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // a device or a folder is no file of names: reading one could wait or grow without end
    if (canonical.isEmpty() || chain.contains(canonical) || !QFileInfo(canonical).isFile())
        return {};
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseTextOnChain(QString::fromUtf8(file.readAll()), info.absolutePath(), chain + QStringList { canonical });
}

} // namespace

QStringList TnsNames::names() const
{
    QStringList all;
    for (const TnsEntry& entry : entries)
        all.append(entry.names);
    return all;
}

QString TnsNames::descriptorFor(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const TnsEntry& entry : entries) {
        for (const QString& entryName : entry.names) {
            if (entryName.compare(wanted, Qt::CaseInsensitive) == 0)
                return entry.descriptor;
        }
    }
    return {};
}

TnsNames TnsNamesParser::parseFile(const QString& path)
{
    return parseFileOnChain(path, {});
}

TnsNames TnsNamesParser::parseText(const QString& text, const QString& folder)
{
    return parseTextOnChain(text, folder, {});
}

} // namespace platform::db
