/*
 * Holds one worksheet in memory by cutting its XML text around the column and cell data. The
 * constructor parses those two parts into m_columns and m_rows and keeps the rest as raw text in
 * m_head, m_middle and m_tail, which xml() joins again around newly written data. Edits in between
 * work on the parsed data, except setSelected, which changes m_head. Rows and columns count from 0
 * in memory and from 1 in the XML. A style is a number kept as read or returned by the CellStyles
 * object, with a negative value for none.
 */
#include "platform/excel/worksheet.h"

#include "platform/excel/cellstyles.h"
#include "platform/excel/sheetgrid.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace platform::excel {

namespace {

QString numberText(double value)
{
    // 17 significant digits are enough for a double to be read back as the same value; 0.1 becomes
    // 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

WorkbookError badSheet(const QString& why)
{
    return WorkbookError(QStringLiteral("The worksheet cannot be read: %1").arg(why));
}

} // namespace

// Expects the reader on the start tag of the enclosing element and leaves it on the end tag. Rich
// text nests its t elements in runs, so other elements are searched by recursion: two runs holding
// "Ab" and "c" give "Abc", and run properties add nothing.
QString ReadCellText(QXmlStreamReader& reader)
{
    QString text;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"t")
            text += reader.readElementText();
        else if (reader.name() == u"rPh")
            reader.skipCurrentElement(); // the reading of the text, not the text
        else
            text += ReadCellText(reader);
    }
    return text;
}

// Both pointers are kept, not the objects, so the string list and the styles must outlive the
// sheet. The list may be null, in which case value() returns empty for shared strings.
Worksheet::Worksheet(const QByteArray& xml, const QStringList* sharedStrings, CellStyles* styles)
    : m_sharedStrings(sharedStrings)
    , m_styles(styles)
{
    const qsizetype root = xml.indexOf("<worksheet");
    if (root < 0)
        throw badSheet(QStringLiteral("no worksheet element"));
    // The opening tag carries the namespace declarations. The fragments are parsed behind a copy
    // of it, since a prefixed attribute on a row or column would otherwise be an error for the
    // reader.
    m_rootTag = xml.mid(root, xml.indexOf('>', root) - root + 1);
    if (m_rootTag.endsWith("/>"))
        throw badSheet(QStringLiteral("an empty worksheet element"));
    const qsizetype dataStart = xml.indexOf("<sheetData");
    if (dataStart < 0)
        throw badSheet(QStringLiteral("no sheet data"));
    const qsizetype dataTagEnd = xml.indexOf('>', dataStart);
    qsizetype dataEnd = 0;
    QByteArray fragment;
    // A self-closed element has no rows and no closing tag to search for; the fragment stays empty
    // and the tail begins right after the tag.
    if (xml.at(dataTagEnd - 1) == '/') {
        dataEnd = dataTagEnd + 1;
    } else {
        const qsizetype close = xml.indexOf("</sheetData>", dataTagEnd);
        if (close < 0)
            throw badSheet(QStringLiteral("unfinished sheet data"));
        dataEnd = close + qsizetype(qstrlen("</sheetData>"));
        fragment = xml.mid(dataStart, dataEnd - dataStart);
    }
    QByteArray before = xml.left(dataStart);
    m_tail = xml.mid(dataEnd);
    const qsizetype colsStart = before.indexOf("<cols");
    if (colsStart >= 0 && before.indexOf("</cols>", colsStart) >= 0) {
        const qsizetype colsEnd = before.indexOf("</cols>", colsStart) + qsizetype(qstrlen("</cols>"));
        parseColumns(before.mid(colsStart, colsEnd - colsStart));
        m_head = before.left(colsStart);
        // What stands between the columns and the sheet data is kept apart, so that xml() can put
        // the new columns back in the same place. Without columns it stays empty and new ones go
        // directly before the sheet data.
        m_middle = before.mid(colsEnd);
    } else {
        m_head = before;
    }
    if (!fragment.isEmpty())
        parseSheetData(fragment);
}

