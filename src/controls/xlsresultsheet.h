#pragma once

#include "shell/settings/kloption.h"

#include "platform/db/records/dataset.h"
#include "platform/excel/sheetwriter.h"

#include <functional>
#include <memory>

namespace platform::excel {
class NewWorkbook;
class Workbook;
} // namespace platform::excel

// Where and how a result set goes onto a worksheet: the start cell (row and column from 0), one record per
// row (down) or per column (across), and the titles.
struct TResultSheetLayout
{
    int StartRow = 0;
    int StartColumn = 0;
    bool Across = false;
    TTitleMode Titles = tmColumnName;
};

// Writes the records of a dataset onto a worksheet with their types: numbers as numbers, dates as dates,
// character and binary columns as texts in text-formatted cells; a column of numbers or times the sheet cannot
// hold exactly (a 38-digit number, a fraction finer than a millisecond, a zone) as the values' exact texts. Each field
// at position i of the field order has its column (down) or row (across); hidden fields leave theirs empty.
class TResultSheet
{
public:
    // comments gives a field's title in the comment mode (empty: the display name).
    TResultSheet(const platform::db::DataSet& data, const TResultSheetLayout& layout,
        std::function<QString(const QString&)> comments = {});

    // The refusal when records do not fit on the sheet from the start cell; empty when they fit.
    QString CheckLimits(int records) const;
    // Titles, column widths and text formats.
    void WriteTitles(platform::excel::SheetWriter& sheet) const;
    // The records from the first on, until keepGoing (asked before each record) says no; returns the number
    // written.
    int WriteRecords(platform::excel::SheetWriter& sheet, const std::function<bool(int written)>& keepGoing) const;

    static bool IsTextColumn(platform::db::FieldType type);

private:
    // The one kind of cell all values of a field get: numbers and dates where the sheet holds every value of the
    // column exactly, else the values' exact texts as the grid shows them; LOBs stay empty.
    enum TCellKind { ckEmpty, ckText, ckNumber, ckDate };
    TCellKind ColumnKind(int field) const;
    platform::excel::CellValue CellOf(TCellKind kind, int record, int field) const;

    QString title(int field) const;
    int firstRecordOffset() const { return m_layout.Titles == tmNone ? 0 : 1; }

    const platform::db::DataSet& m_data;
    TResultSheetLayout m_layout;
    std::function<QString(const QString&)> m_comments;
};

// The workbook a result goes into: a new workbook (written row by row when rowOrder), or the template
// workbook read afresh, on its sheet of that name (added when it has none) or else its active sheet. Throws
// platform::excel::WorkbookError.
class TResultWorkbook
{
public:
    TResultWorkbook(const QString& fileName, const QString& sheetName, const QString& templateFile, bool rowOrder);
    ~TResultWorkbook();

    platform::excel::SheetWriter& sheet() { return *m_sheet; }
    // Writes the workbook in place of the file.
    void save();

private:
    QString m_fileName;
    std::unique_ptr<platform::excel::NewWorkbook> m_new;
    std::unique_ptr<platform::excel::Workbook> m_template;
    platform::excel::SheetWriter* m_sheet = nullptr;
};

// One export of a result set into a workbook file.
struct TResultExport
{
    QString FileName;
    QString SheetName; // empty: the template's active sheet, or the new workbook's first
    QString TemplateFile; // empty: a new workbook
    TResultSheetLayout Layout;
    std::function<QString(const QString&)> Comments;
};

// Writes every fetched record of data; keepGoing is asked before each record. Returns the refusal of
// CheckLimits (nothing written), or an empty text; records receives the number written and stopped whether
// keepGoing stopped the export (the records written so far are saved).
QString WriteResultWorkbook(const platform::db::DataSet& data, const TResultExport& settings,
    const std::function<bool(int written)>& keepGoing, int& records, bool& stopped);
