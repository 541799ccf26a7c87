/*
 * Drives the embedded database through SQL and checks how it stores, writes, compares and computes
 * intervals and timestamps. Each test logs on as SCOTT, builds its tables with exec, and reads
 * results back as text through value or rows; oraCode turns a failing statement into its error
 * number. Most checks are tables of SQL and expected text run in a loop, with the SQL added to the
 * failure message. The last two tests also open the database file with SQLite itself to put old
 * stored forms in it, and then log on again to see how the engine reads them.
 */
#include "embeddedfixture.h"

#include <sqlite3.h>

using namespace platform::db;

using Cases = QList<QPair<QString, QString>>;

// Follows one table through the dictionary, inserts, a client cursor, updates, an added column and
// a view. The steps build on each other: the updates change A and B, so the values expected from
// the view derive from the updated rows, not from the inserted ones.
TEST_F(EmbeddedTest, IntervalColumnsShowTheirPrecisionInTheDictionaryAndTheirValuesAsTheClientDoes)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE IV (A INTERVAL YEAR TO MONTH, B INTERVAL DAY TO SECOND, C INTERVAL YEAR(4) TO MONTH, "
        "D INTERVAL DAY(3) TO SECOND(2))");
    // A precision left out of the declaration shows as its default, 2 for the leading field and 6
    // for the seconds. DATA_LENGTH depends only on the kind, 5 for year to month and 11 for day to
    // second, so A and C share a length although their precisions differ.
    EXPECT_EQ(rows(*c,
                  "SELECT DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM USER_TAB_COLUMNS "
                  "WHERE TABLE_NAME = 'IV' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "INTERVAL YEAR(2) TO MONTH", "5", "2", "0" },
            { "INTERVAL DAY(2) TO SECOND(6)", "11", "2", "6" }, { "INTERVAL YEAR(4) TO MONTH", "5", "4", "0" },
            { "INTERVAL DAY(3) TO SECOND(2)", "11", "3", "2" } }));
    // The literals' precisions differ from the columns' on purpose, since a value takes the
    // column's when stored: .222 is padded to six digits in B, 123 years gets a fourth digit in C,
    // and 3.456 seconds is rounded to 03.46 in D.
    exec(*c,
        "INSERT INTO IV VALUES (INTERVAL '1-2' YEAR TO MONTH, INTERVAL '4 5:12:10.222' DAY TO SECOND(3), "
        "INTERVAL '123' YEAR(3), INTERVAL '250 1:2:3.456' DAY(3) TO SECOND)");
    // Plain texts are converted to the interval type of their column, and 1.5 days becomes 1 day
    // 12 hours. C is not listed, so it stays null.
    exec(*c, "INSERT INTO IV (A, B, D) VALUES ('3-4', '3 04:05:06', NUMTODSINTERVAL(1.5, 'DAY'))");
    EXPECT_EQ(rows(*c, "SELECT A, B, C, D FROM IV ORDER BY A"),
        (QList<QStringList> { { "+01-02", "+04 05:12:10.222000", "+0123-00", "+250 01:02:03.46" },
            { "+03-04", "+03 04:05:06.000000", "<null>", "+001 12:00:00.00" } }));

    // Reads through the client's Query as well, because rows() shows only text and would not tell
    // an interval field from a string one.
    Query q(c.get());
    // 14 months and the stored 1-2 are the same length, so the row must be found although the
    // literal is written in another unit.
    q.setSql("SELECT B FROM IV WHERE A = INTERVAL '14' MONTH");
    q.open();
    EXPECT_EQ(q.field(0).type(), FieldType::Interval);
    EXPECT_EQ(q.field(0).asString(), "+04 05:12:10.222000");
    q.close();

    // 100 hours are 4 days 4 hours: 4 05:12:10.222 is longer, 3 04:05:06 is not, which leaves one
    // row.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM IV WHERE B > INTERVAL '100' HOUR(3)"), "1");
    // Arithmetic gives a value of the widest type, but the assignment brings it back to the
    // column's own precisions. 1-2 less two months is written +01-00, with two digits of years
    // rather than nine.
    exec(*c, "UPDATE IV SET B = B + INTERVAL '1' DAY, A = A - INTERVAL '2' MONTH");
    EXPECT_EQ(rows(*c, "SELECT A, B FROM IV ORDER BY A"),
        (QList<QStringList> { { "+01-00", "+05 05:12:10.222000" }, { "+03-02", "+04 04:05:06.000000" } }));
    exec(*c, "ALTER TABLE IV ADD (E INTERVAL DAY(9) TO SECOND(0))");
    // The larger D is 250 01:02:03.46. Doubled it is 500 02:04:06.92, which SECOND(0) rounds up to
    // 07 and writes without a fraction.
    exec(*c, "UPDATE IV SET E = D * 2");
    EXPECT_EQ(value(*c, "SELECT MAX(E) FROM IV"), "+000000500 02:04:07");
    EXPECT_EQ(value(*c, "SELECT CAST('2 3:04:05' AS INTERVAL DAY(1) TO SECOND(0)) FROM DUAL"), "+2 03:04:05");
    // sums, products and differences are of the widest type of their kind, and written at its precisions
    exec(*c,
        "CREATE VIEW IVV AS SELECT A + A S, B * 2 P, D / 3 Q, INTERVAL '1' DAY - B M, "
        "TIMESTAMP '2024-01-01 00:00:00' - TIMESTAMP '2023-12-31 00:00:00' T FROM IV");
    EXPECT_EQ(rows(*c, "SELECT DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'IVV' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "INTERVAL YEAR(9) TO MONTH" }, { "INTERVAL DAY(9) TO SECOND(9)" },
            { "INTERVAL DAY(9) TO SECOND(9)" }, { "INTERVAL DAY(9) TO SECOND(9)" },
            { "INTERVAL DAY(9) TO SECOND(9)" } }));
    // Worked from the updated rows. In the first, 1-0 doubled is 2-0, 5 05:12:10.222 doubled is 10
    // 10:24:20.444, and 1 day less that B is -4 05:12:10.222. D / 3 divides 250 01:02:03.46 into
    // 83 days, and the remaining 25:02:03.46 into 08:20:41.153333333.
    EXPECT_EQ(rows(*c, "SELECT S, P, Q, M, T FROM IVV ORDER BY S"),
        (QList<QStringList> { { "+000000002-00", "+000000010 10:24:20.444000000", "+000000083 08:20:41.153333333",
                                  "-000000004 05:12:10.222000000", "+000000001 00:00:00.000000000" },
            { "+000000006-04", "+000000008 08:10:12.000000000", "+000000000 12:00:00.000000000",
                "-000000003 04:05:06.000000000", "+000000001 00:00:00.000000000" } }));
}