void Worksheet::parseSheetData(const QByteArray& fragment)
{
    QXmlStreamReader reader(m_rootTag + fragment + "</worksheet>");
    reader.readNextStartElement(); // worksheet
    reader.readNextStartElement(); // sheetData
    int nextRow = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"row") {
            reader.skipCurrentElement();
            continue;
        }
        // The r attribute is optional, so a row without one follows the row before it: after
        // r="5", stored as 4, the next becomes 5. Cells below are counted the same way through
        // nextColumn.
        int rowIndex = nextRow;
        Row row;
        for (const QXmlStreamAttribute& a : reader.attributes()) {
            if (a.qualifiedName() == u"r")
                rowIndex = a.value().toInt() - 1;
            else if (a.qualifiedName() == u"s")
                row.style = a.value().toInt();
            else if (a.qualifiedName() != u"spans")
                row.attributes.append({ a.qualifiedName().toString(), a.value().toString() });
        }
        // A number of 0 or one that cannot be parsed arrives here as -1 and is refused as well.
        if (rowIndex < 0 || rowIndex >= MaxRows)
            throw badSheet(QStringLiteral("a row outside the sheet"));
        int nextColumn = 0;
        while (reader.readNextStartElement()) {
            if (reader.name() != u"c") {
                reader.skipCurrentElement();
                continue;
            }
            Cell cell;
            int column = nextColumn;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (a.qualifiedName() == u"r") {
                    int r = 0;
                    if (!ParseCellName(a.value().toString(), r, column))
                        throw badSheet(QStringLiteral("a cell outside the sheet"));
                } else if (a.qualifiedName() == u"s") {
                    cell.style = a.value().toInt();
                } else if (a.qualifiedName() == u"t") {
                    cell.type = a.value().toString();
                }
            }
            while (reader.readNextStartElement()) {
                if (reader.name() == u"v") {
                    // For a shared string this is the index into the string list, not the text. It
                    // is kept as an index and resolved in value(), so an untouched cell is written
                    // back as it was read.
                    cell.value = reader.readElementText();
                } else if (reader.name() == u"f") {
                    for (const QXmlStreamAttribute& a : reader.attributes())
                        cell.formulaAttributes.append({ a.qualifiedName().toString(), a.value().toString() });
                    cell.formula = reader.readElementText();
                } else if (reader.name() == u"is") {
                    cell.value = ReadCellText(reader);
                } else {
                    reader.skipCurrentElement();
                }
            }
            row.cells[column] = std::move(cell);
            nextColumn = column + 1;
        }
        m_rows[rowIndex] = std::move(row);
        nextRow = rowIndex + 1;
    }
    // The loops end in the same way at a closing tag and at broken XML, so only this check tells a
    // complete sheet from one cut short.
    if (reader.hasError())
        throw badSheet(reader.errorString());
}

void Worksheet::parseColumns(const QByteArray& fragment)
{
    QXmlStreamReader reader(m_rootTag + fragment + "</worksheet>");
    reader.readNextStartElement(); // worksheet
    reader.readNextStartElement(); // cols
    while (reader.readNextStartElement()) {
        if (reader.name() == u"col") {
            Column column;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (a.qualifiedName() == u"min")
                    column.min = a.value().toInt() - 1;
                else if (a.qualifiedName() == u"max")
                    column.max = a.value().toInt() - 1;
                else
                    column.attributes.append({ a.qualifiedName().toString(), a.value().toString() });
            }
            // Ranges that are reversed or begin below column 1 are left out. The others keep both
            // ends inclusive: min="2" max="4" becomes 1 to 3.
            if (column.min >= 0 && column.max >= column.min)
                m_columns.push_back(std::move(column));
        }
        reader.skipCurrentElement();
    }
    if (reader.hasError())
        throw badSheet(reader.errorString());
    // columnEntry finds the place for a new entry by this order, and columnsXml writes the entries
    // as they stand.
    std::sort(m_columns.begin(), m_columns.end(), [](const Column& a, const Column& b) { return a.min < b.min; });
}

