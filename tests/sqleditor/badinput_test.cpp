#include "sqleditor/klparser.h"
#include "sqleditor/kltextutil.h"
#include "sqleditor/sqlformatter.h"
#include "sqltokens.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Runs every text service on the text: each gives a result or a parse error, and formatting keeps the tokens.
void RunAllServices(const QString& text)
{
    for (const QString& message : { QStringLiteral("strict"), QString() }) {
        TklParseList columns, tables, orders;
        QStringList conditions, groups, havings;
        QString viewName;
        try {
            ParseStatement(text, columns, tables, orders, conditions, groups, havings, message, viewName);
        } catch (const ESQLParseError& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
    for (bool cut : { false, true }) {
        QStringList lines = text.split(u'\n');
        StripScriptComments(lines, cut);
        EXPECT_LE(lines.size(), text.count(u'\n') + 1);
    }
    EXPECT_EQ(SqlTokenDigest(FormatSQL(text, {})), SqlTokenDigest(text));
}

QString Repeated(const QString& piece, qsizetype totalSize)
{
    return piece.repeated(totalSize / piece.size() + 1);
}

constexpr qsizetype kTenMegabytes = 10 * 1024 * 1024;

TEST(BadInput, TenMegabyteStatementOnOneLine)
{
    // Long expressions, a long quoted text and a long IN list keep the lists of the parse short.
    const QString select = "SELECT " + Repeated("NVL(SAL,0)*1.5+", kTenMegabytes / 2) + "0 TOTAL, '"
        + Repeated("it''s -- /* text ", kTenMegabytes / 4) + "' NOTE FROM T WHERE X IN ("
        + Repeated("1,", kTenMegabytes / 4) + "0) AND Y = 1 ORDER BY 1";
    RunAllServices(select);
}

TEST(BadInput, StatementWithManyItems)
{
    constexpr qsizetype kMegabyte = 1024 * 1024;
    RunAllServices(
        "SELECT " + Repeated("A, ", kMegabyte) + "B FROM T WHERE " + Repeated("X = 'v' AND ", kMegabyte) + "Y = 1");
    RunAllServices("UPDATE T SET " + Repeated("C = NVL(D, 0), ", kMegabyte) + "E = 1");
}

TEST(BadInput, DeepNestingAndLongRunsOfOneCharacter)
{
    RunAllServices("SELECT " + QString(1000000, u'(') + "1" + QString(1000000, u')') + " FROM DUAL");
    RunAllServices(QString(1000000, u')'));
    RunAllServices("BEGIN" + QString(2000000, u'\n') + "END;");
    RunAllServices("SELECT A" + QString(2000000, u' ') + "FROM T");
    RunAllServices(Repeated("END; ", 2000000));
    RunAllServices(Repeated("/* c */", 2000000));
}

TEST(BadInput, UnterminatedQuotesAndComments)
{
    for (const char* text : { "SELECT 'open FROM T", "SELECT \"open FROM T", "SELECT A /* open",
             "SELECT A -- to the end", "SELECT q'[open FROM T", "SELECT n'open", "UPDATE T SET A = 'x WHERE B = 1",
             "BEGIN x := 'a; END;", "'", "\"", "/*", "--", "q'", "nq'<", "SELECT A FROM T WHERE X = 1 AND /* open",
             "INSERT INTO T (A", "INSERT INTO T VALUES (", "SELECT (((", "SELECT )))" }) {
        SCOPED_TRACE(text);
        RunAllServices(QString::fromUtf8(text));
    }
}

TEST(BadInput, UnterminatedQuoteIsAParseErrorInBothModes)
{
    for (const QString& message : { QStringLiteral("strict"), QString() }) {
        TklParseList columns, tables, orders;
        QStringList conditions, groups, havings;
        QString viewName;
        EXPECT_THROW(ParseStatement("SELECT 'open FROM T", columns, tables, orders, conditions, groups, havings,
                         message, viewName),
            ESQLParseError);
    }
}

TEST(BadInput, BytesThatAreNotUtf8AndBrokenSurrogates)
{
    static const char raw[] = "SELECT \xff\xfe A\xc3\x28, '\xe2\x82' FROM T\x80 WHERE \xf0\x9f X = 1";
    const QByteArray bytes(raw, sizeof raw - 1);
    RunAllServices(QString::fromUtf8(bytes));
    QString surrogates = "SELECT A";
    surrogates += QChar(0xD800);
    surrogates += ", B";
    surrogates += QChar(0xDC00);
    surrogates += " FROM T WHERE X = '";
    surrogates += QChar(0xDBFF);
    surrogates += "'";
    RunAllServices(surrogates);
    QString everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += QChar(b);
    RunAllServices(everyByte.repeated(100));
    RunAllServices(QString::fromUtf8(QByteArray(4096, '\0')));
}

TEST(BadInput, TextThatIsNotSql)
{
    RunAllServices("Dear team,\n\nplease find the report attached (see page 3, 'totals').\n-- Regards\n");
    RunAllServices("{\"select\": [1, 2, {\"from\": \"where\"}], \"group by\": null}");
    RunAllServices("#!/bin/sh\nfor f in *.sql; do sqlplus -s u/p @\"$f\" < /dev/null; done\n");
    RunAllServices("日本語のテキスト　SELECT　全角 FROM　表");
}

TEST(BadInput, LocateErrorNameOnOddLines)
{
    class Editor : public TklErrorLocatorEditor
    {
    public:
        QStringList lines;
        QString selection;
        int LineCount() const override { return int(lines.size()); }
        QString Line(int index) const override { return lines.value(index); }
        bool HasSelection() const override { return false; }
        void SelectInLine(int line, int column, int length) override
        {
            selection = QString("%1:%2+%3").arg(line).arg(column).arg(length);
        }
        void MultiLineSelect(int first, int last) override { selection = QString("%1-%2").arg(first).arg(last); }
    } editor;
    class Tables : public TklTableLookup
    {
    public:
        bool TableExists(const QString&, const QString&) override { return false; }
    } tables;

    editor.lines = { Repeated("AAAA", 1000000) + " ENAME2" };
    LocateErrorName(editor, tables, "U", 0, 0, "ORA-00904: \"ENAME2\": invalid identifier");
    EXPECT_EQ(editor.selection, QString("0:%1+6").arg(editor.lines[0].size() - 6));

    editor.lines = {};
    LocateErrorName(editor, tables, "U", 0, 3, "ORA-00942: table or view does not exist");
    LocateErrorName(editor, tables, "U", -5, 3, "ORA-00904: \":\": invalid identifier");
    editor.lines = { "SELECT * FROM \"", "'" };
    LocateErrorName(editor, tables, "U", 0, 1, "ORA-00942: table or view does not exist");
    EXPECT_EQ(editor.selection, "0-1");
}

} // namespace
