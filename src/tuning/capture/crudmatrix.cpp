#include "tuning/capture/crudmatrix.h"

namespace crudmatrix {

namespace {

bool PassesFilter(const QString& table, const QStringList& filter)
{
    return filter.isEmpty() || filter.contains(table, Qt::CaseInsensitive);
}

QString TrimBlanksAndBreaks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool IsAsciiLetterOrDigit(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString TargetTable(const QString& statement, bool insert)
{
    const QString upper = statement.toUpper();
    const QString word = insert ? QStringLiteral("INTO") : QStringLiteral("TABLE");
    const qsizetype at = upper.indexOf(word);
    if (at < 0)
        return {};
    QString name = TrimBlanksAndBreaks(upper.mid(at + word.size()));
    qsizetype cut = 0;
    while (cut < name.size() && name[cut] != u'\n' && name[cut] != u'\r' && name[cut] != u' ' && name[cut] != u'(')
        ++cut;
    name = name.left(cut);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name = TrimBlanksAndBreaks(name.mid(dot + 1));
    if (name.startsWith(u'"')) {
        const qsizetype close = name.indexOf(u'"', 1);
        name = name.mid(1, close < 0 ? -1 : close - 1);
    }
    return name;
}

QList<TCrudRow> RowsOfPlan(
    const QList<TPlanRow>& plan, const QString& statement, const QString& owner, const QStringList& tableFilter)
{
    QList<TCrudRow> rows;
    QString lastChanged;
    for (const TPlanRow& step : plan) {
        if (step.Level == 0) {
            lastChanged.clear();
            const bool insert = step.Operation == QStringLiteral("INSERT STATEMENT");
            if (insert || step.Operation == QStringLiteral("CREATE TABLE STATEMENT")) {
                const QString target = TargetTable(statement, insert);
                if (PassesFilter(target, tableFilter))
                    rows.append({ target, QStringLiteral("*"), {}, {}, {}, statement });
            }
            continue;
        }
        const bool ours
            = step.ObjectOwner == owner && !step.ObjectName.isEmpty() && PassesFilter(step.ObjectName, tableFilter);
        if ((step.Operation == QStringLiteral("TABLE ACCESS") || step.Operation == QStringLiteral("VIEW")) && ours
            && step.ObjectName != lastChanged) {
            rows.append({ step.ObjectName, {},
                step.Options == QStringLiteral("FULL") ? QStringLiteral("F") : QStringLiteral("*"), {}, {},
                statement });
        }
        const bool update = step.Operation == QStringLiteral("UPDATE");
        if ((update || step.Operation == QStringLiteral("DELETE")) && ours) {
            lastChanged = step.ObjectName;
            rows.append({ step.ObjectName, {}, {}, update ? QStringLiteral("*") : QString(),
                update ? QString() : QStringLiteral("*"), statement });
        }
    }
    return rows;
}

QString MaskLiterals(const QString& sql)
{
    enum State { Code, Number, BlockComment, LineComment, Literal, QuotedName };
    State state = Code;
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (state == Number) {
            if (c >= u'0' && c <= u'9')
                continue;
            out += u'0';
            state = Code;
        }
        switch (state) {
        case BlockComment:
            out += c;
            if (c == u'*' && next == u'/') {
                out += next;
                ++i;
                state = Code;
            }
            break;
        case LineComment:
            out += c;
            if (c == u'\r' || c == u'\n')
                state = Code;
            break;
        case QuotedName:
            out += c;
            if (c == u'"')
                state = Code;
            break;
        case Literal:
            if (c == u'\'') {
                out += c;
                state = Code;
            }
            break;
        case Code:
        case Number:
            if (c == u'"') {
                out += c;
                state = QuotedName;
            } else if (c == u'\'') {
                out += c;
                state = Literal;
            } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
                out += c;
                out += next;
                ++i;
                state = c == u'-' ? LineComment : BlockComment;
            } else if (c >= u'0' && c <= u'9' && !(i > 0 && IsAsciiLetterOrDigit(sql[i - 1]))) {
                state = Number;
            } else {
                out += c;
            }
            break;
        }
    }
    if (state == Number)
        out += u'0';
    return out;
}

} // namespace crudmatrix
