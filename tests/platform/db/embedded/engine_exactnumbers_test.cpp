#include "embeddedfixture.h"

#include <cmath>

using namespace platform::db;

namespace {

const QString kKey = QStringLiteral("12345678901234567890123456789012345678");

} // namespace

// Arithmetic, conversions and functions of numbers keep the server's digits: 40 significant digits, exact sums,
// differences and products, quotients rounded half away from zero.
TEST_F(EmbeddedTest, NumbersComputeToTheServersDigits)
{
    auto c = logon("SCOTT", "tiger");
    const QList<std::pair<QString, QString>> cases = {
        { "TO_CHAR(1/3)", ".3333333333333333333333333333333333333333" },
        { "TO_CHAR(-2/3)", "-.6666666666666666666666666666666666666667" },
        { "TO_CHAR(0.1 + 0.2)", ".3" },
        { "TO_CHAR(POWER(2, 100))", "1267650600228229401496703205376" },
        { "TO_CHAR(POWER(2, -3))", ".125" },
        { "TO_CHAR(MOD(12345678901234567890123, 7))", "3" },
        { "TO_CHAR(MOD(-11, 4))", "-3" },
        { "TO_CHAR(REMAINDER(11, 4))", "-1" },
        { "TO_CHAR(ROUND(1.005, 2))", "1.01" },
        { "TO_CHAR(ROUND(-2.5))", "-3" },
        { "TO_CHAR(TRUNC(-2.5))", "-2" },
        { "TO_CHAR(ROUND(1234.5678, -2))", "1200" },
        { "TO_CHAR(ROUND(100 / 7, 2)) || ' ' || TO_CHAR(TRUNC(-100 / 7, 3))", "14.29 -14.285" },
        { "TO_CHAR(ROUND(123456789 / 7, -2)) || ' ' || TO_CHAR(ROUND(-0.05 / 3, 2))", "17636700 -.02" },
        { "TO_CHAR(ROUND(-2 / 3, 39))", "-.666666666666666666666666666666666666667" },
        { "TO_CHAR(ROUND(1E20 / 3, 2)) || ' ' || TO_CHAR(ROUND(1 / 3000, 3))", "33333333333333333333.33 0" },
        { "TO_CHAR(7 / 100 + 1.07 * 3 - 0.05) || ' ' || TO_CHAR(0.3 / 0.0004)", "3.23 750" },
        { "TO_CHAR(CEIL(-1.5)) || ' ' || TO_CHAR(FLOOR(-1.5))", "-1 -2" },
        { "TO_CHAR(ABS(-" + kKey + "))", kKey },
        { "TO_CHAR(SIGN(-0.000001))", "-1" },
        { "TO_CHAR(" + kKey + ")", kKey },
        { "TO_CHAR(" + kKey + " + 1)", "12345678901234567890123456789012345679" },
        { "TO_CHAR(1234567890123456.1234 + 0.0001)", "1234567890123456.1235" },
        { "TO_CHAR(9223372036854775807 + 1)", "9223372036854775808" },
        { "TO_CHAR(12345678901234567 * 1000000000000000003)", "12345678901234567037037036703703701" },
        { "TO_CHAR(-(" + kKey + "))", "-" + kKey },
        { "TO_CHAR(SQRT(2))", "1.41421356237309504880168872420969807857" },
        { "TO_CHAR(LN(2))", ".6931471805599453094172321214581765680755" },
        { "TO_CHAR(EXP(1))", "2.718281828459045235360287471352662497757" },
        { "TO_CHAR(TO_NUMBER('0.00000000000000000012345678901234567890123'))",
            ".00000000000000000012345678901234567890123" },
        { "TO_CHAR(TO_NUMBER(' -12.50 ')) || ' ' || TO_CHAR(TO_NUMBER('+.5')) || ' ' || TO_CHAR(TO_NUMBER('1.5E3'))",
            "-12.5 .5 1500" },
        { "TO_CHAR(TO_NUMBER('1234567890123456.5')) || ' ' || TO_CHAR(TO_NUMBER('0.0000000000000000000000125'))",
            "1234567890123456.5 .0000000000000000000000125" },
        { "TO_CHAR(-1 / 100000) || ' ' || TO_CHAR(-9223372036854775807 - 1)", "-.00001 -9223372036854775808" },
        { "TO_CHAR(CAST('" + kKey + "' AS NUMBER))", kKey },
        { "TO_CHAR(CAST(1.256 AS NUMBER(5,1)))", "1.3" },
        { "TO_CHAR(CAST(-1.25 AS NUMBER(5,1)))", "-1.3" },
        { "TO_CHAR(CAST(12345 AS NUMBER(3,-2)))", "12300" },
        { "TO_CHAR(CAST(2.5 AS INTEGER))", "3" },
        { "TO_CHAR(CAST('123.456' AS NUMERIC(6,2)))", "123.46" },
        { "TO_CHAR(CAST(0.00004 AS NUMBER(5,4)))", "0" },
        { "TO_CHAR(CAST(" + kKey + ".5 AS NUMBER(38)))", "12345678901234567890123456789012345679" },
        { "TO_CHAR(GREATEST(12345678901234567890.1, 12345678901234567890.2, 0.5))", "12345678901234567890.2" },
        { "TO_CHAR(LEAST(-" + kKey + ", 0.5, '7'))", "-" + kKey },
        { "TO_CHAR(1/3, 'TME')", "3.333333333333333333333333333333333333333E-01" },
        { "TO_CHAR(-1E125, 'TME')", "-1E+125" },
        { "TO_CHAR(12345678901234567890123, '9.99999999999999999999EEEE')", " 1.23456789012345678901E+22" },
        { "TO_CHAR(-9.996, '9.99EEEE')", "-1.00E+01" },
        { "TO_CHAR(1E125 / 3)", "3.333333333333333333333333333333333333333E+124" },
        { "TO_CHAR(1.005, '9.99')", " 1.01" },
        { "TO_CHAR(-12345678901234567890.125, 'FM99999999999999999999.99')", "-12345678901234567890.13" },
        { "TO_CHAR(1/3, '0.99999999999999999999')", " 0.33333333333333333333" },
        { "CASE WHEN 0.1 + 0.2 = 0.3 THEN 'Y' ELSE 'N' END", "Y" },
        { "CASE WHEN 1/3 * 3 = 1 THEN 'Y' ELSE 'N' END", "N" },
        { "CASE WHEN " + kKey + " > " + kKey + " - 1 THEN 'Y' ELSE 'N' END", "Y" },
        { "CASE WHEN -" + kKey + " < -1 THEN 'Y' ELSE 'N' END", "Y" },
        { "CASE WHEN 5 BETWEEN 1/3 AND " + kKey + " THEN 'Y' ELSE 'N' END", "Y" },
        { "CASE WHEN SUBSTR('01600.0', 1) = 1600 THEN 'Y' ELSE 'N' END", "Y" },
        { "CASE WHEN JSON_VALUE('{\"a\":" + kKey + "}', '$.a') > " + kKey + " - 1 THEN 'Y' ELSE 'N' END", "Y" },
        { "JSON_OBJECT('a' VALUE " + kKey + ", 'b' VALUE -1/3)",
            "{\"a\":" + kKey + ",\"b\":-0.3333333333333333333333333333333333333333}" },
        { "(SELECT JSON_ARRAYAGG(N ORDER BY N) FROM (SELECT " + kKey + " N FROM DUAL UNION ALL SELECT 0.5 FROM DUAL))",
            "[0.5," + kKey + "]" },
        { "(SELECT LISTAGG(N, ';') WITHIN GROUP (ORDER BY N) FROM (SELECT " + kKey
                + " N FROM DUAL UNION ALL SELECT -0.5 FROM DUAL))",
            "-.5;" + kKey },
        { "NVL(NULL, " + kKey + ")", kKey },
        { "CAST(" + kKey + " AS VARCHAR2(50)) || ' ' || LENGTH(" + kKey + ") || ' ' || SUBSTR(" + kKey + ", 1, 5)",
            kKey + " 38 12345" },
        { "INSTR(" + kKey + ", '78') || ' ' || RPAD(0.5, 5, '0') || ' ' || TRANSLATE(0.25, '.', ',')", "7 .5000 ,25" },
        { "UPPER(-1/3) || ' ' || REPLACE(1/4, '5', 'x') || ' ' || REGEXP_REPLACE(1/4, '2', 'y') || ' ' || LPAD(0.5, 3)",
            "-.3333333333333333333333333333333333333333 .2x .y5  .5" },
        { "CASE WHEN " + kKey + " LIKE '1234%' AND 0.5 LIKE '.5' THEN 'Y' END", "Y" },
        { "DUMP(" + kKey + ")", "Typ=2 Len=20: 211,13,35,57,79,91,13,35,57,79,91,13,35,57,79,91,13,35,57,79" },
        { "DUMP(-1/3)", "Typ=2 Len=21: 63,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68,68" },
        { "DUMP(0.1 + 0.2)", "Typ=2 Len=2: 192,31" },
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(value(*c, QStringLiteral("SELECT %1 FROM DUAL").arg(expression)), expected)
            << expression.toStdString();
    const QList<std::pair<QString, int>> errors = {
        { "1E125 * 10", 1426 },
        { "1 / 0", 1476 },
        { "SQRT(-1)", 1428 },
        { "TO_NUMBER('12a')", 1722 },
        // a function of one or more arguments called with none
        { "TO_CHAR(TO_DATE())", 938 },
        { "DUMP()", 938 },
        { "TO_BINARY_DOUBLE()", 938 },
        { "CASE WHEN UPPER('x') = 1 THEN 1 END", 1722 },
        { "CAST(123456 AS NUMBER(3))", 1438 },
        { "CAST(999.95 AS NUMBER(4,1))", 1438 },
        { "CAST(123456 AS NUMBER(3,-2))", 1438 },
    };
    for (const auto& [expression, code] : errors) {
        const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(expression);
        EXPECT_EQ(oraCode([&] { value(*c, sql); }), code) << sql.toStdString();
    }
}

// Stored numbers keep every digit: keys of 38 digits are told apart, fractions round to the column's scale, and the
// layer gets each value in the form that holds it.
TEST_F(EmbeddedTest, StoredNumbersKeepEveryDigit)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE EXACT_KEYS (ID NUMBER(38) PRIMARY KEY, AMOUNT NUMBER(20,4), N NUMBER)");
    exec(*c, "INSERT INTO EXACT_KEYS VALUES (12345678901234567890, 1234567890123456.1234, 1/3)");
    exec(*c, "INSERT INTO EXACT_KEYS VALUES (12345678901234567891, 0.00005, -" + kKey + ")");
    exec(*c, "INSERT INTO EXACT_KEYS VALUES (" + kKey + ", 2.5, 0.1)");
    exec(*c, "INSERT INTO EXACT_KEYS VALUES (:ID, :A, :N)",
        { QStringLiteral("99999999999999999999999999999999999999"), QStringLiteral("-1234567890123456.12345"), 7 });
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO EXACT_KEYS (ID) VALUES (12345678901234567891)"); }), 1);
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO EXACT_KEYS (ID, AMOUNT) VALUES (1, 12345678901234567)"); }), 1438);
    EXPECT_EQ(rows(*c, "SELECT ID, TO_CHAR(AMOUNT), N FROM EXACT_KEYS ORDER BY ID"),
        (QList<QStringList> {
            { "12345678901234567890", "1234567890123456.1234", "0.3333333333333333333333333333333333333333" },
            { "12345678901234567891", ".0001", "-" + kKey },
            { kKey, "2.5", "0.1" },
            { "99999999999999999999999999999999999999", "-1234567890123456.1235", "7" },
        }));
    // the layer's forms: whole numbers of 64 bits, doubles of at most 15 digits, exact text beyond
    Query q(c.get());
    q.setSql("SELECT ID, AMOUNT, N FROM EXACT_KEYS WHERE ID = 12345678901234567890");
    q.open();
    EXPECT_EQ(q.field(0).value().typeId(), QMetaType::QString);
    EXPECT_EQ(q.field(1).value().typeId(), QMetaType::QString);
    EXPECT_EQ(q.field(2).value().toString(), "0.3333333333333333333333333333333333333333");
    // order, ranges and sums across the stored forms
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(N) FROM EXACT_KEYS ORDER BY N DESC"),
        (QList<QStringList> { { "7" }, { ".3333333333333333333333333333333333333333" }, { ".1" }, { "-" + kKey } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EXACT_KEYS WHERE N < 0.2"), "2");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EXACT_KEYS WHERE ID > 12345678901234567890"), "3");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(SUM(AMOUNT)) FROM EXACT_KEYS"), "2.5");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EXACT_KEYS WHERE N = 1/3"), "1");
    EXPECT_EQ(value(*c, "SELECT COUNT(DISTINCT ID) FROM EXACT_KEYS"), "4");
}