// Evaluates single expressions against DUAL. A literal is written at the precisions it declares or
// defaults to, while conversion functions and arithmetic give nine leading digits and nine of
// fraction, which is why the same length appears in different widths down the table.
TEST_F(EmbeddedTest, IntervalLiteralsAndFunctionsGiveOraclesValues)
{
    auto c = logon("SCOTT", "tiger");
    // Units are carried into the larger fields: 25 hours is 1 day 1 hour and 300 months is 25
    // years, with MONTH(3) giving three digits of years. NUMTOYMINTERVAL rounds, so 10.56 years is
    // 10 years and 6.72 months, hence 10-07, whereas a product drops the part of a month, so 1
    // month * 1.5 stays 1. Day to second values round at the ninth digit, away from zero at the
    // half: -0.0000000005 gives one nanosecond. 99999 23:59:59.99999999 is 10 nanoseconds short of
    // 100000 days, so a tenth of it is one short of 10000.
    const Cases cases = {
        { "INTERVAL '4 5:12' DAY TO MINUTE", "+04 05:12:00" },
        { "INTERVAL '400 5' DAY(3) TO HOUR", "+400 05:00:00" },
        { "INTERVAL '11:12:10.2222222' HOUR TO SECOND(7)", "+00 11:12:10.2222222" },
        { "INTERVAL '25' HOUR", "+01 01:00:00" },
        { "INTERVAL '10:22' MINUTE TO SECOND", "+00 00:10:22.000000" },
        { "INTERVAL '30.12345' SECOND(2,4)", "+00 00:00:30.1235" },
        { "INTERVAL '-1 2:00:00' DAY TO SECOND(0)", "-01 02:00:00" },
        { "INTERVAL '300' MONTH(3)", "+025-00" },
        { "INTERVAL '123-2' YEAR(3) TO MONTH", "+123-02" },
        { "NUMTOYMINTERVAL(10.56, 'YEAR')", "+000000010-07" },
        { "NUMTOYMINTERVAL(10.56, 'month')", "+000000000-11" },
        { "NUMTODSINTERVAL(10.123456789, 'DAY')", "+000000010 02:57:46.666569600" },
        { "NUMTODSINTERVAL(90, 'MINUTE')", "+000000000 01:30:00.000000000" },
        { "NUMTODSINTERVAL(123456789.123456789, 'SECOND')", "+000001428 21:33:09.123456789" },
        { "NUMTODSINTERVAL(-0.0000000005, 'SECOND')", "-000000000 00:00:00.000000001" },
        { "TO_DSINTERVAL('1 2:03:04')", "+000000001 02:03:04.000000000" },
        { "TO_DSINTERVAL('P1DT2H3M4.5S')", "+000000001 02:03:04.500000000" },
        { "TO_YMINTERVAL('01-02')", "+000000001-02" },
        { "TO_YMINTERVAL('P1Y2M')", "+000000001-02" },
        { "INTERVAL '5-3' YEAR TO MONTH + INTERVAL '20' MONTH", "+000000006-11" },
        { "INTERVAL '1' DAY + INTERVAL '36' HOUR", "+000000002 12:00:00.000000000" },
        { "INTERVAL '1' MONTH * 1.5", "+000000000-01" },
        { "INTERVAL '10' SECOND(2, 0) / 4", "+000000000 00:00:02.500000000" },
        // products and quotients of long intervals keep every nanosecond
        { "INTERVAL '100000 0:00:00.000000001' DAY(6) TO SECOND(9) * 3", "+000300000 00:00:00.000000003" },
        { "INTERVAL '300000 0:00:00.000000003' DAY(6) TO SECOND(9) / 3", "+000100000 00:00:00.000000001" },
        { "INTERVAL '99999 23:59:59.99999999' DAY(5) TO SECOND(9) * 0.1", "+000009999 23:59:59.999999999" },
        { "INTERVAL '1' SECOND / 3", "+000000000 00:00:00.333333333" },
        { "INTERVAL '2' SECOND / -3", "-000000000 00:00:00.666666667" },
        { "INTERVAL '999999999' DAY(9) * 2", "ORA-01873: the leading precision of the interval is too small" },
        { "INTERVAL '1' DAY / 0", "ORA-01476: divisor is equal to zero" },
        { "TO_CHAR(DATE '2024-01-31' + INTERVAL '1' DAY, 'YYYY-MM-DD')", "2024-02-01" },
        { "TO_CHAR(DATE '2024-01-15' + INTERVAL '1-2' YEAR TO MONTH, 'YYYY-MM-DD')", "2025-03-15" },
        { "TO_CHAR(INTERVAL '1' MONTH + DATE '2024-01-15', 'YYYY-MM-DD')", "2024-02-15" },
        { "TO_CHAR(DATE '2024-03-01' - INTERVAL '90' MINUTE, 'YYYY-MM-DD HH24:MI')", "2024-02-29 22:30" },
        { "TO_CHAR(DATE '2024-03-01' + NUMTODSINTERVAL(36, 'HOUR') * 2, 'YYYY-MM-DD HH24')", "2024-03-04 00" },
        { "TIMESTAMP '2024-01-01 10:00:00' - TIMESTAMP '2023-12-31 08:30:00'", "+000000001 01:30:00.000000000" },
        { "EXTRACT(HOUR FROM TIMESTAMP '2024-01-01 10:00:00' - TIMESTAMP '2023-12-31 08:30:00')", "1" },
        { "EXTRACT(SECOND FROM INTERVAL '4 5:12:10.222' DAY TO SECOND(3))", "10.222" },
        { "EXTRACT(MONTH FROM INTERVAL '1-2' YEAR TO MONTH)", "2" },
        { "EXTRACT(DAY FROM INTERVAL '-3 4:00:00' DAY TO SECOND)", "-3" },
        { "CASE WHEN INTERVAL '20' DAY - INTERVAL '240' HOUR(3) = INTERVAL '10' DAY THEN 'equal' END", "equal" },
        { "CASE WHEN INTERVAL '-1' DAY < INTERVAL '1' SECOND THEN 'less' END", "less" },
        { "NUMTODSINTERVAL(NULL, 'DAY')", "<null>" },
    };
    // Expected errors stand in the same table as expected values, so a new case needs only its
    // expression and the text it should give.
    for (const auto& [expression, expected] : cases) {
        const QString sql = "SELECT " + expression + " FROM DUAL";
        QString got;
        try {
            got = value(*c, sql);
        } catch (const DatabaseError& e) {
            // The message takes the place of the value. An error that was not expected therefore
            // fails the comparison for its own expression and the remaining cases still run.
            got = e.message();
        }
        EXPECT_EQ(got, expected) << expression.toStdString();
    }
}

// Checks the error number of each rejected interval: fields out of range, precisions too small or
// too large, unreadable texts, and the two kinds of interval mixed in one expression, column or
// set operation.
TEST_F(EmbeddedTest, WrongIntervalsGiveOraclesErrors)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE IV (A INTERVAL YEAR TO MONTH, B INTERVAL DAY TO SECOND)");
    // A leading field without a precision holds two digits, so 123 years fails; months go up to
    // 11, hours to 23 and minutes to 59. INTERVAL '100' DAY(3) is a valid literal and fails only
    // on its way into B, which has two digits of days. January 31 plus a month would be February
    // 31, and is refused rather than moved to the month's end. In the SUM, 999999999 years and 1
    // year need ten digits. Since no insert here succeeds, NVL(B, A) has to fail over an empty
    // table, from the types alone.
    const QList<QPair<QString, int>> cases = {
        { "SELECT INTERVAL '123' YEAR FROM DUAL", 1873 },
        { "SELECT INTERVAL '1-12' YEAR TO MONTH FROM DUAL", 1843 },
        { "SELECT INTERVAL '1 24:00:00' DAY TO SECOND FROM DUAL", 1850 },
        { "SELECT INTERVAL '1 2:60' DAY TO MINUTE FROM DUAL", 1851 },
        { "SELECT INTERVAL 'abc' DAY FROM DUAL", 1867 },
        { "SELECT INTERVAL '1' DAY(10) FROM DUAL", 30088 },
        { "SELECT TO_DSINTERVAL('xyz') FROM DUAL", 1867 },
        { "SELECT EXTRACT(DAY FROM INTERVAL '1-2' YEAR TO MONTH) FROM DUAL", 30076 },
        { "SELECT DATE '2024-01-31' + INTERVAL '1' MONTH FROM DUAL", 1839 },
        { "SELECT INTERVAL '1' DAY + INTERVAL '1' YEAR FROM DUAL", 932 },
        { "INSERT INTO IV (B) VALUES (INTERVAL '100' DAY(3))", 1873 },
        { "INSERT INTO IV (B) VALUES (INTERVAL '1' YEAR)", 932 },
        { "INSERT INTO IV (A) VALUES ('1 2:00:00')", 1867 },
        { "CREATE TABLE IV2 (A INTERVAL YEAR TO SECOND)", 902 },
        { "SELECT B FROM IV UNION SELECT A FROM IV", 1790 },
        { "SELECT A FROM IV UNION ALL SELECT 1 FROM DUAL", 1790 },
        { "SELECT SYSDATE FROM DUAL MINUS SELECT B FROM IV", 1790 },
        { "SELECT B FROM IV INTERSECT SELECT '1 2:00:00' FROM DUAL", 1790 },
        { "SELECT NVL(B, A) FROM IV", 932 },
        { "SELECT CASE WHEN 1 = 1 THEN INTERVAL '1' DAY ELSE INTERVAL '1' YEAR END FROM DUAL", 932 },
        { "SELECT SUM(X) FROM (SELECT INTERVAL '999999999' YEAR(9) X FROM DUAL UNION ALL "
          "SELECT INTERVAL '1' YEAR FROM DUAL)",
            1873 },
    };
    for (const auto& [sql, code] : cases) {
        // Queries go through value, which also fetches, so errors that arise only when a row is
        // computed are seen too. The other statements have no result to fetch.
        const bool query = sql.startsWith(u"SELECT");
        // The init capture &sql = sql is needed because, before C++20, a lambda cannot capture a
        // structured binding directly. Both branches are cast to void to give the conditional
        // operator one type whatever the two helpers return.
        EXPECT_EQ(oraCode([&, &sql = sql] { query ? void(value(*c, sql)) : void(exec(*c, sql)); }), code)
            << sql.toStdString();
    }
}

