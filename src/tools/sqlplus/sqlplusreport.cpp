#include "tools/sqlplus/sqlplusreport.h"

#include <QDate>
#include <QLocale>

namespace sqlplusreportmsg {
const QString BreakSyntax = QStringLiteral("SP2-0026: No BREAK ON column specified");
const QString ComputeSyntax = QStringLiteral("SP2-0085: COMPUTE: missing or invalid function or column");
} // namespace sqlplusreportmsg

namespace sqlplusreportwords {

struct Word
{
    QString text; // without quotes
    bool quoted = false;
    QString upper() const { return quoted ? QString() : text.toUpper(); }
};

// The words of a command's arguments; a text in single or double quotes is one word ('' and "" stand for one quote).
std::vector<Word> words(const QString& args)
{
    std::vector<Word> result;
    qsizetype i = 0;
    while (i < args.size()) {
        if (args[i].isSpace()) {
            ++i;
            continue;
        }
        Word word;
        if (args[i] == u'\'' || args[i] == u'"') {
            const QChar quote = args[i++];
            word.quoted = true;
            while (i < args.size()) {
                if (args[i] == quote && i + 1 < args.size() && args[i + 1] == quote) {
                    word.text += quote;
                    i += 2;
                } else if (args[i] == quote) {
                    ++i;
                    break;
                } else {
                    word.text += args[i++];
                }
            }
        } else {
            while (i < args.size() && !args[i].isSpace())
                word.text += args[i++];
        }
        result.push_back(word);
    }
    return result;
}

bool abbreviates(const QString& word, const char* name, int minimum)
{
    const QString full = QString::fromLatin1(name);
    return word.size() >= minimum && word.size() <= full.size() && full.startsWith(word);
}

} // namespace sqlplusreportwords

bool ParseSqlPlusBreak(const QString& args, std::vector<SqlPlusBreak>& breaks, QString& error)
{
    const std::vector<sqlplusreportwords::Word> w = sqlplusreportwords::words(args);
    std::vector<SqlPlusBreak> parsed;
    for (size_t i = 0; i < w.size(); ++i) {
        const QString word = w[i].upper();
        if (word == u"ON" && i + 1 < w.size()) {
            SqlPlusBreak b;
            b.column = w[++i].text.toUpper();
            parsed.push_back(b);
        } else if (parsed.empty()) {
            error = sqlplusreportmsg::BreakSyntax;
            return false;
        } else if (sqlplusreportwords::abbreviates(word, "SKIP", 2) && i + 1 < w.size()) {
            const QString count = w[++i].upper();
            parsed.back().skipPage = count == u"PAGE";
            parsed.back().skipLines = count.toInt();
        } else if (sqlplusreportwords::abbreviates(word, "DUPLICATES", 3)) {
            parsed.back().duplicates = true;
        } else if (sqlplusreportwords::abbreviates(word, "NODUPLICATES", 5)) {
            parsed.back().duplicates = false;
        } else {
            error = sqlplusreportmsg::BreakSyntax;
            return false;
        }
    }
    breaks = parsed;
    return true;
}

bool ParseSqlPlusCompute(const QString& args, std::vector<SqlPlusCompute>& computes, QString& error)
{
    static const QStringList functions = { "SUM", "AVG", "COUNT", "NUMBER", "MIN", "MAX", "STD", "VARIANCE" };
    const std::vector<sqlplusreportwords::Word> w = sqlplusreportwords::words(args);
    SqlPlusCompute compute;
    size_t i = 0;
    for (; i < w.size(); ++i) {
        const QString word = w[i].upper();
        const QString function = word == u"MAXIMUM" ? QStringLiteral("MAX")
            : word == u"MINIMUM"                    ? QStringLiteral("MIN")
                                                    : word;
        if (functions.contains(function))
            compute.functions.append(function);
        else if (sqlplusreportwords::abbreviates(word, "LABEL", 3) && i + 1 < w.size())
            compute.label = w[++i].text;
        else
            break;
    }
    if (i < w.size() && w[i].upper() == u"OF") {
        for (++i; i < w.size() && w[i].upper() != u"ON"; ++i)
            compute.of.append(w[i].text.toUpper());
    }
    if (i + 1 < w.size() && w[i].upper() == u"ON")
        compute.on = w[i + 1].text.toUpper();
    if (compute.functions.isEmpty() || compute.of.isEmpty() || compute.on.isEmpty()) {
        error = sqlplusreportmsg::ComputeSyntax;
        return false;
    }
    std::erase_if(computes, [&](const SqlPlusCompute& c) { return c.on == compute.on && c.of == compute.of; });
    computes.push_back(compute);
    return true;
}

