#include "testdata/rowvalues.h"

#include "platform/db/exactnumber.h"
#include "platform/db/timestampvalue.h"
#include "shell/sqlquoting.h"
#include "testdata/randomsource.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// The letters of addresses, which are written in small letters.
const QString kSmallLetters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kAlnum = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kWide = QStringLiteral("０１２３４５６７８９"
                                     "あいうえおかきくけこさしすせそたちつてとなにぬねのはまやらわ"
                                     "アイウエオカキクケコサシスセソタチツテトナニヌネノハマヤラワ"
                                     "\u3000");
const QStringList kDomainEnds { QStringLiteral(".com"), QStringLiteral(".co.jp"), QStringLiteral(".ne.jp"),
    QStringLiteral(".ac.jp"), QStringLiteral(".jp"), QStringLiteral(".net") };

constexpr TRuleUnits kMaxRange = ~(TRuleUnits(1) << 127);
constexpr qint64 kDaySeconds = 24 * 60 * 60;
constexpr qint64 kNanosPerSecond = platform::db::TimestampValue::kNanosPerSecond;

TRuleUnits power10(int exponent)
{
    TRuleUnits power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// a × b, or the largest range where that passes 128 bits.
TRuleUnits rangeProduct(TRuleUnits a, TRuleUnits b)
{
    TRuleUnits product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMaxRange : product;
}

// A generated number as its column receives it: a number column the exact number in the data layer's forms
// (numberVariant), any other column the rule's general text.
QVariant numberValue(const TColParams& rule, const TRuleNumber& value)
{
    if (!IsNumberColumnType(rule.DataType))
        return value.GeneralText();
    return platform::db::numberVariant(value.Text());
}

// The digits of a second's fraction a date-time column keeps: a TIMESTAMP's precision (6 where the type names
// none), none for a DATE.
int fractionDigits(const QString& dataType)
{
    static const QRegularExpression precision(QStringLiteral("^TIMESTAMP\\((\\d)\\)"));
    if (!dataType.startsWith(QLatin1String("TIMESTAMP")))
        return 0;
    const auto match = precision.match(dataType);
    return match.hasMatch() ? match.captured(1).toInt() : 6;
}

// The values bound by a statement: every rule but 未指定 and the fixed expressions.
bool isBound(const TColParams& rule)
{
    if (rule.SetType == stNone)
        return false;
    return rule.SetType != stVar || FixedLiteralValue(FixedValueText(rule.Variable)).has_value();
}

// One column's piece of a value list or SET list: the bind variable, or the fixed expression.
QString valueText(const TColParams& rule, int position)
{
    return isBound(rule) ? QStringLiteral(":COL%1").arg(position) : FixedValueText(rule.Variable);
}

QStringList readTemplate(const QString& fileName, const QStringList& previous)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return previous;
    QStringList lines;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd())
        lines << stream.readLine();
    return lines;
}

} // namespace

QString DoubleQuoted(const QString& name)
{
    return QuoteText(name, u'"');
}

QString QuotedTarget(const QString& schema, const QString& name)
{
    return DoubleQuoted(schema) + u'.' + DoubleQuoted(name);
}

TGenStatement BuildInsertText(const QList<TColParams>& rules, const QString& target)
{
    TGenStatement statement;
    QStringList names;
    QStringList values;
    for (int i = 0; i < rules.size(); ++i) {
        const TColParams& rule = rules[i];
        if (rule.SetType == stNone)
            continue;
        names << DoubleQuoted(rule.ColumnName);
        values << valueText(rule, i);
        if (isBound(rule))
            statement.BoundColumns << i;
    }
    statement.Text = QStringLiteral("INSERT INTO ") + target + u'(' + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
    return statement;
}