// SUM and AVG have to count in whole months and whole nanoseconds, with no loss through floating
// point, both as plain or grouped aggregates and over windows. Their results are of the widest
// type, so they can be used in further arithmetic and in EXTRACT.
TEST_F(EmbeddedTest, IntervalsSumAndAverageExactlyAsAggregatesAndOverWindows)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SPANS (ID NUMBER, G NUMBER, YM INTERVAL YEAR(3) TO MONTH, DS INTERVAL DAY(3) TO SECOND(9))");
    // The single nanosecond is there to be lost if a sum is not exact; it must still show in the
    // totals beside 200 days.
    exec(*c,
        "INSERT INTO SPANS VALUES (1, 1, INTERVAL '1-5' YEAR TO MONTH, INTERVAL '1 00:00:00.000000001' DAY TO "
        "SECOND(9))");
    // The sign belongs to the whole interval even where the leading field is zero: '-0-3' is minus
    // three months and '-0 00:00:00.5' minus half a second.
    exec(*c, "INSERT INTO SPANS VALUES (2, 1, INTERVAL '-0-3' YEAR TO MONTH, INTERVAL '-0 00:00:00.5' DAY TO SECOND)");
    exec(*c,
        "INSERT INTO SPANS VALUES (3, 2, INTERVAL '100-0' YEAR(3) TO MONTH, INTERVAL '200 23:59:59' DAY(3) TO "
        "SECOND)");
    // A row of nulls, which the aggregates skip. AVG over rows 2 and 4 is therefore -3 months
    // divided by one, and the SUM over row 4 alone is null.
    exec(*c, "INSERT INTO SPANS VALUES (4, 2, NULL, NULL)");
    // In group 1, 17 months and -3 months make 14, or 1-02, with an average of 7. One day and a
    // nanosecond less half a second is 23:59:59.500000001; half of that ends in a half nanosecond
    // and is rounded up to .750000001. The moving sum adds each row to the one before it: 17, then
    // 17 - 3 = 14, then -3 + 1200 = 1197 months, or 99-09, then 1200 plus a null, which leaves
    // 100-00. LISTAGG folds several rows into one text that value can check.
    const Cases cases = {
        { "SELECT SUM(YM) FROM SPANS WHERE G = 1", "+000000001-02" },
        { "SELECT AVG(YM) FROM SPANS WHERE G = 1", "+000000000-07" },
        { "SELECT AVG(YM) FROM SPANS WHERE ID IN (2, 4)", "-000000000-03" },
        { "SELECT SUM(DS) FROM SPANS WHERE G = 1", "+000000000 23:59:59.500000001" },
        { "SELECT AVG(DS) FROM SPANS WHERE G = 1", "+000000000 11:59:59.750000001" },
        { "SELECT SUM(DS) FROM SPANS", "+000000201 23:59:58.500000001" },
        { "SELECT SUM(DS) FROM SPANS WHERE ID = 4", "<null>" },
        { "SELECT LISTAGG(S, ',') WITHIN GROUP (ORDER BY G) FROM (SELECT G, SUM(YM) S FROM SPANS GROUP BY G)",
            "+000000001-02,+000000100-00" },
        { "SELECT LISTAGG(S, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, SUM(YM) OVER (ORDER BY ID ROWS "
          "BETWEEN 1 PRECEDING AND CURRENT ROW) S FROM SPANS)",
            "+000000001-05,+000000001-02,+000000099-09,+000000100-00" },
        { "SELECT LISTAGG(S, ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT ID, AVG(DS) OVER (PARTITION BY G) S FROM "
          "SPANS)",
            "+000000000 11:59:59.750000001,+000000000 11:59:59.750000001,+000000200 23:59:59.000000000,"
            "+000000200 23:59:59.000000000" },
        { "SELECT EXTRACT(DAY FROM SUM(DS)) FROM SPANS", "201" },
        { "SELECT SUM(DS) + INTERVAL '1' SECOND FROM SPANS WHERE G = 1", "+000000001 00:00:00.500000001" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
}

// Comparison must go by signed length and not by the written text, in which '+' sorts before '-'
// and -001-11 before -010-00. The same five rows are used in conditions, MIN and MAX, LISTAGG and
// plain ORDER BY.
TEST_F(EmbeddedTest, IntervalsOrderAndCompareByTheirLength)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SPANS (ID NUMBER, YM INTERVAL YEAR(3) TO MONTH, DS INTERVAL DAY(3) TO SECOND(9))");
    // Rows 1 and 4 have DS values one nanosecond apart at 200 days, so ordering them needs the
    // full resolution at a large length.
    exec(*c,
        "INSERT INTO SPANS VALUES (1, INTERVAL '2-0' YEAR TO MONTH, INTERVAL '200 0:00:00.000000002' DAY(3) "
        "TO SECOND(9))");
    exec(*c, "INSERT INTO SPANS VALUES (2, INTERVAL '-1-11' YEAR TO MONTH, INTERVAL '-0 0:00:00.5' DAY TO SECOND)");
    exec(*c, "INSERT INTO SPANS VALUES (3, INTERVAL '-10-0' YEAR(3) TO MONTH, INTERVAL '-3 0:00:00' DAY TO SECOND)");
    exec(*c,
        "INSERT INTO SPANS VALUES (4, INTERVAL '100-1' YEAR(3) TO MONTH, INTERVAL '200 0:00:00.000000001' DAY(3) "
        "TO SECOND(9))");
    // One nanosecond short of 10 days, so it lies just within the BETWEEN below.
    exec(*c,
        "INSERT INTO SPANS VALUES (5, INTERVAL '0-3' YEAR TO MONTH, INTERVAL '9 23:59:59.999999999' DAY TO "
        "SECOND(9))");
    // In months the YM values are 24, -23, -120, 1201 and 3, which orders the rows 3, 2, 5, 1, 4.
    // By DS the order is 3, 2, 5, 4, 1: -3 days, minus half a second, nearly 10 days, then 200
    // days with one and with two nanoseconds. The range from -1 to 10 days takes rows 2 and 5 and
    // leaves out the -3 days of row 3.
    const Cases cases = {
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SPANS WHERE YM < INTERVAL '0' MONTH", "2,3" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SPANS WHERE DS > INTERVAL '200' DAY(3)", "1,4" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM SPANS WHERE DS BETWEEN INTERVAL '-1' DAY AND "
          "INTERVAL '10' DAY",
            "2,5" },
        { "SELECT COUNT(*) FROM SPANS WHERE DS = INTERVAL '200 0:00:00.000000001' DAY(3) TO SECOND(9)", "1" },
        { "SELECT MIN(YM) || ' ' || MAX(YM) FROM SPANS", "-010-00 +100-01" },
        { "SELECT MIN(DS) || ' ' || MAX(DS) FROM SPANS", "-003 00:00:00.000000000 +200 00:00:00.000000002" },
        { "SELECT MAX(DS - INTERVAL '1' SECOND) FROM SPANS", "+000000199 23:59:59.000000002" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY DS) FROM SPANS", "3,2,5,4,1" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY YM DESC) FROM SPANS", "4,1,5,2,3" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // Here the order of the returned rows is itself the result, so rows is used rather than
    // LISTAGG, which sorts within the aggregate. The sort key is in turn a column, a computed
    // interval and the ORDER BY of a window function.
    const QList<QPair<QString, QList<QStringList>>> orders = {
        { "SELECT ID FROM SPANS ORDER BY YM", { { "3" }, { "2" }, { "5" }, { "1" }, { "4" } } },
        { "SELECT ID FROM SPANS ORDER BY DS DESC", { { "1" }, { "4" }, { "5" }, { "2" }, { "3" } } },
        { "SELECT ID FROM SPANS ORDER BY DS - INTERVAL '1' DAY", { { "3" }, { "2" }, { "5" }, { "4" }, { "1" } } },
        { "SELECT ID FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY YM) R FROM SPANS) ORDER BY R",
            { { "3" }, { "2" }, { "5" }, { "1" }, { "4" } } },
    };
    for (const auto& [sql, expected] : orders)
        EXPECT_EQ(rows(*c, sql), expected) << sql.toStdString();
}

