/*
 * Keeps an xlsx package in memory as a list of sheets with their cells, and writes it back with
 * parts it does not handle carried over. open() and blank() fill the package, then create the
 * styles, then read the sheets, because each worksheet is given pointers to the workbook's shared
 * texts and styles. Adding, copying, renaming and removing work on the sheet list and keep the
 * active index on its sheet. save() brings the package in line with that list: sheet parts, sheet
 * list, relationships and content types.
 */
#include "platform/excel/workbook.h"

#include "platform/excel/sheetgrid.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform::excel {

namespace workbookxml {
// Part names carry no leading slash here, although content types and absolute relationship targets
// write one.
const QString WorkbookPart = QStringLiteral("xl/workbook.xml");
const QString WorkbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString ContentTypes = QStringLiteral("[Content_Types].xml");
const QString StylesPart = QStringLiteral("xl/styles.xml");
const QString SharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString CalcChainPart = QStringLiteral("xl/calcChain.xml");
const QString WorksheetType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString WorksheetContent
    = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString RelsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// Serves both the first sheet of a blank workbook and each sheet that addSheet makes.
const char* const EmptySheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                               "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                               "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>";

// The parts of a new workbook with one empty sheet.
const std::pair<const char*, const char*> BlankParts[] = {
    { "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>" },
    { "_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>" },
    { "xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
    { "xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>" },
    { "xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>" },
    { "xl/worksheets/sheet1.xml", EmptySheet },
};

// Escapes the double quote along with <, > and &, so the result can stand inside a double-quoted
// attribute.
QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A relationship's target as a part name of the package.
QString partOfTarget(const QString& target)
{
    // An absolute target such as "/xl/worksheets/sheet1.xml" only loses its slash.
    if (target.startsWith(u'/'))
        return target.mid(1);
    // Other targets are relative to the folder of the workbook part: "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml".
    return QStringLiteral("xl/") + target;
}

// The relationships of "xl/worksheets/sheet1.xml" are in "xl/worksheets/_rels/sheet1.xml.rels".
QString relsOfPart(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace workbookxml

// Only takes over the package; the sheets and styles are not there until open() or blank() has
// read them.
Workbook::Workbook(XlsxPackage package)
    : m_package(std::move(package))
    , m_emptySheet(QString::fromUtf8(workbookxml::EmptySheet))
{
}

Workbook::~Workbook() = default;

// Returns the workbook by pointer because its worksheets hold addresses of its members, which must
// not move.
std::unique_ptr<Workbook> Workbook::open(const QString& fileName)
{
    std::unique_ptr<Workbook> book(new Workbook(XlsxPackage::read(fileName)));
    // The texts and styles are read before the sheets, which receive pointers to both.
    book->readSharedStrings();
    if (!book->m_package.has(workbookxml::StylesPart))
        throw WorkbookError(QStringLiteral("%1 has no styles").arg(fileName));
    book->m_styles = std::make_unique<CellStyles>(book->m_package.part(workbookxml::StylesPart));
    book->readSheets();
    return book;
}

// Goes through the same reading as a file, with the built-in parts as its source. Those contain no
// shared texts, so that step is left out.
std::unique_ptr<Workbook> Workbook::blank()
{
    XlsxPackage package;
    for (const auto& [name, text] : workbookxml::BlankParts)
        package.setPart(QString::fromUtf8(name), QByteArray(text));
    std::unique_ptr<Workbook> book(new Workbook(std::move(package)));
    book->m_styles = std::make_unique<CellStyles>(book->m_package.part(workbookxml::StylesPart));
    book->readSheets();
    return book;
}

// Collects the texts that cells refer to by number. Their order must be kept, since a text's place
// in the list is its number.
void Workbook::readSharedStrings()
{
    // A workbook without shared texts is valid and leaves the list empty.
    if (!m_package.has(workbookxml::SharedStringsPart))
        return;
    QXmlStreamReader reader(m_package.part(workbookxml::SharedStringsPart));
    if (!reader.readNextStartElement())
        throw WorkbookError(QStringLiteral("The workbook's texts cannot be read"));
    while (reader.readNextStartElement()) {
        // ReadCellText has to consume the whole element, so that the loop goes on with its next
        // sibling.
        if (reader.name() == u"si")
            m_sharedStrings.append(ReadCellText(reader));
        else
            reader.skipCurrentElement();
    }
    if (reader.hasError())
        throw WorkbookError(QStringLiteral("The workbook's texts cannot be read: %1").arg(reader.errorString()));
}

// Joins two parts: the workbook part gives the order and names of the sheets, and the
// relationships say which part holds each one's cells.
void Workbook::readSheets()
{
    // Relationship id to target, as it stands in the file.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader reader(m_package.part(workbookxml::WorkbookRels));
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Relationship") {
                const QXmlStreamAttributes a = reader.attributes();
                targets.insert(a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Target")).toString());
            }
        }
    }
    QXmlStreamReader reader(m_package.part(workbookxml::WorkbookPart));
    int index = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"workbookView") {
            // A missing or unreadable number gives 0, the first sheet.
            m_active = reader.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (reader.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                // The local name is compared, so the relationship id is found whatever prefix the
                // file uses for its namespace.
                if (a.name() == u"id")
                    id = a.value().toString();
            }
            Sheet sheet;
            sheet.name = reader.attributes().value(QLatin1String("name")).toString();
            sheet.partName = workbookxml::partOfTarget(targets.value(id));
            // The place at reading is remembered because names local to a sheet refer to it by
            // that number, even after sheets have moved.
            sheet.originalIndex = index++;
            // An id without a relationship also ends here, since its target is empty and no sheet
            // part results.
            if (!m_package.has(sheet.partName))
                throw WorkbookError(QStringLiteral("The sheet %1 cannot be read").arg(sheet.name));
            sheet.cells = std::make_unique<Worksheet>(m_package.part(sheet.partName), &m_sharedStrings, m_styles.get());
            m_sheets.push_back(std::move(sheet));
        }
    }
    if (reader.hasError() || m_sheets.empty())
        throw WorkbookError(QStringLiteral("The workbook's sheets cannot be read"));
    // The list is known to be non-empty here, so the upper bound is valid; a tab number of 5 with
    // three sheets becomes 2.
    m_active = std::clamp(m_active, 0, sheetCount() - 1);
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : m_sheets)
        names.append(s.name);
    return names;
}

