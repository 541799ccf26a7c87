#include "testdata/columnrule.h"

#include "testdata/rulemessages.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

const std::array<QString, SetTypeCount> kSetTypeCaptions { QStringLiteral("未指定"), QStringLiteral("連番"),
    QStringLiteral("連番(日付)"), QStringLiteral("乱数値(数値)"), QStringLiteral("乱数値(文字)"),
    QStringLiteral("乱数値(日時)"), QStringLiteral("選択値"), QStringLiteral("固定値"), QStringLiteral("テンプレート"),
    QStringLiteral("リンクテーブル値"), QStringLiteral("親テーブル値") };

// Blanks, tabs and line breaks at both ends removed.
QString trimBlanks(const QString& text)
{
    return text.trimmed();
}

// A rule number as its edit shows it: every digit, nothing for zero.
QString numberEditText(const TRuleNumber& value)
{
    return value.IsZero() ? QString() : value.Text();
}

// Whole numbers below this have at most 15 digits: the general format writes them as they are.
constexpr double kWholeDigitsLimit = 1e15;

} // namespace

QString SetTypeCaption(TSetType type)
{
    return kSetTypeCaptions.at(size_t(type));
}

std::optional<TSetType> SetTypeOfCaption(const QString& caption)
{
    for (int i = 0; i < SetTypeCount; ++i)
        if (kSetTypeCaptions.at(size_t(i)) == caption)
            return TSetType(i);
    return std::nullopt;
}

TSetType SetTypeOfNumber(int number)
{
    return number >= 0 && number < SetTypeCount ? TSetType(number) : stNone;
}

QStringList StrTypeCaptions()
{
    return { QStringLiteral("英字のみ"), QStringLiteral("数字のみ"), QStringLiteral("英数字"),
        QStringLiteral("全角文字"), QStringLiteral("URL"), QStringLiteral("メールアドレス"), QStringLiteral("電話番号"),
        QStringLiteral("郵便番号") };
}

QString StrTypeCaption(int type)
{
    return StrTypeCaptions().value(type);
}

QStringList DateTypeCaptions()
{
    return { QStringLiteral("日時 ( 時刻はランダムにセット )"), QStringLiteral("日付のみ ( 時刻は 0 時固定 )") };
}

void TColParams::ClearRule()
{
    const TColParams empty;
    SetType = empty.SetType;
    NullPar = 0;
    NumFrom = NumTo = Marume = 0;
    StrType = 0;
    StrFull = false;
    StrDigit.clear();
    StrPrefix.clear();
    FlgPrefix = false;
    DateType = 0;
    DateFrom = DateTo = QDateTime();
    Variable.clear();
    TemplateName1.clear();
    Template1.clear();
    TemplateName2.clear();
    Template2.clear();
    TemplateSep.clear();
    LinkOwner.clear();
    LinkTable.clear();
    LinkColumn.clear();
    LinkQueryTabPos = LinkQueryColPos = 0;
}

bool IsDateColumnType(const QString& type)
{
    return type == QLatin1String("DATE") || type.startsWith(QLatin1String("TIMESTAMP"));
}

bool IsNumberColumnType(const QString& type)
{
    return type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT");
}

bool IsCharColumnType(const QString& type)
{
    return type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR2") || type == QLatin1String("NCHAR")
        || type == QLatin1String("NVARCHAR2");
}

QList<TSetType> OfferedRules(const TColParams& column, const TRuleContext& context)
{
    if (column.DataType == QLatin1String("VIRTUAL"))
        return { stNone };
    QList<TSetType> rules;
    if (!column.NotNull)
        rules << stNone;
    rules << (IsDateColumnType(column.DataType) ? stSeqDate : stSeqNum) << stVar;
    if (!context.IsKey(column.ColumnName)) {
        if (IsNumberColumnType(column.DataType))
            rules << stRandNum;
        else if (IsDateColumnType(column.DataType))
            rules << stRandDate;
        else
            rules << stRandStr;
        rules << stIn << stTemplate;
    }
    rules << stLink;
    if (context.MasterMode)
        rules << stMaster;
    return rules;
}

void SetDefaultRule(TColParams& column, const TRuleContext& context, const QDateTime& now)
{
    column.ClearRule();
    const qsizetype foreign = context.Foreign1.indexOf(column.ColumnName);
    if (context.MasterMode && foreign >= 0) {
        column.SetType = stMaster;
        column.LinkColumn = context.Foreign2.value(foreign);
    } else if (context.MasterMode && context.MasterColumns.contains(column.ColumnName)) {
        column.SetType = stMaster;
        column.LinkColumn = column.ColumnName;
    } else if (!trimBlanks(column.Default).isEmpty()) {
        column.SetType = stVar;
        column.Variable = QStringList { column.Default };
    } else if (!context.IsKey(column.ColumnName)) {
        if (column.NotNull)
            column.SetType = IsNumberColumnType(column.DataType) ? stRandNum
                : IsDateColumnType(column.DataType)              ? stRandDate
                                                                 : stRandStr;
        else if (IsCharColumnType(column.DataType))
            column.SetType = stRandStr;
    } else if (IsDateColumnType(column.DataType)) {
        column.SetType = stSeqDate;
        column.DateType = 1;
        column.DateFrom = now;
    } else {
        column.SetType = stSeqNum;
        column.NumFrom = 1;
        column.Marume = 1;
        column.StrFull = !IsNumberColumnType(column.DataType);
    }
}

