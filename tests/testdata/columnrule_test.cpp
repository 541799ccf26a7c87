// The rules a column is offered and given by default, their checks and list texts.
#include "testdata/columnrule.h"
#include "testdata/rulemessages.h"

#include <gtest/gtest.h>

namespace {

TColParams column(const QString& name, const QString& type, int length = 0, int scale = 0, bool notNull = false)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.Length = length;
    c.Scale = scale;
    c.NotNull = notNull;
    return c;
}

TEST(ColumnRule, OfferedRulesFollowTypeKeysNullabilityAndMode)
{
    TRuleContext context;
    context.Primary = { "ID" };
    const QList<TSetType> forKey { stSeqNum, stVar, stLink };
    EXPECT_EQ(OfferedRules(column("ID", "NUMBER", 4, 0, true), context), forKey);
    EXPECT_EQ(OfferedRules(column("V", "VIRTUAL"), context), QList<TSetType> { stNone });
    EXPECT_EQ(OfferedRules(column("D", "DATE"), context),
        (QList<TSetType> { stNone, stSeqDate, stVar, stRandDate, stIn, stTemplate, stLink }));
    EXPECT_EQ(OfferedRules(column("N", "NUMBER", 5, 2, true), context),
        (QList<TSetType> { stSeqNum, stVar, stRandNum, stIn, stTemplate, stLink }));
    context.MasterMode = true;
    EXPECT_EQ(OfferedRules(column("S", "VARCHAR2", 10), context),
        (QList<TSetType> { stNone, stSeqNum, stVar, stRandStr, stIn, stTemplate, stLink, stMaster }));
}

TEST(ColumnRule, DefaultRules)
{
    TRuleContext context;
    context.Primary = { "ID", "CODE" };
    const QDateTime now(QDate(2026, 12, 12), QTime(14, 5, 9));
    struct Case
    {
        TColParams column;
        TSetType rule;
    };
    TColParams withDefault = column("MADE", "DATE");
    withDefault.Default = "SYSDATE";
    const QList<Case> cases {
        { column("ID", "NUMBER", 4, 0, true), stSeqNum },
        { column("NAME", "VARCHAR2", 10, 0, true), stRandStr },
        { column("AMOUNT", "NUMBER", 7, 2, true), stRandNum },
        { column("BORN", "DATE", 7, 0, true), stRandDate },
        { column("NOTE", "VARCHAR2", 10), stRandStr },
        { column("SEEN", "DATE"), stNone },
        { withDefault, stVar },
    };
    for (Case c : cases) {
        SetDefaultRule(c.column, context, now);
        EXPECT_EQ(c.column.SetType, c.rule) << c.column.ColumnName.toStdString();
    }
    TColParams id = column("ID", "NUMBER", 4, 0, true);
    SetDefaultRule(id, context, now);
    EXPECT_EQ(id.NumFrom, 1);
    EXPECT_EQ(id.Marume, 1);
    EXPECT_FALSE(id.StrFull);
    TColParams code = column("CODE", "CHAR", 5, 0, true);
    SetDefaultRule(code, context, now);
    EXPECT_TRUE(code.StrFull) << "character keys are zero-filled";
    SetDefaultRule(withDefault, context, now);
    EXPECT_EQ(withDefault.Variable, QStringList { "SYSDATE" });

    context.MasterMode = true;
    context.Foreign1 = { "DEPTNO" };
    context.Foreign2 = { "DNO" };
    context.MasterColumns = { "DNO", "LOC" };
    TColParams foreign = column("DEPTNO", "NUMBER", 2);
    SetDefaultRule(foreign, context, now);
    EXPECT_EQ(foreign.SetType, stMaster);
    EXPECT_EQ(foreign.LinkColumn, "DNO");
    TColParams sameName = column("LOC", "VARCHAR2", 13);
    SetDefaultRule(sameName, context, now);
    EXPECT_EQ(sameName.LinkColumn, "LOC");
}