// SUM and AVG add exactly, over whole numbers, short fractions and a moving window alike.
TEST_F(EmbeddedTest, SumsAndAveragesAreExact)
{
    auto c = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(SUM(0.01)) FROM DUAL CONNECT BY LEVEL <= 100000"), "1000");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(AVG(LEVEL / 10)) FROM DUAL CONNECT BY LEVEL <= 4"), ".25");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(AVG(LEVEL)) FROM DUAL CONNECT BY LEVEL <= 3"), "2");
    EXPECT_EQ(value(*c,
                  "SELECT TO_CHAR(SUM(X)) FROM (SELECT 9223372036854775807 X FROM DUAL UNION ALL SELECT 1 "
                  "FROM DUAL UNION ALL SELECT 0.5 FROM DUAL)"),
        "9223372036854775808.5");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(SUM(X)) FROM (SELECT " + kKey + " X FROM DUAL UNION ALL SELECT 0.1 FROM DUAL)"),
        "12345678901234567890123456789012345678.1");
    EXPECT_EQ(rows(*c,
                  "SELECT TO_CHAR(SUM(LEVEL / 10) OVER (ORDER BY LEVEL ROWS 1 PRECEDING)) FROM DUAL "
                  "CONNECT BY LEVEL <= 4"),
        (QList<QStringList> { { ".1" }, { ".3" }, { ".5" }, { ".7" } }));
    EXPECT_EQ(value(*c, "SELECT SUM(X) FROM (SELECT 1 X FROM DUAL WHERE 1 = 0)"), "<null>");
}

