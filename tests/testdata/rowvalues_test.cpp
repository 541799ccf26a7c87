// The statements and the values of every rule, drawn from seeded random numbers.
#include "platform/db/exactnumber.h"
#include "testdata/randomsource.h"
#include "testdata/rowvalues.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TColParams rule(const QString& type, int length, TSetType setType, int scale = 0)
{
    TColParams c;
    c.ColumnName = QStringLiteral("C");
    c.DataType = type;
    c.Length = length;
    c.Scale = scale;
    c.SetType = setType;
    return c;
}

// Draws the values of one rule for rows 0 to count - 1.
QList<QVariant> draw(const TColParams& column, int count, TRowSettings settings = {}, quint64 seed = 7)
{
    const QList<TColParams> rules { column };
    const TGenStatement statement = BuildInsertText(rules, QStringLiteral("T"));
    TRandomSource random(seed);
    TRowGenerator generator(rules, statement, std::move(settings), random, nullptr);
    QList<QVariant> values;
    for (int row = 0; row < count; ++row)
        values << generator.Row(row).at(0);
    return values;
}

QStringList texts(const QList<QVariant>& values)
{
    QStringList list;
    for (const QVariant& value : values)
        list << value.toString();
    return list;
}

TEST(RowValues, StatementsBindGeneratedValuesAndCarryFixedExpressions)
{
    QList<TColParams> rules { rule("NUMBER", 4, stSeqNum), rule("VARCHAR2", 10, stRandStr), rule("DATE", 7, stNone),
        rule("VARCHAR2", 9, stNone), rule("DATE", 7, stVar), rule("VARCHAR2", 9, stVar) };
    const QStringList names { "EMPNO", "ENAME", "HIREDATE", "JOB", "MADE", "NOTE" };
    for (int i = 0; i < rules.size(); ++i)
        rules[i].ColumnName = names[i];
    rules[4].Variable = { "SYSDATE" };
    rules[5].Variable = { "'it''s'" };
    const TGenStatement insert = BuildInsertText(rules, QuotedTarget("SCOTT", "EMP"));
    EXPECT_EQ(insert.Text,
        "INSERT INTO \"SCOTT\".\"EMP\"(\"EMPNO\", \"ENAME\", \"MADE\", \"NOTE\") VALUES (:COL0, :COL1, SYSDATE, "
        ":COL5)");
    EXPECT_EQ(insert.BoundColumns, (QList<int> { 0, 1, 5 }));
    TRandomSource random(1);
    TRowGenerator generator(rules, insert, {}, random, nullptr);
    EXPECT_EQ(generator.Row(0).at(2).toString(), "it's") << "a typed literal is bound, not spliced";

    const TGenStatement update = BuildUpdateText(rules, { "EMPNO" }, QStringLiteral("\"A\"\"B\""));
    EXPECT_EQ(update.Text, "UPDATE \"A\"\"B\" SET \"ENAME\" = :COL1, \"MADE\" = SYSDATE, \"NOTE\" = :COL5");
    EXPECT_EQ(update.BoundColumns, (QList<int> { 1, 5 }));
}

