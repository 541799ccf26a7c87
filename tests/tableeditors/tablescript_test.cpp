#include "tableeditors/table/tablescript.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <limits>

using platform::db::FieldType;

TEST(TableScriptTest, WritesEveryValueAsALiteralThatCannotBecomeSQL)
{
    const struct
    {
        FieldType type;
        QVariant value;
        QString literal;
    } cases[] = {
        { FieldType::String, QVariant(), "null" },
        { FieldType::String, QString(""), "' '" },
        { FieldType::String, QString("O'Hara"), "'O''Hara'" },
        { FieldType::String, QString("a\n/\nDROP TABLE X"), "'a' || CHR(10) || '/' || CHR(10) || 'DROP TABLE X'" },
        { FieldType::FixedChar, QString("AB  "), "'AB  '" },
        { FieldType::Clob, QString("x\r\n"), "'x' || CHR(13) || CHR(10)" },
        { FieldType::Clob, QString(""), "EMPTY_CLOB()" },
        { FieldType::Unknown, QString("<a>'</a>"), "'<a>''</a>'" },
        { FieldType::Number, 1234567.125, "1234567.125" },
        { FieldType::Number, QString("12345678901234567890.5"), "12345678901234567890.5" },
        { FieldType::Number, 0.1, "0.1" },
        { FieldType::Number, QString("-12345678901234567890123456789012345678"),
            "-12345678901234567890123456789012345678" },
        { FieldType::Integer, 42, "42" },
        { FieldType::DateTime, QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7)),
            "to_date('2024-01-31 13:45:07', 'YYYY-MM-DD HH24:MI:SS')" },
        { FieldType::DateTime, QDateTime(QDate(2024, 1, 31), QTime(0, 0)), "to_date('2024-01-31', 'YYYY-MM-DD')" },
        { FieldType::Timestamp, QDateTime(QDate(2024, 1, 31), QTime(1, 2, 3, 45)),
            "to_timestamp('2024-01-31 01:02:03.045', 'YYYY-MM-DD HH24:MI:SS.FF')" },
        { FieldType::Bytes, QByteArray("\x01\xAB", 2), "HEXTORAW('01AB')" },
        { FieldType::Blob, QByteArray("x\0", 2), "HEXTORAW('7800')" },
        { FieldType::Blob, QByteArray(""), "EMPTY_BLOB()" },
        { FieldType::Float, std::numeric_limits<double>::quiet_NaN(), "BINARY_DOUBLE_NAN" },
        { FieldType::Float, -std::numeric_limits<double>::infinity(), "-BINARY_DOUBLE_INFINITY" },
        { FieldType::Float, std::numeric_limits<float>::infinity(), "BINARY_DOUBLE_INFINITY" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertValueLiteral(c.type, c.value), c.literal) << c.literal.toStdString();

    try {
        InsertValueLiteral(FieldType::Number, QString("1); DROP TABLE X; --"));
        ADD_FAILURE() << "a text that is no number is refused";
    } catch (const std::invalid_argument& refused) {
        EXPECT_EQ(QString::fromUtf8(refused.what()), "数値として出力できない値です: 1); DROP TABLE X; --");
    }
    const QString longText(2500, u'x');
    EXPECT_EQ(InsertValueLiteral(FieldType::Clob, longText),
        "TO_CLOB('" + QString(1000, u'x') + "') || TO_CLOB('" + QString(1000, u'x') + "') || TO_CLOB('"
            + QString(500, u'x') + "')");
    // A character outside the BMP on a piece's boundary stays whole in the next piece.
    const QString emoji = QString::fromUtf8("😀");
    EXPECT_EQ(InsertValueLiteral(FieldType::Clob, QString(999, u'x') + emoji + "y"),
        "TO_CLOB('" + QString(999, u'x') + "') || TO_CLOB('" + emoji + "y')");
}

TEST(TableScriptTest, TimestampsKeepTheirFractionAndZone)
{
    EXPECT_EQ(
        InsertSelectItem("\"AT\"", "TIMESTAMP(9) WITH TIME ZONE"), "TO_CHAR(\"AT\", 'YYYY-MM-DD HH24:MI:SS.FF9 TZR')");
    EXPECT_EQ(InsertSelectItem("\"AT\"", "TIMESTAMP(6) WITH LOCAL TIME ZONE"),
        "TO_CHAR(\"AT\", 'YYYY-MM-DD HH24:MI:SS.FF9 TZR')");
    EXPECT_EQ(InsertSelectItem("\"AT\"", "TIMESTAMP(3)"), "TO_CHAR(\"AT\", 'YYYY-MM-DD HH24:MI:SS.FF9')");
    EXPECT_EQ(InsertSelectItem("\"D\"", "DATE"), "\"D\"");
    EXPECT_EQ(TimestampTextLiteral("TIMESTAMP(9) WITH TIME ZONE", QString("2024-01-02 03:04:05.123456789 Asia/Tokyo")),
        "to_timestamp_tz('2024-01-02 03:04:05.123456789 Asia/Tokyo', 'YYYY-MM-DD HH24:MI:SS.FF9 TZR')");
    EXPECT_EQ(TimestampTextLiteral("TIMESTAMP(9)", QString("2024-01-02 03:04:05.000000001")),
        "to_timestamp('2024-01-02 03:04:05.000000001', 'YYYY-MM-DD HH24:MI:SS.FF9')");
    EXPECT_EQ(TimestampTextLiteral("TIMESTAMP(9)", QVariant()), "null");
}

TEST(TableScriptTest, BreaksLongStatementsAfterTheValueThatPassesSeventyCharacters)
{
    const QString head = "INSERT INTO EMP VALUES(";
    EXPECT_EQ(InsertStatementLines(head, { "1", "'A'" }), QStringList({ "INSERT INTO EMP VALUES(1,'A')", "/" }));
    const QString fifty(50, u'x');
    EXPECT_EQ(InsertStatementLines(head, { "'" + fifty + "'", "2", "3" }),
        QStringList({ "INSERT INTO EMP VALUES('" + fifty + "',", "2,3)", "/" }));
}

TEST(TableScriptTest, DataFilesStayBelowTheChosenFolder)
{
    EXPECT_EQ(TableDataFilePath("/out/", 1, false, false, "SCOTT", "EMP"), "/out/DATA/SCOTT/EMP.SQL");
    EXPECT_EQ(TableDataFilePath("/out", 1, false, true, "SCOTT", "EMP"), "/out/SCOTT/DATA/EMP.SQL");
    EXPECT_EQ(TableDataFilePath("/out", 2, true, false, "SCOTT", "EMP"), "/out/TABLE/_DATA.SQL");
    EXPECT_EQ(TableDataFilePath("/out", 2, true, true, "SCOTT", "EMP"), "/out/SCOTT/_DATA.SQL");
    EXPECT_EQ(TableDataFilePath("/out", 2, false, true, "SCOTT", "EMP"), "/out/_DATA.SQL");
    const QString hostile = TableDataFilePath("/out", 1, false, false, "..", "../../etc/passwd");
    EXPECT_TRUE(QDir::cleanPath(hostile).startsWith("/out/DATA/")) << hostile.toStdString();
    EXPECT_EQ(QDir::cleanPath(hostile).count(u'/'), 4) << hostile.toStdString();
}
