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

// Characters that are tokens of their own.
bool isPunctuation(QChar c)
{
    return c == u'(' || c == u')' || c == u',' || c == u'.' || c == u'=' || c == u'!' || c == u'<' || c == u'>'
        || c == u':';
}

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
        } else if (isPunctuation(c)) {
            tokens.push_back({ QString(c), 0, line });
            ++i;
        } else {
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace() && !isPunctuation(text[end]) && text[end] != u'\''
                && text[end] != u'"')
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
    // The INFILE's "STR 'text'", "STR X'hex'" or "FIX n".
    bool takeRecordFormat(LoaderControl& control);
    // A length in parentheses after a type, when there is one.
    bool takeLength(int& length);
    // The inside of POSITION( ... ) up to its closing parenthesis.
    bool takePosition(LoaderField& field);
    bool takeSequence(LoaderField& field);
    // Comparisons joined by AND, each in parentheses or not.
    bool takeConditions(std::vector<LoaderCondition>& conditions);
    bool takeCondition(LoaderCondition& condition);
    // The text of the tokens up to the closing parenthesis, which is taken too.
    std::optional<QString> takeParenthesized();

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

bool ControlParser::takeRecordFormat(LoaderControl& control)
{
    static const QRegularExpression fixed(
        QStringLiteral(R"(^\s*FIX\s+(\d+)\s*$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression form(QStringLiteral(R"(^\s*STR\s+(?:[Xx]'((?:[0-9A-Fa-f]{2})+)'|'([^']+)')\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch f = fixed.match(m_tokens[m_pos].text);
        f.hasMatch() && f.captured(1).toInt() > 0) {
        control.fixedLength = f.captured(1).toInt();
        ++m_pos;
        return true;
    }
    const QRegularExpressionMatch m = form.match(m_tokens[m_pos].text);
    if (!m.hasMatch()) {
        fail(QStringLiteral("\"STR 'string'\", \"STR X'hex'\" or \"FIX n\""));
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

std::optional<QString> ControlParser::takeParenthesized()
{
    if (!takeWord("(")) {
        fail(QStringLiteral("\"(\""));
        return std::nullopt;
    }
    QString inside;
    while (!atEnd() && !atWord(")"))
        inside += m_tokens[m_pos++].text;
    if (!takeWord(")")) {
        fail(QStringLiteral("\")\""));
        return std::nullopt;
    }
    return inside;
}

bool ControlParser::takeLength(int& length)
{
    if (!atWord("("))
        return true;
    const std::optional<QString> inside = takeParenthesized();
    if (!inside)
        return false;
    bool number = false;
    length = inside->toInt(&number);
    if (!number || length <= 0) {
        --m_pos;
        fail(QStringLiteral("a positive length"));
        return false;
    }
    return true;
}

bool ControlParser::takePosition(LoaderField& field)
{
    // start, start:end, start-end, * or *+n
    static const QRegularExpression form(QStringLiteral(R"(^(?:(\d+)|\*(?:\+(\d+))?)(?:[:-](\d+))?$)"));
    const std::optional<QString> inside = takeParenthesized();
    if (!inside)
        return false;
    const QRegularExpressionMatch m = form.match(*inside);
    if (!m.hasMatch() || (m.hasCaptured(1) && m.captured(1).toInt() < 1)
        || (m.hasCaptured(1) && m.hasCaptured(3) && m.captured(3).toInt() < m.captured(1).toInt())) {
        --m_pos;
        fail(QStringLiteral("a position (start:end, start, * or *+n)"));
        return false;
    }
    field.positioned = true;
    field.start = m.captured(1).toInt();
    field.skip = m.captured(2).toInt();
    field.end = m.captured(3).toInt();
    return true;
}

bool ControlParser::takeSequence(LoaderField& field)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(COUNT|MAX|-?\d+)(?:,(-?\d+))?$)"), QRegularExpression::CaseInsensitiveOption);
    const std::optional<QString> inside = takeParenthesized();
    if (!inside)
        return false;
    const QRegularExpressionMatch m = form.match(*inside);
    if (!m.hasMatch() || (m.hasCaptured(2) && m.captured(2).toLongLong() == 0)) {
        --m_pos;
        fail(QStringLiteral("COUNT, MAX or an integer, and an increment"));
        return false;
    }
    LoaderSequence sequence;
    const QString start = m.captured(1).toUpper();
    sequence.start = start == u"COUNT" ? LoaderSequence::Start::Count
        : start == u"MAX"              ? LoaderSequence::Start::Max
                                       : LoaderSequence::Start::Number;
    sequence.number = start.toLongLong();
    if (m.hasCaptured(2))
        sequence.increment = m.captured(2).toLongLong();
    field.sequence = sequence;
    return true;
}

bool ControlParser::takeCondition(LoaderCondition& condition)
{
    const ControlToken* t = peek();
    if (t && t->quote == 0 && t->text == u"(") {
        const ControlToken* next = m_pos + 1 < m_tokens.size() ? &m_tokens[m_pos + 1] : nullptr;
        if (next && next->quote == 0 && (next->text[0].isDigit() || next->text.startsWith(u'*'))) {
            static const QRegularExpression range(QStringLiteral(R"(^(\d+)(?:[:-](\d+))?$)"));
            const std::optional<QString> inside = takeParenthesized();
            if (!inside)
                return false;
            const QRegularExpressionMatch m = range.match(*inside);
            if (!m.hasMatch() || m.captured(1).toInt() < 1
                || (m.hasCaptured(2) && m.captured(2).toInt() < m.captured(1).toInt())) {
                --m_pos;
                fail(QStringLiteral("a position (start:end or start)"));
                return false;
            }
            condition.start = m.captured(1).toInt();
            condition.end = m.captured(2).toInt();
        } else {
            ++m_pos;
            if (!takeCondition(condition))
                return false;
            if (!takeWord(")")) {
                fail(QStringLiteral("\")\""));
                return false;
            }
            return true;
        }
    } else {
        const std::optional<QString> name = takeName();
        if (!name)
            return false;
        condition.field = *name;
    }
    if (takeWord("=")) {
        condition.equal = true;
    } else if ((takeWord("!") && takeWord("=")) || (takeWord("<") && takeWord(">"))) {
        condition.equal = false;
    } else {
        fail(QStringLiteral("\"=\", \"!=\" or \"<>\""));
        return false;
    }
    if (takeWord("BLANKS")) {
        condition.blanks = true;
        return true;
    }
    const ControlToken* value = peek();
    if (value && value->quote == 0 && value->text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0
        && m_pos + 1 < m_tokens.size() && m_tokens[m_pos + 1].quote != 0) {
        condition.hex = true;
        condition.value = QByteArray::fromHex(m_tokens[m_pos + 1].text.toLatin1());
        m_pos += 2;
        return true;
    }
    const std::optional<QString> text = takeString("single or double quoted string, X'hex' or BLANKS");
    if (!text)
        return false;
    condition.value = text->toUtf8();
    return true;
}

bool ControlParser::takeConditions(std::vector<LoaderCondition>& conditions)
{
    do {
        LoaderCondition condition;
        if (!takeCondition(condition))
            return false;
        conditions.push_back(condition);
    } while (takeWord("AND"));
    return true;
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
        } else if (takeWord("POSITION")) {
            if (!takePosition(field))
                return false;
        } else if (takeWord("CHAR")) {
            field.type = QStringLiteral("CHAR");
            if (!takeLength(field.length))
                return false;
        } else if (atWord("INTEGER") || atWord("DECIMAL") || atWord("FLOAT")) {
            field.type = m_tokens[m_pos++].text.toUpper();
            if (!expectWord("EXTERNAL") || !takeLength(field.length))
                return false;
            field.type += QStringLiteral(" EXTERNAL");
        } else if (atWord("DATE") || atWord("TIMESTAMP")) {
            field.type = m_tokens[m_pos++].text.toUpper();
            if (!takeLength(field.length))
                return false;
            if (peek() && peek()->quote == '"')
                field.mask = m_tokens[m_pos++].text;
        } else if (takeWord("NULLIF")) {
            if (!takeConditions(field.nullIf))
                return false;
        } else if (takeWord("SEQUENCE")) {
            if (!takeSequence(field))
                return false;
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
                control.inlineData = true;
            } else {
                const std::optional<QString> file = takeString("single or double quoted string");
                if (!file)
                    return done();
                control.dataFile = *file;
            }
            if (peek() && peek()->quote == '"' && !takeRecordFormat(control))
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
    if (takeWord("WHEN") && !takeConditions(control.when))
        return done();
    if (takeWord("FIELDS")) {
        if (takeWord("TERMINATED")) {
            control.delimited = true;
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
