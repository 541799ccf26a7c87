#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "testdata/rulenumber.h"

#include <optional>

// How the values of one column are generated.
enum TSetType {
    stNone,
    stSeqNum,
    stSeqDate,
    stRandNum,
    stRandStr,
    stRandDate,
    stIn,
    stVar,
    stTemplate,
    stLink,
    stMaster
};
inline constexpr int SetTypeCount = 11;

// The kinds of random text, in the order of their captions.
enum TStrType { strAlpha, strDigits, strAlnum, strWide, strUrl, strMail, strPhone, strPostal };
inline constexpr int StrTypeCount = 8;

QString SetTypeCaption(TSetType type);
// The kind of a caption; none for a text that is no kind's caption.
std::optional<TSetType> SetTypeOfCaption(const QString& caption);
// The kind stored under a number; 未指定 for a number outside the kinds.
TSetType SetTypeOfNumber(int number);
QString StrTypeCaption(int type);
QStringList StrTypeCaptions();
QStringList DateTypeCaptions();

// The generation rule of one column, with the column's dictionary description.
struct TColParams
{
    QString ColumnName;
    QString DataType;
    int Length = 0;
    bool CharUsed = false;
    int Scale = 0;
    bool NotNull = false;
    QString Default;
    TSetType SetType = stNone;
    int NullPar = 0;
    TRuleNumber NumFrom;
    TRuleNumber NumTo;
    TRuleNumber Marume;
    int StrType = 0;
    bool StrFull = false;
    QString StrDigit;
    QString StrPrefix;
    bool FlgPrefix = false;
    int DateType = 0;
    QDateTime DateFrom;
    QDateTime DateTo;
    QStringList Variable;
    QString TemplateName1;
    QStringList Template1;
    QString TemplateName2;
    QStringList Template2;
    QString TemplateSep;
    QString LinkOwner;
    QString LinkTable;
    QString LinkColumn;
    int LinkQueryTabPos = 0;
    int LinkQueryColPos = 0;

    // Empties every rule field, keeping the column's description.
    void ClearRule();
};

bool IsDateColumnType(const QString& type);
bool IsNumberColumnType(const QString& type);
bool IsCharColumnType(const QString& type);

// What decides the rules a column is offered and given by default.
struct TRuleContext
{
    QStringList Primary;
    QStringList Unique;
    QStringList Foreign1;
    QStringList Foreign2;
    // The parent table's column names, in column order.
    QStringList MasterColumns;
    bool MasterMode = false;

    bool IsKey(const QString& column) const { return Primary.contains(column) || Unique.contains(column); }
};

// The kinds a column may take, in the order the rule combo lists them.
QList<TSetType> OfferedRules(const TColParams& column, const TRuleContext& context);

// Gives a column its default rule; now is the start date of a date sequence.
void SetDefaultRule(TColParams& column, const TRuleContext& context, const QDateTime& now);

// A number as the rules write it: the shortest decimal text with at most 15 significant digits, "." as the
// decimal point, an exponent only where that needs one.
QString GeneralNumberText(double value);

// The fixed value as the statement receives it: the lines joined by blanks, trimmed, one trailing comma removed.
QString FixedValueText(const QStringList& lines);
// The value a fixed value stands for when it is a plain literal (a quoted text or a number), which then goes to
// the database as a bind value; none for an expression, which the statement carries as written.
std::optional<QString> FixedLiteralValue(const QString& fixedText);

// The text of the column list's "パラメータ" column for a rule.
QString ParameterText(const TColParams& column);

// A failed check of a rule: the message, and whether the focus goes to the maximum-length edit.
struct TRuleCheckFailure
{
    QString Message;
    bool FocusStrDigit = false;
};
// The checks of one rule, except the database test of a fixed value.
std::optional<TRuleCheckFailure> CheckRule(const TColParams& column);
// The length a column needs for values of a kind of random text; 0 when any length does.
int MinimumTextLength(int strType);
