#include "workbench/fsqlstatement.h"

#include "shell/texts.h"
#include "sqleditor/sqllexer.h"

#include <QRegularExpression>

#include <algorithm>

using platform::db::CommandKind;

namespace {

bool IsWordWithEnd(const QString& upper, const QString& word)
{
    if (!upper.startsWith(word))
        return false;
    if (upper.size() == word.size())
        return true;
    const QChar next = upper[word.size()];
    return next == u' ' || next == u'\t' || next == u'\n' || next == u'\r';
}

bool StartsWithSelect(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    return line.mid(i, 6).compare(QStringLiteral("select"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsRemarkLine(const QString& line)
{
    // "REMARK" and the character after it decide
    const QString upper = TrimBlanks(line).left(7).toUpper();
    return upper.isEmpty() || IsWordWithEnd(upper, QStringLiteral("REM"))
        || IsWordWithEnd(upper, QStringLiteral("REMARK"));
}

void DeleteRemarkLines(QStringList& Lines)
{
    while (!Lines.isEmpty() && IsRemarkLine(Lines.first()))
        Lines.removeFirst();
    while (!Lines.isEmpty() && IsRemarkLine(Lines.last()))
        Lines.removeLast();
    if (Lines.isEmpty() || !(StartsWithSelect(Lines.first()) || StartsWithSelect(Lines.last())))
        return;
    for (QString& line : Lines)
        line.replace(u'\t', u' ');
}

QStringList SplitRunLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

QList<TSqlStatement> SplitStatements(const QStringList& runLines)
{
    QList<TSqlStatement> statements;
    TSqlStatement current;
    for (int i = 0; i < runLines.size(); ++i) {
        if (runLines[i].trimmed() != u"/") {
            current.Lines.append(runLines[i]);
            continue;
        }
        current.EndLine = i;
        statements.append(current);
        current = TSqlStatement();
        current.FirstLine = i + 1;
    }
    current.EndLine = int(runLines.size()) - 1;
    statements.append(current);
    return statements;
}

QList<TSqlStatement> StatementsToRun(const QStringList& runLines)
{
    QList<TSqlStatement> statements = SplitStatements(runLines);
    statements.removeIf([](const TSqlStatement& statement) {
        QStringList lines = statement.Lines;
        DeleteRemarkLines(lines);
        return lines.join(QString()).trimmed().isEmpty();
    });
    return statements;
}

QString SeparationHint(const QString& text, const QString& error)
{
    if (!error.contains(QLatin1String("ORA-00911")) || !HoldsSeveralStatements(text))
        return QString();
    return QStringLiteral("複数の文を実行するときは、文と文の間を「/」だけの行で区切って下さい。");
}

bool HoldsSeveralStatements(const QString& text)
{
    using sqllexer::TokenKind;
    sqllexer::TokenStream tokens(text);
    bool afterSemicolon = false;
    for (size_t i = 0; tokens.Has(i); ++i) {
        const sqllexer::Token& token = tokens.At(i);
        tokens.Release(i);
        switch (token.kind) {
        case TokenKind::Blank:
        case TokenKind::LineBreak:
        case TokenKind::LineComment:
        case TokenKind::BlockComment:
            break;
        case TokenKind::Delimiter: {
            const QStringView delimiter = QStringView(text).mid(token.begin, token.length);
            const bool semicolon = std::all_of(delimiter.begin(), delimiter.end(), [](QChar c) { return c == u';'; });
            if (afterSemicolon && !semicolon)
                return true;
            afterSemicolon = afterSemicolon || semicolon;
            break;
        }
        default:
            if (afterSemicolon)
                return true;
        }
    }
    return false;
}

QString WithoutFinalSemicolon(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.endsWith(u';'))
        trimmed.chop(1);
    return trimmed;
}

bool TakesBindValues(const QString& text)
{
    return !text.left(6).toUpper().startsWith(QStringLiteral("CREATE"));
}

QString ExecutableText(const QString& text, CommandKind kind)
{
    switch (kind) {
    case CommandKind::Create:
        return platform::db::createsProgramUnit(text) ? text : WithoutFinalSemicolon(text);
    case CommandKind::Delete:
    case CommandKind::Insert:
    case CommandKind::Update:
    case CommandKind::Alter:
    case CommandKind::Drop:
    case CommandKind::Commit:
    case CommandKind::Rollback:
        return WithoutFinalSemicolon(text);
    case CommandKind::Other:
        return text.trimmed().toUpper().contains(QStringLiteral("TRUNCATE ")) ? WithoutFinalSemicolon(text) : text;
    default:
        return text;
    }
}
