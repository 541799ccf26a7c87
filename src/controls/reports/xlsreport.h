#pragma once

#include "controls/reports/xlsdef.h"
#include "platform/excel/cellvalue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::excel {
class SheetWriter;
class Workbook;
class Worksheet;
} // namespace platform::excel

// The sheet geometry of a report definition as the report writers apply it: the header cells, the body cells
// of one record, the first body row and the records one template block holds.
struct TReportLayout
{
    QString XlsFile;
    int BodyTop = 1;
    int BodyCount = 1;
    QList<TColRec> Header;
    QList<TColRec> Body;
    QList<TColRec> Body2;

    // Reads the definition of that name (the envelope's refusals reach the caller); the second body part only
    // when asked. A first body row or block size below 1 counts as 1.
    static TReportLayout Read(const QString& repName, bool withBody2);

    // The rows one record takes (the largest body row, at least 1) and the columns the report writes (the
    // largest column of every map, at least 1).
    int RecordHeight() const;
    int Width() const;
};

// The values of the body rectangle, all empty at first: N records of RecordHeight rows, Width columns.
class TReportBody
{
public:
    TReportBody(const TReportLayout& layout, int records);

    int Records() const { return m_records; }
    // The value of a body cell of a record (from 0); cells outside the rectangle are ignored.
    void Set(int record, const TColRec& cell, const platform::excel::CellValue& value);
    // Writes every cell of the rectangle from the body row on; cells no record fills become empty.
    void WriteTo(platform::excel::SheetWriter& sheet, int bodyTop) const;

private:
    int m_height;
    int m_width;
    int m_records;
    std::vector<platform::excel::CellValue> m_cells;
};

// A text as a cell takes typed input: a plain decimal number becomes a number, a date "yyyy-mm-dd" a date,
// a text after a leading apostrophe stays that text; everything else (also a text that looks like a formula)
// is a text.
platform::excel::CellValue ReportInput(const QString& text);

// The template workbook of a definition for a target file: a bare name lies in the definitions' folder; the
// file with the target's extension is taken when it exists. Empty when no template file exists.
QString ReportTemplateFile(const QString& xlsFile, const QString& targetFile);
// The template workbook opened, or a new workbook of one sheet. Raises platform::excel::WorkbookError.
std::unique_ptr<platform::excel::Workbook> OpenReportWorkbook(const QString& xlsFile, const QString& targetFile);

// Fills a sheet: the template's body block copied below itself as often as the records need, the header
// values (an item without a value leaves its cell as it is), then the body rectangle in one pass. With
// headerLast the header is written after the body.
struct TReportFill
{
    int Records = 0;
    std::function<std::optional<platform::excel::CellValue>(TklRepData item)> HeaderValue;
    std::function<void(TReportBody& body)> FillBody;
    bool HeaderLast = false;
};
void FillReportSheet(platform::excel::Worksheet& sheet, const TReportLayout& layout, const TReportFill& fill);

// Writes a one-sheet report: the definition's template workbook (or a new one) for the file, its active sheet
// filled by fill, saved as the file.
void WriteReportWorkbook(const QString& repName, const QString& fileName,
    const std::function<void(platform::excel::Worksheet& sheet)>& fill);

// The file a report is written to for a chosen name: a name of the old binary format (".xls") becomes the same
// name with ".xlsx", and note receives the sentence that tells the user so (else it is left alone).
QString ReportWorkbookFile(const QString& chosen, QString& note);

// Saves a workbook as a report file: an existing file is removed first and the folder is made when missing.
void SaveReportWorkbook(platform::excel::Workbook& workbook, const QString& fileName);
