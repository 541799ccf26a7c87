#include "sqleditor/sqlformatter.h"
#include "sqltokens.h"
#include "support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The option sets the formatter is checked with: the defaults and each option changed on its own.
std::vector<std::pair<std::string, TSQLFormatOption>> OptionSets()
{
    std::vector<std::pair<std::string, TSQLFormatOption>> sets { { "defaults", {} } };
    const std::pair<const char*, int TSQLFormatOption::*> fields[]
        = { { "ItemReturn", &TSQLFormatOption::ItemReturn }, { "ReservePos", &TSQLFormatOption::ReservePos },
              { "CommaPos", &TSQLFormatOption::CommaPos }, { "AndPos", &TSQLFormatOption::AndPos },
              { "ReserveTrans", &TSQLFormatOption::ReserveTrans }, { "ItemTrans", &TSQLFormatOption::ItemTrans } };
    for (const auto& [name, field] : fields) {
        TSQLFormatOption option;
        option.*field = 1;
        sets.emplace_back(name, option);
    }
    TSQLFormatOption asWritten;
    asWritten.ReserveTrans = asWritten.ItemTrans = 2;
    asWritten.Indent = 2;
    sets.emplace_back("as written, indent 2", asWritten);
    return sets;
}

void ExpectTokensKept(const QString& text)
{
    const QStringList expected = SqlTokenStream(text);
    for (const auto& [name, option] : OptionSets()) {
        const QString formatted = FormatSQL(text, option);
        const QStringList actual = SqlTokenStream(formatted);
        if (actual != expected) {
            qsizetype at = 0;
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
                ++at;
            ADD_FAILURE() << "options " << name << ": tokens differ at " << at << ": expected "
                          << expected.mid(at, 3).join(' ').toStdString() << ", got "
                          << actual.mid(at, 3).join(' ').toStdString() << "\ninput:\n"
                          << text.toStdString() << "\nformatted:\n"
                          << formatted.toStdString();
            return;
        }
    }
}

// Statements of a script: PL/SQL units end at a "/" line, other statements at a line ending in ";".
QStringList SplitStatements(const QString& script)
{
    static const QRegularExpression unitStart(
        "^(CREATE\\s+(OR\\s+REPLACE\\s+)?(PACKAGE|PROCEDURE|FUNCTION|TRIGGER|TYPE)|DECLARE|BEGIN)\\b",
        QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QStringList current;
    bool inUnit = false;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (current.isEmpty()) {
            if (trimmed.isEmpty())
                continue;
            inUnit = unitStart.match(trimmed).hasMatch();
        }
        current.append(line);
        if (trimmed == "/" || (!inUnit && trimmed.endsWith(u';'))) {
            statements.append(current.join(u'\n'));
            current.clear();
        }
    }
    if (!current.isEmpty())
        statements.append(current.join(u'\n'));
    return statements;
}

QStringList CorpusFiles()
{
    const QDir folder(QStringLiteral(SQLEDITOR_TEST_DATA));
    QStringList files;
    for (const QString& name : folder.entryList({ "*.sql" }, QDir::Files, QDir::Name))
        files.append(folder.filePath(name));
    return files;
}

QString ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST(FormatterTokens, EveryStatementOfTheCorpusKeepsItsTokens)
{
    const QStringList files = CorpusFiles();
    ASSERT_GE(files.size(), 4);
    int statements = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QString script = ReadFile(path);
        for (const QString& statement : SplitStatements(script)) {
            ExpectTokensKept(statement);
            ExpectTokensKept(QString(statement).replace("\n", "\r\n"));
            ++statements;
        }
        ExpectTokensKept(script);
    }
    EXPECT_GT(statements, 40);
}

TEST(FormatterTokens, CorpusStatementsAreReallyLaidOut)
{
    // Guards the property above against a formatter that hands its input back.
    const QString script = ReadFile(QStringLiteral(SQLEDITOR_TEST_DATA "/reports.sql"));
    const QString formatted = FormatSQL(script, {});
    EXPECT_NE(formatted, script);
    EXPECT_TRUE(formatted.contains("\r\n  FROM EMPLOYEES E\r\n"));
    EXPECT_TRUE(formatted.contains("\r\n GROUP BY D.DEPARTMENT_NAME\r\n"));
}

// Random texts built from SQL pieces, odd characters and broken quotes and comments.
QString RandomText(QRandomGenerator& random)
{
    static const QStringList pieces { "select", "from", "where", "and", "or", "group", "order", "by", "insert", "into",
        "values", "update", "set", "delete", "union", "for", "join", "left", "case", "when", "then", "else", "end",
        "begin", "if", "loop", "exception", "declare", "create", "is", "between", "cursor", "while", "x", "t.c", "1",
        "'", "\"", "''", "'a b'", "\"Q n\"", "q'[it's]'", "N'n'", "--", "/*", "*/", "-", "/", "*", "**", "(", ")", ",",
        ";", "<", ">", "=", "<=", "!=", ":=", "=>", "||", "!", ":", "^", "~", " ", "  ", "\t", "\n", "\r\n", "\r",
        "\n/\n", "ｓｅｌｅｃｔ", "　", "é", "\xF0\x9F\x98\x80" };
    QString text;
    const int count = random.bounded(1, 60);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

TEST(FormatterTokens, RandomTextsKeepTheirTokens)
{
    QRandomGenerator random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const QString text = RandomText(random);
        ExpectTokensKept(text);
        if (HasFailure())
            return;
    }
}

// Texts on which the formatter once dropped, moved or glued tokens.
TEST(FormatterTokens, OddTextsKeepTheirTokens)
{
    for (const char* text : {
             "INSERT INTO(and s)", // a condition word inside the column list
         }) {
        SCOPED_TRACE(text);
        ExpectTokensKept(QString::fromUtf8(text));
    }
}

} // namespace