TEST(ColumnRule, Checks)
{
    struct Case
    {
        const char* what;
        TColParams rule;
        QString message;
    };
    const auto with = [](TColParams c, TSetType type, auto&& change) {
        c.SetType = type;
        change(c);
        return c;
    };
    const TColParams number52 = column("N", "NUMBER", 5, 2);
    const TColParams text10 = column("S", "VARCHAR2", 10);
    const QList<Case> cases {
        { "start at the limit of NUMBER(5,2)", with(number52, stRandNum, [](TColParams& c) { c.NumFrom = 1000; }),
            rulemsg::StartTooLarge },
        { "start below it", with(number52, stRandNum, [](TColParams& c) { c.NumFrom = 999.99; }), QString() },
        { "end is exclusive", with(number52, stRandNum, [](TColParams& c) { c.NumTo = 1000; }), QString() },
        { "end above the limit", with(number52, stRandNum, [](TColParams& c) { c.NumTo = 1000.5; }),
            rulemsg::EndTooLarge },
        { "sequence without increment", with(number52, stSeqNum, [](TColParams&) {}), rulemsg::NoIncrement },
        { "prefix flag without prefix",
            with(text10, stSeqNum,
                [](TColParams& c) {
                    c.Marume = 1;
                    c.FlgPrefix = true;
                }),
            rulemsg::NoPrefix },
        { "length above the column", with(text10, stRandStr, [](TColParams& c) { c.StrDigit = "11"; }),
            rulemsg::TooLong },
        { "no kind", with(text10, stRandStr, [](TColParams& c) { c.StrType = -1; }), rulemsg::NoStrType },
        { "URL in 12 characters",
            with(column("U", "VARCHAR2", 12), stRandStr, [](TColParams& c) { c.StrType = strUrl; }),
            rulemsg::TooShortForFormat },
        { "URL in 13", with(column("U", "VARCHAR2", 13), stRandStr, [](TColParams& c) { c.StrType = strUrl; }),
            QString() },
        { "mail in 11", with(column("M", "VARCHAR2", 11), stRandStr, [](TColParams& c) { c.StrType = strMail; }),
            rulemsg::TooShortForFormat },
        { "phone in 11", with(column("P", "CHAR", 11), stRandStr, [](TColParams& c) { c.StrType = strPhone; }),
            rulemsg::TooShortForFormat },
        { "postal in 8", with(column("P", "CHAR", 8), stRandStr, [](TColParams& c) { c.StrType = strPostal; }),
            QString() },
        { "dates reversed",
            with(column("D", "DATE"), stRandDate,
                [](TColParams& c) {
                    c.DateFrom = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
                    c.DateTo = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
                }),
            rulemsg::DateOrder },
        { "empty value list", with(text10, stIn, [](TColParams&) {}), rulemsg::NoChoice },
        { "empty fixed value", with(text10, stVar, [](TColParams&) {}), rulemsg::NoFixed },
        { "no template", with(text10, stTemplate, [](TColParams&) {}), rulemsg::NoTemplate },
        { "second template only", with(text10, stTemplate, [](TColParams& c) { c.TemplateName2 = "names"; }),
            QString() },
        { "no link table", with(text10, stLink, [](TColParams& c) { c.LinkColumn = "X"; }), rulemsg::NoLinkTable },
        { "no link column", with(text10, stLink, [](TColParams& c) { c.LinkTable = "T"; }), rulemsg::NoLinkColumn },
        { "no parent column", with(text10, stMaster, [](TColParams&) {}), rulemsg::NoMasterColumn },
    };
    for (const Case& c : cases) {
        const std::optional<TRuleCheckFailure> failure = CheckRule(c.rule);
        EXPECT_EQ(failure ? failure->Message : QString(), c.message) << c.what;
    }
    EXPECT_TRUE(CheckRule(with(text10, stRandStr, [](TColParams& c) { c.StrDigit = "11"; }))->FocusStrDigit);
}

TEST(ColumnRule, ParameterTextsAndFixedValues)
{
    TColParams sequence = column("ID", "VARCHAR2", 10);
    sequence.SetType = stSeqNum;
    sequence.FlgPrefix = true;
    sequence.StrPrefix = "A-";
    sequence.NumFrom = 1;
    sequence.Marume = 0.5;
    sequence.NullPar = 30;
    EXPECT_EQ(ParameterText(sequence), QStringLiteral("A- + 1～(0.5) NULL30%"));
    TColParams list = column("S", "VARCHAR2", 10);
    list.SetType = stIn;
    list.Variable = { "A", "B", "", "C" };
    EXPECT_EQ(ParameterText(list), "A,B,,C");
    TColParams link = column("L", "NUMBER");
    link.SetType = stLink;
    link.LinkOwner = "SCOTT";
    link.LinkTable = "DEPT";
    link.LinkColumn = "DEPTNO";
    EXPECT_EQ(ParameterText(link), "SCOTT.DEPT.DEPTNO");

    EXPECT_EQ(FixedValueText({ "  (SELECT MAX(SAL)", "FROM EMP),  " }), "(SELECT MAX(SAL) FROM EMP)");
    EXPECT_EQ(FixedLiteralValue("'O''Hara'"), std::optional<QString>("O'Hara"));
    EXPECT_EQ(FixedLiteralValue("-12.5"), std::optional<QString>("-12.5"));
    EXPECT_EQ(FixedLiteralValue("SYSDATE"), std::nullopt);
    EXPECT_EQ(FixedLiteralValue("'a' || USER"), std::nullopt) << "an expression is no literal";
    EXPECT_EQ(FixedLiteralValue("'a'' || USER || ''b'"), std::optional<QString>("a' || USER || 'b"));

    EXPECT_EQ(GeneralNumberText(1e20), "1E20");
    EXPECT_EQ(GeneralNumberText(0.5), "0.5");
    EXPECT_EQ(GeneralNumberText(1000000), "1000000");
}

} // namespace