TGenStatement BuildUpdateText(const QList<TColParams>& rules, const QStringList& primary, const QString& target)
{
    TGenStatement statement;
    QStringList sets;
    for (int i = 0; i < rules.size(); ++i) {
        const TColParams& rule = rules[i];
        if (rule.SetType == stNone || primary.contains(rule.ColumnName))
            continue;
        sets << DoubleQuoted(rule.ColumnName) + QStringLiteral(" = ") + valueText(rule, i);
        if (isBound(rule))
            statement.BoundColumns << i;
    }
    statement.Text = QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    return statement;
}

void LoadTemplates(QList<TColParams>& rules, const QString& folder)
{
    for (TColParams& rule : rules) {
        if (rule.SetType != stTemplate)
            continue;
        if (!rule.TemplateName1.isEmpty())
            rule.Template1 = readTemplate(folder + rule.TemplateName1 + QStringLiteral(".txt"), rule.Template1);
        if (!rule.TemplateName2.isEmpty())
            rule.Template2 = readTemplate(folder + rule.TemplateName2 + QStringLiteral(".txt"), rule.Template2);
    }
}

QStringList AssignLinkQueries(QList<TColParams>& rules)
{
    QStringList keys;
    QStringList selects;
    QList<int> fieldCounts;
    for (TColParams& rule : rules) {
        if (rule.SetType != stLink)
            continue;
        const QString owner = rule.LinkOwner.trimmed();
        const QString key = owner.isEmpty() ? QuoteIdentifier(rule.LinkTable)
                                            : QuoteIdentifier(owner) + u'.' + QuoteIdentifier(rule.LinkTable);
        qsizetype index = keys.indexOf(key);
        if (index < 0) {
            index = keys.size();
            keys << key;
            selects << QStringLiteral("SELECT ") + QuoteIdentifier(rule.LinkColumn);
            fieldCounts << 0;
        } else {
            selects[index] += QStringLiteral(", ") + QuoteIdentifier(rule.LinkColumn);
        }
        rule.LinkQueryTabPos = int(index);
        rule.LinkQueryColPos = fieldCounts[index]++;
    }
    for (qsizetype i = 0; i < keys.size(); ++i)
        selects[i] += QStringLiteral(" FROM ") + keys[i];
    return selects;
}