QString GeneralNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < kWholeDigitsLimit)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    // 1e+20 as 1E20, 1.5e-07 as 1.5E-7
    const QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + u'E' + QString::number(exponent);
}

QString FixedValueText(const QStringList& lines)
{
    QString text = trimBlanks(lines.join(u' '));
    if (text.endsWith(u','))
        text.chop(1);
    return text;
}

std::optional<QString> FixedLiteralValue(const QString& fixedText)
{
    static const QRegularExpression quoted(QStringLiteral("^'((?:[^']|'')*)'$"));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString text = fixedText.trimmed();
    if (const auto match = quoted.match(text); match.hasMatch())
        return match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (number.match(text).hasMatch())
        return text;
    return std::nullopt;
}

QString ParameterText(const TColParams& column)
{
    QString text;
    switch (column.SetType) {
    case stSeqNum:
    case stRandNum:
        if (column.FlgPrefix && !column.StrPrefix.isEmpty())
            text = column.StrPrefix + QStringLiteral(" + ");
        if (!column.NumFrom.IsZero() || !column.NumTo.IsZero())
            text += numberEditText(column.NumFrom) + u'～' + numberEditText(column.NumTo);
        if (!column.Marume.IsZero())
            text += u'(' + numberEditText(column.Marume) + u')';
        break;
    case stRandStr:
        text = StrTypeCaption(column.StrType);
        break;
    case stSeqDate:
    case stRandDate:
        text = DateTypeCaptions().value(column.DateType);
        break;
    case stIn: {
        text = trimBlanks(column.Variable.join(u','));
        while (text.endsWith(u','))
            text.chop(1);
        break;
    }
    case stVar:
        text = FixedValueText(column.Variable);
        break;
    case stTemplate:
        text = column.TemplateName1 + u' ' + column.TemplateName2;
        break;
    case stMaster:
        text = column.LinkColumn;
        break;
    case stLink:
        if (!column.LinkOwner.isEmpty())
            text = column.LinkOwner + u'.';
        if (!column.LinkTable.isEmpty())
            text += column.LinkTable + u'.';
        text += column.LinkColumn;
        break;
    case stNone:
        break;
    }
    if (column.NullPar != 0)
        text += QStringLiteral(" NULL%1%").arg(column.NullPar);
    return text;
}

int MinimumTextLength(int strType)
{
    switch (strType) {
    case strUrl:
        return 13; // "www." + 3 letters + ".co.jp"
    case strMail:
        return 12; // 4 letters with the one beside "@" twice + ".co.jp"
    case strPhone:
        return 12;
    case strPostal:
        return 8;
    default:
        return 0;
    }
}

std::optional<TRuleCheckFailure> CheckRule(const TColParams& column)
{
    const auto fail = [](const QString& message, bool focusDigit = false) {
        return std::optional<TRuleCheckFailure>(TRuleCheckFailure { message, focusDigit });
    };
    // The largest magnitude the column holds is below 10^(precision - scale).
    const int limitExponent = column.Length - column.Scale;
    switch (column.SetType) {
    case stSeqNum:
    case stRandNum:
        if (column.Length > 0 && column.NumFrom.CompareToPowerOfTen(limitExponent) >= 0)
            return fail(rulemsg::StartTooLarge);
        // The upper bound itself is never produced, so it may equal the limit.
        if (column.SetType == stRandNum && column.Length > 0 && column.NumTo.CompareToPowerOfTen(limitExponent) > 0)
            return fail(rulemsg::EndTooLarge);
        if (column.SetType == stSeqNum && column.Marume.IsZero())
            return fail(rulemsg::NoIncrement);
        if (column.FlgPrefix && column.StrPrefix.isEmpty())
            return fail(rulemsg::NoPrefix);
        break;
    case stRandStr: {
        if (column.StrType < 0 || column.StrType >= StrTypeCount)
            return fail(rulemsg::NoStrType);
        bool isNumber = false;
        const int digits = column.StrDigit.trimmed().toInt(&isNumber);
        if (isNumber && digits > column.Length)
            return fail(rulemsg::TooLong, true);
        if (IsCharColumnType(column.DataType) && column.Length > 0 && column.Length < MinimumTextLength(column.StrType))
            return fail(rulemsg::TooShortForFormat);
        break;
    }
    case stRandDate:
        if (column.DateFrom > column.DateTo)
            return fail(rulemsg::DateOrder);
        break;
    case stIn:
        if (column.Variable.isEmpty())
            return fail(rulemsg::NoChoice);
        break;
    case stVar:
        if (column.Variable.isEmpty())
            return fail(rulemsg::NoFixed);
        break;
    case stTemplate:
        if (column.TemplateName1.isEmpty() && column.TemplateName2.isEmpty())
            return fail(rulemsg::NoTemplate);
        break;
    case stLink:
        if (column.LinkTable.isEmpty())
            return fail(rulemsg::NoLinkTable);
        if (column.LinkColumn.isEmpty())
            return fail(rulemsg::NoLinkColumn);
        break;
    case stMaster:
        if (column.LinkColumn.isEmpty())
            return fail(rulemsg::NoMasterColumn);
        break;
    case stSeqDate:
    case stNone:
        break;
    }
    return std::nullopt;
}