// The reference returned points into m_columns and is good only until the next insertion, so
// finish with one entry before asking for another.
Worksheet::Column& Worksheet::columnEntry(int column)
{
    // The entry covering the column alone: a range is split around it, or a new entry made.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        if (column < c.min || column > c.max)
            continue;
        // The part to the left is split off first, then the search runs again because the
        // insertion moved the entry. For column 4 in a range 2 to 6 this leaves 2 to 3 and 4 to 6;
        // the second pass cuts off 5 to 6 and returns 4 alone. All pieces keep the attributes of
        // the range.
        if (c.min < column) {
            Column left = c;
            left.max = column - 1;
            m_columns[i].min = column;
            m_columns.insert(m_columns.begin() + qsizetype(i), left);
            return columnEntry(column);
        }
        if (c.max > column) {
            Column right = c;
            right.min = column + 1;
            m_columns[i].max = column;
            m_columns.insert(m_columns.begin() + qsizetype(i) + 1, right);
        }
        // The insertion above may have moved the vector's storage, so the entry is fetched again
        // by index instead of through c.
        return m_columns[i];
    }
    Column made;
    made.min = made.max = column;
    const auto at = std::find_if(m_columns.begin(), m_columns.end(), [&](const Column& c) { return c.min > column; });
    return *m_columns.insert(at, made);
}

namespace {

// Replaces the value in place when the name is present, since XML does not allow the same
// attribute twice on an element.
void setWorksheetAttribute(QList<std::pair<QString, QString>>& attributes, const QString& name, const QString& value)
{
    for (auto& a : attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    attributes.append({ name, value });
}

// Text whose carriage returns survive a reader: an XML reader turns a written CR into a line feed, a character
// reference stays a CR.
void writeTextKeepingReturns(QXmlStreamWriter& xml, const QString& text)
{
    const QStringList pieces = text.split(u'\r');
    // A return stands between two pieces, so the reference is written before every piece but the
    // first. "a\r\nb" gives "a", the reference, then the line feed with "b".
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!pieces[i].isEmpty())
            xml.writeCharacters(pieces[i]);
    }
}

} // namespace

// Looks at the cell, then the row, then the column range. A stored cell settles the matter even
// when its style is -1; the row and column count only where no cell is stored.
int Worksheet::cellStyle(int row, int column) const
{
    if (auto r = m_rows.find(row); r != m_rows.end()) {
        if (auto c = r->second.cells.find(column); c != r->second.cells.end())
            return c->second.style;
        if (r->second.style >= 0)
            return r->second.style;
    }
    for (const Column& c : m_columns) {
        if (column >= c.min && column <= c.max) {
            for (const auto& a : c.attributes) {
                if (a.first == u"style")
                    return a.second.toInt();
            }
        }
    }
    return -1;
}

