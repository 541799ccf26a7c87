#include "workbench/fsqlbatch.h"

#include <gtest/gtest.h>

namespace {

TEST(PlainStatementTest, OnlyStatementsThatNeedNothingOfTheWindowArePlain)
{
    const struct
    {
        const char* text;
        bool plain;
    } cases[] = {
        { "INSERT INTO T VALUES (1, ':NOT A BIND');", true },
        { "REM first\nUPDATE T SET X = 1\nREM last", true },
        { "CREATE TABLE T (ID NUMBER)", true },
        { "CREATE OR REPLACE TRIGGER TR BEFORE INSERT ON T FOR EACH ROW BEGIN :NEW.ID := 1; END;", true },
        { "COMMIT", true },
        { "SELECT * FROM T FOR UPDATE", true },
        { "INSERT INTO T VALUES (:ID)", false },
        { "-- lead\nCREATE TABLE T AS SELECT * FROM S WHERE ID = :ID", false },
        { "SELECT * FROM T", false },
        { "WITH A AS (SELECT 1 X FROM DUAL) SELECT X FROM A", false },
        { "BEGIN NULL; END;", false },
        { "CALL P()", false },
        { "TRUNCATE TABLE T", false },
        { "REM nothing\n   ", false },
        { "", false },
    };
    for (const auto& c : cases) {
        TSqlStatement statement;
        statement.Lines = QString::fromUtf8(c.text).split(u'\n');
        EXPECT_EQ(IsPlainStatement(statement), c.plain) << c.text;
    }
}

} // namespace
