#include "embeddedfixture.h"

using namespace platform::db;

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
    const QList<QPair<QString, QString>> cases = {
        { "SELECT UNISTR('abc\\00e5\\00f1\\00f6') FROM DUAL", "abcåñö" },
        { "SELECT UNISTR('a\\\\b\\D83D\\DE00') FROM DUAL", "a\\b😀" },
        { "SELECT ASCIISTR('ABÄCDE') FROM DUAL", "AB\\00C4CDE" },
        { "SELECT ASCIISTR('a\\b😀') FROM DUAL", "a\\005Cb\\D83D\\DE00" },
        { "SELECT NVL(ASCIISTR(NULL), 'null') FROM DUAL", "null" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT UNISTR('x\\12') FROM DUAL"); }), 30186);
}