// One length held at two precisions (columns of two types) is one value to DISTINCT, GROUP BY and the set operators,
// which give it at the wider precisions.
TEST_F(EmbeddedTest, IntervalsOfTwoPrecisionsAreOneValue)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE NARROW (D INTERVAL DAY TO SECOND, Y INTERVAL YEAR TO MONTH)");
    exec(*c, "CREATE TABLE WIDE (D INTERVAL DAY(9) TO SECOND(9), Y INTERVAL YEAR(4) TO MONTH)");
    // One pair, 1 12:00:00.5 and 1-2, goes into both tables at different precisions. Each table
    // also gets a pair of its own, so a union has three distinct values, an intersection one, and
    // NARROW MINUS WIDE one.
    exec(*c, "INSERT INTO NARROW VALUES (INTERVAL '1 12:00:00.5' DAY TO SECOND, INTERVAL '1-2' YEAR TO MONTH)");
    exec(*c, "INSERT INTO NARROW VALUES (INTERVAL '-3' DAY, INTERVAL '-3' YEAR)");
    exec(*c, "INSERT INTO WIDE VALUES (INTERVAL '1 12:00:00.5' DAY TO SECOND, INTERVAL '1-2' YEAR TO MONTH)");
    exec(*c, "INSERT INTO WIDE VALUES (INTERVAL '2' DAY, INTERVAL '3' YEAR)");
    // Four rows in which the shared value appears twice, once from each table, giving three
    // distinct values in each column.
    const QString both = "(SELECT D, Y FROM NARROW UNION ALL SELECT D, Y FROM WIDE)";
    // Here the differing precisions meet within one query block: one branch of the CASE gives D as
    // the column has it, the other a sum, which is of the widest type. With the plain column added
    // by UNION ALL, NARROW's two values each appear twice and must still count as two.
    const QString mixed = "(SELECT CASE WHEN ROWNUM = 1 THEN D ELSE D + INTERVAL '0' SECOND END D FROM NARROW "
                          "UNION ALL SELECT D FROM NARROW)";
    // Results come out at the wider precision even when the surviving row is from the narrow
    // table: the -3 days left by MINUS is written with nine digits and nine of fraction. The last
    // case counts per group in order of length, one for -3 days, two for the shared 1 12:00:00.5
    // and one for 2 days.
    const Cases cases = {
        { "SELECT COUNT(*) FROM (SELECT D FROM NARROW UNION SELECT D FROM WIDE)", "3" },
        { "SELECT LISTAGG(Y, ',') WITHIN GROUP (ORDER BY Y) FROM (SELECT Y FROM WIDE INTERSECT SELECT Y FROM NARROW)",
            "+0001-02" },
        { "SELECT LISTAGG(D, ',') WITHIN GROUP (ORDER BY D) FROM (SELECT D FROM NARROW MINUS SELECT D FROM WIDE)",
            "-000000003 00:00:00.000000000" },
        { "SELECT COUNT(*) FROM (SELECT * FROM NARROW MINUS SELECT * FROM WIDE)", "1" },
        { "SELECT COUNT(DISTINCT D) || ' ' || COUNT(DISTINCT Y) FROM " + both, "3 3" },
        { "SELECT COUNT(*) FROM (SELECT DISTINCT D FROM " + mixed + ")", "2" },
        { "SELECT COUNT(*) FROM (SELECT D FROM " + mixed + " GROUP BY D)", "2" },
        { "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY D) FROM (SELECT D, COUNT(*) N FROM " + both + " GROUP BY D)",
            "1,2,1" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // the compound's column is of the wider type, its values written at it and ordered by their length
    exec(*c, "CREATE VIEW UNITED AS SELECT D, Y FROM NARROW UNION SELECT D, Y FROM WIDE");
    EXPECT_EQ(rows(*c, "SELECT DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'UNITED' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "INTERVAL DAY(9) TO SECOND(9)" }, { "INTERVAL YEAR(4) TO MONTH" } }));
    EXPECT_EQ(rows(*c, "SELECT D, Y FROM NARROW UNION SELECT D, Y FROM WIDE ORDER BY D DESC"),
        (QList<QStringList> { { "+000000002 00:00:00.000000000", "+0003-00" },
            { "+000000001 12:00:00.500000000", "+0001-02" }, { "-000000003 00:00:00.000000000", "-0003-00" } }));
    // The second row is 1-2 from one table and ties with 1-2 from the other, so three rows come
    // back for a limit of two. Were the tie judged by the columns' separate written forms, the
    // third would be missing.
    EXPECT_EQ(rows(*c, "SELECT Y FROM NARROW UNION ALL SELECT Y FROM WIDE ORDER BY 1 FETCH FIRST 2 ROWS WITH TIES"),
        (QList<QStringList> { { "-0003-00" }, { "+0001-02" }, { "+0001-02" } }));
    // The untyped NULL takes the interval type of the other side and adds one row to NARROW's two.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM (SELECT D FROM NARROW UNION SELECT NULL FROM DUAL)"), "3");
    // a value chosen from intervals of several precisions is of the widest and written at them
    exec(*c,
        "CREATE VIEW CHOSEN AS SELECT NVL(D, NUMTODSINTERVAL(1, 'DAY')) N, "
        "CASE WHEN D > INTERVAL '0' DAY THEN D ELSE INTERVAL '5' DAY(3) END C, "
        "DECODE(Y, INTERVAL '-3' YEAR, INTERVAL '10' YEAR(4), Y) E, COALESCE(NULL, Y, Y) Y, "
        "NVL2(Y, D, NULL) T FROM NARROW");
    // N takes nine and nine digits from NUMTODSINTERVAL, C three digits of days from its literal
    // and six of fraction from D, and E four digits of years from the literal in DECODE. A NULL
    // among the choices has no precision to add, so Y and T keep those of their columns.
    EXPECT_EQ(rows(*c, "SELECT DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'CHOSEN' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "INTERVAL DAY(9) TO SECOND(9)" }, { "INTERVAL DAY(3) TO SECOND(6)" },
            { "INTERVAL YEAR(4) TO MONTH" }, { "INTERVAL YEAR(2) TO MONTH" }, { "INTERVAL DAY(2) TO SECOND(6)" } }));
    // For the row with -3 days and -3 years, C falls to its ELSE, 5 days, and DECODE matches and
    // gives 10 years. The other row passes its own D and Y through, so the widening shows on
    // values that were not replaced as well.
    EXPECT_EQ(rows(*c, "SELECT N, C, E, Y, T FROM CHOSEN ORDER BY N"),
        (QList<QStringList> {
            { "-000000003 00:00:00.000000000", "+005 00:00:00.000000", "+0010-00", "-03-00", "-03 00:00:00.000000" },
            { "+000000001 12:00:00.500000000", "+001 12:00:00.500000", "+0001-02", "+01-02",
                "+01 12:00:00.500000" } }));
}

// Fractions of a second are followed to the ninth digit through formatting, parsing, arithmetic,
// casts, time zones and DUMP. The last part looks at the system clock, which gives fewer digits
// than the type can hold.
TEST_F(EmbeddedTest, TimestampsKeepEveryDigitOfTheirFraction)
{
    auto c = logon("SCOTT", "tiger");
    // The nine digits all differ, so a lost, moved or rounded digit shows in the result.
    const QString ts = "TIMESTAMP '2024-01-01 10:00:00.123456789'";
    const QString full = "'YYYY-MM-DD HH24:MI:SS.FF9'";
    // A bare FF writes the digits of the value's own precision: nine for this literal, but six for
    // one given as .5. In the DUMP, the last four bytes are the nanoseconds, high byte first: 7,
    // 91, 205, 21 is 7 * 16777216 + 91 * 65536 + 205 * 256 + 21 = 123456789. Paris is an hour
    // ahead of UTC in January, so 10:00 there is 09:00, and 10:00 at +00:00 is 19:00 in Tokyo.
    Cases cases = {
        { "TO_CHAR(" + ts + ", " + full + ")", "2024-01-01 10:00:00.123456789" },
        { "TO_CHAR(" + ts + ", 'FF')", "123456789" },
        { "TO_CHAR(TIMESTAMP '2024-01-01 10:00:00.5', 'FF')", "500000" },
        { "TO_CHAR(" + ts + ")", "24-01-01 10:00:00.123456789" },
        { "TO_CHAR(TO_TIMESTAMP('2024-01-01 10:00:00.000000007', 'YYYY-MM-DD HH24:MI:SS.FF9'), 'SS.FF9')",
            "00.000000007" },
        // the stored forms of earlier versions, with fewer digits or none, still read
        { "TO_CHAR(TO_TIMESTAMP('2024-01-01 10:00:00.12'), 'SS.FF9')", "00.120000000" },
        { "TO_CHAR(TO_TIMESTAMP('2024-01-01 10:00:00.123000'), 'SS.FF9')", "00.123000000" },
        { "TO_CHAR(TO_TIMESTAMP('2024-01-01 10:00:00'), 'SS.FF9')", "00.000000000" },
        { "TO_CHAR(" + ts + " + NUMTODSINTERVAL(1.5, 'SECOND'), 'HH24:MI:SS.FF9')", "10:00:01.623456789" },
        { "TO_CHAR(TIMESTAMP '2024-01-01 00:00:00.1' - INTERVAL '0.2' SECOND, " + full + ")",
            "2023-12-31 23:59:59.900000000" },
        { "TO_CHAR(" + ts + " + INTERVAL '1' MONTH, " + full + ")", "2024-02-01 10:00:00.123456789" },
        { "TO_CHAR(TIMESTAMP '2024-01-01 10:00:00' + NUMTODSINTERVAL(1.5, 'SECOND'), 'SS.FF3')", "01.500" },
        { ts + " - TIMESTAMP '2024-01-01 09:59:59.5'", "+000000000 00:00:00.623456789" },
        { "TIMESTAMP '2024-01-01 09:59:59.5' - " + ts, "-000000000 00:00:00.623456789" },
        { "EXTRACT(SECOND FROM TIMESTAMP '2024-01-01 10:00:07.123456789')", "7.123456789" },
        { "TO_CHAR(CAST(" + ts + " AS TIMESTAMP(4)), 'SS.FF9')", "00.123500000" },
        { "TO_CHAR(CAST('2024-01-01 10:00:00.5' AS TIMESTAMP(9)), 'SS.FF9')", "00.500000000" },
        { "DUMP(" + ts + ")", "Typ=180 Len=11: 120,124,1,1,11,1,1,7,91,205,21" },
        // zoned values keep their fraction through every conversion
        { "TO_CHAR(TO_TIMESTAMP_TZ('2024-07-01 12:00:00.987654321 Europe/Paris', 'YYYY-MM-DD HH24:MI:SS.FF TZR'), "
          "'HH24:MI:SS.FF9 TZR')",
            "12:00:00.987654321 Europe/Paris" },
        { "TO_CHAR(SYS_EXTRACT_UTC(FROM_TZ(" + ts + ", 'Europe/Paris')), " + full + ")",
            "2024-01-01 09:00:00.123456789" },
        { "TO_CHAR(FROM_TZ(" + ts + ", '+00:00') AT TIME ZONE 'Asia/Tokyo', 'HH24:MI:SS.FF9 TZR')",
            "19:00:00.123456789 Asia/Tokyo" },
        { "TO_CHAR(TIMESTAMP '2024-01-01 10:00:00.25 Europe/Paris' + NUMTODSINTERVAL(0.5, 'SECOND'), "
          "'HH24:MI:SS.FF2 TZR')",
            "10:00:00.75 Europe/Paris" },
    };
    // FF1 to FF9 cut the fraction and do not round it: FF4 gives 1234, although the cast to
    // TIMESTAMP(4) above gives .1235 for the same value.
    for (int digits = 1; digits <= 9; ++digits)
        cases.append({ QStringLiteral("TO_CHAR(%1, 'FF%2')").arg(ts).arg(digits), QString("123456789").left(digits) });
    for (const auto& [expression, expected] : cases) {
        QString got;
        try {
            got = value(*c, "SELECT " + expression + " FROM DUAL");
        } catch (const DatabaseError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, expected) << expression.toStdString();
    }
    // the system time has microseconds: of a few readings, one at least does not end in a whole millisecond
    QStringList readings;
    // Several readings are taken because a single one may by chance fall on a whole millisecond.
    for (int i = 0; i < 5; ++i)
        readings.append(value(*c, "SELECT TO_CHAR(SYSTIMESTAMP, 'FF9') FROM DUAL"));
    // mid(3, 3) is the fourth to sixth digit, the microseconds. They are all zero in about one
    // reading of a thousand, so five such readings in a row point to a clock read only to the
    // millisecond.
    EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), [](const QString& r) { return r.mid(3, 3) != "000"; }))
        << readings.join(' ').toStdString();
    // The last three digits are nanoseconds, which the clock does not supply, so they must be
    // zeros in each reading.
    EXPECT_TRUE(std::all_of(readings.begin(), readings.end(), [](const QString& r) { return r.endsWith("000"); }))
        << readings.join(' ').toStdString();
}

