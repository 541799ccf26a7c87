#include "sqleditor/sqlconvert.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlConvert, BuiltInRulesWrapEachLine)
{
    struct Case
    {
        TRuleType rule;
        QStringList sql;
        QStringList source;
    };
    const Case cases[] = {
        { rtDELPHI_BUILDER, { "SELECT *", "FROM T" }, { "sb.Add('SELECT *');", "sb.Add('FROM T');" } },
        { rtVB, { "SELECT *", "FROM T" }, { "sql = sql & \" SELECT *\"", "sql = sql & \" FROM T\"" } },
        { rtDELPHI, { "SELECT 'A' FROM T" }, { "sql := sql + ' SELECT ''A'' FROM T';" } },
        { rtJAVA, { "WHERE A = \"x\\y\"" }, { "sql = sql + \" WHERE A = \\\"x\\\\y\\\"\";" } },
        { rtJAVA, { " SELECT", " FROM T" }, { "sql = sql + \" SELECT\";", "sql = sql + \" FROM T\";" } },
        { rtPHP, { "", "X" }, { "$sql = $sql . \" \";", "$sql = $sql . \" X\";" } },
    };
    for (const Case& c : cases) {
        const TRuleDetails rule = BuiltInRule(c.rule);
        SCOPED_TRACE(rule.sRuleNm.toStdString());
        EXPECT_EQ(ConvertToSource(c.sql, rule), c.source);
    }
}

TEST(SqlConvert, BackToSqlUndoesTheEscapesAndKeepsTheAddedBlank)
{
    const TRuleDetails delphi = BuiltInRule(rtDELPHI);
    EXPECT_EQ(ConvertToSQL({ "sql := sql + ' SELECT ''A'' FROM T';" }, delphi), QStringList { " SELECT 'A' FROM T" });
    const TRuleDetails java = BuiltInRule(rtJAVA);
    EXPECT_EQ(
        ConvertToSQL(ConvertToSource({ "WHERE A = \"x\\y\"" }, java), java), QStringList { " WHERE A = \"x\\y\"" });
    EXPECT_EQ(ConvertToSQL({ "no symbol here" }, java), QStringList { "no symbol here" });
}

TEST(SqlConvert, BuiltInRuleNamesAreTheRuleBoxTexts)
{
    QStringList names;
    for (int rule = 0; rule < BuiltInRuleCount; ++rule)
        names << BuiltInRule(TRuleType(rule)).sRuleNm;
    EXPECT_EQ(names,
        (QStringList { "Java、C++", "Java（StringBuilder）", "VB.net", "VB.net（StringBuilder）", "C#",
            "C#（StringBuilder）", "Delphi、Pascal", "Delphi（TString）", "Ruby", "Perl", "PHP" }));
}

TEST(SqlConvert, UserRulesRoundTripThroughTheRegistry)
{
    TRuleInf rules;
    rules.wRuleDtl[3] = BuiltInRule(rtPERL);
    rules.wRuleDtl[3].sRuleNm = "mine";
    rules.wRuleDtl[3].sBefore3 = "\t";
    rules.wRuleDtl[3].sAfter3 = "\\t";
    SaveUserRules(rules);
    SaveRuleIndex(14);
    TRuleInf loaded;
    LoadUserRules(loaded);
    EXPECT_EQ(loaded.wRuleDtl[3], rules.wRuleDtl[3]);
    EXPECT_EQ(loaded.wRuleDtl[4], TRuleDetails {});
    EXPECT_EQ(LoadRuleIndex(), 14);
}

} // namespace
