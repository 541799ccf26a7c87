#include "statementcases.h"

using namespace platform::db;

// UTL_RAW's functions over the bytes of RAW values and DBMS_LOB.COMPARE, called from SQL.
class RawAndLobTest : public StatementCasesTest
{
};

TEST_F(RawAndLobTest, RawFunctionsWorkOnBytesAndLobsCompare)
{
    auto c = logon("SCOTT", "tiger");
    expectCases(*c,
        {
            { "SELECT RAWTOHEX(UTL_RAW.SUBSTR('0102030405', 2, 3)), RAWTOHEX(UTL_RAW.SUBSTR('0102030405', -2)) FROM "
              "DUAL",
                0, { "020304|0405" } },
            { "SELECT RAWTOHEX(UTL_RAW.BIT_AND('0F0F', 'FF00')), RAWTOHEX(UTL_RAW.BIT_OR('0F', 'F0AA')), "
              "RAWTOHEX(UTL_RAW.BIT_XOR('FF', '0F')) FROM DUAL",
                0, { "0F00|FFAA|F0" } },
            { "SELECT RAWTOHEX(UTL_RAW.REVERSE('010203')) FROM DUAL", 0, { "030201" } },
            { "SELECT UTL_RAW.COMPARE('0102', '0102'), UTL_RAW.COMPARE('0102', '0103'), UTL_RAW.COMPARE('0102', "
              "'010200'), UTL_RAW.COMPARE('0102', '0102FF') FROM DUAL",
                0, { "0|2|0|3" } },
            { "SELECT RAWTOHEX(UTL_RAW.CAST_FROM_NUMBER(100)), UTL_RAW.CAST_TO_NUMBER('C202') FROM DUAL", 0,
                { "C202|100" } },
            { "SELECT RAWTOHEX(UTL_RAW.CAST_FROM_BINARY_INTEGER(258)), RAWTOHEX(UTL_RAW.CAST_FROM_BINARY_INTEGER(258, "
              "2)), UTL_RAW.CAST_TO_BINARY_INTEGER('00000102') FROM DUAL",
                0, { "00000102|02010000|258" } },
            { "SELECT DBMS_LOB.COMPARE(TO_CLOB('abc'), TO_CLOB('abc')), DBMS_LOB.COMPARE(TO_CLOB('abc'), "
              "TO_CLOB('abd')), DBMS_LOB.COMPARE(TO_CLOB('abd'), TO_CLOB('abc')), DBMS_LOB.COMPARE(TO_CLOB('abc'), "
              "TO_CLOB('abd'), 2), DBMS_LOB.COMPARE(TO_CLOB('xabc'), TO_CLOB('abc'), 3, 2, 1) FROM DUAL",
                0, { "0|-1|1|0|0" } },
        });
}