void Worksheet::write(int row, int column, const CellValue& value)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw WorkbookError(QStringLiteral("The cell %1,%2 lies outside the sheet").arg(row + 1).arg(column + 1));
    // Taken before the old cell is replaced, so that new content keeps the look of the place it is
    // written to. The new cell starts without a formula, which removes an old one.
    const int style = cellStyle(row, column);
    Cell cell;
    cell.style = style;
    switch (value.kind) {
    case CellValue::Kind::Empty:
        break;
    case CellValue::Kind::Number:
        cell.value = numberText(value.number);
        break;
    case CellValue::Kind::Boolean:
        cell.type = QStringLiteral("b");
        cell.value = value.boolean ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case CellValue::Kind::DateTime: {
        // Midnight counts as a date without a time: 1 March 00:00 gets DateFormat, 1 March 08:30
        // gets DateTimeFormat.
        const bool withTime = value.dateTime.time().msecsSinceStartOfDay() != 0;
        cell.style = m_styles->withNumberFormat(style, withTime ? CellStyles::DateTimeFormat : CellStyles::DateFormat);
        cell.value = numberText(SerialDateTime(value.dateTime));
        break;
    }
    case CellValue::Kind::Text:
        // Text is stored in the cell itself, so the shared string list stays unchanged and the
        // indexes held by other cells remain valid. Text beyond MaxCellText is cut.
        cell.type = QStringLiteral("inlineStr");
        cell.value = value.text.left(MaxCellText);
        break;
    }
    // A blank is stored only where it has a style to carry. Otherwise the cell is erased, and a
    // row that does not exist is not created for it.
    if (value.kind == CellValue::Kind::Empty && style < 0) {
        if (auto r = m_rows.find(row); r != m_rows.end())
            r->second.cells.erase(column);
        return;
    }
    m_rows[row].cells[column] = std::move(cell);
}

void Worksheet::setColumnWidth(int column, double width)
{
    Column& c = columnEntry(column);
    setWorksheetAttribute(c.attributes, QStringLiteral("width"), numberText(width));
    setWorksheetAttribute(c.attributes, QStringLiteral("customWidth"), QStringLiteral("1"));
}

// Changes the column entry alone. Cells already stored keep their own styles; a later write()
// picks this one up through cellStyle where neither a cell nor a row style comes first.
void Worksheet::setColumnTextFormat(int column)
{
    Column& c = columnEntry(column);
    int style = -1;
    for (const auto& a : c.attributes) {
        if (a.first == u"style")
            style = a.second.toInt();
    }
    setWorksheetAttribute(c.attributes, QStringLiteral("style"),
        QString::number(m_styles->withNumberFormat(style, CellStyles::TextFormat)));
    // A width already present, for instance from setColumnWidth, is kept, so the two calls may
    // come in either order.
    if (!std::any_of(c.attributes.begin(), c.attributes.end(), [](const auto& a) { return a.first == u"width"; }))
        setWorksheetAttribute(c.attributes, QStringLiteral("width"), QStringLiteral("8.43"));
}

void Worksheet::setRowTextFormat(int row)
{
    Row& r = m_rows[row];
    r.style = m_styles->withNumberFormat(r.style, CellStyles::TextFormat);
    // The format applies a row's style to its empty cells only when this flag is set.
    setWorksheetAttribute(r.attributes, QStringLiteral("customFormat"), QStringLiteral("1"));
}

// Returns the stored value, which for a formula is the result saved in the file; nothing is
// calculated. Styles are not consulted, so a date put in by write() comes back as a number. Error
// cells come back as their text.
CellValue Worksheet::value(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return {};
    const auto c = r->second.cells.find(column);
    if (c == r->second.cells.end())
        return {};
    const Cell& cell = c->second;
    if (cell.type == u"s") {
        const int index = cell.value.toInt();
        // The index counts from 0, so "3" means the fourth string; one outside the list gives an
        // empty value.
        return m_sharedStrings && index >= 0 && index < m_sharedStrings->size()
            ? CellValue::ofText(m_sharedStrings->at(index))
            : CellValue {};
    }
    if (cell.type == u"inlineStr" || cell.type == u"str" || cell.type == u"e")
        return CellValue::ofText(cell.value);
    if (cell.type == u"b")
        return CellValue::ofBoolean(cell.value == u"1");
    if (cell.value.isEmpty())
        return {};
    return CellValue::ofNumber(cell.value.toDouble());
}

