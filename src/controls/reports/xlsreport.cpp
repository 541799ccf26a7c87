/*
 * Turns a report definition and a set of values into a saved workbook. The layout is read and
 * brought into range, the template or a blank book is opened, the sheet is filled and the book
 * replaces the target file. Body values are gathered in a TReportBody and written as one
 * rectangle, so the order of block copies, header and body decides what a shared cell ends up
 * with. Definitions count rows and columns from 1 but the sheet calls from 0, and the shift is
 * made where cells are written.
 */
#include "controls/reports/xlsreport.h"

#include "controls/reports/numbercell.h"
#include "platform/db/exactnumber.h"

#include "platform/excel/sheetgrid.h"
#include "platform/excel/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using platform::excel::CellValue;

namespace xlsreportmsg {
const QString OldFormat
    = QStringLiteral("\r\nExcel 97-2003 形式(.xls)では出力できないため、.xlsx 形式で出力しました。");
} // namespace xlsreportmsg

namespace xlsreportgeometry {
// The columns one template block spans.
constexpr int kBlockColumns = 255;

// The member pointer selects rows or columns; an empty list gives 0, which the callers raise to 1.
int largest(const QList<TColRec>& cells, int TColRec::*field)
{
    int value = 0;
    for (const TColRec& cell : cells)
        value = std::max(value, cell.*field);
    return value;
}
} // namespace xlsreportgeometry

TReportLayout TReportLayout::Read(const QString& repName, bool withBody2)
{
    const TReportDefinition definition = ReadReportDefinition(repName);
    TReportLayout layout;
    layout.XlsFile = definition.XlsFile;
    // BodyTop - 1 becomes a row index and BodyCount a divisor in FillReportSheet, so neither may
    // be below 1.
    layout.BodyTop = std::max(1, definition.BodyTop);
    layout.BodyCount = std::max(1, definition.BodyCount);
    layout.Header = definition.Header;
    layout.Body = definition.Body;
    if (withBody2)
        layout.Body2 = definition.Body2;
    return layout;
}

int TReportLayout::RecordHeight() const
{
    using xlsreportgeometry::largest;
    return std::max({ 1, largest(Body, &TColRec::Row), largest(Body2, &TColRec::Row) });
}

// Header columns count too: a header cell in column 10 makes the body rectangle at least 10 wide,
// and WriteTo then writes those columns in each body row.
int TReportLayout::Width() const
{
    using xlsreportgeometry::largest;
    return std::max({ 1, largest(Header, &TColRec::Col), largest(Body, &TColRec::Col), largest(Body2, &TColRec::Col) });
}

// The size of m_cells comes from the three members before it, so their declaration order in the
// class matters.
TReportBody::TReportBody(const TReportLayout& layout, int records)
    : m_height(layout.RecordHeight())
    , m_width(layout.Width())
    , m_records(std::max(0, records))
    , m_cells(size_t(m_records) * size_t(m_height) * size_t(m_width))
{
}

void TReportBody::Set(int record, const TColRec& cell, const CellValue& value)
{
    if (record < 0 || record >= m_records || cell.Row < 1 || cell.Row > m_height || cell.Col < 1 || cell.Col > m_width)
        return;
    // The rows of all records lie one after another. With height 2 and width 5, record 1, row 2,
    // column 3 is buffer row 3 and index 3 * 5 + 2 = 17.
    const size_t row = size_t(record) * size_t(m_height) + size_t(cell.Row - 1);
    m_cells[row * size_t(m_width) + size_t(cell.Col - 1)] = value;
}

void TReportBody::WriteTo(platform::excel::SheetWriter& sheet, int bodyTop) const
{
    const int rows = m_records * m_height;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < m_width; ++column)
            sheet.write(bodyTop - 1 + row, column, m_cells[size_t(row) * size_t(m_width) + size_t(column)]);
}

