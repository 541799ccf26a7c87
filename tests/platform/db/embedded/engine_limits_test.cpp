#include "embeddedfixture.h"

using namespace platform::db;

namespace {

// "first op operand op operand ..." with the operand repeated count times.
QString run(const QString& first, const QString& op, const QString& operand, int count)
{
    QString text = first;
    for (int i = 0; i < count; ++i)
        text += u' ' + op + u' ' + operand;
    return text;
}

QString nested(const QString& open, const QString& inner, const QString& close, int depth)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

} // namespace

TEST_F(EmbeddedTest, LongOperatorChainsRunToTheirValue)
{
    auto c = logon("SCOTT", "tiger");
    const QList<QPair<QString, QString>> cases = {
        { "SELECT LENGTH(" + run("'a'", "||", "'bc'", 3000) + ") FROM DUAL", "6001" },
        { "SELECT " + run("'x'", "||", "NULL", 40) + " || ENAME FROM EMP WHERE EMPNO = 7369", "xSMITH" },
        { "SELECT COUNT(*) FROM EMP WHERE " + run("EMPNO = 1", "OR", "EMPNO = 2", 2000) + " OR EMPNO = 7369", "1" },
        { "SELECT COUNT(*) FROM EMP WHERE " + run("SAL > 0", "AND", "EMPNO > 0", 2000), "14" },
        { "SELECT " + run("0", "+", "2", 1000) + " FROM DUAL", "2000" },
        { "SELECT " + run("1000", "-", "1", 999) + " FROM DUAL", "1" },
        { "SELECT TO_CHAR(" + run("DATE '2024-01-01'", "+", "1", 100) + ", 'YYYY-MM-DD') FROM DUAL", "2024-04-10" },
        { "SELECT TO_CHAR(" + run("DATE '2024-03-01'", "-", "1", 60) + " + 0.5, 'YYYY-MM-DD HH24') FROM DUAL",
            "2024-01-01 12" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.left(120).toStdString();
}

// Chains far longer than any stack could follow by recursion, through the parser, the translator's walks
// (aggregates, conditions) and SQLite.
TEST_F(EmbeddedTest, VeryLongChainsGiveTheirValueOrAnOracleError)
{
    auto c = logon("SCOTT", "tiger");
    const int longest = 30000;
    const QList<QPair<QString, QString>> cases = {
        { "SELECT COUNT(*) FROM EMP WHERE " + run("SAL > 0", "AND", "EMPNO > 0", longest), "14" },
        { "SELECT COUNT(*) FROM EMP WHERE " + run("EMPNO = 1", "OR", "EMPNO = 7369", longest), "1" },
        { "SELECT LENGTH(" + run("'a'", "||", "'b'", longest) + ") FROM DUAL", "30001" },
        { "SELECT " + run("SUM(SAL)", "+", "0", longest) + " FROM EMP", "29025" },
        { "SELECT DEPTNO FROM EMP GROUP BY DEPTNO HAVING " + run("COUNT(*) > 4", "AND", "SUM(SAL) > 0", longest),
            "20" },
    };
    for (const auto& [sql, expected] : cases) {
        try {
            EXPECT_EQ(value(*c, sql), expected) << sql.left(120).toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_GT(e.code(), 0) << sql.left(120).toStdString();
        }
    }
}

TEST_F(EmbeddedTest, NestingHasAnOracleLimitInsteadOfAStackOverflow)
{
    auto c = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*c, "SELECT " + nested("(", "7", ")", 40) + " FROM DUAL"), "7");
    EXPECT_EQ(value(*c, "SELECT " + nested("NVL(", "'x'", ", 'y')", 20) + " FROM DUAL"), "x");
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT " + nested("(", "7", ")", 100000) + " FROM DUAL"); }), 3095);
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT " + nested("ABS(", "1", ")", 300) + " FROM DUAL"); }), 3095);
    EXPECT_EQ(oraCode([&] { value(*c, nested("SELECT * FROM (", "SELECT 1 FROM DUAL", ")", 300)); }), 3095);
}