void ParseSqlPlusTitle(const QString& args, SqlPlusTitle& title)
{
    const std::vector<sqlplusreportwords::Word> w = sqlplusreportwords::words(args);
    if (w.size() == 1 && (w[0].upper() == u"OFF" || w[0].upper() == u"ON")) {
        title.on = w[0].upper() == u"ON" && !title.items.empty();
        return;
    }
    title = SqlPlusTitle();
    if (w.empty())
        return;
    title.on = true;
    const auto placing = [](const QString& word) {
        return sqlplusreportwords::abbreviates(word, "LEFT", 2) || sqlplusreportwords::abbreviates(word, "CENTER", 2)
            || sqlplusreportwords::abbreviates(word, "RIGHT", 1) || word == u"COL"
            || sqlplusreportwords::abbreviates(word, "SKIP", 1) || word == u"TAB" || word == u"BOLD"
            || sqlplusreportwords::abbreviates(word, "FORMAT", 3);
    };
    if (!placing(w[0].upper())) {
        title.oldForm = true;
        QStringList text;
        for (const sqlplusreportwords::Word& word : w)
            text.append(word.text);
        title.items.push_back({ SqlPlusTitleItem::Kind::Text, text.join(u' '), 0 });
        return;
    }
    using Kind = SqlPlusTitleItem::Kind;
    for (size_t i = 0; i < w.size(); ++i) {
        const QString word = w[i].upper();
        const auto numberAfter = [&] {
            if (i + 1 < w.size() && !w[i + 1].quoted && w[i + 1].text.toInt() > 0)
                return w[++i].text.toInt();
            return 1;
        };
        if (w[i].quoted)
            title.items.push_back({ Kind::Text, w[i].text, 0 });
        else if (sqlplusreportwords::abbreviates(word, "LEFT", 2))
            title.items.push_back({ Kind::Left, {}, 0 });
        else if (sqlplusreportwords::abbreviates(word, "CENTER", 2))
            title.items.push_back({ Kind::Center, {}, 0 });
        else if (sqlplusreportwords::abbreviates(word, "RIGHT", 1))
            title.items.push_back({ Kind::Right, {}, 0 });
        else if (word == u"COL")
            title.items.push_back({ Kind::Column, {}, numberAfter() });
        else if (sqlplusreportwords::abbreviates(word, "SKIP", 1))
            title.items.push_back({ Kind::Skip, {}, numberAfter() });
        else if (word == u"TAB" || sqlplusreportwords::abbreviates(word, "FORMAT", 3))
            ++i; // the next word is its argument; tabs and formats of titles are not laid out here
        else if (word != u"BOLD")
            title.items.push_back({ Kind::Variable, w[i].text, 0 });
    }
}

namespace sqlplusreporttitle {

// One line of a title: the left part (where COL places text), and the centred and right-aligned parts.
class TitleLine
{
public:
    enum class Place { Left, Center, Right };

    void setPlace(Place place) { m_place = place; }
    void moveTo(int column)
    {
        m_place = Place::Left;
        if (m_left.size() < column - 1)
            m_left = m_left.leftJustified(column - 1);
        else
            m_left.truncate(column - 1);
    }
    void add(const QString& text)
    {
        (m_place == Place::Left ? m_left : m_place == Place::Center ? m_center : m_right) += text;
    }
    QString text(int lineSize) const
    {
        QString line = m_left.leftJustified(lineSize);
        const auto put = [&](qsizetype at, const QString& text) {
            at = std::max<qsizetype>(0, at);
            if (line.size() < at + text.size())
                line = line.leftJustified(at + text.size());
            line.replace(at, text.size(), text);
        };
        if (!m_center.isEmpty())
            put((lineSize - m_center.size()) / 2, m_center);
        if (!m_right.isEmpty())
            put(lineSize - m_right.size(), m_right);
        return line;
    }

private:
    Place m_place = Place::Left;
    QString m_left;
    QString m_center;
    QString m_right;
};

} // namespace sqlplusreporttitle

QStringList SqlPlusTitleLines(
    const SqlPlusTitle& title, int lineSize, bool top, const std::function<QString(const QString&)>& variable)
{
    if (!title.on || title.items.empty())
        return {};
    QStringList lines;
    if (title.oldForm) {
        if (top) {
            const QString date = QLocale::c().toString(QDate::currentDate(), QStringLiteral("ddd MMM dd"));
            const QString page = QStringLiteral("page %1").arg(variable(QStringLiteral("SQL.PNO")), 4);
            lines.append(date + page.rightJustified(lineSize - date.size()));
        }
        for (const QString& part : title.items.front().text.split(u'|'))
            lines.append(QString((lineSize - part.size()) / 2, u' ') + part);
        return lines;
    }
    sqlplusreporttitle::TitleLine line;
    bool pending = false;
    using Kind = SqlPlusTitleItem::Kind;
    for (const SqlPlusTitleItem& item : title.items) {
        switch (item.kind) {
        case Kind::Text:
            line.add(item.text);
            pending = true;
            break;
        case Kind::Variable: {
            // A word names a variable when one of that name is defined; else it is text.
            const QString value = variable(item.text.toUpper());
            line.add(value.isNull() ? item.text : value);
            pending = true;
            break;
        }
        case Kind::Left:
            line.setPlace(sqlplusreporttitle::TitleLine::Place::Left);
            break;
        case Kind::Center:
            line.setPlace(sqlplusreporttitle::TitleLine::Place::Center);
            break;
        case Kind::Right:
            line.setPlace(sqlplusreporttitle::TitleLine::Place::Right);
            break;
        case Kind::Column:
            line.moveTo(item.number);
            break;
        case Kind::Skip:
            lines.append(line.text(lineSize));
            for (int i = 1; i < item.number; ++i)
                lines.append(QString());
            line = sqlplusreporttitle::TitleLine();
            pending = false;
            break;
        }
    }
    if (pending)
        lines.append(line.text(lineSize));
    return lines;
}