// Letter case is ignored, as it is when UniqueSheetName keeps names apart; -1 means there is no
// such sheet.
int Workbook::sheetIndex(const QString& name) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (m_sheets[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The index is not checked and must be from 0 to sheetCount() - 1. The cells are held by pointer,
// so the reference outlasts changes to other sheets but not the removal of its own.
Worksheet& Workbook::sheet(int index)
{
    return *m_sheets[size_t(index)].cells;
}

// Tries numbers upwards from 1 and takes the first free one.
QString Workbook::newPartName() const
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        // Both places are searched, because a sheet added since the last save is in the list but
        // not yet in the package.
        const bool used = m_package.has(name)
            || std::any_of(m_sheets.begin(), m_sheets.end(), [&](const Sheet& s) { return s.partName == name; });
        if (!used)
            return name;
    }
}

// Puts an empty sheet in front of the given place and returns the place it got. A place outside
// the list is moved to the nearest end, so a very large number appends.
int Workbook::addSheet(const QString& name, int before)
{
    Sheet sheet;
    sheet.name = UniqueSheetName(name, sheetNames());
    sheet.partName = newPartName();
    sheet.cells = std::make_unique<Worksheet>(m_emptySheet.toUtf8(), &m_sharedStrings, m_styles.get());
    before = std::clamp(before, 0, sheetCount());
    m_sheets.insert(m_sheets.begin() + before, std::move(sheet));
    // Sheets from the insertion place on move up by one, and the active index moves with its
    // sheet: with sheet 1 active, inserting at 1 makes it 2.
    if (m_active >= before)
        ++m_active;
    return before;
}

// Makes the copy from the source's present cells, changes not yet saved included. The name is made
// unique and the place limited as in addSheet.
int Workbook::copySheet(int index, int before, const QString& name)
{
    Sheet sheet;
    sheet.name = UniqueSheetName(name, sheetNames());
    sheet.partName = newPartName();
    // This reference is used only before the insertion below, which can move the list's elements.
    const Sheet& from = m_sheets[size_t(index)];
    sheet.cells = std::make_unique<Worksheet>(from.cells->xml(), &m_sharedStrings, m_styles.get());
    const QString fromRels = workbookxml::relsOfPart(from.partName);
    // The copied XML refers to its relationships by id, so the copy needs the same relationship
    // part under its own name.
    if (m_package.has(fromRels))
        m_package.setPart(workbookxml::relsOfPart(sheet.partName), m_package.part(fromRels));
    before = std::clamp(before, 0, sheetCount());
    m_sheets.insert(m_sheets.begin() + before, std::move(sheet));
    if (m_active >= before)
        ++m_active;
    return before;
}

