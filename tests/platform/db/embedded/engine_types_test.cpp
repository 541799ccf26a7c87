/*
 * Checks how the embedded database types, sizes and converts values, both as the dictionary shows
 * columns and as an open query describes its fields. Most tests run a table of cases: an
 * expression is put into a SELECT, and its value or its described type and length is compared.
 * Some then create a table from such a SELECT, to show that the stored columns take over the
 * described type. The tests share only the fixture, as each one logs on for itself and creates the
 * extra tables it needs.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// The type name carries the fractional precision, 6 where the column gives none, while the length
// stays 11 for the local type even with precision 3.
TEST_F(EmbeddedTest, TimeZoneColumnsShowOracleLengths)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE TZ (A TIMESTAMP WITH TIME ZONE, B TIMESTAMP(3) WITH LOCAL TIME ZONE)");
    EXPECT_EQ(
        rows(*c, "SELECT DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TZ' ORDER BY COLUMN_ID"),
        (QList<QStringList> {
            { "TIMESTAMP(6) WITH TIME ZONE", "13" }, { "TIMESTAMP(3) WITH LOCAL TIME ZONE", "11" } }));
}

TEST_F(EmbeddedTest, UnicodeEscapesConvertBothWays)
{
    auto c = logon("SCOTT", "tiger");
    // C++ halves the backslashes first: 'a\\\\b' reaches SQL with two, which UNISTR reads as one.
    // ASCIISTR must therefore write a lone backslash as \005C, or the text could not be converted
    // back. The emoji lies outside the 16-bit range and so takes a surrogate pair, D83D and DE00.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT UNISTR('abc\\00e5\\00f1\\00f6') FROM DUAL", "abcåñö" },
        { "SELECT UNISTR('a\\\\b\\D83D\\DE00') FROM DUAL", "a\\b😀" },
        { "SELECT ASCIISTR('ABÄCDE') FROM DUAL", "AB\\00C4CDE" },
        { "SELECT ASCIISTR('a\\b😀') FROM DUAL", "a\\005Cb\\D83D\\DE00" },
        { "SELECT NVL(ASCIISTR(NULL), 'null') FROM DUAL", "null" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // An escape needs four hex digits; two give ORA-30186.
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT UNISTR('x\\12') FROM DUAL"); }), 30186);
}

// A forward-only query reads the values of its current record as a query that keeps its records does, stays on its
// first record when asked for it, and shows nothing once past its last.
TEST_F(EmbeddedTest, ForwardOnlyQueriesReadTheirCurrentRecord)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KINDS (N NUMBER(10), D NUMBER(12,2), T VARCHAR2(20), W DATE, R RAW(4), C VARCHAR2(10))");
    exec(*c,
        "INSERT INTO KINDS VALUES (7, 2.5, '日本語', TO_DATE('2024-01-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), "
        "HEXTORAW('00FF'), 'Grüße')");
    exec(*c, "INSERT INTO KINDS VALUES (NULL, NULL, NULL, NULL, NULL, NULL)");
    // The same assertions run in both modes, so a difference in the forward-only path shows up as
    // a failure with true alone.
    for (const bool forwardOnly : { false, true }) {
        Query q(c.get());
        q.setUnidirectional(forwardOnly);
        // The order puts the filled row first and the all-null row second, which the steps below
        // rely on.
        q.setSql("SELECT N, D, T, W, R, C FROM KINDS ORDER BY N NULLS LAST");
        q.open();
        ASSERT_TRUE(q.first());
        EXPECT_FALSE(q.field(0).isNull());
        EXPECT_EQ(q.field(0).asInteger(), 7);
        EXPECT_EQ(q.field(1).asFloat(), 2.5);
        EXPECT_EQ(q.field(2).asString(), "日本語");
        EXPECT_EQ(q.field(3).asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58)));
        // The length is given because the bytes start with a zero, where a plain C string would
        // end.
        EXPECT_EQ(q.field(4).asBytes(), QByteArray("\0\xff", 2));
        EXPECT_EQ(q.field(5).asString(), "Grüße");
        ASSERT_TRUE(q.next());
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_TRUE(q.field(i).isNull()) << i;
        EXPECT_FALSE(q.next());
        EXPECT_TRUE(q.eof());
        // Only the forward-only mode is held to showing nulls here; nothing is asked of the other
        // mode once it is past its end.
        if (forwardOnly) {
            for (int i = 0; i < q.fieldCount(); ++i)
                EXPECT_TRUE(q.field(i).value().isNull()) << i;
        }
    }
}

TEST_F(EmbeddedTest, EveryExpressionOverDictionaryColumnsHasAType)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "COMMENT ON TABLE EMP IS 'people'");
    exec(*c, "CREATE TABLE SPANS (D INTERVAL DAY TO SECOND, K RAW(4))");
    exec(*c, "INSERT INTO SPANS VALUES (INTERVAL '1' DAY, HEXTORAW('0A0B'))");
    // An empty value means that only success and the single row are checked, as for the interval.
    const struct
    {
        QString sql;
        QString value;
    } cases[] = {
        { "SELECT (SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'EMP') FROM DUAL", "people" },
        { "SELECT DECODE(TABLE_TYPE, 'TABLE', RPAD(TABLE_NAME, 5, '.'), TABLE_NAME) FROM USER_TAB_COMMENTS WHERE "
          "TABLE_NAME = 'EMP'",
            "EMP.." },
        { "SELECT DECODE(1, 1, K) FROM SPANS", "0A0B" },
        { "SELECT NVL(D, D) FROM SPANS", {} },
    };
    for (const auto& tc : cases) {
        QList<QStringList> got;
        EXPECT_EQ(oraCode([&] { got = rows(*c, tc.sql); }), 0) << tc.sql.toStdString();
        // Stops the test before front() is called on an empty list.
        ASSERT_EQ(got.size(), 1) << tc.sql.toStdString();
        if (!tc.value.isEmpty())
            EXPECT_EQ(got.front().value(0), tc.value) << tc.sql.toStdString();
    }
}

TEST_F(EmbeddedTest, TextExpressionsAreDescribedWithTheLengthTheirOperandsAllow)
{
    auto c = logon("SCOTT", "tiger");
    // A concatenation is as long as its operands together: ENAME has 10, JOB 9 and a number counts
    // as 40, so 'x' || SAL gives 41. NULL adds nothing, and the sum is capped at 4000, as with the
    // two RPADs that would make 8000. SUBSTR keeps its operand's full length, whatever its start
    // position.
    const struct
    {
        const char* expression;
        int length;
    } cases[] = {
        { "ENAME || ' / ' || JOB", 10 + 3 + 9 },
        { "'a' || 'bc'", 3 },
        { "'x' || SAL", 1 + 40 },
        { "ENAME || NULL", 10 },
        { "UPPER(ENAME)", 10 },
        { "TRIM(LEADING 'S' FROM JOB)", 9 },
        { "SUBSTR(JOB, 2)", 9 },
        { "(ENAME || JOB) || ENAME", 29 },
        { "ENAME || HIREDATE", 4000 },
        { "RPAD(ENAME, 4000, 'x') || RPAD(ENAME, 4000, 'x')", 4000 },
    };
    for (const auto& tc : cases) {
        Query q(c.get());
        q.setSql(QStringLiteral("SELECT %1 FROM EMP WHERE ROWNUM = 1").arg(QLatin1String(tc.expression)));
        q.open();
        EXPECT_EQ(q.field(0).info().dataSize, tc.length) << tc.expression;
        q.close();
    }
    // The created column takes the described length, 10 + 3 + 9 = 22.
    exec(*c, "CREATE TABLE WHO AS SELECT ENAME || ' / ' || JOB AS LABEL FROM EMP");
    EXPECT_EQ(value(*c, "SELECT DATA_TYPE || '(' || DATA_LENGTH || ')' FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'WHO'"),
        "VARCHAR2(22)");
}

TEST_F(EmbeddedTest, ToCharIsDescribedAsWideAsItsFormatWrites)
{
    auto c = logon("SCOTT", "tiger");
    // Returns the described width, after checking that real values fit into it. Replacing SAL by
    // -SAL adds the negative numbers to the same query; an expression without SAL is merely run
    // twice.
    const auto described = [&](const QString& expression) {
        const QString sql = QStringLiteral("SELECT %1 FROM EMP").arg(expression);
        Query q(c.get());
        q.setSql(sql);
        q.open();
        const int width = q.field(0).info().dataSize;
        q.close();
        // Every value, the negative ones too, fits the width the column is described with.
        for (const QStringList& row : rows(*c,
                 QStringLiteral("SELECT %1 FROM EMP UNION ALL SELECT %2 FROM EMP")
                     .arg(expression, QString(expression).replace("SAL", "-SAL"))))
            EXPECT_LE(row.value(0).size(), width) << expression.toStdString() << ": " << row.value(0).toStdString();
        return width;
    };
    // A number format needs room for the sign besides its own characters: '99,999.99' writes 9 and
    // is described as 10, and PR adds two for its brackets, 5 + 2 = 7. A date without a format
    // takes its width from the session's date format.
    const struct
    {
        const char* expression;
        int width;
    } cases[] = {
        { "TO_CHAR(SAL)", 40 },
        { "TO_CHAR(SAL, '99,999.99')", 10 },
        { "TO_CHAR(SAL, 'FM99990')", 6 },
        { "TO_CHAR(SAL, 'S99999')", 6 },
        { "TO_CHAR(SAL, '99999MI')", 6 },
        { "TO_CHAR(SAL, '99999PR')", 7 },
        { "TO_CHAR(SAL, '$99,999')", 8 },
        { "TO_CHAR(SAL, 'L99999')", 16 },
        { "TO_CHAR(SAL, '9.99EEEE')", 10 },
        { "TO_CHAR(SAL, 'XXXX')", 5 },
        { "TO_CHAR(SAL, 'RN')", 15 },
        { "TO_CHAR(SAL, 'TM')", 64 },
        { "TO_CHAR(HIREDATE, 'YYYY-MM-DD')", 10 },
        { "TO_CHAR(HIREDATE)", 8 },
    };
    for (const auto& tc : cases)
        EXPECT_EQ(described(QLatin1String(tc.expression)), tc.width) << tc.expression;
    // The same statement is described anew once the session's date format changes.
    exec(*c, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'");
    // The new format writes 10 characters for the date, a space and 8 for the time, which makes
    // 19; HH24 writes only two digits.
    EXPECT_EQ(described("TO_CHAR(HIREDATE)"), 19);
}

// A text literal is a CHAR of its own length, and a CASE over texts as long as its longest result, CHAR when all
// its results are; the functions that take the type of an argument make a CHAR a VARCHAR2.
TEST_F(EmbeddedTest, TextLiteralsAreFixedLengthTextsOfTheirOwnLength)
{
    auto c = logon("SCOTT", "tiger");
    // Lengths count bytes, so the two characters of '日本' at three UTF-8 bytes each make 6. A null
    // result, written out or from a missing ELSE, does not stop a CASE from being CHAR, but one
    // VARCHAR2 column among the results does. DECODE and NVL are described with the full 4000
    // instead of their longest argument.
    const struct
    {
        const char* expression;
        const char* typeName;
        int length;
    } cases[] = {
        { "'ALIVE'", "CHAR", 5 },
        { "'日本'", "CHAR", 6 },
        { "CASE WHEN 1 = 1 THEN 'EQ' ELSE 'NE' END", "CHAR", 2 },
        { "CASE DEPTNO WHEN 10 THEN 'A' WHEN 20 THEN 'ABC' END", "CHAR", 3 },
        { "CASE WHEN DEPTNO = 10 THEN NULL ELSE 'ABCD' END", "CHAR", 4 },
        { "CASE WHEN DEPTNO = 10 THEN ENAME ELSE 'x' END", "VARCHAR2", 10 },
        { "DECODE(DEPTNO, 10, 'ABC', 'DEFGHI')", "VARCHAR2", 4000 },
        { "NVL('ABC', ENAME)", "VARCHAR2", 4000 },
    };
    for (const auto& tc : cases) {
        Query q(c.get());
        // UTF-8 is needed for the Japanese literal; read as Latin-1, its 6 bytes would become 6
        // characters and change the length.
        q.setSql(QStringLiteral("SELECT %1 FROM EMP WHERE ROWNUM = 1").arg(QString::fromUtf8(tc.expression)));
        q.open();
        EXPECT_EQ(q.field(0).typeName(), tc.typeName) << tc.expression;
        EXPECT_EQ(q.field(0).info().dataSize, tc.length) << tc.expression;
        q.close();
    }
    Query united(c.get());
    united.setSql("SELECT 'A' FROM DUAL UNION ALL SELECT 'ABC' FROM DUAL UNION ALL SELECT ENAME FROM EMP");
    united.open();
    // A union is as wide as its widest branch, here ENAME: the largest of 1, 3 and 10.
    EXPECT_EQ(united.field(0).info().dataSize, 10);
    united.close();
    // DUMP shows the type of the value itself: 96 is CHAR and 1 is VARCHAR2, so the cast changes
    // the type while the bytes stay the same.
    EXPECT_EQ(rows(*c, "SELECT DUMP('abc'), DUMP(CAST('abc' AS VARCHAR2(3))), DUMP(ENAME) FROM EMP WHERE EMPNO = 7839"),
        (QList<QStringList> { { "Typ=96 Len=3: 97,98,99", "Typ=1 Len=3: 97,98,99", "Typ=1 Len=4: 75,73,78,71" } }));
    // The fixed-length type carries over into a created table, where the CASE column gets the
    // length of its longest result.
    exec(*c, "CREATE TABLE LITERALS AS SELECT 'abc' A, CASE WHEN 1 = 1 THEN 'EQ' ELSE 'NE' END B FROM DUAL");
    EXPECT_EQ(rows(*c,
                  "SELECT DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'LITERALS' "
                  "ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "CHAR", "3" }, { "CHAR", "2" } }));
}
