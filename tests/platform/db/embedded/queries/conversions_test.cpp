#include "statementcases.h"

using namespace platform::db;

// The NLS argument of a conversion function overrides the session's setting for that call.
class ConversionTest : public StatementCasesTest
{
};

TEST_F(ConversionTest, NlsArgumentChoosesTheDateLanguage)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = AMERICAN");
    expectCases(*c,
        {
            { "SELECT TO_CHAR(DATE '2024-03-05', 'FMDAY MONTH') FROM DUAL", 0, { "TUESDAY MARCH" } },
            { "SELECT TO_CHAR(DATE '2024-03-05', 'FMDAY MONTH', 'NLS_DATE_LANGUAGE = JAPANESE') FROM DUAL", 0,
                { "火曜日 3月" } },
            { "SELECT TO_CHAR(TO_DATE('5-3月-2024', 'DD-MON-YYYY', 'NLS_DATE_LANGUAGE = JAPANESE'), 'YYYY-MM-DD') "
              "FROM DUAL",
                0, { "2024-03-05" } },
            // the form the dictionary writes range partition bounds in
            { "SELECT TO_CHAR(TO_DATE(' 2020-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN'), "
              "'YYYY-MM-DD') FROM DUAL",
                0, { "2020-01-01" } },
            { "SELECT TO_CHAR(DATE '2024-03-05', 'DAY', 'NLS_DATE_LANGUAGE = KLINGON') FROM DUAL", 12702 },
            { "SELECT TO_CHAR(DATE '2024-03-05', 'DAY', 'NLS_SORT = BINARY') FROM DUAL", 12702 },
        });
    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = JAPANESE");
    expectCases(*c,
        {
            { "SELECT TO_CHAR(DATE '2024-03-05', 'FMDAY MONTH') FROM DUAL", 0, { "火曜日 3月" } },
            { "SELECT TO_CHAR(DATE '2024-03-05', 'FMDAY MONTH', 'NLS_DATE_LANGUAGE = AMERICAN') FROM DUAL", 0,
                { "TUESDAY MARCH" } },
        });
}

TEST_F(ConversionTest, DefaultOnConversionErrorTakesTheDefault)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT TO_NUMBER('abc' DEFAULT -1 ON CONVERSION ERROR) FROM DUAL", 0, { "-1" } },
            { "SELECT TO_NUMBER('12' DEFAULT -1 ON CONVERSION ERROR) FROM DUAL", 0, { "12" } },
            { "SELECT TO_NUMBER('1,234' DEFAULT 0 ON CONVERSION ERROR, '9G999') FROM DUAL", 0, { "1234" } },
            { "SELECT TO_NUMBER('abc') FROM DUAL", 1722 },
            { "SELECT TO_CHAR(TO_DATE('2024-02-30' DEFAULT '2024-01-01' ON CONVERSION ERROR, 'YYYY-MM-DD'), "
              "'YYYY-MM-DD') FROM DUAL",
                0, { "2024-01-01" } },
            { "SELECT CAST('x1' AS NUMBER DEFAULT 0 ON CONVERSION ERROR) FROM DUAL", 0, { "0" } },
            { "SELECT CAST('7.5' AS NUMBER(3,1) DEFAULT 0 ON CONVERSION ERROR) FROM DUAL", 0, { "7.5" } },
            { "SELECT TO_CHAR(CAST('31/12/2023' AS DATE DEFAULT '01/01/2000' ON CONVERSION ERROR, 'DD/MM/YYYY'), "
              "'YYYY-MM-DD') FROM DUAL",
                0, { "2023-12-31" } },
            { "SELECT TO_CHAR(CAST('bad' AS DATE DEFAULT '01/01/2000' ON CONVERSION ERROR, 'DD/MM/YYYY'), "
              "'YYYY-MM-DD') FROM DUAL",
                0, { "2000-01-01" } },
        });
}