// The statistical aggregates and their analytic forms are exact numbers, however many digits the values have.
TEST_F(EmbeddedTest, StatisticsAreExact)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE EXACT_STATS (Y NUMBER, X NUMBER)");
    exec(*c,
        "INSERT INTO EXACT_STATS SELECT 12345678901234567890 + DECODE(LEVEL, 1, 0.1, 2, 0.3, 0.8), LEVEL FROM DUAL "
        "CONNECT BY LEVEL <= 3");
    const QList<std::pair<QString, QString>> cases = {
        { "VAR_POP(Y)", ".08666666666666666666666666666666666666667" },
        { "VARIANCE(Y)", ".13" },
        { "VAR_SAMP(Y)", ".13" },
        { "STDDEV(Y)", ".3605551275463989293119221267470495946251" },
        { "STDDEV_POP(Y)", ".2943920288775948951588014242319751321392" },
        { "COVAR_POP(Y, X)", ".2333333333333333333333333333333333333333" },
        { "COVAR_SAMP(Y, X)", ".35" },
        { "CORR(Y, X)", ".970725343394150963532098033549748908606" },
        { "REGR_SLOPE(Y, X)", ".35" },
        { "REGR_INTERCEPT(Y, X)", "12345678901234567889.7" },
        { "REGR_R2(Y, X)", ".9423076923076923076923076923076923076923" },
        { "REGR_AVGY(Y, X)", "12345678901234567890.4" },
        { "REGR_SXY(Y, X)", ".7" },
        { "REGR_COUNT(Y, X)", "3" },
        { "SKEWNESS_POP(Y)", ".4703304603369859271767833404889543531217" },
        { "SKEWNESS_SAMP(Y)", "1.152069638313937407268863600256844858565" },
        { "KURTOSIS_POP(Y)", "-1.5" },
        { "KURTOSIS_SAMP(Y)", "<null>" },
        { "MEDIAN(Y)", "12345678901234567890.3" },
        { "PERCENTILE_CONT(0.25) WITHIN GROUP (ORDER BY Y)", "12345678901234567890.2" },
    };
    for (const auto& [aggregate, expected] : cases)
        EXPECT_EQ(value(*c, QStringLiteral("SELECT TO_CHAR(%1) FROM EXACT_STATS").arg(aggregate)), expected)
            << aggregate.toStdString();
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(VARIANCE(Y) OVER (ORDER BY X ROWS 1 PRECEDING)) FROM EXACT_STATS ORDER BY X"),
        (QList<QStringList> { { "0" }, { ".02" }, { ".125" } }));
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(VAR_SAMP(Y)) FROM EXACT_STATS WHERE X = 1"), "<null>");
}

