/*
 * Converts report definitions between KLDOC files in one folder and TReportDefinition values, and
 * answers the short questions a menu asks about a file. Reading and writing by name share one path
 * rule. Loading a full definition lets errors reach the caller, while the menu queries go through
 * contentOf, which turns a failed load or a refused envelope into a null element. Kinds and items
 * are stored as keywords and translated through RepDataTable in both directions.
 */
#include "controls/reports/xlsdef.h"

#include "shell/documents/kldoc.h"
#include "shell/settings/klregistry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace xlsdefxml {
const QString Content = QStringLiteral("XLSDEF");
const QString XlsFile = QStringLiteral("XLSFILE");
const QString BodyTop = QStringLiteral("BODYTOP");
const QString BodyCount = QStringLiteral("BODYCOUNT");
const QString OutputType = QStringLiteral("OUTPUTTYPE");
const QString Type = QStringLiteral("TYPE");
const QString Header = QStringLiteral("HEADER");
const QString Body = QStringLiteral("BODY");
const QString Body2 = QStringLiteral("BODY2");
const QString Name = QStringLiteral("NAME");
const QString Row = QStringLiteral("ROW");
const QString Col = QStringLiteral("COL");
const QString Extension = QStringLiteral(".def");

// The content element of a definition file that passes the envelope, or a null element.
QDomElement contentOf(const QString& fileName)
{
    std::optional<QDomDocument> document = LoadXmlDocument(fileName);
    if (!document)
        return {};
    // A refused envelope is absorbed here, so one bad file costs a menu item its tag or kind and
    // does not stop the whole rebuild.
    try {
        return KlDocContent(KlDocRoot(*document), Content);
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace xlsdefxml

QString ReportDefinitionFolder()
{
    return DataDir() + QStringLiteral("xlsdef/");
}

QString ReportDefinitionFile(const QString& name)
{
    return ReportDefinitionFolder() + name + xlsdefxml::Extension;
}

QStringList ReportDefinitionNames()
{
    QStringList names;
    const QFileInfoList files
        = QDir(ReportDefinitionFolder()).entryInfoList({ QStringLiteral("*.def") }, QDir::Files | QDir::Readable);
    // Only the last suffix is cut: "a.b.def" gives "a.b", from which ReportDefinitionFile builds
    // "a.b.def" again.
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TReportDefinition ReadReportDefinition(const QString& name)
{
    const QDomDocument document = ReadKlDoc(ReportDefinitionFile(name));
    const QDomElement content = KlDocContent(document.documentElement(), xlsdefxml::Content);
    TReportDefinition definition;
    // Without an XLSDEF element the defaults stand, namely kind rtObject, no template and empty
    // maps, and no error is raised here.
    if (content.isNull())
        return definition;
    definition.XlsFile = content.attribute(xlsdefxml::XlsFile);
    definition.BodyTop = KlDocInt(content, xlsdefxml::BodyTop);
    definition.BodyCount = KlDocInt(content, xlsdefxml::BodyCount);
    definition.OutputType = KlDocInt(content, xlsdefxml::OutputType);
    definition.Type = FindRepData(content.attribute(xlsdefxml::Type), 1);
    // The tag picks the list, so the three parts may be mixed in the file; order within a part is
    // kept and other tags are skipped. A cell with an unknown keyword is not dropped but kept as
    // rtObject.
    for (QDomElement cell = content.firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
        QList<TColRec>* map = cell.tagName() == xlsdefxml::Header ? &definition.Header
            : cell.tagName() == xlsdefxml::Body                   ? &definition.Body
            : cell.tagName() == xlsdefxml::Body2                  ? &definition.Body2
                                                                  : nullptr;
        if (map)
            map->append({ KlDocInt(cell, xlsdefxml::Row), KlDocInt(cell, xlsdefxml::Col),
                FindRepData(cell.attribute(xlsdefxml::Name), 1) });
    }
    return definition;
}

void WriteReportDefinition(const QString& name, const TReportDefinition& definition)
{
    // Type and the Val of each cell index RepDataTable directly, so they must be real TklRepData
    // enumerators.
    TKlDocElement content { xlsdefxml::Content,
        { { xlsdefxml::XlsFile, definition.XlsFile }, { xlsdefxml::BodyTop, QString::number(definition.BodyTop) },
            { xlsdefxml::BodyCount, QString::number(definition.BodyCount) },
            { xlsdefxml::OutputType, QString::number(definition.OutputType) },
            { xlsdefxml::Type, RepDataTable[definition.Type].Keyword } },
        {} };
    // Appends to content through a reference, so the calls below have to come before content is
    // handed to WriteKlDoc.
    const auto addCells = [&](const QString& tag, const QList<TColRec>& cells) {
        for (const TColRec& cell : cells)
            content.Children.append({ tag,
                { { xlsdefxml::Name, RepDataTable[cell.Val].Keyword }, { xlsdefxml::Row, QString::number(cell.Row) },
                    { xlsdefxml::Col, QString::number(cell.Col) } },
                {} });
    };
    addCells(xlsdefxml::Header, definition.Header);
    addCells(xlsdefxml::Body, definition.Body);
    addCells(xlsdefxml::Body2, definition.Body2);
    WriteKlDoc({ content }, ReportDefinitionFile(name));
}

bool IsValidReportDefinitionName(const QString& name)
{
    // Blanks alone count as empty. Single dots pass: "a.b" is accepted, "a..b" is not.
    if (name.trimmed().isEmpty() || name.contains(QLatin1String("..")))
        return false;
    return std::none_of(name.begin(), name.end(),
        [](QChar c) { return c.category() == QChar::Other_Control || QStringLiteral("/*?\\:<>\"|").contains(c); });
}

int ReportMenuTag(const QString& fileName)
{
    const QDomElement content = xlsdefxml::contentOf(fileName);
    if (content.isNull())
        return 0;
    const TklRepData kind = FindRepData(content.attribute(xlsdefxml::Type), 1);
    // The kind is tested first, so OUTPUTTYPE has no effect on an object list. A TABLE definition
    // with OUTPUTTYPE 1 gives 2.
    return kind == rtObject ? 0 : KlDocInt(content, xlsdefxml::OutputType) + 1;
}

QString ReportDefinitionType(const QString& fileName)
{
    // A null element yields an empty attribute, so a failed read needs no branch of its own. The
    // keyword is returned as stored, even when RepDataTable does not know it.
    return xlsdefxml::contentOf(fileName).attribute(xlsdefxml::Type);
}
