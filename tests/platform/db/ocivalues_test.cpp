/*
 * Checks the conversions between Oracle's binary forms and Qt values without a client or a
 * session. Numbers and dates are decoded from bytes and encoded back, parameters are turned into a
 * WireValue with its type code and data, and described columns are mapped to field types. Most
 * tests run a table of cases, and the encoding tests feed their bytes to the decoders, so the two
 * directions check each other.
 */
#include "platform/db/oci/ocivalues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace platform::db;
using namespace platform::db::oci;

TEST(OciValues, NumbersDecodeFromTheirInternalForm)
{
    // A positive number starts with its power of 100 plus 193, followed by base-100 digits plus 1.
    // C2 02 18 2E is power 1 with digits 1, 23 and 45: 100 + 23 + 0.45 = 123.45. A negative one
    // starts with 62 minus the power, stores 101 minus each digit and ends with 66: 3D 64 4E 38 66
    // gives the same digits with a minus. Zero is the single byte 80.
    const struct
    {
        std::vector<unsigned char> bytes;
        const char* text;
    } cases[] = {
        { { 0x80 }, "0" },
        { { 0xC1, 0x02 }, "1" },
        { { 0xC2, 0x02 }, "100" },
        { { 0xC2, 0x02, 0x18, 0x2E }, "123.45" },
        { { 0xC0, 0x33 }, "0.5" },
        { { 0xBF, 0x06 }, "0.0005" },
        { { 0xC4, 0x0D, 0x23, 0x39, 0x4F }, "12345678" },
        { { 0x3E, 0x64, 0x66 }, "-1" },
        { { 0x3D, 0x64, 0x4E, 0x38, 0x66 }, "-123.45" },
        { { 0x3F, 0x33, 0x66 }, "-0.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.bytes.data(), int(c.bytes.size())), c.text) << c.text;
}

// The result takes the simplest type that loses nothing: a 64-bit integer, then a double, then the
// text itself. A one followed by many zeros still fits a double exactly, but a row of nines as
// long would be rounded, so it stays text, as does 1234567890123456.1234 with its 20 digits.
TEST(OciValues, NumberTextKeepsEveryDigit)
{
    EXPECT_EQ(numberValue("12345678901").typeId(), QMetaType::LongLong);
    EXPECT_EQ(numberValue("12345678901").toLongLong(), 12345678901LL);
    EXPECT_EQ(numberValue("-123.45"), QVariant(-123.45));
    EXPECT_EQ(numberValue("10000000000000000000000").typeId(), QMetaType::Double);
    EXPECT_EQ(numberValue("99999999999999999999999"), QVariant("99999999999999999999999"));
    EXPECT_EQ(numberValue("1234567890123456.1234"), QVariant("1234567890123456.1234"));
    EXPECT_EQ(numberValue("-Infinity"), QVariant(-std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(numberValue("").isNull());
}

// Values bound in the server's decimal form decode to the same digits; beyond 40 digits they round.
TEST(OciValues, NumbersEncodeToTheirVariableForm)
{
    // The last three cases go past the limit. Further threes are dropped, a final six rounds up to
    // seven, and forty nines followed by .5 carry through every digit to a one with forty zeros.
    const struct
    {
        QVariant value;
        const char* text;
    } cases[] = {
        { qlonglong(0), "0" },
        { qlonglong(-1), "-1" },
        { 123.45, "123.45" },
        { -0.5, "-0.5" },
        { 0.0005, "0.0005" },
        { QStringLiteral("12345678901234567890123456789012345678"), "12345678901234567890123456789012345678" },
        { QStringLiteral("-1234567890123456.1234"), "-1234567890123456.1234" },
        { QStringLiteral("0.33333333333333333333333333333333333333333333"),
            "0.3333333333333333333333333333333333333333" },
        { QStringLiteral("9999999999999999999999999999999999999999.5"), "10000000000000000000000000000000000000000" },
        { QStringLiteral("-0.66666666666666666666666666666666666666666"),
            "-0.6666666666666666666666666666666666666667" },
    };
    for (const auto& c : cases) {
        const WireValue wire = wireValue(FieldType::Number, c.value);
        ASSERT_EQ(wire.type, SQLT_VNU) << c.text;
        // The first byte is the length of what follows, so the number itself starts one byte
        // later. At most 21 bytes hold the exponent and 20 base-100 digits, which is where the 40
        // decimal digits come from. A negative number of full length therefore has no room for its
        // end byte, and the decoder must do without it.
        const auto* bytes = reinterpret_cast<const unsigned char*>(wire.data.constData());
        ASSERT_LE(bytes[0], 21) << c.text;
        EXPECT_EQ(numberText(bytes + 1, bytes[0]), QString::fromLatin1(c.text));
    }
}

TEST(OciValues, DatesRoundTripThroughTheirSevenBytes)
{
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    const QByteArray bytes = dateBytes(when);
    ASSERT_EQ(bytes.size(), 7);
    // Century and year are stored plus 100, and hour, minute and second plus 1. So 78 7C is 120
    // and 124 for 2024, 02 1D is 29 February, and 18 3C 3B is 24, 60 and 59 for 23:59:58.
    EXPECT_EQ(bytes, QByteArray::fromHex("787c021d183c3b"));
    EXPECT_EQ(dateFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData())), when);
    // A year of another century, written out by hand: 77 C7 is 119 and 199, so 1999. The three
    // ones at the end are midnight.
    EXPECT_EQ(dateFromBytes(reinterpret_cast<const unsigned char*>("\x77\xC7\x0C\x1F\x01\x01\x01")),
        QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
}

TEST(OciValues, ParametersTakeTheWireFormOfTheirType)
{
    const QString japanese = QStringLiteral("日本語");
    WireValue wire = wireValue(FieldType::String, japanese);
    EXPECT_EQ(wire.type, SQLT_CHR);
    EXPECT_FALSE(wire.utf16);
    EXPECT_EQ(wire.data, japanese.toUtf8());

    wire = wireValue(FieldType::WideString, japanese);
    EXPECT_TRUE(wire.utf16);
    // Three characters of two bytes each in UTF-16.
    EXPECT_EQ(wire.data.size(), 6);

    // Text this long no longer goes as SQLT_CHR but in the LONG form; the byte case below changes
    // from SQLT_BIN to SQLT_LBI in the same way.
    wire = wireValue(FieldType::String, QString(40000, QLatin1Char('x')));
    EXPECT_EQ(wire.type, SQLT_LNG);

    wire = wireValue(FieldType::LargeInt, qint64(-42));
    ASSERT_EQ(wire.type, SQLT_INT);
    qint64 number = 0;
    // The data is a native 8-byte integer. It is copied out because a byte array's buffer can't
    // simply be read as a qint64.
    std::memcpy(&number, wire.data.constData(), sizeof number);
    EXPECT_EQ(number, -42);

    EXPECT_EQ(wireValue(FieldType::Float, 1.5).type, SQLT_VNU);
    // Infinity has no decimal digits to encode, so it goes as a native double.
    EXPECT_EQ(wireValue(FieldType::Float, std::numeric_limits<double>::infinity()).type, SQLT_FLT);
    EXPECT_EQ(wireValue(FieldType::Number, QStringLiteral("x1")).type, SQLT_CHR) << "the server refuses it";
    EXPECT_EQ(wireValue(FieldType::DateTime, QDateTime::currentDateTime()).type, SQLT_DAT);
    EXPECT_EQ(wireValue(FieldType::Bytes, QByteArray("\x01\x02", 2)).type, SQLT_BIN);
    EXPECT_EQ(wireValue(FieldType::Bytes, QByteArray(40000, 'b')).type, SQLT_LBI);

    EXPECT_EQ(wireValue(FieldType::Unknown, 7).type, SQLT_INT) << "untyped values go by their own type";
    EXPECT_TRUE(wireValue(FieldType::Unknown, QStringLiteral("x")).utf16);
    EXPECT_TRUE(wireValue(FieldType::String, QVariant()).isNull);
}

TEST(OciValues, DescribedColumnsGetTheLayersTypes)
{
    // Whole numbers are sorted by what surely fits: 9 digits fit 32 bits and 18 fit 64 bits, but
    // 19 digits may not, so they become Number. Scale -127 marks a number without a fixed scale:
    // with precision 0 it is a plain NUMBER, with a precision it is a FLOAT. The character set
    // form alone separates VARCHAR2 from NVARCHAR2.
    const struct
    {
        ub2 code;
        sb2 precision;
        sb1 scale;
        ub1 form;
        FieldType type;
        const char* name;
    } cases[] = {
        { SQLT_CHR, 0, 0, SQLCS_IMPLICIT, FieldType::String, "VARCHAR2" },
        { SQLT_CHR, 0, 0, SQLCS_NCHAR, FieldType::WideString, "NVARCHAR2" },
        { SQLT_AFC, 0, 0, SQLCS_IMPLICIT, FieldType::FixedChar, "CHAR" },
        { SQLT_AFC, 0, 0, SQLCS_NCHAR, FieldType::FixedWideChar, "NCHAR" },
        { SQLT_NUM, 9, 0, 0, FieldType::Integer, "NUMBER" },
        { SQLT_NUM, 18, 0, 0, FieldType::LargeInt, "NUMBER" },
        { SQLT_NUM, 19, 0, 0, FieldType::Number, "NUMBER" },
        { SQLT_NUM, 10, 2, 0, FieldType::Number, "NUMBER" },
        { SQLT_NUM, 0, -127, 0, FieldType::Number, "NUMBER" },
        { SQLT_NUM, 126, -127, 0, FieldType::Float, "FLOAT" },
        { SQLT_IBDOUBLE, 0, 0, 0, FieldType::Float, "BINARY_DOUBLE" },
        { SQLT_DAT, 0, 0, 0, FieldType::DateTime, "DATE" },
        { SQLT_TIMESTAMP_TZ, 0, 0, 0, FieldType::Timestamp, "TIMESTAMP WITH TIME ZONE" },
        { SQLT_INTERVAL_DS, 0, 0, 0, FieldType::Interval, "INTERVAL DAY TO SECOND" },
        { SQLT_LNG, 0, 0, 0, FieldType::LongString, "LONG" },
        { SQLT_LBI, 0, 0, 0, FieldType::LongBytes, "LONG RAW" },
        { SQLT_CLOB, 0, 0, SQLCS_NCHAR, FieldType::NClob, "NCLOB" },
        { SQLT_BLOB, 0, 0, 0, FieldType::Blob, "BLOB" },
        { SQLT_RDD, 0, 0, 0, FieldType::RowId, "ROWID" },
    };
    for (const auto& c : cases) {
        DescribedColumn described;
        described.dataType = c.code;
        described.precision = c.precision;
        described.scale = c.scale;
        described.charsetForm = c.form;
        const ColumnInfo info = columnInfo(described);
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.typeName, c.name);
    }

    // An object column has no field type of its own, so it is Unknown and keeps the name of its
    // type for display.
    DescribedColumn object;
    object.name = "SHAPE";
    object.dataType = SQLT_NTY;
    object.typeName = "SDO_GEOMETRY";
    EXPECT_EQ(columnInfo(object).type, FieldType::Unknown);
    EXPECT_EQ(columnInfo(object).typeName, "SDO_GEOMETRY");

    DescribedColumn text;
    text.dataType = SQLT_CHR;
    // 80 bytes for 20 characters: the length shown to users must be the one in characters.
    text.dataSize = 80;
    text.charSize = 20;
    EXPECT_EQ(columnInfo(text).charLength, 20);
}
