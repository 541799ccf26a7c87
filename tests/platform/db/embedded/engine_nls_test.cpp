#include "embeddedfixture.h"

#include <QScopeGuard>

using namespace platform::db;

class NlsTest : public EmbeddedTest
{
protected:
    static QString nlsParameter(Connection& c, const QString& name)
    {
        return value(c, QStringLiteral("SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = '%1'").arg(name));
    }
};

TEST_F(NlsTest, TerritoryAndLanguageResetTheParametersDerivedFromThem)
{
    auto c = logon("SCOTT", "tiger");
    const QString date = "DATE '1972-02-20'";
    exec(*c, "ALTER SESSION SET NLS_TERRITORY = america NLS_LANGUAGE = AMERICAN");
    EXPECT_EQ(nlsParameter(*c, "NLS_DATE_FORMAT"), "DD-MON-RR");
    EXPECT_EQ(nlsParameter(*c, "NLS_TERRITORY"), "AMERICA");
    EXPECT_EQ(nlsParameter(*c, "NLS_CURRENCY"), "$");
    EXPECT_EQ(nlsParameter(*c, "NLS_DATE_LANGUAGE"), "AMERICAN");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(TO_DATE('20-FEB-72'), 'YYYY-MM-DD') FROM DUAL"), "1972-02-20");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(" + date + ") FROM DUAL"), "20-FEB-72");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(" + date + ", 'Day Month DY') FROM DUAL"), "Sunday    February  SUN");

    exec(*c, "ALTER SESSION SET NLS_TERRITORY = JAPAN");
    EXPECT_EQ(nlsParameter(*c, "NLS_DATE_FORMAT"), "RR-MM-DD");
    EXPECT_EQ(nlsParameter(*c, "NLS_CURRENCY"), "￥");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(" + date + ") FROM DUAL"), "72-02-20");
    exec(*c, "ALTER SESSION SET NLS_LANGUAGE = JAPANESE");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(" + date + ", 'DAY MONTH DY fmMONTH') FROM DUAL"), "日曜日 2月  日 2月");
    EXPECT_EQ(
        value(*c, "SELECT TO_CHAR(TO_DATE('1972 12月 20', 'YYYY MON DD'), 'YYYY-MM-DD') FROM DUAL"), "1972-12-20");
    // A session set to an unknown territory or language keeps its settings.
    for (const char* set : { "NLS_TERRITORY = ATLANTIS", "NLS_LANGUAGE = KLINGON" })
        EXPECT_EQ(oraCode([&] { exec(*c, QStringLiteral("ALTER SESSION SET ") + set); }), 12705) << set;
    EXPECT_EQ(nlsParameter(*c, "NLS_TERRITORY"), "JAPAN");
}

TEST_F(NlsTest, ClientNlsLangSetsTheSessionAtLogon)
{
    const auto restore = qScopeGuard([] { qunsetenv("NLS_LANG"); });
    const QList<std::tuple<QString, QString, QString>> cases = {
        { "AMERICAN_AMERICA.AL32UTF8", "AMERICAN", "DD-MON-RR" },
        { "AMERICAN", "AMERICAN", "DD-MON-RR" },
        { "JAPANESE_JAPAN.JA16SJIS", "JAPANESE", "RR-MM-DD" },
        { ".AL32UTF8", "JAPANESE", "RR-MM-DD" },
    };
    for (const auto& [nlsLang, language, dateFormat] : cases) {
        qputenv("NLS_LANG", nlsLang.toUtf8());
        auto c = logon("SCOTT", "tiger");
        EXPECT_EQ(nlsParameter(*c, "NLS_LANGUAGE"), language) << nlsLang.toStdString();
        EXPECT_EQ(nlsParameter(*c, "NLS_DATE_FORMAT"), dateFormat) << nlsLang.toStdString();
    }
    qputenv("NLS_LANG", "AMERICAN_AMERICA");
    auto american = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*american, "SELECT COUNT(*) FROM EMP WHERE HIREDATE > '01-JAN-87'"), "2");
    qputenv("NLS_LANG", "AMERICAN_NOWHERE.AL32UTF8");
    EXPECT_EQ(oraCode([&] { logon("SCOTT", "tiger"); }), 12705);
}

