#include "tools/sqlldr/controlfile.h"

#include <QRegularExpression>

namespace {

struct ControlToken
{
    QString text;
    // '\'' or '"' for a quoted string (text without its quotes), 0 otherwise.
    char quote = 0;
    int line = 1;
};

std::vector<ControlToken> tokenizeControl(const QString& text)
{
    std::vector<ControlToken> tokens;
    int line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            while (i < text.size() && text[i] != u'\n')
                ++i;
        } else if (c == u'\'' || c == u'"') {
            ControlToken token { QString(), char(c.toLatin1()), line };
            ++i;
            while (i < text.size()) {
                if (text[i] == c && i + 1 < text.size() && text[i + 1] == c) {
                    token.text += c;
                    i += 2;
                } else if (text[i] == c) {
                    ++i;
                    break;
                } else {
                    if (text[i] == u'\n')
                        ++line;
                    token.text += text[i++];
                }
            }
            tokens.push_back(token);
        } else if (c == u'(' || c == u')' || c == u',' || c == u'.') {
            tokens.push_back({ QString(c), 0, line });
            ++i;
        } else {
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace() && text[end] != u'(' && text[end] != u')'
                && text[end] != u',' && text[end] != u'\'' && text[end] != u'"' && text[end] != u'.')
                ++end;
            tokens.push_back({ text.mid(i, end - i), 0, line });
            i = end;
        }
    }
    return tokens;
}

class ControlParser
{
public:
    explicit ControlParser(const QString& text)
        : m_tokens(tokenizeControl(text))
    {
    }

    std::optional<LoaderControl> parse(QString& error);

private:
    bool atWord(const char* word) const
    {
        return m_pos < m_tokens.size() && m_tokens[m_pos].quote == 0
            && m_tokens[m_pos].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool takeWord(const char* word)
    {
        if (!atWord(word))
            return false;
        ++m_pos;
        return true;
    }
    bool expectWord(const char* word)
    {
        if (takeWord(word))
            return true;
        fail(QStringLiteral("keyword %1").arg(QString::fromLatin1(word)));
        return false;
    }
    void fail(const QString& expected)
    {
        if (!m_error.isEmpty())
            return;
        const bool end = m_pos >= m_tokens.size();
        const int line = end ? (m_tokens.empty() ? 1 : m_tokens.back().line) : m_tokens[m_pos].line;
        m_error = QStringLiteral("SQL*Loader-350: Syntax error at line %1.\nExpecting %2, found %3.")
                      .arg(line)
                      .arg(expected,
                          end ? QStringLiteral("end of file") : QStringLiteral("\"%1\"").arg(m_tokens[m_pos].text));
    }
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const ControlToken* peek() const { return atEnd() ? nullptr : &m_tokens[m_pos]; }
    // A quoted string, or nothing after an error.
    std::optional<QString> takeString(const char* what);
    std::optional<QString> takeName();
    // A delimiter: 'x', "x", X'hex' or WHITESPACE (empty text).
    std::optional<QString> takeDelimiter();
    bool parseField(LoaderField& field);
    // The INFILE's "STR 'text'" or "STR X'hex'".
    bool takeRecordTerminator(LoaderControl& control);

    std::vector<ControlToken> m_tokens;
    size_t m_pos = 0;
    QString m_error;
};

std::optional<QString> ControlParser::takeString(const char* what)
{
    const ControlToken* t = peek();
    if (!t || t->quote == 0) {
        fail(QString::fromLatin1(what));
        return std::nullopt;
    }
    ++m_pos;
    return t->text;
}

std::optional<QString> ControlParser::takeName()
{
    const ControlToken* t = peek();
    if (!t || (t->quote == 0 && !t->text[0].isLetter())) {
        fail(QStringLiteral("valid identifier"));
        return std::nullopt;
    }
    ++m_pos;
    return t->quote == '"' ? t->text : t->text.toUpper();
}

bool ControlParser::takeRecordTerminator(LoaderControl& control)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*STR\s+(?:[Xx]'((?:[0-9A-Fa-f]{2})+)'|'([^']+)')\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(m_tokens[m_pos].text);
    if (!m.hasMatch()) {
        fail(QStringLiteral("\"STR 'string'\" or \"STR X'hex'\""));
        return false;
    }
    ++m_pos;
    if (m.hasCaptured(1)) {
        control.recordTerminatorBytes = QByteArray::fromHex(m.captured(1).toLatin1());
        return true;
    }
    QString text = m.captured(2);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("\\r"), QStringLiteral("\r"))
        .replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    control.recordTerminatorText = text;
    return true;
}

std::optional<QString> ControlParser::takeDelimiter()
{
    if (takeWord("WHITESPACE"))
        return QString();
    const ControlToken* t = peek();
    if (t && t->quote == 0 && t->text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0
        && m_pos + 1 < m_tokens.size() && m_tokens[m_pos + 1].quote == '\'') {
        m_pos += 2;
        return QString::fromLatin1(QByteArray::fromHex(m_tokens[m_pos - 1].text.toLatin1()));
    }
    return takeString("single or double quoted string");
}