// A column rounds the value it is given to its own number of digits, and comparisons then work on
// what was stored. A local time that a change of clocks skips is an error and leaves no row
// behind.
TEST_F(EmbeddedTest, TimestampColumnsRoundToTheirPrecisionAndRefuseSkippedTimes)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE STAMPS (ID NUMBER, P0 TIMESTAMP(0), P3 TIMESTAMP(3), P6 TIMESTAMP, P9 TIMESTAMP(9), "
        "Z TIMESTAMP(9) WITH TIME ZONE, L TIMESTAMP(9) WITH LOCAL TIME ZONE)");
    // The second stamp is one nanosecond before the new year, so rounding it has to carry through
    // seconds, minutes, hours, day, month and year. Both arg calls fill each occurrence of their
    // marker, so the one stamp goes into all six columns.
    for (const auto& [id, stamp] :
        QList<QPair<int, QString>> { { 1, "2024-01-01 10:00:00.123456789" }, { 2, "2024-12-31 23:59:59.999999999" } })
        exec(*c,
            QStringLiteral("INSERT INTO STAMPS VALUES (%1, TIMESTAMP '%2', TIMESTAMP '%2', TIMESTAMP '%2', "
                           "TIMESTAMP '%2', TIMESTAMP '%2 America/New_York', TIMESTAMP '%2')")
                .arg(id)
                .arg(stamp));
    const QString format = "'YYYY-MM-DD HH24:MI:SS.FF9'";
    // From .123456789, P0 keeps nothing, P3 has .123 and P6 is rounded up to .123457. The second
    // row becomes 2025-01-01 in those three columns, while the nine-digit columns, with and
    // without a zone, still show 2024.
    EXPECT_EQ(rows(*c,
                  QStringLiteral("SELECT TO_CHAR(P0, %1), TO_CHAR(P3, %1), TO_CHAR(P6, %1), TO_CHAR(P9, %1), "
                                 "TO_CHAR(Z, %1 || ' TZR'), TO_CHAR(L, %1) FROM STAMPS ORDER BY ID")
                      .arg(format)),
        (QList<QStringList> { { "2024-01-01 10:00:00.000000000", "2024-01-01 10:00:00.123000000",
                                  "2024-01-01 10:00:00.123457000", "2024-01-01 10:00:00.123456789",
                                  "2024-01-01 10:00:00.123456789 America/New_York", "2024-01-01 10:00:00.123456789" },
            { "2025-01-01 00:00:00.000000000", "2025-01-01 00:00:00.000000000", "2025-01-01 00:00:00.000000000",
                "2024-12-31 23:59:59.999999999", "2024-12-31 23:59:59.999999999 America/New_York",
                "2024-12-31 23:59:59.999999999" } }));
    // a value found by its every digit, and ordered by them
    EXPECT_EQ(value(*c, "SELECT ID FROM STAMPS WHERE P9 = TIMESTAMP '2024-01-01 10:00:00.123456789'"), "1");
    // The literal is cut after six digits, so row 1 is later than it by 789 nanoseconds and is
    // counted along with row 2.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM STAMPS WHERE P9 > TIMESTAMP '2024-01-01 10:00:00.123456'"), "2");
    // P6 holds the rounded value, so it is found by .123457 and not by the digits that were
    // inserted.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM STAMPS WHERE P6 = TIMESTAMP '2024-01-01 10:00:00.123457'"), "1");
    // a text compared with a timestamp reads as one, a date compares as a timestamp of the same moment
    EXPECT_EQ(value(*c, "SELECT ID FROM STAMPS WHERE P9 = '2024-01-01 10:00:00.123456789'"), "1");
    // Row 1 matches because P0 was rounded to the whole second; the DATE has no fraction to
    // compare.
    EXPECT_EQ(value(*c, "SELECT ID FROM STAMPS WHERE P0 = TO_DATE('2024-01-01 10', 'YYYY-MM-DD HH24')"), "1");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM STAMPS WHERE P9 > DATE '2024-01-01'"), "2");
    // 02:30 on 2026-03-08 does not exist in New York, whose clocks go from 02:00 to 03:00
    for (const QString& sql :
        { "INSERT INTO STAMPS (ID, Z) VALUES (3, TIMESTAMP '2026-03-08 02:30:00 America/New_York')",
            "INSERT INTO STAMPS (ID, Z) VALUES (3, TO_TIMESTAMP_TZ('2026-03-08 02:30:00.5 America/New_York', "
            "'YYYY-MM-DD HH24:MI:SS.FF TZR'))",
            "INSERT INTO STAMPS (ID, Z) VALUES (3, FROM_TZ(TIMESTAMP '2026-03-08 02:30:00', 'America/New_York'))" })
        EXPECT_EQ(oraCode([&] { exec(*c, sql); }), 1878) << sql.toStdString();
    // Still the two rows from the start: none of the three refused inserts left anything behind.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM STAMPS"), "2");
    // An hour later the time exists, and it is already summer time, so the zone's offset reads
    // -04:00 and not -05:00.
    exec(*c, "INSERT INTO STAMPS (ID, Z) VALUES (3, TIMESTAMP '2026-03-08 03:30:00 America/New_York')");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(Z, 'HH24:MI TZH:TZM') FROM STAMPS WHERE ID = 3"), "03:30 -04:00");
}