CellValue ReportInput(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (text.isEmpty())
        return CellValue::empty();
    // Returns before the number test, so "'007" gives the text 007, while "007" goes on as a
    // number.
    if (text.startsWith(u'\''))
        return CellValue::ofText(text.mid(1));
    if (number.match(text).hasMatch())
        return NumberCell(platform::db::numberVariant(text.trimmed()));
    if (const QRegularExpressionMatch m = date.match(text); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The pattern also matches impossible days: 2024-02-30 gets this far, is not valid and
        // stays text.
        if (day.isValid())
            return CellValue::ofDateTime(QDateTime(day, QTime(0, 0)));
    }
    return CellValue::ofText(text);
}

QString ReportTemplateFile(const QString& xlsFile, const QString& targetFile)
{
    QString named = xlsFile;
    if (!named.contains(u'/') && !named.contains(u'\\'))
        named = ReportDefinitionFolder() + named;
    const QFileInfo info(named);
    if (info.fileName().isEmpty() || xlsFile.isEmpty())
        return {};
    const QString targetSuffix = QFileInfo(targetFile).suffix();
    // A template in the target's format wins: for "list.xls" and target "out.xlsx", "list.xlsx" is
    // tried first and "list.xls" is the fallback.
    const QString candidate
        = info.path() + u'/' + info.completeBaseName() + (targetSuffix.isEmpty() ? QString() : u'.' + targetSuffix);
    if (QFileInfo(candidate).isFile())
        return candidate;
    return info.isFile() ? named : QString();
}

std::unique_ptr<platform::excel::Workbook> OpenReportWorkbook(const QString& xlsFile, const QString& targetFile)
{
    const QString file = ReportTemplateFile(xlsFile, targetFile);
    return file.isEmpty() ? platform::excel::Workbook::blank() : platform::excel::Workbook::open(file);
}

void FillReportSheet(platform::excel::Worksheet& sheet, const TReportLayout& layout, const TReportFill& fill)
{
    const int height = layout.RecordHeight();
    const int blockRows = layout.BodyCount * height;
    // Rounds up: 7 records at 3 per block need 3 blocks, so the loop makes 2 copies. With 0
    // records there is nothing to copy.
    const int blocks = (fill.Records + layout.BodyCount - 1) / layout.BodyCount;
    // The copies must be made before values are written, or they would carry those values along.
    for (int b = 1; b < blocks; ++b)
        sheet.copyRows(
            layout.BodyTop - 1, blockRows, layout.BodyTop - 1 + b * blockRows, xlsreportgeometry::kBlockColumns);

    const auto writeHeader = [&] {
        for (const TColRec& cell : layout.Header) {
            if (cell.Row < 1 || cell.Col < 1)
                continue;
            if (std::optional<CellValue> value = fill.HeaderValue(cell.Val))
                sheet.write(cell.Row - 1, cell.Col - 1, *value);
        }
    };
    // Where header and body share a cell the later write wins. The body writes its empty cells
    // too, so a header value inside its rectangle survives only with HeaderLast.
    if (!fill.HeaderLast)
        writeHeader();
    TReportBody body(layout, fill.Records);
    fill.FillBody(body);
    body.WriteTo(sheet, layout.BodyTop);
    if (fill.HeaderLast)
        writeHeader();
}

void SaveReportWorkbook(platform::excel::Workbook& workbook, const QString& fileName)
{
    if (QFileInfo::exists(fileName))
        QFile::remove(fileName);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    workbook.save(fileName);
}

void WriteReportWorkbook(
    const QString& repName, const QString& fileName, const std::function<void(platform::excel::Worksheet& sheet)>& fill)
{
    // Only XlsFile of this layout is used, so leaving out the second body part has no effect.
    const TReportLayout layout = TReportLayout::Read(repName, false);
    std::unique_ptr<platform::excel::Workbook> book = OpenReportWorkbook(layout.XlsFile, fileName);
    fill(book->sheet(book->activeSheet()));
    SaveReportWorkbook(*book, fileName);
}

QString ReportWorkbookFile(const QString& chosen, QString& note)
{
    // The test ignores case, and the added letter follows the ending: "A.XLS" becomes "A.XLSX",
    // while "a.xls" and "a.Xls" get a small x.
    if (QFileInfo(chosen).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) != 0)
        return chosen;
    note = xlsreportmsg::OldFormat;
    return chosen + (chosen.endsWith(QLatin1String("XLS")) ? QStringLiteral("X") : QStringLiteral("x"));
}