bool ControlParser::parseField(LoaderField& field)
{
    const std::optional<QString> name = takeName();
    if (!name)
        return false;
    field.column = *name;
    for (;;) {
        if (takeWord("FILLER")) {
            field.filler = true;
        } else if (takeWord("CHAR")) {
            field.type = QStringLiteral("CHAR");
            if (peek() && peek()->text == u"(") {
                while (!atEnd() && peek()->text != u")")
                    ++m_pos;
                if (!takeWord(")") && atEnd()) {
                    fail(QStringLiteral("\")\""));
                    return false;
                }
            }
        } else if (atWord("INTEGER") || atWord("DECIMAL") || atWord("FLOAT")) {
            field.type = m_tokens[m_pos++].text.toUpper();
            if (!expectWord("EXTERNAL"))
                return false;
            field.type += QStringLiteral(" EXTERNAL");
        } else if (atWord("DATE") || atWord("TIMESTAMP")) {
            field.type = m_tokens[m_pos++].text.toUpper();
            if (peek() && peek()->quote == '"')
                field.mask = m_tokens[m_pos++].text;
        } else if (peek() && peek()->quote == '"') {
            field.expression = m_tokens[m_pos++].text;
        } else {
            return true;
        }
    }
}

std::optional<LoaderControl> ControlParser::parse(QString& error)
{
    LoaderControl control;
    auto done = [&]() -> std::optional<LoaderControl> {
        error = m_error;
        if (!m_error.isEmpty())
            return std::nullopt;
        return control;
    };
    if (takeWord("OPTIONS")) {
        while (!atEnd() && !atWord(")"))
            ++m_pos;
        takeWord(")");
    }
    if (!expectWord("LOAD") || !expectWord("DATA"))
        return done();
    auto readMethod = [&] {
        for (const char* method : { "INSERT", "APPEND", "REPLACE", "TRUNCATE" }) {
            if (takeWord(method))
                control.loadMethod = QString::fromLatin1(method);
        }
    };
    for (;;) {
        if (takeWord("CHARACTERSET")) {
            const std::optional<QString> name = takeName();
            if (!name)
                return done();
            control.characterSet = *name;
        } else if (takeWord("INFILE")) {
            if (takeWord("*")) {
                fail(QStringLiteral("a data file name"));
                return done();
            }
            const std::optional<QString> file = takeString("single or double quoted string");
            if (!file)
                return done();
            control.dataFile = *file;
            if (peek() && peek()->quote == '"' && !takeRecordTerminator(control))
                return done();
        } else if (takeWord("BADFILE")) {
            const std::optional<QString> file = takeString("single or double quoted string");
            if (!file)
                return done();
            control.badFile = *file;
        } else if (takeWord("DISCARDFILE")) {
            const std::optional<QString> file = takeString("single or double quoted string");
            if (!file)
                return done();
            control.discardFile = *file;
        } else if (takeWord("DISCARDMAX")) {
            control.discardMax = atEnd() ? -1 : m_tokens[m_pos++].text.toInt();
        } else if (atWord("INSERT") || atWord("APPEND") || atWord("REPLACE") || atWord("TRUNCATE")) {
            readMethod();
        } else {
            break;
        }
    }
    if (!expectWord("INTO") || !expectWord("TABLE"))
        return done();
    std::optional<QString> first = takeName();
    if (!first)
        return done();
    if (takeWord(".")) {
        const std::optional<QString> second = takeName();
        if (!second)
            return done();
        control.owner = *first;
        control.table = *second;
    } else {
        control.table = *first;
    }
    readMethod();
    if (takeWord("FIELDS")) {
        if (takeWord("TERMINATED")) {
            if (!expectWord("BY"))
                return done();
            const std::optional<QString> terminator = takeDelimiter();
            if (!terminator)
                return done();
            control.terminator = *terminator;
            control.whitespaceTerminated = terminator->isEmpty();
        }
        if (takeWord("OPTIONALLY"))
            control.optionalEnclosure = true;
        if (takeWord("ENCLOSED")) {
            if (!expectWord("BY"))
                return done();
            const std::optional<QString> enclosure = takeDelimiter();
            if (!enclosure)
                return done();
            control.enclosure = *enclosure;
        }
    }
    if (takeWord("TRAILING")) {
        if (!expectWord("NULLCOLS"))
            return done();
        control.trailingNullCols = true;
    }
    if (!takeWord("(")) {
        fail(QStringLiteral("\"(\""));
        return done();
    }
    while (!atWord(")")) {
        LoaderField field;
        if (!parseField(field))
            return done();
        control.fields.push_back(field);
        if (takeWord(","))
            continue;
        if (!atWord(")")) {
            fail(QStringLiteral("\",\" or \")\""));
            return done();
        }
    }
    ++m_pos;
    if (!atEnd())
        fail(QStringLiteral("end of file"));
    return done();
}

} // namespace

std::optional<LoaderControl> ParseLoaderControl(const QString& text, QString& error)
{
    ControlParser parser(text);
    return parser.parse(error);
}