// Texts in the stored form bound into timestamp columns: only the one the column keeps as it is goes in unchanged;
// more digits than the column's are rounded, a zero offset is "+00:00", a zone leaves a column without one, and a
// date that does not exist is refused.
TEST_F(EmbeddedTest, StoredFormTextsGoIntoTimestampColumnsAsTheColumnKeepsThem)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE FORMS (ID NUMBER, P3 TIMESTAMP(3), Z TIMESTAMP(6) WITH TIME ZONE)");
    // Each row has the text to bind and what the two columns should then show, written with nine
    // digits so that rounding and padding can both be seen. .1234 is cut back to .123 in P3 but
    // kept in Z, and .9996 carries P3 into 2025. A text at +09:00 leaves its wall clock in P3,
    // without conversion to another zone.
    const struct
    {
        const char* text;
        const char* p3;
        const char* z;
    } cases[] = {
        { "2024-01-02 03:04:05.123000", "2024-01-02 03:04:05.123000000", "2024-01-02 03:04:05.123000000 +00:00" },
        { "2024-01-02 03:04:05.123400", "2024-01-02 03:04:05.123000000", "2024-01-02 03:04:05.123400000 +00:00" },
        { "2024-12-31 23:59:59.999600", "2025-01-01 00:00:00.000000000", "2024-12-31 23:59:59.999600000 +00:00" },
        { "2024-01-02 03:04:05.120000000", "2024-01-02 03:04:05.120000000", "2024-01-02 03:04:05.120000000 +00:00" },
        { "2024-01-02 03:04:05.000000 -00:00", "2024-01-02 03:04:05.000000000",
            "2024-01-02 03:04:05.000000000 +00:00" },
        { "2024-01-02 03:04:05.100000 +09:00", "2024-01-02 03:04:05.100000000",
            "2024-01-02 03:04:05.100000000 +09:00" },
    };
    // A text without a zone takes the session's when it goes into Z. Fixing the session at +00:00
    // keeps the expected offsets the same on whatever computer the test runs.
    exec(*c, "ALTER SESSION SET TIME_ZONE = '+00:00'");
    int id = 0;
    for (const auto& row : cases) {
        // :2 stands twice in the statement but is bound once, so both columns get the same text
        // and differ only by their own types.
        exec(*c, "INSERT INTO FORMS VALUES (:1, :2, :2)", { ++id, row.text });
        EXPECT_EQ(rows(*c,
                      "SELECT TO_CHAR(P3, 'YYYY-MM-DD HH24:MI:SS.FF9'), TO_CHAR(Z, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR') "
                      "FROM FORMS WHERE ID = :1",
                      { id }),
            (QList<QStringList> { { row.p3, row.z } }))
            << row.text;
        // The stored text is the one a literal of the same value gives, so that the two compare equal.
        EXPECT_EQ(
            value(*c, QStringLiteral("SELECT COUNT(*) FROM FORMS WHERE ID = :1 AND P3 = TIMESTAMP '%1'").arg(row.p3),
                { id }),
            "1")
            << row.text;
    }
    // 2023 is not a leap year, so February 29 must be refused although the text has the stored
    // form. No particular number is asked for, only that there is an error.
    EXPECT_NE(
        oraCode([&] { exec(*c, "INSERT INTO FORMS (ID, P3) VALUES (0, :1)", { "2023-02-29 00:00:00.000000" }); }), 0);
}

// Values with a time zone are equal when they are the same instant, whatever offset or region they
// were written in. This has to hold in conditions, sorting, grouping, DISTINCT, MAX and unique
// keys alike.
TEST_F(EmbeddedTest, ZonedTimestampsCompareByTheirMomentInUtc)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE ZONED (ID NUMBER, Z TIMESTAMP WITH TIME ZONE)");
    // With an index on Z a condition may be answered from the index, whose order then has to agree
    // with that of a direct comparison.
    exec(*c, "CREATE INDEX ZONED_Z ON ZONED (Z)");
    // 08:00, 08:00, 09:00 and 08:30 in UTC
    const QStringList stamps = { "10:00:00 +02:00", "08:00:00 +00:00", "09:00:00 +00:00", "03:30:00 America/New_York" };
    for (int id = 1; id <= stamps.size(); ++id)
        exec(
            *c, QStringLiteral("INSERT INTO ZONED VALUES (%1, TIMESTAMP '2024-01-01 %2')").arg(id).arg(stamps[id - 1]));
    // Rows 1 and 2 are both 08:00 UTC, so there are three distinct values, and row 4 at 08:30
    // sorts before row 3 at 09:00. The bounds are converted as well: 04:00 in New York is 09:00
    // UTC, which only row 3 reaches, and the BETWEEN runs from 08:00 to 08:45 UTC, which takes
    // rows 1, 2 and 4. By their text, 10:00 +05:00 would come after 09:00 +00:00; as moments it is
    // 05:00 and comes first.
    const Cases cases = {
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY Z, ID) FROM ZONED", "1,2,4,3" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM ZONED WHERE Z = TIMESTAMP '2024-01-01 "
          "09:00:00 +01:00'",
            "1,2" },
        { "SELECT COUNT(*) FROM ZONED WHERE Z < TIMESTAMP '2024-01-01 09:00:00 +00:00'", "3" },
        { "SELECT COUNT(*) FROM ZONED WHERE Z >= TIMESTAMP '2024-01-01 04:00:00 America/New_York'", "1" },
        { "SELECT COUNT(*) FROM ZONED WHERE Z BETWEEN TIMESTAMP '2024-01-01 08:00:00 +00:00' AND TIMESTAMP "
          "'2024-01-01 10:45:00 +02:00'",
            "3" },
        { "SELECT COUNT(DISTINCT Z) FROM ZONED", "3" },
        { "SELECT COUNT(*) FROM (SELECT Z FROM ZONED GROUP BY Z)", "3" },
        { "SELECT COUNT(*) FROM (SELECT DISTINCT Z FROM ZONED)", "3" },
        { "SELECT TO_CHAR(MAX(Z), 'HH24:MI TZH:TZM') FROM ZONED", "09:00 +00:00" },
        { "SELECT ID FROM ZONED ORDER BY Z + INTERVAL '0' SECOND DESC, ID FETCH FIRST 1 ROWS ONLY", "3" },
        { "SELECT CASE WHEN TIMESTAMP '2024-01-01 10:00:00 +02:00' = TIMESTAMP '2024-01-01 08:00:00 +00:00' "
          "THEN 'EQ' ELSE 'NE' END FROM DUAL",
            "EQ" },
        { "SELECT CASE WHEN TIMESTAMP '2024-01-01 10:00:00 +05:00' < TIMESTAMP '2024-01-01 09:00:00 +00:00' "
          "THEN 'LT' ELSE 'GE' END FROM DUAL",
            "LT" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    exec(*c, "CREATE TABLE ZONED_KEYS (Z TIMESTAMP WITH TIME ZONE UNIQUE)");
    exec(*c, "INSERT INTO ZONED_KEYS VALUES (TIMESTAMP '2024-01-01 10:00:00 Europe/Paris')");
    // 10:00 in Paris in January is 09:00 UTC, so the second key repeats the first in another zone
    // and breaks the unique constraint, ORA-00001.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO ZONED_KEYS VALUES (TIMESTAMP '2024-01-01 09:00:00 +00:00')"); }), 1);
}