TEST(RowValues, Sequences)
{
    TColParams numbers = rule("NUMBER", 0, stSeqNum);
    numbers.NumFrom = 1000;
    numbers.Marume = 10;
    EXPECT_EQ(texts(draw(numbers, 3)), (QStringList { "1000", "1010", "1020" }));

    TColParams filled = rule("CHAR", 5, stSeqNum);
    filled.NumFrom = 1;
    filled.Marume = 1;
    filled.StrFull = true;
    EXPECT_EQ(texts(draw(filled, 1)), QStringList { "00001" });
    filled.NumFrom = 123456;
    EXPECT_EQ(texts(draw(filled, 1)), QStringList { "123456" }) << "too long for zeros: unchanged";

    TColParams prefixed = rule("VARCHAR2", 10, stSeqNum);
    prefixed.NumFrom = 1;
    prefixed.Marume = 1;
    prefixed.StrFull = true;
    prefixed.FlgPrefix = true;
    prefixed.StrPrefix = "A-";
    TRowSettings settings;
    settings.PrefixBytes.insert(0, 2);
    EXPECT_EQ(draw(prefixed, 12, settings).at(11).toString(), "A-00000012");
    EXPECT_EQ(draw(prefixed, 1, settings).at(0).toString(), "A-00000001");

    TColParams days = rule("DATE", 7, stSeqDate);
    days.DateFrom = QDateTime(QDate(2026, 12, 31), QTime(15, 30));
    // the wall-clock day the column receives, whatever the machine's time zone
    EXPECT_EQ(draw(days, 2).at(1).toDateTime(), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(RowValues, RandomNumbersStayInTheirRange)
{
    struct Case
    {
        const char* what;
        TColParams column;
        double low;
        double high; // exclusive
        int decimals;
    };
    const auto ranged = [](TColParams c, double from, double to, double unit = 0) {
        c.NumFrom = from;
        c.NumTo = to;
        c.Marume = unit;
        return c;
    };
    const QList<Case> cases {
        { "NUMBER(5,2) from 10 to 20", ranged(rule("NUMBER", 5, stRandNum, 2), 10, 20), 10, 20, 2 },
        { "NUMBER(5) from 10 to 20 gives whole numbers", ranged(rule("NUMBER", 5, stRandNum), 10, 20), 10, 20, 0 },
        { "NUMBER without bounds", ranged(rule("NUMBER", 0, stRandNum), 0, 0), 0, 2147483647, 4 },
        { "NUMBER(3) without bounds", ranged(rule("NUMBER", 3, stRandNum), 0, 0), 0, 1000, 0 },
        { "halves up to 100", ranged(rule("NUMBER", 5, stRandNum, 2), 0, 100, 0.5), 0, 100, 1 },
        { "rounding with a lower bound", ranged(rule("NUMBER", 5, stRandNum, 2), 3, 100, 0.5), 3, 100, 1 },
        { "reversed bounds", ranged(rule("NUMBER", 5, stRandNum), 50, 10), 50, 50.5, 0 },
    };
    for (const Case& c : cases) {
        bool sawDecimals = false;
        for (const QString& text : texts(draw(c.column, 400))) {
            const double value = text.toDouble();
            EXPECT_GE(value, c.low) << c.what << " " << text.toStdString();
            EXPECT_LT(value, c.high) << c.what << " " << text.toStdString();
            const qsizetype point = text.indexOf(u'.');
            const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
            EXPECT_LE(decimals, c.decimals) << c.what << " " << text.toStdString();
            sawDecimals = sawDecimals || decimals > 0;
            if (c.column.Marume == 0.5)
                EXPECT_EQ(std::fmod((value - c.low) * 2, 1.0), 0.0) << c.what << " " << text.toStdString();
        }
        EXPECT_EQ(sawDecimals, c.decimals > 0) << c.what;
    }
}

// A number column is given the exact number in the data layer's forms: whole numbers as integers, decimals of up
// to 15 digits as the double whose shortest text they are, longer ones as their text; other columns get the text.
TEST(RowValues, NumberColumnsGetTheNumbersTheirTextsReadAs)
{
    TColParams amounts = rule("NUMBER", 9, stRandNum, 2);
    amounts.NumFrom = 1000;
    amounts.NumTo = 9999999;
    int decimals = 0;
    for (const QVariant& value : draw(amounts, 500)) {
        if (value.typeId() == QMetaType::LongLong)
            continue;
        ASSERT_EQ(value.typeId(), QMetaType::Double);
        const double number = value.toDouble();
        const QString text = GeneralNumberText(number);
        EXPECT_EQ(text.toDouble(), number) << text.toStdString();
        EXPECT_LE(text.size() - text.indexOf(u'.') - 1, 2) << text.toStdString();
        ++decimals;
    }
    EXPECT_GT(decimals, 400);

    TColParams ids = rule("NUMBER", 10, stSeqNum);
    ids.NumFrom = 999999999;
    ids.Marume = 1;
    EXPECT_EQ(draw(ids, 2), (QList<QVariant> { qint64(999999999), qint64(1000000000) }));
    TColParams halves = rule("NUMBER", 0, stSeqNum);
    halves.NumFrom = 1;
    halves.Marume = 0.5;
    EXPECT_EQ(draw(halves, 2), (QList<QVariant> { qint64(1), 1.5 }));
    TColParams codes = rule("VARCHAR2", 10, stSeqNum);
    codes.NumFrom = 7;
    codes.Marume = 1;
    EXPECT_EQ(draw(codes, 1), QList<QVariant> { QStringLiteral("7") });
    TColParams negative = rule("NUMBER", 6, stRandNum, 2);
    negative.NumFrom = -10;
    negative.NumTo = 10;
    for (const QVariant& value : draw(negative, 50)) {
        const QString text = platform::db::numberText(value);
        EXPECT_TRUE(value.toDouble() >= -10 && value.toDouble() < 10) << text.toStdString();
        EXPECT_TRUE(!text.contains(u'.') || text.size() - text.indexOf(u'.') - 1 <= 2) << text.toStdString();
    }
    TColParams wide = rule("NUMBER", 38, stRandNum);
    int longer = 0;
    for (const QVariant& value : draw(wide, 100)) {
        ASSERT_EQ(value.typeId(), QMetaType::LongLong);
        longer += value.toLongLong() >= 1'000'000'000'000'000 ? 1 : 0;
    }
    EXPECT_GT(longer, 50) << "NUMBER(38) values have up to 18 digits";
}

TEST(RowValues, RandomTextKinds)
{
    struct Case
    {
        const char* what;
        TColParams column;
        bool sjis;
        QString pattern;
    };
    const auto kind = [](TColParams c, int type, bool full = false) {
        c.StrType = type;
        c.StrFull = full;
        return c;
    };
    TColParams charSemantics = rule("VARCHAR2", 10, stRandStr);
    charSemantics.CharUsed = true;
    const QString wide = QStringLiteral(
        "[０-９あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわアイウエオカキクケコサシスセソタチツ"
        "テトナニヌネノハマヤラワ\u3000]");
    const QList<Case> cases {
        { "letters", kind(rule("VARCHAR2", 6, stRandStr), strAlpha), false, "[A-Z]{1,6}" },
        { "digits in full", kind(rule("CHAR", 6, stRandStr), strDigits, true), false, "[0-9]{6}" },
        { "letters and digits", kind(rule("VARCHAR2", 6, stRandStr), strAlnum), false, "[0-9A-Z]{1,6}" },
        { "wide in 10 bytes of UTF-8", kind(rule("VARCHAR2", 10, stRandStr), strWide), false, wide + "{1,3}" },
        { "wide in 10 bytes of Shift-JIS", kind(rule("VARCHAR2", 10, stRandStr), strWide), true, wide + "{1,5}" },
        { "wide in 10 characters", kind(charSemantics, strWide), false, wide + "{1,10}" },
        { "full URL in 30", kind(rule("VARCHAR2", 30, stRandStr), strUrl, true), false,
            "www\\.[a-z]{20}(\\.com|\\.co\\.jp|\\.ne\\.jp|\\.ac\\.jp|\\.jp|\\.net)" },
        { "mail", kind(rule("VARCHAR2", 30, stRandStr), strMail), false,
            "[a-z]{2,}@[a-z]+(\\.com|\\.co\\.jp|\\.ne\\.jp|\\.ac\\.jp|\\.jp|\\.net)" },
        { "phone", kind(rule("VARCHAR2", 12, stRandStr), strPhone), false,
            "0[346]-\\d{4}-\\d{4}|0\\d{2}-\\d{3}-\\d{4}|0\\d{3}-\\d{2}-\\d{4}" },
        { "postal", kind(rule("CHAR", 8, stRandStr), strPostal), false, "\\d{3}-\\d{4}" },
    };
    for (const Case& c : cases) {
        TRowSettings settings;
        settings.IsSJIS = c.sjis;
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(c.pattern));
        for (const QString& text : texts(draw(c.column, 200, settings))) {
            EXPECT_TRUE(pattern.match(text).hasMatch()) << c.what << ": " << text.toStdString();
            EXPECT_LE(text.size(), c.column.StrType == strWide && c.column.CharUsed ? 20 : c.column.Length) << c.what;
        }
    }
    // The address repeats the letter beside "@" on both sides.
    for (const QString& text : texts(draw(kind(rule("VARCHAR2", 30, stRandStr), strMail), 50))) {
        const qsizetype at = text.indexOf(u'@');
        EXPECT_EQ(text[at - 1], text[at + 1]) << text.toStdString();
    }
}

TEST(RowValues, DatesListsTemplatesAndNulls)
{
    TColParams dates = rule("DATE", 7, stRandDate);
    dates.DateFrom = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    dates.DateTo = QDateTime(QDate(2026, 1, 4), QTime(0, 0));
    bool sawTime = false;
    for (const QVariant& value : draw(dates, 100)) {
        const QDateTime day = value.toDateTime();
        EXPECT_GE(day.date(), QDate(2026, 1, 1));
        EXPECT_LT(day.date(), QDate(2026, 1, 4)) << "the last day is not produced";
        sawTime = sawTime || day.time() != QTime(0, 0);
    }
    EXPECT_TRUE(sawTime);
    dates.DateType = 1;
    for (const QVariant& value : draw(dates, 20))
        EXPECT_EQ(value.toDateTime().time(), QTime(0, 0));

    TColParams list = rule("VARCHAR2", 5, stIn);
    list.Variable = { "A", "B" };
    const QStringList chosen = texts(draw(list, 30));
    for (const QString& value : chosen)
        EXPECT_TRUE(value == "A" || value == "B") << value.toStdString();
    EXPECT_TRUE(chosen.contains("A") && chosen.contains("B"));
    list.Variable.clear();
    EXPECT_EQ(draw(list, 1).at(0).toString(), QString());

    TColParams names = rule("VARCHAR2", 6, stTemplate);
    names.Template2 = { "ICHIRO" };
    names.TemplateSep = " ";
    EXPECT_EQ(draw(names, 1).at(0).toString(), "ICHIRO") << "no separator without a first part";
    names.Template1 = { "SUZUKI" };
    EXPECT_EQ(draw(names, 1).at(0).toString(), "SUZUKI") << "cut to the column's length";

    TColParams always = rule("DATE", 7, stRandDate);
    always.NullPar = 100;
    for (const QVariant& value : draw(always, 10)) {
        EXPECT_TRUE(value.isNull());
        EXPECT_EQ(value.metaType(), QMetaType::fromType<QDateTime>()) << "a typed NULL date";
    }
    TColParams never = rule("VARCHAR2", 5, stRandStr);
    for (const QVariant& value : draw(never, 50))
        EXPECT_FALSE(value.toString().isEmpty());
    TColParams fixed = rule("VARCHAR2", 5, stVar);
    fixed.Variable = { "'X'" };
    fixed.NullPar = 100;
    EXPECT_EQ(texts(draw(fixed, 3)), (QStringList { "X", "X", "X" })) << "a fixed value is never NULL";
}

TEST(RowValues, TheSameSeedGivesTheSameRows)
{
    TColParams text = rule("VARCHAR2", 20, stRandStr);
    text.NullPar = 20;
    EXPECT_EQ(draw(text, 50, {}, 42), draw(text, 50, {}, 42));
    EXPECT_NE(draw(text, 50, {}, 42), draw(text, 50, {}, 43));
}

TEST(RowValues, LinkQueriesShareOneSelectPerTable)
{
    QList<TColParams> rules { rule("NUMBER", 2, stLink), rule("VARCHAR2", 5, stRandStr), rule("VARCHAR2", 14, stLink),
        rule("VARCHAR2", 14, stLink) };
    rules[0].LinkOwner = "SCOTT";
    rules[0].LinkTable = "DEPT";
    rules[0].LinkColumn = "DEPTNO";
    rules[2].LinkOwner = " SCOTT ";
    rules[2].LinkTable = "DEPT";
    rules[2].LinkColumn = "DNAME";
    rules[3].LinkTable = "odd name";
    rules[3].LinkColumn = "X";
    EXPECT_EQ(AssignLinkQueries(rules),
        (QStringList { "SELECT DEPTNO, DNAME FROM SCOTT.DEPT", "SELECT X FROM \"odd name\"" }));
    EXPECT_EQ(rules[2].LinkQueryTabPos, 0);
    EXPECT_EQ(rules[2].LinkQueryColPos, 1);
    EXPECT_EQ(rules[3].LinkQueryTabPos, 1);
}

TEST(RowValues, TemplatesAreReadAsUtf8Lines)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("names.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("鈴木\n佐藤\n").toUtf8());
    file.close();
    QList<TColParams> rules { rule("VARCHAR2", 10, stTemplate) };
    rules[0].TemplateName1 = "names";
    rules[0].TemplateName2 = "missing";
    rules[0].Template2 = { "kept" };
    LoadTemplates(rules, dir.path() + u'/');
    EXPECT_EQ(rules[0].Template1, (QStringList { "鈴木", "佐藤" }));
    EXPECT_EQ(rules[0].Template2, QStringList { "kept" }) << "an unreadable file is skipped";
}

} // namespace