// BINARY_DOUBLE and BINARY_FLOAT stay IEEE numbers: their literals, constants, arithmetic (a zero divisor gives an
// infinity or NaN), tests, conversions and texts; a NaN is stored and ordered after every other value.
TEST_F(EmbeddedTest, BinaryNumbersStayIeee)
{
    auto c = logon("SCOTT", "tiger");
    const QList<std::pair<QString, QString>> cases = {
        { "TO_CHAR(0.1d + 0.2d)", "3.0000000000000004E-001" },
        { "CASE WHEN 0.1d + 0.2d = 0.3d THEN 'Y' ELSE 'N' END", "N" },
        { "TO_CHAR(0.1f)", "1.00000001E-001" },
        { "TO_CHAR(-0.1f * 2)", "-2.00000003E-001" },
        { "TO_CHAR(1e3d)", "1.0E+003" },
        { "TO_CHAR(1d / 0) || ' ' || TO_CHAR(-1d / 0) || ' ' || TO_CHAR(0d / 0)", "Inf -Inf Nan" },
        { "TO_CHAR(BINARY_DOUBLE_NAN + 1)", "Nan" },
        { "TO_CHAR(-BINARY_FLOAT_INFINITY)", "-Inf" },
        { "TO_CHAR(TO_BINARY_DOUBLE('NaN')) || ' ' || TO_CHAR(TO_BINARY_FLOAT('-Inf'))", "Nan -Inf" },
        { "TO_CHAR(TO_BINARY_FLOAT(0.1))", "1.00000001E-001" },
        { "TO_CHAR(CAST(" + kKey + " AS BINARY_DOUBLE))", "1.2345678901234568E+037" },
        { "TO_CHAR(CAST('0.1' AS BINARY_FLOAT)) || ' ' || TO_CHAR(CAST(1/3 AS BINARY_DOUBLE))",
            "1.00000001E-001 3.333333333333333E-001" },
        { "CASE WHEN BINARY_DOUBLE_NAN IS NAN AND 1d IS NOT NAN THEN 'Y' END", "Y" },
        { "CASE WHEN -BINARY_DOUBLE_INFINITY IS INFINITE AND 1d IS NOT INFINITE THEN 'Y' END", "Y" },
        { "TO_CHAR(NANVL(BINARY_FLOAT_NAN, 5)) || ' ' || TO_CHAR(NANVL(2.5d, 5))", "5.0E+000 2.5E+000" },
        { "DUMP(1d)", "Typ=101 Len=8: 191,240,0,0,0,0,0,0" },
        { "DUMP(-1d)", "Typ=101 Len=8: 64,15,255,255,255,255,255,255" },
        { "DUMP(0.1f, 16)", "Typ=100 Len=4: bd,cc,cc,cd" },
        { "DUMP(-0.5f)", "Typ=100 Len=4: 64,255,255,255" },
        { "DUMP(TO_BINARY_DOUBLE(-0))", "Typ=101 Len=8: 128,0,0,0,0,0,0,0" },
        { "DUMP(BINARY_DOUBLE_INFINITY)", "Typ=101 Len=8: 255,240,0,0,0,0,0,0" },
        { "DUMP(0d / 0)", "Typ=101 Len=8: 255,248,0,0,0,0,0,0" },
        { "DUMP(-BINARY_FLOAT_INFINITY)", "Typ=100 Len=4: 0,127,255,255" },
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(value(*c, QStringLiteral("SELECT %1 FROM DUAL").arg(expression)), expected)
            << expression.toStdString();
    exec(*c, "CREATE TABLE BINARY_VALUES (D BINARY_DOUBLE)");
    for (const char* v : { "BINARY_DOUBLE_NAN", "BINARY_DOUBLE_INFINITY", "-1d", "0.1d" })
        exec(*c, QStringLiteral("INSERT INTO BINARY_VALUES VALUES (%1)").arg(QLatin1StringView(v)));
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(D) FROM BINARY_VALUES ORDER BY D"),
        (QList<QStringList> { { "-1.0E+000" }, { "1.0E-001" }, { "Inf" }, { "Nan" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM BINARY_VALUES WHERE D IS NAN"), "1");
    // NaN sums, compares and orders above +Inf, also against long numbers, and reaches the layer as a double
    const QList<std::pair<QString, QString>> nan = {
        { "TO_CHAR(SUM(D))", "Nan" },
        { "TO_CHAR(AVG(D))", "Nan" },
        { "TO_CHAR(MAX(D))", "Nan" },
        { "COUNT(CASE WHEN D < 12345678901234567890123 THEN 1 END)", "2" },
        { "COUNT(CASE WHEN D > -12345678901234567890123 THEN 1 END)", "4" },
        { "COUNT(CASE WHEN D > BINARY_DOUBLE_INFINITY THEN 1 END)", "1" },
        { "COUNT(CASE WHEN D = BINARY_DOUBLE_NAN THEN 1 END)", "1" },
        { "LISTAGG(TO_CHAR(D), ',') WITHIN GROUP (ORDER BY D DESC)", "Nan,Inf,1.0E-001,-1.0E+000" },
    };
    for (const auto& [expression, expected] : nan) {
        const QString sql = QStringLiteral("SELECT %1 FROM BINARY_VALUES").arg(expression);
        QStringList shown;
        for (const QStringList& row : rows(*c, sql))
            shown += row;
        EXPECT_EQ(shown.join(u','), expected) << sql.toStdString();
    }
    EXPECT_EQ(rows(*c,
                  "SELECT TO_CHAR(S) FROM (SELECT D, SUM(D) OVER (ORDER BY D ROWS 1 PRECEDING) S FROM BINARY_VALUES) "
                  "WHERE D > 1 ORDER BY D"),
        (QList<QStringList> { { "Inf" }, { "Nan" } }));
    Query q(c.get());
    q.setSql("SELECT D FROM BINARY_VALUES WHERE D IS NAN");
    q.open();
    EXPECT_TRUE(std::isnan(q.field(0).value().toDouble()));
    EXPECT_EQ(q.field(0).value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.field(0).asString(), "Nan");
    q.close();
    // the texts the layer shows them as, bound as exports write them (older ones in lower case), load again as
    // values; a text that is no number is refused, and a BINARY_FLOAT column keeps single precision
    exec(*c, "CREATE TABLE BINARY_COPY (D BINARY_DOUBLE, F BINARY_FLOAT)");
    for (const char* text : { "Nan", "inf", "-INF" })
        exec(*c, "INSERT INTO BINARY_COPY VALUES (:D, :D)", { QString::fromLatin1(text) });
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(D), TO_CHAR(F) FROM BINARY_COPY WHERE D IS NAN OR D IS INFINITE ORDER BY D"),
        (QList<QStringList> { { "-Inf", "-Inf" }, { "Inf", "Inf" }, { "Nan", "Nan" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO BINARY_COPY (D) VALUES ('abc')"); }), 1722);
    EXPECT_EQ(oraCode([&] { exec(*c, "UPDATE BINARY_COPY SET F = 'x'"); }), 1722);
    exec(*c, "UPDATE BINARY_COPY SET F = 0.1 WHERE D IS NAN");
    EXPECT_EQ(value(*c, "SELECT DUMP(F, 16) FROM BINARY_COPY WHERE F = 0.1f"), "Typ=100 Len=4: bd,cc,cc,cd");
    EXPECT_EQ(
        value(*c, "SELECT DUMP(D) FROM BINARY_VALUES WHERE D = -1"), "Typ=101 Len=8: 64,15,255,255,255,255,255,255");
}

// PL/SQL keeps numbers exact in variables, parameters, results and binds into SQL; its 32-bit integers overflow
// (PLS_INTEGER) or wrap around (SIMPLE_INTEGER).
TEST_F(EmbeddedTest, PlsqlNumbersAreExact)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PLSQL_NUMBERS (SEQ NUMBER, N NUMBER)");
    exec(*c, "CREATE FUNCTION EXACT_SUM(A NUMBER, B NUMBER) RETURN NUMBER IS BEGIN RETURN A + B; END;");
    exec(*c,
        "DECLARE\n"
        "  a NUMBER := 0.1;\n"
        "  k NUMBER := "
            + kKey
            + ";\n"
              "  s SIMPLE_INTEGER := 2147483647;\n"
              "BEGIN\n"
              "  IF a + 0.2 = 0.3 THEN INSERT INTO PLSQL_NUMBERS VALUES (1, a + 0.2); END IF;\n"
              "  INSERT INTO PLSQL_NUMBERS VALUES (2, k + 1);\n"
              "  INSERT INTO PLSQL_NUMBERS VALUES (3, 1 / 3);\n"
              "  SELECT N * 3 INTO a FROM PLSQL_NUMBERS WHERE SEQ = 3;\n"
              "  INSERT INTO PLSQL_NUMBERS VALUES (4, a);\n"
              "  s := s + 1;\n"
              "  INSERT INTO PLSQL_NUMBERS VALUES (5, s);\n"
              "  a := -k - 2 ** 100;\n"
              "  INSERT INTO PLSQL_NUMBERS VALUES (6, a);\n"
              "END;");
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(N) FROM PLSQL_NUMBERS ORDER BY SEQ"),
        (QList<QStringList> { { ".3" }, { "12345678901234567890123456789012345679" },
            { ".3333333333333333333333333333333333333333" }, { ".9999999999999999999999999999999999999999" },
            { "-2147483648" }, { "-12345680168885168118352858285715551054" } }));
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(EXACT_SUM(" + kKey + ", 0.5)) FROM DUAL"), kKey + ".5");
    exec(*c,
        "DECLARE s NUMBER := 0; BEGIN\n"
        "  FOR i IN 1 .. 1000 LOOP\n"
        "    s := s + MOD(i, 7) / 100 + ROUND(i / 7, 2) - TRUNC(i / 8, 1) + MOD(i, 7) * 1.07 - 0.05;\n"
        "  END LOOP;\n"
        "  INSERT INTO PLSQL_NUMBERS VALUES (7, s);\n"
        "  INSERT INTO PLSQL_NUMBERS VALUES (8, ROUND(123456789 / 7, 30) - 17636684);\n"
        "  s := TO_NUMBER('12345678901234567890.123') + TO_NUMBER(' -0.50 ');\n"
        "  INSERT INTO PLSQL_NUMBERS VALUES (9, s);\n"
        "END;");
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(N) FROM PLSQL_NUMBERS WHERE SEQ > 6 ORDER BY SEQ"),
        (QList<QStringList> { { "12168.24" }, { ".142857142857142857142857142857" }, { "12345678901234567889.623" } }));
    EXPECT_EQ(oraCode([&] { exec(*c, "DECLARE n NUMBER; BEGIN n := TO_NUMBER('1.2.3'); END;"); }), 6502);
    EXPECT_EQ(oraCode([&] { exec(*c, "DECLARE p PLS_INTEGER := 2147483647; BEGIN p := p + 1; END;"); }), 1426);
}

// A PL/SQL variable rounds what it is given to its scale, half away from zero on either side of zero, and refuses a
// number with more digits before the point than its type allows; sums that carry past 15 digits, quotients and
// numbers short and long mixed keep every digit on the way.
TEST_F(EmbeddedTest, PlsqlNumberVariablesRoundAndCarryExactly)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE PLSQL_FITTED (N NUMBER)");
    const struct
    {
        const char* type;
        const char* expression;
        const char* expected; // nullptr: ORA-06502
    } cases[] = {
        { "NUMBER(6,2)", "2.345", "2.35" },
        { "NUMBER(6,2)", "-2.345", "-2.35" },
        { "NUMBER(6,2)", "-0.004", "0" },
        { "NUMBER(6,2)", "9999.994", "9999.99" },
        { "NUMBER(6,2)", "9999.995", nullptr },
        { "NUMBER(6,2)", "-1 / 3", "-.33" },
        { "NUMBER(3)", "-998.5", "-999" },
        { "NUMBER(3)", "-999.5", nullptr },
        { "NUMBER(4,1)", "-0.05", "-.1" },
        { "NUMBER(10,4)", "2 / 3", ".6667" },
        { "NUMBER(20,5)", "123456789012345.678915", "123456789012345.67892" },
        { "NUMBER(20,5)", "123456789012345.678 + 0.000005", "123456789012345.67801" },
        { "NUMBER", "999999999999999.9 + 0.1", "1000000000000000" },
        { "NUMBER", "0.999999999999999 + 0.000000000000001", "1" },
        { "NUMBER", "123456789012345 + 0.5", "123456789012345.5" },
        { "NUMBER", "-999999999999999 - 0.25", "-999999999999999.25" },
        { "NUMBER", "99999999.9999999 * 99999999.9999999", "9999999999999980.00000000000001" },
        { "NUMBER", "0.1 + 0.00000000000000000001", ".10000000000000000001" },
        { "NUMBER", "12345678901234567890 * 0.5 + 0.25", "6172839450617283945.25" },
        { "NUMBER", "-7 / 8", "-.875" },
        { "NUMBER", "1 / 7 * 7", "1" },
        { "NUMBER", "ROUND(-2.5) + TRUNC(-2.59, 1)", "-5.5" },
    };
    for (const auto& fitted : cases) {
        SCOPED_TRACE(std::string(fitted.type) + " := " + fitted.expression);
        const QString block = QStringLiteral("DECLARE n %1; BEGIN n := %2; DELETE FROM PLSQL_FITTED; "
                                             "INSERT INTO PLSQL_FITTED VALUES (n); END;")
                                  .arg(QLatin1String(fitted.type), QLatin1String(fitted.expression));
        if (!fitted.expected) {
            EXPECT_EQ(oraCode([&] { exec(*c, block); }), 6502);
            continue;
        }
        exec(*c, block);
        EXPECT_EQ(value(*c, "SELECT TO_CHAR(N) FROM PLSQL_FITTED"), QLatin1String(fitted.expected));
    }
}

// Quotients of 40 digits sum exactly, with whole numbers and short fractions among them, of either sign and in a moving
// window, and the total is rounded once to the server's digits.
TEST_F(EmbeddedTest, LongNumbersSumExactly)
{
    auto c = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(SUM(LEVEL / 3)) FROM DUAL CONNECT BY LEVEL <= 1000"),
        "166833.3333333333333333333333333333333333");
    EXPECT_EQ(value(*c,
                  "SELECT TO_CHAR(SUM(CASE WHEN MOD(LEVEL, 2) = 0 THEN -LEVEL / 7 ELSE LEVEL / 10 END)) FROM DUAL "
                  "CONNECT BY LEVEL <= 1000"),
        "-10785.71428571428571428571428571428571429");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(AVG(LEVEL / 3)) FROM DUAL CONNECT BY LEVEL <= 3"),
        ".6666666666666666666666666666666666666667");
    EXPECT_EQ(rows(*c,
                  "SELECT TO_CHAR(SUM(LEVEL / 3) OVER (ORDER BY LEVEL ROWS 1 PRECEDING)) FROM DUAL "
                  "CONNECT BY LEVEL <= 4"),
        (QList<QStringList> { { ".3333333333333333333333333333333333333333" }, { "1" },
            { "1.666666666666666666666666666666666666667" }, { "2.333333333333333333333333333333333333333" } }));
    // beyond the fixed-point range the sum goes on in the general decimal
    EXPECT_EQ(value(*c,
                  "SELECT TO_CHAR(SUM(X)) FROM (SELECT 1 / 3 X FROM DUAL UNION ALL SELECT " + kKey
                      + " * 100 FROM DUAL UNION ALL SELECT -1 / 3 FROM DUAL)"),
        kKey + "00");
}