// Moves one session through an offset, a region, an unknown name, DBTIMEZONE and LOCAL, checking
// after each what SESSIONTIMEZONE says. The functions that depend on it, such as
// CURRENT_TIMESTAMP, LOCALTIMESTAMP and AT LOCAL, are checked to follow.
TEST_F(EmbeddedTest, TheSessionsTimeZoneIsTheOneAlterSessionSets)
{
    auto c = logon("SCOTT", "tiger");
    // The zone before the first change is kept, since it differs between computers and is what
    // LOCAL has to bring back at the end.
    const QString computers = value(*c, "SELECT SESSIONTIMEZONE FROM DUAL");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(CURRENT_TIMESTAMP, 'TZR') FROM DUAL"), computers);
    exec(*c, "ALTER SESSION SET TIME_ZONE = '+5:00'");
    // '+5:00' is written back with two digits of hours. The last case takes the session's clock
    // less UTC in days, times 24; ROUND absorbs the second by which two readings cut to whole
    // seconds may differ.
    const Cases cases = {
        { "SELECT SESSIONTIMEZONE FROM DUAL", "+05:00" },
        { "SELECT TO_CHAR(CURRENT_TIMESTAMP, 'TZH:TZM') FROM DUAL", "+05:00" },
        { "SELECT TO_CHAR(TIMESTAMP '2024-01-01 00:00:00 +00:00' AT LOCAL, 'HH24:MI TZR') FROM DUAL", "05:00 +05:00" },
        { "SELECT ROUND((CAST(LOCALTIMESTAMP AS DATE) - CAST(SYS_EXTRACT_UTC(CURRENT_TIMESTAMP) AS DATE)) * 24) "
          "FROM DUAL",
            "5" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // Region names are matched without regard to case, and shown in their usual spelling rather
    // than as typed.
    exec(*c, "ALTER SESSION SET TIME_ZONE = 'europe/paris'");
    EXPECT_EQ(value(*c, "SELECT SESSIONTIMEZONE || ' ' || TO_CHAR(CURRENT_TIMESTAMP, 'TZR') FROM DUAL"),
        "Europe/Paris Europe/Paris");
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER SESSION SET TIME_ZONE = 'Nowhere/Town'"); }), 1882);
    // The refused name must leave the zone set before it in force.
    EXPECT_EQ(value(*c, "SELECT SESSIONTIMEZONE FROM DUAL"), "Europe/Paris");
    exec(*c, "ALTER SESSION SET TIME_ZONE = DBTIMEZONE");
    EXPECT_EQ(value(*c, "SELECT SESSIONTIMEZONE FROM DUAL"), "+00:00");
    exec(*c, "ALTER SESSION SET TIME_ZONE = LOCAL");
    EXPECT_EQ(value(*c, "SELECT SESSIONTIMEZONE FROM DUAL"), computers);
}

// SYSTIMESTAMP has the computer's offset and not the session's, whether it is read directly, used
// as a default, inserted or copied. Comparing it with a value that has no zone brings the
// session's zone in, so both have to be told apart.
TEST_F(EmbeddedTest, SystimestampCarriesTheComputersOffsetWhereverItGoes)
{
    auto c = logon("SCOTT", "tiger");
    // Whole minutes, the unit in which the cases below add up TIMEZONE_HOUR and TIMEZONE_MINUTE.
    const int offsetMinutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QString computers = value(*c, "SELECT SESSIONTIMEZONE FROM DUAL");
    // a session in another zone than the computer's tells the two apart
    exec(*c, QStringLiteral("ALTER SESSION SET TIME_ZONE = '%1'").arg(offsetMinutes == 300 ? "+06:00" : "+05:00"));
    exec(*c,
        "CREATE TABLE SYS_STAMPS (ID NUMBER, T TIMESTAMP DEFAULT SYSTIMESTAMP, "
        "Z TIMESTAMP WITH TIME ZONE DEFAULT SYSTIMESTAMP, D DATE DEFAULT SYSTIMESTAMP)");
    // Rows 1 to 3 bring the time in by three routes: the column defaults, explicit values, and a
    // copy from a column with a zone into those without. Row 4 has a fixed time, so that its exact
    // wall clock can be checked.
    exec(*c, "INSERT INTO SYS_STAMPS (ID) VALUES (1)");
    exec(*c, "INSERT INTO SYS_STAMPS VALUES (2, SYSTIMESTAMP, SYSTIMESTAMP, SYSTIMESTAMP)");
    exec(*c, "INSERT INTO SYS_STAMPS (ID, T, D) SELECT 3, Z, Z FROM SYS_STAMPS WHERE ID = 1");
    const QString minus0530 = "TIMESTAMP '2024-01-01 10:00:00 -05:30'";
    exec(*c, QStringLiteral("INSERT INTO SYS_STAMPS VALUES (4, %1, %1, %1)").arg(minus0530));
    // 10:00 at -05:30 is 15:30 UTC. Its DUMP has hour and minute each plus one, 16 and 31, and
    // ends with the offset as 20 - 5 = 15 and 60 - 30 = 30. The last case accepts +05:00 or +06:00
    // because the session has one or the other, depending on the computer; T, having no zone, is
    // read in the session's and so matches one of them. The margins of a minute allow for the time
    // between two clock readings.
    const Cases cases = {
        { "SELECT TO_CHAR(SYSTIMESTAMP, 'TZH:TZM') || ' ' || TO_CHAR(SYSTIMESTAMP, 'TZR') FROM DUAL",
            computers + ' ' + computers },
        { "SELECT EXTRACT(TIMEZONE_HOUR FROM SYSTIMESTAMP) * 60 + EXTRACT(TIMEZONE_MINUTE FROM SYSTIMESTAMP) FROM DUAL",
            QString::number(offsetMinutes) },
        { "SELECT ROUND((CAST(SYSTIMESTAMP AS DATE) - CAST(SYS_EXTRACT_UTC(SYSTIMESTAMP) AS DATE)) * 1440) FROM DUAL",
            QString::number(offsetMinutes) },
        { "SELECT SUBSTR(DUMP(SYSTIMESTAMP), 1, 14) FROM DUAL", "Typ=181 Len=13" },
        // the moment in UTC, then the offset's hours plus 20 and its minutes plus 60
        { "SELECT DUMP(" + minus0530 + ") FROM DUAL", "Typ=181 Len=13: 120,124,1,1,16,31,1,0,0,0,0,15,30" },
        // a column without a zone keeps the wall clock, a DATE to the second
        { "SELECT DISTINCT SUBSTR(DUMP(T), 1, 7) || SUBSTR(DUMP(Z), 1, 7) || SUBSTR(DUMP(D), 1, 6) FROM SYS_STAMPS",
            "Typ=180Typ=181Typ=12" },
        { "SELECT TO_CHAR(T, 'HH24:MI:SS.FF3') || ' ' || TO_CHAR(D, 'HH24:MI:SS') FROM SYS_STAMPS WHERE ID = 4",
            "10:00:00.000 10:00:00" },
        // the session's zone reads a value without a zone compared with SYSTIMESTAMP
        { "SELECT COUNT(*) FROM DUAL WHERE LOCALTIMESTAMP BETWEEN SYSTIMESTAMP - INTERVAL '1' MINUTE AND "
          "SYSTIMESTAMP + INTERVAL '1' MINUTE",
            "1" },
        { "SELECT COUNT(*) FROM DUAL WHERE CAST(LOCALTIMESTAMP AS DATE) > SYSTIMESTAMP - INTERVAL '1' MINUTE", "1" },
        { "SELECT COUNT(*) FROM DUAL WHERE LOCALTIMESTAMP - SYSTIMESTAMP < INTERVAL '1' MINUTE AND SYSTIMESTAMP - "
          "LOCALTIMESTAMP < INTERVAL '1' MINUTE",
            "1" },
        { "SELECT ID FROM SYS_STAMPS WHERE T = TIMESTAMP '2024-01-01 10:00:00 +05:00' "
          "OR T = TIMESTAMP '2024-01-01 10:00:00 +06:00'",
            "4" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
}

// A WITH LOCAL TIME ZONE column keeps the moment, and each session sees it on its own clock. The
// test writes in one zone, reads and updates in a second, and reads again in a third.
TEST_F(EmbeddedTest, LocalTimeZoneValuesShowOnTheSessionsClock)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE LOCAL_STAMPS (ID NUMBER, L TIMESTAMP(3) WITH LOCAL TIME ZONE)");
    // The view must not fix the clock of the session that created it, so it is made before the
    // zone is changed.
    exec(*c, "CREATE VIEW LOCAL_VIEW AS SELECT * FROM LOCAL_STAMPS");
    // 09:00 and 10:00 in UTC
    exec(*c, "ALTER SESSION SET TIME_ZONE = '+01:00'");
    // Without a zone the literal is read on the session's clock: 10:00 at +01:00 is 09:00 UTC.
    exec(*c, "INSERT INTO LOCAL_STAMPS VALUES (1, TIMESTAMP '2024-01-01 10:00:00')");
    // This one names its own offset, so the session's has no part in it. The fraction is rounded
    // to .123 by TIMESTAMP(3).
    exec(*c, "INSERT INTO LOCAL_STAMPS VALUES (2, TIMESTAMP '2024-01-01 10:00:00.1234 +00:00')");
    exec(*c, "ALTER SESSION SET TIME_ZONE = '+05:00'");
    // The start of a query that lists the times by ID; the source is appended, so that a table, a
    // subquery and a view can be asked the same thing.
    const QString shown = "SELECT LISTAGG(TO_CHAR(L, 'HH24:MI:SS.FF3'), ',') WITHIN GROUP (ORDER BY ID) FROM ";
    // At +05:00 the two moments show as 14:00 and 15:00. Literals without a zone in the conditions
    // are read on that same clock, so 14:00 finds row 1, also in START WITH, from which CONNECT BY
    // reaches the later row 2.
    const Cases cases = {
        { shown + "LOCAL_STAMPS", "14:00:00.000,15:00:00.123" },
        { shown + "(SELECT * FROM LOCAL_STAMPS)", "14:00:00.000,15:00:00.123" },
        { shown + "LOCAL_VIEW", "14:00:00.000,15:00:00.123" },
        { "SELECT ID FROM LOCAL_STAMPS WHERE L = TIMESTAMP '2024-01-01 14:00:00'", "1" },
        { "SELECT LISTAGG(ID || ' ' || TO_CHAR(L, 'HH24:MI'), ',') WITHIN GROUP (ORDER BY ID) FROM (SELECT * FROM "
          "LOCAL_STAMPS START WITH L = TIMESTAMP '2024-01-01 14:00:00' CONNECT BY PRIOR L < L)",
            "1 14:00,2 15:00" },
        { "SELECT ID FROM LOCAL_STAMPS WHERE L > TIMESTAMP '2024-01-01 09:30:00 +00:00'", "2" },
        { "SELECT TO_CHAR(CAST(TIMESTAMP '2024-01-01 10:00:00 +00:00' AS TIMESTAMP WITH LOCAL TIME ZONE), 'HH24:MI') "
          "FROM DUAL",
            "15:00" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // The hour is added on the +05:00 clock, 15:00 to 16:00, and must go back into storage as
    // 11:00 UTC. Reading at +00:00 would show a shift left behind by the conversion either way.
    exec(*c, "UPDATE LOCAL_STAMPS SET L = L + INTERVAL '1' HOUR WHERE ID = 2");
    exec(*c, "ALTER SESSION SET TIME_ZONE = '+00:00'");
    EXPECT_EQ(value(*c, shown + "LOCAL_STAMPS"), "09:00:00.000,11:00:00.123");
}

// A database whose zoned columns were ordered by their text has to compare them by moment after
// the next logon, without losing rows that were distinct keys under the old order. The file is
// made to look old in two passes of raw SQL.
TEST_F(EmbeddedTest, ZonedTimestampsOfAnEarlierVersionCompareByTheirMomentOnceOpened)
{
    {
        // The block ends the session, with the tables committed, before SQLite opens the same file
        // on its own connection.
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE OLD_ZONED (ID NUMBER, Z TIMESTAMP WITH TIME ZONE)");
        exec(*scott, "CREATE INDEX OLD_ZONED_Z ON OLD_ZONED (Z)");
        exec(*scott, "CREATE TABLE OLD_ZONED_KEYS (Z TIMESTAMP(3) WITH TIME ZONE UNIQUE)");
        exec(*scott, "COMMIT");
    }
    // The file as an earlier version wrote it: its columns ordered by the wall clock's text, one unique key holding
    // one moment in two zones.
    sqlite3* earlier = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // writable_schema allows the stored CREATE statements to be edited as text, which removes the
    // collation from the tables and indexes of this test. The new schema_version makes connections
    // read the schema again, and RESET ends the edit mode.
    ASSERT_EQ(sqlite3_exec(earlier,
                  "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, ' COLLATE "
                  "KL_MOMENT_ORDER', '') WHERE name LIKE 'SCOTT.OLD_ZONED%'; PRAGMA schema_version = 9999; "
                  "PRAGMA writable_schema = RESET",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Closing and opening again makes SQLite parse the edited definitions. This plain connection
    // has no KL_MOMENT_ORDER collation of its own, so it could not write to indexes that still
    // named it.
    sqlite3_close_v2(earlier);
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The indexes are rebuilt in the default text order before rows are added. 10:00 +02:00 and
    // 08:00 +00:00 are one moment but two texts, so the unique key takes both. Setting
    // CATALOG_VERSION to 1 marks the file as an old one for the next logon.
    ASSERT_EQ(sqlite3_exec(earlier,
                  "REINDEX \"SCOTT.OLD_ZONED\"; REINDEX \"SCOTT.OLD_ZONED_KEYS\"; "
                  "INSERT INTO \"SCOTT.OLD_ZONED\" VALUES (1, '2024-01-01 10:00:00.000000 +02:00'), "
                  "(2, '2024-01-01 08:00:00.000000 +00:00'), (3, '2024-01-01 09:00:00.000000 +00:00'); "
                  "INSERT INTO \"SCOTT.OLD_ZONED_KEYS\" VALUES ('2024-01-01 10:00:00.000000 +02:00'), "
                  "('2024-01-01 08:00:00.000000 +00:00'); "
                  "UPDATE KL$META SET VALUE = '1' WHERE NAME = 'CATALOG_VERSION'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(earlier);
    sqlite3_close_v2(earlier);

    auto scott = logon("SCOTT", "tiger");
    // Rows 1 and 2 are the same moment and must now be found together, with only row 3 after 08:30
    // UTC. Both keys must still be there, although the unique key would now refuse the second.
    const Cases cases = {
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY Z, ID) FROM OLD_ZONED", "1,2,3" },
        { "SELECT COUNT(*) FROM OLD_ZONED WHERE Z = TIMESTAMP '2024-01-01 08:00:00 +00:00'", "2" },
        { "SELECT COUNT(*) FROM OLD_ZONED WHERE Z > TIMESTAMP '2024-01-01 10:30:00 +02:00'", "1" },
        { "SELECT COUNT(*) FROM OLD_ZONED_KEYS", "2" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*scott, sql), expected) << sql.toStdString();
    // 11:00 at +03:00 is 08:00 UTC again, so a row written after the change has to join the two
    // old ones.
    exec(*scott, "INSERT INTO OLD_ZONED VALUES (4, TIMESTAMP '2024-01-01 11:00:00 +03:00')");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM OLD_ZONED WHERE Z = TIMESTAMP '2024-01-01 08:00:00 +00:00'"), "3");
}

// Older files hold timestamps with fewer digits of fraction or none. These have to match and sort
// with values written now, which a comparison of the raw texts would not give: '10:00:00' and
// '10:00:00.000000' differ as texts.
TEST_F(EmbeddedTest, TimestampsStoredByAnEarlierVersionCompareAndOrderWithTodays)
{
    {
        auto scott = logon("SCOTT", "tiger");
        exec(
            *scott, "CREATE TABLE OLD_STAMPS (ID NUMBER, T TIMESTAMP, Z TIMESTAMP WITH TIME ZONE, K TIMESTAMP UNIQUE)");
        // The rows are made with an ID only; the raw updates below fill rows 1 and 2 with old
        // forms, and row 3 keeps its nulls.
        for (int id = 1; id <= 3; ++id)
            exec(*scott, QStringLiteral("INSERT INTO OLD_STAMPS (ID) VALUES (%1)").arg(id));
        exec(*scott, "COMMIT");
    }
    // The file as an earlier version wrote it: a whole second without a fraction, fewer digits of one; a unique key
    // holding the same moment in both forms.
    sqlite3* earlier = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The two K values are one moment, but differ as texts, so the unique key lets both in. The
    // version is set back here too, to mark the file as an old one.
    ASSERT_EQ(sqlite3_exec(earlier,
                  "UPDATE \"SCOTT.OLD_STAMPS\" SET T = '2024-01-01 10:00:00', Z = '2024-01-01 10:00:00 Europe/Paris', "
                  "K = '2024-01-01 10:00:00' WHERE ID = 1; "
                  "UPDATE \"SCOTT.OLD_STAMPS\" SET T = '2024-01-01 10:00:00.5', Z = '2024-01-01 10:00:00.5 +02:00', "
                  "K = '2024-01-01 10:00:00.000000' WHERE ID = 2; "
                  "UPDATE KL$META SET VALUE = '1' WHERE NAME = 'CATALOG_VERSION'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close_v2(earlier);

    auto scott = logon("SCOTT", "tiger");
    // Written in today's form, these rows give the old ones something to compare with: row 4 is
    // the same moment as row 1, and row 5 falls between rows 1 and 2.
    exec(*scott, "INSERT INTO OLD_STAMPS (ID, T) VALUES (4, TIMESTAMP '2024-01-01 10:00:00')");
    exec(*scott, "INSERT INTO OLD_STAMPS (ID, T) VALUES (5, TIMESTAMP '2024-01-01 10:00:00.25')");
    // Row 1 without a fraction and row 4 with one count as equal, so T has three distinct values,
    // at 0, .25 and .5 seconds, in the order 1, 4, 5, 2. For K one match is expected and not two:
    // the unique key leaves no room for both rows to hold the same text.
    const Cases cases = {
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID) FROM OLD_STAMPS WHERE T = TIMESTAMP '2024-01-01 "
          "10:00:00'",
            "1,4" },
        { "SELECT ID FROM OLD_STAMPS WHERE T = TIMESTAMP '2024-01-01 10:00:00.5'", "2" },
        { "SELECT ID FROM OLD_STAMPS WHERE Z = TIMESTAMP '2024-01-01 10:00:00 Europe/Paris'", "1" },
        { "SELECT ID FROM OLD_STAMPS WHERE Z = TIMESTAMP '2024-01-01 10:00:00.5 +02:00'", "2" },
        { "SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY T, ID) FROM OLD_STAMPS WHERE T IS NOT NULL", "1,4,5,2" },
        { "SELECT COUNT(DISTINCT T) FROM OLD_STAMPS", "3" },
        { "SELECT COUNT(*) FROM OLD_STAMPS WHERE K = TIMESTAMP '2024-01-01 10:00:00'", "1" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*scott, sql), expected) << sql.toStdString();
}
