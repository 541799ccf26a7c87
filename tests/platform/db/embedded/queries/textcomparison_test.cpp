#include "statementcases.h"

using namespace platform::db;

// Fixed-length texts (CHAR values and text literals) compare as if the shorter had blanks added up to the longer's
// length; a VARCHAR2 value compares as it is. KL_CODES holds a CHAR(5) key, a CHAR(3) and a VARCHAR2(5) column.
class TextComparisonTest : public StatementCasesTest
{
protected:
    std::unique_ptr<Connection> codes()
    {
        auto c = logon("SCOTT", "tiger");
        exec(*c, "CREATE TABLE KL_CODES (C CHAR(5) PRIMARY KEY, S CHAR(3), V VARCHAR2(5))");
        exec(*c, "INSERT INTO KL_CODES VALUES ('ab', 'ab', 'ab')");
        exec(*c, "INSERT INTO KL_CODES VALUES ('cd', 'xy', 'cd   ')");
        return c;
    }
};

TEST_F(TextComparisonTest, CharValuesAndLiteralsCompareBlankPadded)
{
    auto c = codes();
    expectCases(*c,
        {
            { "SELECT 'yes' FROM DUAL WHERE 'abc' = 'abc  '", 0, { "yes" } },
            { "SELECT 'yes' FROM DUAL WHERE 'abc  ' <= 'abc' AND 'abc' >= 'abc  ' AND NOT 'a ' > 'a'", 0, { "yes" } },
            { "SELECT 'yes' FROM DUAL WHERE 'abc' <> 'abc '", 0, {} },
            { "SELECT V FROM KL_CODES WHERE C = 'ab'", 0, { "ab" } },
            { "SELECT V FROM KL_CODES WHERE 'ab        ' = C", 0, { "ab" } },
            { "SELECT V FROM KL_CODES WHERE C < 'ab '", 0, {} },
            { "SELECT V FROM KL_CODES WHERE C = 'ab    x'", 0, {} },
            { "SELECT V FROM KL_CODES WHERE S = C", 0, { "ab" } },
            { "SELECT A.V FROM KL_CODES A JOIN KL_CODES B ON B.S = A.C ORDER BY 1", 0, { "ab" } },
            { "SELECT V FROM KL_CODES WHERE C IN ('zz', 'cd') ORDER BY 1", 0, { "cd   " } },
            { "SELECT V FROM KL_CODES WHERE S NOT IN ('ab ', 'zz')", 0, { "cd   " } },
            { "SELECT DECODE(C, 'ab', 'first', 'cd ', 'second', 'none') FROM KL_CODES ORDER BY C", 0,
                { "first", "second" } },
            { "SELECT CASE S WHEN 'xy    ' THEN 'hit' ELSE 'miss' END FROM KL_CODES ORDER BY C", 0, { "miss", "hit" } },
            { "SELECT COUNT(*) FROM (SELECT 'ab' K FROM DUAL) WHERE K = 'ab   '", 0, { "1" } },
            // the key is one value whatever blanks the text ends with
            { "INSERT INTO KL_CODES (C) VALUES ('ab ')", 1 },
            { "UPDATE KL_CODES SET S = 'ok' WHERE C = 'cd'", 0 },
            { "SELECT S FROM KL_CODES WHERE C = 'cd'", 0, { "ok " } },
        });
}

TEST_F(TextComparisonTest, VarcharValuesCompareAsTheyAre)
{
    auto c = codes();
    expectCases(*c,
        {
            { "SELECT C FROM KL_CODES WHERE V = 'ab '", 0, {} },
            { "SELECT C FROM KL_CODES WHERE V = 'cd'", 0, {} },
            { "SELECT C FROM KL_CODES WHERE C = V", 0, { "cd   " } },
            { "SELECT C FROM KL_CODES WHERE V IN ('ab ', 'cd')", 0, {} },
            { "SELECT 'yes' FROM DUAL WHERE CAST('ab' AS VARCHAR2(5)) = 'ab '", 0, {} },
        });
}

TEST_F(TextComparisonTest, PlsqlCharVariablesCompareBlankPadded)
{
    auto c = codes();
    exec(*c, "CREATE TABLE KL_OUT (K VARCHAR2(20), R VARCHAR2(5))");
    exec(*c,
        "DECLARE\n"
        "  pc CHAR(5) := 'ab';\n  ps CHAR(3) := 'ab';\n  pv VARCHAR2(5) := 'ab';\n  n NUMBER;\n"
        "  PROCEDURE put(k VARCHAR2, b BOOLEAN) IS\n    r VARCHAR2(5) := CASE WHEN b THEN 'true' ELSE 'false' END;\n"
        "  BEGIN\n    INSERT INTO KL_OUT VALUES (k, r);\n  END;\n"
        "BEGIN\n"
        "  put('c = literal', pc = 'ab');\n  put('c = s', pc = ps);\n  put('c = v', pc = pv);\n"
        "  put('v = literal', pv = 'ab ');\n  put('literals', 'ab' = 'ab  ');\n  put('c in', pc IN ('x', 'ab'));\n"
        "  put('v in', pv IN ('x', 'ab '));\n  put('c > literal', pc > 'ab ');\n"
        "  SELECT COUNT(*) INTO n FROM KL_CODES WHERE C = pc;\n  put('sql c', n = 1);\n"
        "  SELECT COUNT(*) INTO n FROM KL_CODES WHERE C = pv;\n  put('sql v', n = 0);\n"
        "END;");
    EXPECT_EQ(rows(*c, "SELECT K || '=' || R FROM KL_OUT ORDER BY K"),
        (QList<QStringList> { { "c = literal=true" }, { "c = s=true" }, { "c = v=false" }, { "c > literal=false" },
            { "c in=true" }, { "literals=true" }, { "sql c=true" }, { "sql v=true" }, { "v = literal=false" },
            { "v in=false" } }));
}