// Returns the name really given, which can differ from the one asked for after cleaning and
// numbering.
QString Workbook::renameSheet(int index, const QString& name)
{
    QStringList others = sheetNames();
    // The sheet's own name is left out of the comparison, so keeping it or changing only its
    // letter case adds no number.
    others.removeAt(index);
    m_sheets[size_t(index)].name = UniqueSheetName(name, others);
    return m_sheets[size_t(index)].name;
}

void Workbook::removeSheet(int index)
{
    if (sheetCount() <= 1)
        throw WorkbookError(QStringLiteral("A workbook keeps at least one sheet"));
    // Copied, because the sheet that owns the name is erased before the method ends.
    const QString part = m_sheets[size_t(index)].partName;
    m_package.removePart(part);
    m_package.removePart(workbookxml::relsOfPart(part));
    m_sheets.erase(m_sheets.begin() + index);
    // An active sheet behind the removed one moves down with its place, from 2 to 1 when sheet 0
    // goes. If the active sheet itself goes, the next one takes its place, or the one before it
    // when it was the last.
    if (m_active > index || m_active >= sheetCount())
        m_active = std::max(0, m_active - 1);
}

// Edits the workbook part as text instead of building it anew, so settings that are not touched
// here stay as they were. The sheet list is replaced, the active tab is set, and names local to a
// sheet are renumbered.
QByteArray Workbook::workbookXml() const
{
    QString xml = QString::fromUtf8(m_package.part(workbookxml::WorkbookPart));
    QString sheets = QStringLiteral("<sheets>");
    // Ids follow the present order, starting from 1. workbookRelsXml writes the same "rIdKlSheet"
    // ids in the same order, and the two must agree for each sheet to find its part.
    for (int i = 0; i < sheetCount(); ++i) {
        sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rIdKlSheet%2\"/>")
                      .arg(workbookxml::xmlEscaped(m_sheets[size_t(i)].name))
                      .arg(i + 1);
    }
    sheets += QStringLiteral("</sheets>");
    static const QRegularExpression sheetList(
        QStringLiteral("<sheets\\b.*?</sheets>"), QRegularExpression::DotMatchesEverythingOption);
    xml.replace(sheetList, sheets);
    // The new list uses the prefix r, which a file may have bound under another name or not at
    // this element.
    if (!xml.contains(QStringLiteral("xmlns:r=")))
        xml.replace(QRegularExpression(QStringLiteral("<workbook\\b")),
            QStringLiteral(
                "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""));
    // The first visible tab is dropped as well, since its number may no longer fit the changed
    // list.
    static const QRegularExpression activeTab(QStringLiteral("\\s(activeTab|firstSheet)=\"[^\"]*\""));
    xml.remove(activeTab);
    // The old attribute is gone by now, so it cannot appear twice; a part without a workbookView
    // element gets no active tab.
    xml.replace(QRegularExpression(QStringLiteral("<workbookView\\b")),
        QStringLiteral("<workbookView activeTab=\"%1\"").arg(m_active));
    // Names that belong to one sheet follow their sheet to its new place, or go with it.
    static const QRegularExpression localName(
        QStringLiteral("<definedName\\b[^>]*localSheetId=\"(\\d+)\"[^>]*>.*?</definedName>"),
        QRegularExpression::DotMatchesEverythingOption);
    // The text is copied piece by piece, and at marks the end of what has been dealt with.
    QString out;
    qsizetype at = 0;
    for (auto it = localName.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += xml.mid(at, m.capturedStart() - at);
        // Moved on before the sheet is looked up, so that skipping a name leaves its element out
        // of the result.
        at = m.capturedEnd();
        const int original = m.captured(1).toInt();
        // Searched by the place at reading, as the number in the element refers to that order.
        const auto now = std::find_if(
            m_sheets.begin(), m_sheets.end(), [&](const Sheet& s) { return s.originalIndex == original; });
        if (now == m_sheets.end())
            continue;
        QString element = m.captured(0);
        // Capture positions count from the start of the whole text, so the element's own start is
        // subtracted. With sheet 0 removed, a name local to sheet 2 now says 1.
        element.replace(
            m.capturedStart(1) - m.capturedStart(), m.capturedLength(1), QString::number(now - m_sheets.begin()));
        out += element;
    }
    out += xml.mid(at);
    // Removing names can leave an empty list element, which is taken out too.
    out.replace(QRegularExpression(QStringLiteral("<definedNames>\\s*</definedNames>")), QString());
    return out.toUtf8();
}

// Copies the relationships of styles, shared texts and other parts with their ids, and writes
// those of the worksheets anew from the sheet list.
QByteArray Workbook::workbookRelsXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeDefaultNamespace(workbookxml::RelsNamespace);
    xml.writeStartElement(workbookxml::RelsNamespace, QStringLiteral("Relationships"));
    QXmlStreamReader reader(m_package.part(workbookxml::WorkbookRels));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        // Old worksheet entries would name removed sheets or repeat kept ones, and the calculation
        // chain is left out because save() removes its part.
        if (a.value(QLatin1String("Type")) == workbookxml::WorksheetType
            || workbookxml::partOfTarget(a.value(QLatin1String("Target")).toString()) == workbookxml::CalcChainPart)
            continue;
        xml.writeEmptyElement(workbookxml::RelsNamespace, QStringLiteral("Relationship"));
        // All attributes are copied, so an id used elsewhere in the workbook part still leads to
        // its target.
        for (const QXmlStreamAttribute& attribute : a)
            xml.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    }
    for (int i = 0; i < sheetCount(); ++i) {
        xml.writeEmptyElement(workbookxml::RelsNamespace, QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rIdKlSheet%1").arg(i + 1));
        xml.writeAttribute(QStringLiteral("Type"), workbookxml::WorksheetType);
        // The leading slash makes the target absolute, since partName already starts at the root
        // of the package.
        xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("/") + m_sheets[size_t(i)].partName);
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Replaces the worksheet entries by one for each present sheet, so removed sheets disappear and
// added ones are declared. Entries for other parts stay.
QByteArray Workbook::contentTypesXml() const
{
    QString xml = QString::fromUtf8(m_package.part(workbookxml::ContentTypes));
    static const QRegularExpression sheetOverride(
        QStringLiteral("<Override\\b[^>]*ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet\\+xml\"[^>]*/>"));
    static const QRegularExpression calcChain(QStringLiteral("<Override\\b[^>]*PartName=\"/xl/calcChain.xml\"[^>]*/>"));
    xml.remove(sheetOverride);
    xml.remove(calcChain);
    QString overrides;
    for (const Sheet& s : m_sheets) {
        overrides += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                         .arg(s.partName, workbookxml::WorksheetContent);
    }
    // The new entries go in just before the closing tag, after the existing ones.
    xml.replace(QStringLiteral("</Types>"), overrides + QStringLiteral("</Types>"));
    return xml.toUtf8();
}

// Brings the package up to date with the sheet list, then writes it. Until this call, changed
// cells are in the worksheets only, not in the package.
void Workbook::save(const QString& fileName)
{
    for (int i = 0; i < sheetCount(); ++i) {
        Sheet& s = m_sheets[size_t(i)];
        // Exactly one sheet is marked as selected, matching the active tab that workbookXml
        // writes.
        s.cells->setSelected(i == m_active);
        m_package.setPart(s.partName, s.cells->xml());
    }
    m_package.setPart(workbookxml::WorkbookPart, workbookXml());
    m_package.setPart(workbookxml::WorkbookRels, workbookRelsXml());
    m_package.setPart(workbookxml::ContentTypes, contentTypesXml());
    // The stored calculation order may name cells or sheets that have changed; the part is
    // optional and spreadsheet programs rebuild it.
    m_package.removePart(workbookxml::CalcChainPart);
    // Unless a format was added, the style part stays byte for byte as it was read.
    if (m_styles->changed())
        m_package.setPart(workbookxml::StylesPart, m_styles->xml());
    m_package.write(fileName);
}

} // namespace platform::excel
