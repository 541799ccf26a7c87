/*
 * Converts script text or trace lines into lists of commands, a list back into script lines, and
 * one command into the text to run. The functions keep no state between calls, so their order is
 * free. ToScript and RunnableText both ask IsPlsqlBlock whether a final semicolon must stay.
 */
#include "tuning/loadtest/loadcommands.h"

#include <QRegularExpression>

namespace loadcommands {

namespace {

const QString kBlockSeparator = QStringLiteral("=====================");
const QString kCursorStart = QStringLiteral("PARSING IN CURSOR ");
const QString kStatementEnd = QStringLiteral("END OF STMT");

} // namespace

QStringList FromScript(const QString& text)
{
    QStringList commands;
    QStringList lines;
    const auto flush = [&] {
        const QString command = lines.join(QStringLiteral("\r\n"));
        if (!command.trimmed().isEmpty())
            commands.append(command);
        lines.clear();
    };
    for (const QString& line : QString(text).remove(u'\r').split(u'\n')) {
        if (line.trimmed() == QStringLiteral("/"))
            flush();
        else
            lines.append(line);
    }
    // Text ending in a line break splits into one extra empty line: "A\n" gives "A" and "". Left
    // in, it would add a CR LF to the last command.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    flush();
    return commands;
}

QStringList FromTrace(const QStringList& lines)
{
    QStringList commands;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != kBlockSeparator || !lines[i + 1].startsWith(kCursorStart))
            continue;
        QStringList statement;
        qsizetype at = i + 2;
        while (at < lines.size() && lines[at] != kStatementEnd)
            statement.append(lines[at++]);
        commands.append(statement.join(QStringLiteral("\r\n")));
        // Resumes after the end marker, since the loop adds one. A block without that marker takes
        // all remaining lines and ends the loop.
        i = at;
    }
    return commands;
}

bool IsPlsqlBlock(const QString& command)
{
    static const QRegularExpression block(QStringLiteral("^\\s*(DECLARE|BEGIN|CREATE\\s+(OR\\s+REPLACE\\s+)?"
                                                         "(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return block.match(command).hasMatch();
}

QStringList ToScript(const QStringList& commands)
{
    QStringList lines;
    for (const QString& command : commands) {
        QString text = command.trimmed();
        if (text.isEmpty() || text == QStringLiteral("/"))
            continue;
        if (text.endsWith(u';') && !IsPlsqlBlock(text))
            text.chop(1);
        lines << text << QStringLiteral("/");
    }
    return lines;
}

QString RunnableText(const QString& command)
{
    QString text = command;
    while (text.endsWith(u'\n') || text.endsWith(u'\r') || text.endsWith(u' '))
        text.chop(1);
    if (text.endsWith(u'/')) {
        // Without an earlier line break the search gives -1, so the line starts at 0 and a lone
        // "/" becomes empty. For "A\n/" it starts at 2, leaving "A\n"; "A/" stays whole, as its
        // last line is not just a slash.
        const qsizetype lineStart = text.lastIndexOf(u'\n', text.size() - 2) + 1;
        if (text.mid(lineStart).trimmed() == QStringLiteral("/"))
            text.truncate(lineStart);
    }
    text = text.trimmed();
    if (text.endsWith(u';') && !IsPlsqlBlock(text))
        text.chop(1);
    return text;
}

} // namespace loadcommands