TEST_F(EmbeddedTest, WhatTheTranslationCannotExpressIsUnimplementedNotAnInternalError)
{
    auto c = logon("SCOTT", "tiger");
    const QString greatest = "SELECT GREATEST(" + run("1", ",", "2", 200) + ") FROM DUAL";
    const QString text = errorText([&] { value(*c, greatest); });
    EXPECT_TRUE(text.startsWith("ORA-03001: unimplemented feature: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("sqlite", Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(EmbeddedTest, ListsAndLiteralsStopAtOraclesLimits)
{
    auto c = logon("SCOTT", "tiger");
    const auto ones = [](int count) { return QStringList(count, QStringLiteral("1")).join(u','); };
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM DUAL WHERE 1 IN (" + ones(1000) + ")"), "1");
    EXPECT_EQ(value(*c, "SELECT LENGTH('" + QString(4000, u'x') + "') FROM DUAL"), "4000");
    EXPECT_EQ(value(*c, "SELECT LENGTH('" + QString(2000, u'é') + "') FROM DUAL"), "2000");
    EXPECT_EQ(value(*c, "SELECT LENGTH('" + QString(6000, u'\'') + "') FROM DUAL"), "3000");
    EXPECT_EQ(value(*c, "SELECT 7 \"" + QString(64, u'é') + "\" FROM DUAL"), "7");
    const QList<QPair<QString, int>> refused = {
        { "SELECT 1 FROM DUAL WHERE 1 IN (" + ones(1001) + ")", 1795 },
        { "SELECT 1 FROM DUAL WHERE 1 NOT IN (" + ones(2'000'000) + ")", 1795 },
        { "SELECT " + ones(1001) + " FROM DUAL", 1792 },
        { "INSERT INTO DEPT VALUES (" + ones(1001) + ")", 913 },
        { "SELECT '" + QString(4001, u'x') + "' FROM DUAL", 1704 },
        { "SELECT '" + QString(2001, u'é') + "' FROM DUAL", 1704 },
        { "SELECT 1" + QStringLiteral("+1").repeated(1'100'000) + " FROM DUAL", 3095 },
        { "SELECT 1 " + QString(129, u'A') + " FROM DUAL", 972 },
        { "SELECT 1 AS \"" + QString(65, u'é') + "\" FROM DUAL", 972 },
        { "SELECT 1 FROM DUAL " + QString(129, u'D'), 972 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { value(*c, sql); }), code) << sql.left(60).toStdString();
}

// Only as much of a statement is read as its parser needs: blanks and comments of any length cost no tokens.
TEST_F(EmbeddedTest, LongBlanksAndCommentsAroundAStatementAreSkipped)
{
    auto c = logon("SCOTT", "tiger");
    const QString blanks(3'000'000, u' ');
    EXPECT_EQ(value(*c, "/*" + blanks + "*/ SELECT 7 FROM DUAL" + blanks), "7");
    EXPECT_EQ(value(*c, "SELECT 7 FROM DUAL --" + blanks), "7");
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT 7 FROM DUAL" + blanks + "'open"); }), 1756);
}

// A table or view has at most 1,000 columns, and a character or RAW column at most the length MAX_STRING_SIZE
// STANDARD gives its kind.
TEST_F(EmbeddedTest, ColumnCountsAndLengthsHaveOraclesLimits)
{
    auto c = logon("SCOTT", "tiger");
    const auto columns = [](int count, const QString& prefix) {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list.append(QStringLiteral("%1%2 NUMBER").arg(prefix).arg(i));
        return list.join(u", ");
    };
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE WIDE_1001 (" + columns(1001, "C") + ")"); }), 1792);
    exec(*c, "CREATE TABLE WIDE_1000 (" + columns(1000, "C") + ")");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE WIDE_1000 ADD (EXTRA NUMBER)"); }), 1792);
    exec(*c, "CREATE TABLE WIDE_2 (" + columns(2, "D") + ")");
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE VIEW WIDE_V AS SELECT * FROM WIDE_1000, WIDE_2"); }), 1792);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'WIDE_1000'"), "1000");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('WIDE_1001', 'WIDE_V')"), "0");

    const QList<QPair<QString, int>> types = {
        { "VARCHAR2(4000)", 0 },
        { "VARCHAR2(4000 CHAR)", 0 },
        { "VARCHAR2(4001)", 910 },
        { "VARCHAR2(32767)", 910 },
        { "VARCHAR2(4001 CHAR)", 910 },
        { "CHAR(2000)", 0 },
        { "CHAR(2001)", 910 },
        { "NVARCHAR2(2001)", 910 },
        { "RAW(2000)", 0 },
        { "RAW(2001)", 910 },
    };
    for (const auto& typeAndCode : types) {
        const QString& type = typeAndCode.first;
        const int code = typeAndCode.second;
        EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE LEN_T (V " + type + ")"); }), code) << type.toStdString();
        EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE WIDE_2 ADD (V " + type + ")"); }), code) << type.toStdString();
        if (code == 0) {
            exec(*c, "DROP TABLE LEN_T");
            exec(*c, "ALTER TABLE WIDE_2 DROP COLUMN V");
        }
    }
}