QDateTime RuleDate(const QDateTime& value)
{
    return value.isValid() ? value : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

TRowGenerator::TRowGenerator(const QList<TColParams>& rules, const TGenStatement& statement, TRowSettings settings,
    TRandomSource& random, TRowValueReader* reader)
    : m_rules(rules)
    , m_statement(statement)
    , m_settings(std::move(settings))
    , m_random(random)
    , m_reader(reader)
{
    m_days.reserve(size_t(rules.size()));
    m_fixed.reserve(size_t(rules.size()));
    for (const TColParams& rule : rules) {
        m_days.emplace_back(RuleDate(rule.DateFrom).date(), RuleDate(rule.DateTo).date());
        m_fixed.emplace_back(rule.SetType == stVar
                ? QVariant(FixedLiteralValue(FixedValueText(rule.Variable)).value_or(QString()))
                : QVariant());
    }
}

std::vector<QVariant> TRowGenerator::Row(int rowIndex, qint64 runRow)
{
    if (m_reader)
        m_reader->AdvanceLinks();
    std::vector<QVariant> values;
    values.reserve(size_t(m_statement.BoundColumns.size()));
    for (const int column : m_statement.BoundColumns) {
        const TColParams& rule = m_rules[column];
        if (rule.SetType != stVar && m_random.Random(100) < rule.NullPar)
            values.push_back(
                IsDateColumnType(rule.DataType) ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(QString()));
        else
            values.push_back(Value(column, m_settings.RunSequences.contains(column) ? int(runRow) : rowIndex));
    }
    return values;
}

QVariant TRowGenerator::Value(int column, int rowIndex)
{
    const TColParams& rule = m_rules[column];
    switch (rule.SetType) {
    case stSeqNum:
        return Sequence(column, rowIndex);
    case stSeqDate:
        return QDateTime(m_days[size_t(column)].first.addDays(rowIndex), QTime(0, 0), Qt::UTC);
    case stRandNum:
        return RandomNumber(rule);
    case stRandStr:
        return RandomText(rule);
    case stRandDate:
        return RandomDate(column);
    case stIn:
        return rule.Variable.isEmpty() ? QString() : rule.Variable[m_random.Random(int(rule.Variable.size()))];
    case stVar:
        return m_fixed[size_t(column)];
    case stTemplate:
        return TemplateText(rule);
    case stLink:
        return m_reader ? m_reader->LinkValue(rule.LinkQueryTabPos, rule.LinkQueryColPos) : QVariant(QString());
    case stMaster: {
        const qsizetype field = m_settings.MasterColumns.indexOf(rule.LinkColumn);
        return m_reader && field >= 0 ? m_reader->MasterValue(int(field)) : QVariant(QString());
    }
    case stNone:
        break;
    }
    return QString();
}

QVariant TRowGenerator::Sequence(int column, int rowIndex) const
{
    const TColParams& rule = m_rules[column];
    const TRuleNumber value = rule.NumFrom + rule.Marume * rowIndex;
    if (!rule.FlgPrefix && !rule.StrFull)
        return numberValue(rule, value);
    const QString number = value.GeneralText();
    const QString prefix = rule.FlgPrefix ? rule.StrPrefix : QString();
    if (!rule.StrFull)
        return prefix + number;
    int prefixSize = 0;
    if (rule.FlgPrefix) {
        if (rule.DataType == QLatin1String("CHAR") || rule.DataType == QLatin1String("VARCHAR2"))
            prefixSize = m_settings.PrefixBytes.value(column, int(prefix.toUtf8().size()));
        else if (rule.DataType == QLatin1String("NCHAR") || rule.DataType == QLatin1String("NVARCHAR2"))
            prefixSize = int(prefix.size());
    }
    const int zeros = rule.Length - int(number.size()) - prefixSize;
    return prefix + QString(std::max(zeros, 0), u'0') + number;
}

QVariant TRowGenerator::RandomNumber(const TColParams& rule)
{
    const TRuleNumber& from = rule.NumFrom;
    const int scale = rule.Scale;
    const int precision = rule.Length;
    constexpr int kMostRangeDigits = 18;
    const TRuleUnits span = (rule.NumTo - from).UnitsAt(0).value_or(kMaxRange);
    TRuleUnits range = 0;
    if (!rule.NumTo.IsZero() && scale > 0)
        range = rangeProduct(power10(std::min(scale, kMostRangeDigits)), span);
    else if (!rule.NumTo.IsZero())
        range = span;
    else if (precision > 0)
        range = power10(std::min(precision, kMostRangeDigits));
    else
        range = 2147483647;
    const TRuleUnits r = m_random.RandomWide(range);
    if (rule.Marume.IsZero()) {
        if (scale > 0)
            return numberValue(rule, from + TRuleNumber::FromUnits(r, scale));
        if (rule.DataType == QLatin1String("NUMBER") && scale == 0 && precision == 0)
            return numberValue(rule, from + TRuleNumber::FromUnits(r, m_random.Random(5)));
        return numberValue(rule, from + TRuleNumber::FromUnits(r, 0));
    }
    const int decimals = std::max(rule.Marume.Decimals(), std::max(scale, 0));
    const TRuleUnits step = rule.Marume.UnitsAt(decimals).value_or(0);
    const TRuleUnits rounded = step > 0 ? (r / step) * step : r;
    return numberValue(rule, std::max(from, from + TRuleNumber::FromUnits(rounded, decimals)));
}

QString TRowGenerator::Digits(int count)
{
    const auto limit = qint64(power10(count));
    return QStringLiteral("%1").arg(m_random.Random64(limit - 1) + 1, count, 10, QLatin1Char('0'));
}

QString TRowGenerator::RandomText(const TColParams& rule)
{
    if (rule.StrType == strPhone) {
        switch (m_random.Random(5)) {
        case 0:
            return QStringLiteral("03-") + Digits(4) + u'-' + Digits(4);
        case 1:
            return QStringLiteral("04-") + Digits(4) + u'-' + Digits(4);
        case 2:
            return QStringLiteral("06-") + Digits(4) + u'-' + Digits(4);
        case 3:
            return u'0' + Digits(2) + u'-' + Digits(3) + u'-' + Digits(4);
        default:
            return u'0' + Digits(3) + u'-' + Digits(2) + u'-' + Digits(4);
        }
    }
    if (rule.StrType == strPostal)
        return Digits(3) + u'-' + Digits(4);
    bool isNumber = false;
    const int maxDigits = rule.StrDigit.trimmed().toInt(&isNumber);
    int count = 0;
    if (rule.StrFull)
        count = rule.Length;
    else if (isNumber && maxDigits >= 1 && rule.StrType <= strWide)
        count = m_random.Random(maxDigits) + 1;
    else
        count = m_random.Random(rule.Length) + 1;
    if (rule.StrType == strWide && !rule.CharUsed)
        count = std::max(m_settings.IsSJIS ? count / 2 : count / 3, 1);
    else if (rule.StrType == strWide)
        count = std::max(count, 1);
    else if (rule.StrType == strUrl)
        count = std::max(count - 10, 3);
    else if (rule.StrType == strMail)
        count = std::max(count - 10, 4);
    const bool address = rule.StrType == strUrl || rule.StrType == strMail;
    const QString& alphabet = rule.StrType == strAlnum ? kAlnum
        : rule.StrType == strWide                      ? kWide
        : address                                      ? kSmallLetters
                                                       : kLetters;
    // Room for the address's "www." or "@" and its longest domain end.
    constexpr int kAddressRoom = 10;
    QString text;
    text.reserve(count + (address ? kAddressRoom : 0));
    if (rule.StrType == strUrl)
        text += QStringLiteral("www.");
    for (int i = 0; i < count; ++i)
        text += rule.StrType == strDigits ? QChar(u'0' + m_random.Random(10))
                                          : alphabet[m_random.Random(int(alphabet.size()))];
    if (rule.StrType == strMail) {
        const int at = m_random.Random(count - 1) + 2;
        text.insert(at, u'@');
        text.insert(at + 1, text[at - 1]);
    }
    if (address)
        text += kDomainEnds[m_random.Random(int(kDomainEnds.size()))];
    const int limit = rule.StrType == strWide && rule.CharUsed ? 2 * rule.Length : 1024;
    if (text.size() > limit)
        text.truncate(limit);
    return text;
}

// The generated date-times carry no time zone: they are the wall-clock values the column receives, and a local
// date-time would ask the time zone for each one and move the times a daylight-saving change skips.
QVariant TRowGenerator::RandomDate(int column)
{
    const auto& [from, to] = m_days[size_t(column)];
    const QDate day = from.addDays(m_random.Random(int(from.daysTo(to))));
    const TColParams& rule = m_rules[column];
    if (rule.DateType == 1)
        return QDateTime(day, QTime(0, 0), Qt::UTC);
    // A uniform time of the day, to the finest fraction of a second the column keeps.
    const auto unit = qint64(power10(9 - fractionDigits(rule.DataType)));
    const qint64 nanos = m_random.Random64(kDaySeconds * (kNanosPerSecond / unit)) * unit;
    const auto time = QTime::fromMSecsSinceStartOfDay(int(nanos / kNanosPerSecond * 1000));
    return platform::db::timestampVariant(QDateTime(day, time, Qt::UTC), int(nanos % kNanosPerSecond));
}

QString TRowGenerator::TemplateText(const TColParams& rule)
{
    QString text;
    if (!rule.Template1.isEmpty())
        text = rule.Template1[m_random.Random(int(rule.Template1.size()))];
    if (!rule.Template2.isEmpty()) {
        if (!text.isEmpty())
            text += rule.TemplateSep;
        text += rule.Template2[m_random.Random(int(rule.Template2.size()))];
    }
    return rule.Length > 0 ? text.left(rule.Length) : text;
}