// Replaces the target rows only in the columns below the limit; cells further right stay. Row
// attributes and style are replaced for the whole row, and a source row that is not stored leaves
// the target blank and plain up to the limit.
void Worksheet::copyRows(int first, int count, int target, int columns)
{
    for (int i = 0; i < count; ++i) {
        const int to = target + i;
        if (to >= MaxRows)
            throw WorkbookError(QStringLiteral("The rows do not fit on the sheet"));
        // The copy is complete before the target is cleared, so copying a row onto itself does not
        // lose its cells.
        Row copy;
        if (auto from = m_rows.find(first + i); from != m_rows.end()) {
            copy.attributes = from->second.attributes;
            copy.style = from->second.style;
            for (const auto& [column, cell] : from->second.cells) {
                if (column < columns)
                    copy.cells[column] = CopiedCell(cell);
            }
        }
        Row& dest = m_rows[to];
        for (auto it = dest.cells.begin(); it != dest.cells.end();) {
            if (it->first < columns)
                it = dest.cells.erase(it);
            else
                ++it;
        }
        for (auto& [column, cell] : copy.cells)
            dest.cells[column] = std::move(cell);
        dest.attributes = copy.attributes;
        dest.style = copy.style;
    }
}

void Worksheet::copyColumns(int first, int count, int target, int rows)
{
    if (target + count > MaxColumns)
        throw WorkbookError(QStringLiteral("The columns do not fit on the sheet"));
    for (auto& [row, line] : m_rows) {
        // The map is ordered by row, so the first row at the limit ends the work.
        if (row >= rows)
            break;
        // All source cells of the row are gathered before the target is erased, so overlapping
        // ranges work for cells: columns 1 to 3 can go to 2 to 4.
        std::map<int, Cell> copies;
        for (int i = 0; i < count; ++i) {
            if (auto from = line.cells.find(first + i); from != line.cells.end())
                copies[target + i] = CopiedCell(from->second);
        }
        // Erasing clears targets whose source is blank and also makes room for merge, which skips
        // columns that are already present.
        for (int i = 0; i < count; ++i)
            line.cells.erase(target + i);
        line.cells.merge(copies);
    }
    for (int i = 0; i < count; ++i) {
        const auto source = std::find_if(m_columns.begin(), m_columns.end(),
            [column = first + i](const Column& c) { return c.min <= column && column <= c.max; });
        if (source == m_columns.end())
            continue;
        // A copy is needed because columnEntry may insert into m_columns, after which the source
        // iterator is no longer valid.
        const QList<std::pair<QString, QString>> attributes = source->attributes;
        columnEntry(target + i).attributes = attributes;
    }
}

// A copy keeps the last result but not the formula, whose references would still point at the
// cells of the original place. The type "str" belongs to a formula's text result, so it becomes
// inline text, which sheetDataXml writes in the matching form.
Worksheet::Cell Worksheet::CopiedCell(const Cell& cell)
{
    Cell copy = cell;
    copy.formula.clear();
    copy.formulaAttributes.clear();
    if (cell.type == u"str")
        copy.type = QStringLiteral("inlineStr");
    return copy;
}

void Worksheet::setSelected(bool selected)
{
    static const QRegularExpression tabSelected(QStringLiteral("\\stabSelected=\"[^\"]*\""));
    QString head = QString::fromUtf8(m_head);
    // The old mark is removed in both cases, so repeated calls never leave the attribute twice on
    // a view.
    head.remove(tabSelected);
    if (selected) {
        // This search also matches the enclosing sheetViews element, which is 11 characters long
        // with its bracket. In that case the search goes on behind it for the first real view, and
        // the attribute goes in after the 10 characters of its name. A sheet without a view stays
        // unmarked.
        const qsizetype view = head.indexOf(QStringLiteral("<sheetView"));
        if (view >= 0 && !head.mid(view, 11).startsWith(QStringLiteral("<sheetViews")))
            head.insert(view + 10, QStringLiteral(" tabSelected=\"1\""));
        else if (view >= 0) {
            const qsizetype inner = head.indexOf(QStringLiteral("<sheetView"), view + 11);
            if (inner >= 0)
                head.insert(inner + 10, QStringLiteral(" tabSelected=\"1\""));
        }
    }
    m_head = head.toUtf8();
}

