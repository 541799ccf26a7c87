#include "testdata/datagendocument.h"

#include "shell/documents/kldoc.h"
#include "shell/files.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QDomElement>

#include <stdexcept>

namespace {

const QString kContent = QStringLiteral("DATAGEN");
const QString kLineEnd = QStringLiteral("\r\n");
const QDate kZeroDate(1899, 12, 30);

QString dateText(const QDateTime& value)
{
    const QDateTime date = value.isValid() ? value : QDateTime(kZeroDate, QTime(0, 0));
    QString text = date.date().toString(GlobalOption.DateFormat);
    if (date.time() != QTime(0, 0))
        text += u' ' + date.time().toString(GlobalOption.TimeClient);
    return text;
}

QDateTime readDate(const QString& text)
{
    QDateTime value = QDateTime::fromString(text, GlobalOption.DateFormat + u' ' + GlobalOption.TimeClient);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, GlobalOption.DateFormat), QTime(0, 0));
    if (!value.isValid() || value == QDateTime(kZeroDate, QTime(0, 0)))
        return {};
    return value;
}

bool readFlag(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return text.toInt() != 0;
}

QString linesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kLineEnd;
    return text;
}

QStringList readLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(kLineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TKlDocElement columnElement(int index, const TColParams& rule)
{
    const auto number = [](const TRuleNumber& value) { return value.Text(); };
    return { QStringLiteral("COL%1").arg(index),
        {
            { QStringLiteral("NAME"), rule.ColumnName },
            { QStringLiteral("SETTYPE"), QString::number(int(rule.SetType)) },
            { QStringLiteral("NULLPAR"), QString::number(rule.NullPar) },
            { QStringLiteral("NUMFROM"), number(rule.NumFrom) },
            { QStringLiteral("NUMTO"), number(rule.NumTo) },
            { QStringLiteral("MARUME"), number(rule.Marume) },
            { QStringLiteral("STRTYPE"), QString::number(rule.StrType) },
            { QStringLiteral("STRFULL"), rule.StrFull ? QStringLiteral("1") : QStringLiteral("0") },
            { QStringLiteral("FLGPREFIX"), rule.FlgPrefix ? QStringLiteral("true") : QStringLiteral("false") },
            { QStringLiteral("STRPREFIX"), rule.StrPrefix },
            { QStringLiteral("STRDIGIT"), rule.StrDigit },
            { QStringLiteral("DATETYPE"), QString::number(rule.DateType) },
            { QStringLiteral("DATEFROM"), dateText(rule.DateFrom) },
            { QStringLiteral("DATETO"), dateText(rule.DateTo) },
            { QStringLiteral("VARIABLE"), linesText(rule.Variable) },
            { QStringLiteral("TEMP1"), rule.TemplateName1 },
            { QStringLiteral("TEMP2"), rule.TemplateName2 },
            { QStringLiteral("TEMPSEP"), rule.TemplateSep },
            { QStringLiteral("LINKOWNER"), rule.LinkOwner },
            { QStringLiteral("LINKTABLE"), rule.LinkTable },
            { QStringLiteral("LINKCOLUMN"), rule.LinkColumn },
        },
        {} };
}

void readColumn(const QDomElement& element, TColParams& rule)
{
    const auto text = [&element](const char* name) { return element.attribute(QLatin1String(name)); };
    const auto integer = [&element](const char* name) { return KlDocInt(element, QLatin1String(name)); };
    rule.SetType = SetTypeOfNumber(integer("SETTYPE"));
    rule.NullPar = std::clamp(integer("NULLPAR"), 0, 100);
    const auto number = [&text](const char* name) { return TRuleNumber::Parse(text(name)).value_or(TRuleNumber()); };
    rule.NumFrom = number("NUMFROM");
    rule.NumTo = number("NUMTO");
    rule.Marume = number("MARUME");
    rule.StrType = integer("STRTYPE");
    rule.StrFull = readFlag(text("STRFULL"));
    rule.FlgPrefix = readFlag(text("FLGPREFIX"));
    rule.StrPrefix = text("STRPREFIX");
    rule.StrDigit = text("STRDIGIT");
    rule.DateType = integer("DATETYPE");
    rule.DateFrom = readDate(text("DATEFROM"));
    rule.DateTo = readDate(text("DATETO"));
    rule.Variable = readLines(text("VARIABLE"));
    rule.TemplateName1 = text("TEMP1");
    rule.TemplateName2 = text("TEMP2");
    rule.TemplateSep = text("TEMPSEP");
    rule.LinkOwner = text("LINKOWNER");
    rule.LinkTable = text("LINKTABLE");
    rule.LinkColumn = text("LINKCOLUMN");
    if (rule.SetType == stVar || rule.NotNull)
        rule.NullPar = 0;
}

} // namespace

QString DataGenFolder()
{
    return DataDir() + QStringLiteral("DATAGEN/");
}

QString DefinitionFileName(const QString& objectName)
{
    return DataGenFolder() + SanitizeFileName(objectName) + QStringLiteral(".prm");
}

void WriteDefinitionFile(const QString& fileName, const TDataGenSettings& settings, const QList<TColParams>& rules)
{
    TKlDocElement content { kContent,
        {
            { QStringLiteral("MODE"), QString::number(settings.Mode) },
            { QStringLiteral("COUNT"), QString::number(settings.Count) },
            { QStringLiteral("MASTOWNER"), settings.MastOwner },
            { QStringLiteral("MASTTABLE"), settings.MastTable },
            { QStringLiteral("COUNTF"), QString::number(settings.CountFrom) },
            { QStringLiteral("COUNTT"), QString::number(settings.CountTo) },
            { QStringLiteral("UPDWHERE"), settings.UpdWhere },
        },
        {} };
    for (int i = 0; i < rules.size(); ++i)
        content.Children << columnElement(i, rules[i]);
    WriteKlDoc({ content }, fileName);
}

bool ReadDefinitionFile(const QString& fileName, TDataGenSettings& settings, QList<TColParams>& rules)
{
    const std::optional<QDomDocument> document = LoadXmlDocument(fileName);
    if (!document)
        return false;
    QDomElement root;
    try {
        root = KlDocRoot(*document);
    } catch (const std::runtime_error&) {
        return false;
    }
    const double version = root.attribute(QStringLiteral("KLDOC-VERSION")).toDouble();
    for (QDomElement content = root.firstChildElement(kContent); !content.isNull();
         content = content.nextSiblingElement(kContent)) {
        const int mode = KlDocInt(content, QStringLiteral("MODE"));
        if (mode >= 0 && mode <= 2)
            settings.Mode = mode;
        settings.Count = KlDocInt(content, QStringLiteral("COUNT"));
        settings.CountFrom = KlDocInt(content, QStringLiteral("COUNTF"));
        settings.CountTo = KlDocInt(content, QStringLiteral("COUNTT"));
        settings.MastOwner = content.attribute(QStringLiteral("MASTOWNER"));
        settings.MastTable = content.attribute(QStringLiteral("MASTTABLE"));
        settings.UpdWhere = content.attribute(QStringLiteral("UPDWHERE"));
        for (QDomElement element = content.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            const QString name = version >= 2 ? element.attribute(QStringLiteral("NAME")) : element.tagName();
            const auto rule = std::find_if(
                rules.begin(), rules.end(), [&name](const TColParams& r) { return r.ColumnName == name; });
            if (rule != rules.end())
                readColumn(element, *rule);
        }
    }
    return true;
}
