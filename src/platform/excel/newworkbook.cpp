/*
 * Fills a new workbook under a temporary name beside the target and moves it into place only in
 * save(). Cells go straight to the module's writer, while column and row settings are collected
 * and applied at saving. A text cell takes its format when it is written, so text columns and rows
 * must be set before their cells. Once save() has run the book is gone, and no further cell may be
 * written.
 */
#include "platform/excel/newworkbook.h"

#include "platform/excel/excelmodule.h"
#include "platform/excel/sheetgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::excel {

namespace {

void throwOnError(const QString& error)
{
    if (!error.isEmpty())
        throw WorkbookError(error);
}

} // namespace

NewWorkbook::NewWorkbook(const QString& fileName, const QString& sheetName, bool rowOrder)
    : m_fileName(fileName)
{
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw WorkbookError(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
    // For "report.xlsx" this is ".report.xlsx.part" in the same folder, so the final rename stays
    // within one folder.
    m_partName = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    m_book.reset(ExcelModule().newBook(m_partName, rowOrder));
    if (!m_book)
        throw WorkbookError(QStringLiteral("Cannot create the workbook %1").arg(fileName));
    if (!m_book->addSheet(CleanSheetName(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName))) {
        // A constructor that throws runs no destructor, so the temporary file has to be removed
        // here.
        discard();
        throw WorkbookError(QStringLiteral("Cannot add the sheet %1").arg(sheetName));
    }
}

NewWorkbook::~NewWorkbook()
{
    discard();
}

// Does nothing once save() has let go of the book, so the destructor leaves a saved file alone.
void NewWorkbook::discard()
{
    if (!m_book)
        return;
    // Closing writes the file; the unfinished one is removed.
    m_book.reset();
    QFile::remove(m_partName);
}

void NewWorkbook::write(int row, int column, const CellValue& value)
{
    // The limits are checked before the module narrows the numbers to the library's row and column
    // types.
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw WorkbookError(QStringLiteral("The cell %1,%2 lies outside the sheet").arg(row + 1).arg(column + 1));
    switch (value.kind) {
    case CellValue::Kind::Empty:
        return;
    case CellValue::Kind::Number:
        throwOnError(m_book->writeNumber(row, column, value.number, XlsxBookWriter::Format::None));
        return;
    case CellValue::Kind::Boolean:
        throwOnError(m_book->writeBoolean(row, column, value.boolean, XlsxBookWriter::Format::None));
        return;
    case CellValue::Kind::DateTime:
        // A date is stored as a number, and a time of exactly midnight shows as a date alone:
        // 2024-01-01 00:00 is 45292 with the date format, 12:00 is 45292.5 with date and time.
        throwOnError(m_book->writeNumber(row, column, SerialDateTime(value.dateTime),
            value.dateTime.time().msecsSinceStartOfDay() == 0 ? XlsxBookWriter::Format::Date
                                                              : XlsxBookWriter::Format::DateTime));
        return;
    case CellValue::Kind::Text:
        if (value.text.isEmpty())
            return;
        // The limit counts UTF-16 units, so the text is cut before it becomes UTF-8.
        throwOnError(m_book->writeString(row, column, QStringView(value.text).left(MaxCellText).toUtf8(),
            m_textColumns.contains(column) || m_textRows.contains(row) ? XlsxBookWriter::Format::Text
                                                                       : XlsxBookWriter::Format::None));
        return;
    }
}

void NewWorkbook::setColumnWidth(int column, double width)
{
    m_widths.insert(column, width);
}

void NewWorkbook::setColumnTextFormat(int column)
{
    m_textColumns.insert(column);
}

void NewWorkbook::setRowTextFormat(int row)
{
    m_textRows.insert(row);
}

void NewWorkbook::save()
{
    // Columns with a width come first, then those with only the text format, so each column is set
    // once with both properties together.
    QList<int> columns = m_widths.keys();
    for (int c : std::as_const(m_textColumns)) {
        if (!m_widths.contains(c))
            columns.append(c);
    }
    for (int c : std::as_const(columns)) {
        const auto width = m_widths.constFind(c);
        m_book->setColumn(
            c, width == m_widths.constEnd() ? std::nullopt : std::optional(*width), m_textColumns.contains(c));
    }
    // Rows already written in row order keep their own cells' formats.
    for (int r : std::as_const(m_textRows))
        m_book->setTextRow(r);
    const QString error = m_book->close();
    // The book is already closed; without it the destructor will not touch the temporary file
    // again.
    m_book.reset();
    if (!error.isEmpty()) {
        QFile::remove(m_partName);
        throw WorkbookError(error);
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(m_fileName);
    if (!QFile::rename(m_partName, m_fileName)) {
        QFile::remove(m_partName);
        throw WorkbookError(QStringLiteral("Cannot write the file %1").arg(m_fileName));
    }
}

} // namespace platform::excel
