#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The built-in rules of the SQL-to-program-source conversion, in rule-box order.
enum TRuleType {
    rtJAVA,
    rtJAVA_BUILDER,
    rtVB,
    rtVB_BUILDER,
    rtC,
    rtC_BUILDER,
    rtDELPHI,
    rtDELPHI_BUILDER,
    rtRUBY,
    rtPERL,
    rtPHP,
};
inline constexpr int BuiltInRuleCount = rtPHP + 1;
inline constexpr int UserRuleCount = 30;

// One rule: how a line of SQL becomes a line of program source.
struct TRuleDetails
{
    QString sRuleNm;
    QString sRowSt; // text before the string
    QString sRowEd; // text after the string
    QString sStrChar; // the target language's string delimiter
    bool bHdSpaceOn = false; // a blank at the start of each string
    QString sBefore1, sAfter1;
    QString sBefore2, sAfter2;
    QString sBefore3, sAfter3;
    bool operator==(const TRuleDetails&) const = default;
};

struct TRuleInf
{
    int iItemIndex = 0;
    std::array<TRuleDetails, UserRuleCount> wRuleDtl;
};

// A built-in rule (its name is the rule box's text).
TRuleDetails BuiltInRule(TRuleType rule);

// The lines as program source lines. The leading blank is added only when some line does not start with a
// blank already (the first such line decides, with the rule's box).
QStringList ConvertToSource(const QStringList& lines, const TRuleDetails& rule);
// Program source lines back to SQL: the escapes undone, the text up to the first string delimiter and from
// the last one on removed.
QStringList ConvertToSQL(const QStringList& lines, const TRuleDetails& rule);

// The registry form of the rules below the key "EDITOR": "ItemIndex" and "USER_RULE0" to "USER_RULE29".
int LoadRuleIndex();
void SaveRuleIndex(int index);
void LoadUserRules(TRuleInf& rules);
void SaveUserRules(const TRuleInf& rules);