TEST_F(NlsTest, NextDayFindsTheNamedWeekdayAfterTheDate)
{
    auto c = logon("SCOTT", "tiger");
    // 2024-03-05 is a Tuesday; the session's language is Japanese, whose names it reads besides English ones.
    const QList<QPair<QString, QString>> cases = {
        { "NEXT_DAY(DATE '2024-03-05', 'FRIDAY')", "2024-03-08 00:00:00" },
        { "NEXT_DAY(DATE '2024-03-05', 'tuesday')", "2024-03-12 00:00:00" },
        { "NEXT_DAY(DATE '2024-03-05', 'Mon')", "2024-03-11 00:00:00" },
        { "NEXT_DAY(DATE '2024-03-05', 'WEDNES')", "2024-03-06 00:00:00" },
        { "NEXT_DAY(TO_DATE('2024-03-30 13:05', 'YYYY-MM-DD HH24:MI'), 'SUN')", "2024-03-31 13:05:00" },
        { "NEXT_DAY(DATE '2024-03-05', '金曜日')", "2024-03-08 00:00:00" },
        { "NEXT_DAY(DATE '2024-03-05', '月')", "2024-03-11 00:00:00" },
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(
            value(*c, QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(call)), expected)
            << call.toStdString();
    EXPECT_EQ(value(*c, "SELECT NVL(TO_CHAR(NEXT_DAY(DATE '2024-03-05', NULL)), 'null') FROM DUAL"), "null");
    for (const char* day : { "MO", "XYZ" })
        EXPECT_EQ(
            oraCode([&] { value(*c, QStringLiteral("SELECT NEXT_DAY(DATE '2024-03-05', '%1') FROM DUAL").arg(day)); }),
            1846)
            << day;
}

TEST_F(NlsTest, EveryNlsDefaultFollowsTheTerritoryAndLanguage)
{
    auto c = logon("SCOTT", "tiger");
    const QString timestamp = "TO_CHAR(CAST(TO_DATE('2024-03-05 14:11:12', 'YYYY-MM-DD HH24:MI:SS') AS TIMESTAMP))";
    const QStringList parameters
        = { "NLS_DATE_FORMAT", "NLS_TIMESTAMP_FORMAT", "NLS_TIMESTAMP_TZ_FORMAT", "NLS_CURRENCY", "NLS_DUAL_CURRENCY",
              "NLS_ISO_CURRENCY", "NLS_NUMERIC_CHARACTERS", "NLS_DATE_LANGUAGE", "NLS_SORT", "NLS_CALENDAR" };
    const QList<std::tuple<QString, QStringList, QString>> settings = {
        { "NLS_TERRITORY = JAPAN NLS_LANGUAGE = JAPANESE",
            { "RR-MM-DD", "RR-MM-DD HH24:MI:SSXFF", "RR-MM-DD HH24:MI:SSXFF TZR", "￥", "￥", "JAPAN", ".,", "JAPANESE",
                "BINARY", "GREGORIAN" },
            "24-03-05 14:11:12.000000" },
        { "NLS_TERRITORY = AMERICA NLS_LANGUAGE = AMERICAN",
            { "DD-MON-RR", "DD-MON-RR HH.MI.SSXFF AM", "DD-MON-RR HH.MI.SSXFF AM TZR", "$", "$", "AMERICA", ".,",
                "AMERICAN", "BINARY", "GREGORIAN" },
            "05-MAR-24 02.11.12.000000 PM" },
    };
    for (const auto& [set, values, shown] : settings) {
        exec(*c, "ALTER SESSION SET " + set);
        for (qsizetype i = 0; i < parameters.size(); ++i)
            EXPECT_EQ(nlsParameter(*c, parameters[i]), values[i])
                << set.toStdString() << " " << parameters[i].toStdString();
        EXPECT_EQ(value(*c, "SELECT " + timestamp + " FROM DUAL"), shown) << set.toStdString();
        // The first day of the week is Sunday in both.
        EXPECT_EQ(value(*c, "SELECT TO_CHAR(DATE '2024-03-03', 'D') FROM DUAL"), "1") << set.toStdString();
    }
}

TEST_F(NlsTest, NumericCharactersReachFormatModelsAndTextReadAsNumbers)
{
    auto c = logon("SCOTT", "tiger");
    const QString commaDecimal = "'NLS_NUMERIC_CHARACTERS = '',.'''";
    const QList<QPair<QString, QString>> withArgument = {
        { "TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS='',.''')", "1234.5" },
        { "TO_NUMBER('1 234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '', ''')", "1234.5" },
        { "TO_CHAR(1234.5, '9G999D99', " + commaDecimal + ")", " 1.234,50" },
        { "TO_CHAR(1234.5, 'FM9G999D99', " + commaDecimal + ")", "1.234,5" },
        // a comma and a period in the model are written as they are
        { "TO_CHAR(1234.5, '9,999.99', " + commaDecimal + ")", " 1,234.50" },
        { "TO_CHAR(1234.5, '9G999D99')", " 1,234.50" },
    };
    for (const auto& [call, expected] : withArgument)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    // the argument's characters that are none
    for (const char* nls : { "NLS_NUMERIC_CHARACTERS = ''..''", "NLS_NUMERIC_CHARACTERS = ''1.''",
             "NLS_NUMERIC_CHARACTERS = ''.''", "NLS_NUMERIC_CHRS = ''.,''" })
        EXPECT_EQ(
            oraCode([&] { value(*c, QStringLiteral("SELECT TO_NUMBER('1', '9', '%1') FROM DUAL").arg(nls)); }), 12702)
            << nls;

    exec(*c, "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
    EXPECT_EQ(nlsParameter(*c, "NLS_NUMERIC_CHARACTERS"), ",.");
    exec(*c, "CREATE TABLE PRICES (ID NUMBER, PRICE NUMBER)");
    exec(*c, "INSERT INTO PRICES VALUES (1, '1,25')");
    const QList<QPair<QString, QString>> inSession = {
        { "TO_CHAR(4000, '9G999D99')", " 4.000,00" },
        { "TO_CHAR(1.5)", "1,5" },
        { "TO_CHAR(-0.25, 'TM')", "-,25" },
        { "TO_NUMBER('1,5')", "1.5" },
        { "'1,5' + 1", "2.5" },
        { "TO_NUMBER('1.234,5', '9G999D9')", "1234.5" },
        { "(SELECT PRICE FROM PRICES)", "1.25" },
        { "(SELECT COUNT(*) FROM PRICES WHERE PRICE = '1,25')", "1" },
        { "1.5 || ' kg'", "1,5 kg" },
        // the argument names the characters of its own call
        { "TO_CHAR(1.5, '9D9', 'NLS_NUMERIC_CHARACTERS = ''.,''')", " 1.5" },
    };
    for (const auto& [call, expected] : inSession)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    // The period is no decimal character now.
    for (const char* read : { "TO_NUMBER('1.5')", "'1.5' + 1", "TO_NUMBER('1,5', '9.9')" })
        EXPECT_EQ(oraCode([&] { value(*c, QStringLiteral("SELECT %1 FROM DUAL").arg(read)); }), 1722) << read;
    for (const char* characters : { "'..'", "',5'", "'+.'", "'.'", "'.,;'" })
        EXPECT_EQ(
            oraCode([&] { exec(*c, QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = %1").arg(characters)); }),
            12705)
            << characters;
    EXPECT_EQ(nlsParameter(*c, "NLS_NUMERIC_CHARACTERS"), ",.");

    // Another session reads text with its own decimal character.
    auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*other, "SELECT TO_NUMBER('1.5') FROM DUAL"), "1.5");
    exec(*c, "ALTER SESSION SET NLS_TERRITORY = AMERICA");
    EXPECT_EQ(value(*c, "SELECT TO_NUMBER('1.5') + 1 FROM DUAL"), "2.5");
}

TEST_F(NlsTest, CurrencySymbolsFollowTheSessionAndTheArgument)
{
    auto c = logon("SCOTT", "tiger");
    const QList<QPair<QString, QString>> japan = {
        { "TO_CHAR(1234, 'FML9999')", "￥1234" },
        { "TO_CHAR(1234, 'FMC9999')", "JPY1234" },
        { "TO_CHAR(-10000, 'L99G999D99MI', 'NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''AusDollars'' ')",
            "AusDollars10.000,00-" },
        { "TO_CHAR(1234, 'FMC9999', 'NLS_ISO_CURRENCY = AMERICA')", "USD1234" },
        { "TO_CHAR(1234, 'FM9999C', 'NLS_ISO_CURRENCY = ''JAPAN''')", "1234JPY" },
        { "TO_NUMBER('€1.234,50', 'L9G999D99', 'NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''€''')", "1234.5" },
    };
    for (const auto& [call, expected] : japan)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT TO_CHAR(1, 'C9', 'NLS_ISO_CURRENCY = ATLANTIS') FROM DUAL"); }), 12702);

    exec(*c, "ALTER SESSION SET NLS_TERRITORY = AMERICA");
    EXPECT_EQ(nlsParameter(*c, "NLS_ISO_CURRENCY"), "AMERICA");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(-10000, 'L99G999D99MI') FROM DUAL"), "         $10,000.00-");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(12, 'FMC99') || TO_CHAR(12, 'FMU99') FROM DUAL"), "USD12$12");
    exec(*c, "ALTER SESSION SET NLS_CURRENCY = 'EUR' NLS_ISO_CURRENCY = JAPAN NLS_DUAL_CURRENCY = '€'");
    EXPECT_EQ(nlsParameter(*c, "NLS_CURRENCY"), "EUR");
    EXPECT_EQ(nlsParameter(*c, "NLS_ISO_CURRENCY"), "JAPAN");
    EXPECT_EQ(
        value(*c, "SELECT TO_CHAR(7, 'FML9') || '/' || TO_CHAR(7, 'FMC9') || '/' || TO_CHAR(7, 'FMU9') FROM DUAL"),
        "EUR7/JPY7/€7");
    EXPECT_EQ(value(*c, "SELECT TO_NUMBER('EUR7', 'L9') FROM DUAL"), "7");
    for (const char* set : { "NLS_ISO_CURRENCY = ATLANTIS", "NLS_CURRENCY = 'ELEVEN BYTES'" })
        EXPECT_EQ(oraCode([&] { exec(*c, QStringLiteral("ALTER SESSION SET ") + set); }), 12705) << set;
}

TEST_F(NlsTest, GermanAndFrenchDateNamesAreWrittenAndRead)
{
    auto c = logon("SCOTT", "tiger");
    const QString german = "'NLS_DATE_LANGUAGE = GERMAN'";
    const QString french = "'NLS_DATE_LANGUAGE = French'";
    // 2024-03-05 is a Tuesday.
    const QList<QPair<QString, QString>> written = {
        { "TO_CHAR(DATE '2024-03-05', 'Day DD Month YYYY', " + german + ")", "Dienstag   05 März      2024" },
        { "TO_CHAR(DATE '2024-03-05', 'fmDay, DD. Month YYYY', " + german + ")", "Dienstag, 5. März 2024" },
        { "TO_CHAR(DATE '2024-03-05', 'DY MON', " + german + ")", "DI MRZ" },
        { "TO_CHAR(DATE '2024-12-19', 'DAY', " + german + ")", "DONNERSTAG" },
        { "TO_CHAR(DATE '2024-03-05', 'fmDay DD Month YYYY', " + french + ")", "Mardi 5 Mars 2024" },
        { "TO_CHAR(DATE '2024-03-05', 'DY DD MON YYYY', " + french + ")", "MAR. 05 MARS  2024" },
        { "TO_CHAR(DATE '2024-02-05', 'Mon/month/', " + french + ")", "Févr./février  /" },
        { "TO_CHAR(DATE '2024-12-25', 'fmDAY MONTH', " + french + ")", "MERCREDI DÉCEMBRE" },
        { "TO_CHAR(TO_DATE('5 März 2024', 'DD Month YYYY', " + german + "), 'YYYY-MM-DD')", "2024-03-05" },
        { "TO_CHAR(TO_DATE('05-okt-2024', 'DD-MON-YYYY', " + german + "), 'YYYY-MM-DD')", "2024-10-05" },
        { "TO_CHAR(TO_DATE('05-FÉVR.-2024', 'DD-MON-YYYY', " + french + "), 'YYYY-MM-DD')", "2024-02-05" },
        { "TO_CHAR(TO_DATE('mardi 5 août 2024', 'Day DD Month YYYY', " + french + "), 'YYYY-MM-DD')", "2024-08-05" },
    };
    for (const auto& [call, expected] : written)
        EXPECT_EQ(value(*c, "SELECT " + call + " FROM DUAL"), expected) << call.toStdString();
    EXPECT_EQ(
        oraCode([&] { value(*c, "SELECT TO_DATE('5 Mrz. 2024', 'DD MON YYYY', " + french + ") FROM DUAL"); }), 1843);

    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = FRENCH");
    EXPECT_EQ(nlsParameter(*c, "NLS_DATE_LANGUAGE"), "FRENCH");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(DATE '2024-08-15', 'fmDay DD month') FROM DUAL"), "Jeudi 15 août");
    EXPECT_EQ(
        value(*c, "SELECT TO_CHAR(NEXT_DAY(DATE '2024-03-05', 'VENDREDI'), 'YYYY-MM-DD') FROM DUAL"), "2024-03-08");
    EXPECT_EQ(
        value(*c, "SELECT TO_CHAR(TO_DATE('1 juil. 2024', 'DD MON YYYY'), 'YYYY-MM-DD') FROM DUAL"), "2024-07-01");
    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = GERMAN");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(DATE '2024-03-03', 'fmDay') FROM DUAL"), "Sonntag");
}
