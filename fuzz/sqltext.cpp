// The SQL editor's text engine: the statement parser in both modes, the formatter under varied layout options
// (which must keep every token), comment stripping and the error-name locator.
#include "fuzzsupport.h"

#include "sqleditor/klparser.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/sqlformatter.h"
#include "sqltokens.h"

#include <QRegularExpression>

namespace {

void parse(const QString& text, const QString& errorMessage)
{
    TklParseList columns, tables, orders;
    QStringList conditions, groups, havings;
    QString viewName;
    try {
        ParseStatement(text, columns, tables, orders, conditions, groups, havings, errorMessage, viewName);
    } catch (const ESQLParseError& e) {
        fuzz::check(e.Message() == errorMessage, "a parse error carries the caller's message", text);
    }
}

TSQLFormatOption optionFrom(quint32 bits)
{
    TSQLFormatOption option;
    option.Indent = int(bits % 9);
    option.ItemReturn = int(bits >> 4 & 1);
    option.ReservePos = int(bits >> 5 & 1);
    option.CommaPos = int(bits >> 6 & 1);
    option.AndPos = int(bits >> 7 & 1);
    option.ReserveTrans = int(bits >> 8 & 3);
    option.ItemTrans = int(bits >> 10 & 3);
    return option;
}

void format(const QString& text, const TSQLFormatOption& option)
{
    const QString formatted = FormatSQL(text, option);
    const QStringList before = SqlTokenStream(text);
    const QStringList after = SqlTokenStream(formatted);
    if (before == after)
        return;
    qsizetype at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    fuzz::fail("the formatter keeps every token",
        QStringLiteral("token %1: '%2' became '%3'\n--- formatted:\n%4")
            .arg(at)
            .arg(before.value(at), after.value(at), formatted));
}

// An editor over the input's lines that checks every selection the locator makes.
class Editor : public TklErrorLocatorEditor
{
public:
    explicit Editor(QStringList lines)
        : FLines(std::move(lines))
    {
    }
    int LineCount() const override { return int(FLines.size()); }
    QString Line(int index) const override
    {
        fuzz::check(index >= 0 && index < FLines.size(), "the locator reads existing lines");
        return FLines[index];
    }
    bool HasSelection() const override { return false; }
    void SelectInLine(int line, int column, int length) override
    {
        fuzz::check(
            line >= 0 && line < FLines.size() && column >= 0 && length > 0 && column + length <= FLines[line].size(),
            "a name selection lies inside its line");
    }
    void MultiLineSelect(int firstLine, int lastLine) override
    {
        fuzz::check(firstLine >= 0 && firstLine <= lastLine + 1 && lastLine < FLines.size(),
            "a statement selection lies inside the text");
    }

private:
    QStringList FLines;
};

class Tables : public TklTableLookup
{
public:
    bool TableExists(const QString& owner, const QString& tableName) override
    {
        return (fuzz::choice(owner + tableName) & 1) != 0;
    }
};

void locate(const QString& text, quint32 bits)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QString errorText = lines.takeFirst();
    const int count = int(lines.size());
    const int firstLine = count ? int(bits % quint32(count)) : 0;
    const int lastLine = firstLine + int(bits >> 8 & 7);
    Editor editor(lines);
    Tables tables;
    LocateErrorName(editor, tables, QStringLiteral("SCOTT"), firstLine, lastLine, errorText);
}

void strip(const QString& text)
{
    for (const bool cut : { false, true }) {
        QStringList lines = text.split(QLatin1Char('\n'));
        StripScriptComments(lines, cut);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const quint32 bits = fuzz::choice(text);

    parse(text, QStringLiteral("SQL文が解析できません"));
    parse(text, QString());
    format(text, TSQLFormatOption());
    format(text, optionFrom(bits));
    strip(text);
    NormalizeErrorName(text);
    UnquoteIdentifier(text);
    locate(text, bits);
    return 0;
}