// Covers the stored cells, including blank ones with a style, but not rows that have only
// formatting. Cells at B2 and D5 give "B2:D5", and a sheet without cells gives "A1".
QByteArray Worksheet::dimensionRef() const
{
    int top = -1;
    int bottom = -1;
    int left = MaxColumns;
    int right = -1;
    for (const auto& [r, row] : m_rows) {
        if (row.cells.empty())
            continue;
        if (top < 0)
            top = r;
        bottom = r;
        left = std::min(left, row.cells.begin()->first);
        right = std::max(right, row.cells.rbegin()->first);
    }
    if (top < 0)
        return "A1";
    return (CellName(top, left) + u':' + CellName(bottom, right)).toUtf8();
}

QByteArray Worksheet::columnsXml() const
{
    // The format does not allow a cols element without entries, so nothing is written at all.
    if (m_columns.empty())
        return {};
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("cols"));
    for (const Column& c : m_columns) {
        xml.writeEmptyElement(QStringLiteral("col"));
        xml.writeAttribute(QStringLiteral("min"), QString::number(c.min + 1));
        xml.writeAttribute(QStringLiteral("max"), QString::number(c.max + 1));
        for (const auto& [name, value] : c.attributes)
            xml.writeAttribute(name, value);
    }
    xml.writeEndElement();
    return out;
}

QByteArray Worksheet::sheetDataXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("sheetData"));
    // The maps are ordered, which gives rows and cells in the ascending order the format asks for.
    // Rows with neither cells, attributes nor style are skipped.
    for (const auto& [r, row] : m_rows) {
        if (row.cells.empty() && row.attributes.isEmpty() && row.style < 0)
            continue;
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
        if (row.style >= 0)
            xml.writeAttribute(QStringLiteral("s"), QString::number(row.style));
        for (const auto& [name, value] : row.attributes)
            xml.writeAttribute(name, value);
        for (const auto& [column, cell] : row.cells) {
            xml.writeStartElement(QStringLiteral("c"));
            xml.writeAttribute(QStringLiteral("r"), CellName(r, column));
            if (cell.style >= 0)
                xml.writeAttribute(QStringLiteral("s"), QString::number(cell.style));
            if (!cell.type.isEmpty())
                xml.writeAttribute(QStringLiteral("t"), cell.type);
            // A cell that shares another cell's formula may have attributes and no text, so either
            // one is reason enough to write the element. It has to come before the value.
            if (!cell.formula.isEmpty() || !cell.formulaAttributes.isEmpty()) {
                // A formula of the template is handed back as it came.
                xml.writeStartElement(QStringLiteral("f"));
                for (const auto& [name, value] : cell.formulaAttributes)
                    xml.writeAttribute(name, value);
                xml.writeCharacters(cell.formula);
                xml.writeEndElement();
            }
            if (cell.type == u"inlineStr") {
                xml.writeStartElement(QStringLiteral("is"));
                xml.writeStartElement(QStringLiteral("t"));
                // Without this, spaces at the start or end of the text may be lost when the file
                // is opened.
                xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                writeTextKeepingReturns(xml, cell.value);
                xml.writeEndElement();
                xml.writeEndElement();
            } else if (!cell.value.isEmpty()) {
                xml.writeTextElement(QStringLiteral("v"), cell.value);
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    return out;
}

// Can be called repeatedly, since the new cell range goes into a copy of the head. A head without
// a dimension element is left without one.
QByteArray Worksheet::xml() const
{
    static const QRegularExpression dimension(QStringLiteral("<dimension\\s+ref=\"[^\"]*\""));
    QString head = QString::fromUtf8(m_head);
    head.replace(dimension, QStringLiteral("<dimension ref=\"%1\"").arg(QString::fromUtf8(dimensionRef())));
    return head.toUtf8() + columnsXml() + m_middle + sheetDataXml() + m_tail;
}

} // namespace platform::excel
