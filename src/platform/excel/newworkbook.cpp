#include "platform/excel/newworkbook.h"

#include "platform/excel/sheetgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace platform::excel {

namespace {

QString lxwText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

NewWorkbook::NewWorkbook(const QString& fileName, const QString& sheetName, bool rowOrder)
    : m_fileName(fileName)
{
    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw WorkbookError(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));
    m_partName = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    lxw_workbook_options options {};
    options.constant_memory = rowOrder ? LXW_TRUE : LXW_FALSE;
    const QByteArray tempDir = QDir::tempPath().toUtf8();
    options.tmpdir = const_cast<char*>(tempDir.constData());
    m_book = workbook_new_opt(m_partName.toUtf8().constData(), &options);
    if (!m_book)
        throw WorkbookError(QStringLiteral("Cannot create the workbook %1").arg(fileName));
    const QByteArray name = CleanSheetName(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName).toUtf8();
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    m_text = workbook_add_format(m_book);
    format_set_num_format(m_text, "@");
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "yyyy/mm/dd");
    m_dateTime = workbook_add_format(m_book);
    format_set_num_format(m_dateTime, "yyyy/mm/dd hh:mm:ss");
    if (!m_sheet) {
        discard();
        throw WorkbookError(QStringLiteral("Cannot add the sheet %1").arg(sheetName));
    }
}

NewWorkbook::~NewWorkbook()
{
    discard();
}

void NewWorkbook::discard()
{
    if (!m_book)
        return;
    // Closing writes the file; the unfinished one is removed.
    workbook_close(m_book);
    m_book = nullptr;
    QFile::remove(m_partName);
}

lxw_format* NewWorkbook::formatOf(int row, int column, const CellValue& value) const
{
    switch (value.kind) {
    case CellValue::Kind::DateTime:
        return value.dateTime.time().msecsSinceStartOfDay() == 0 ? m_date : m_dateTime;
    case CellValue::Kind::Text:
        return m_textColumns.contains(column) || m_textRows.contains(row) ? m_text : nullptr;
    default:
        return nullptr;
    }
}

void NewWorkbook::write(int row, int column, const CellValue& value)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        throw WorkbookError(QStringLiteral("The cell %1,%2 lies outside the sheet").arg(row + 1).arg(column + 1));
    lxw_format* format = formatOf(row, column, value);
    lxw_error error = LXW_NO_ERROR;
    switch (value.kind) {
    case CellValue::Kind::Empty:
        return;
    case CellValue::Kind::Number:
        error = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value.number, format);
        break;
    case CellValue::Kind::Boolean:
        error = worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value.boolean, format);
        break;
    case CellValue::Kind::DateTime:
        error = worksheet_write_number(
            m_sheet, lxw_row_t(row), lxw_col_t(column), SerialDateTime(value.dateTime), format);
        break;
    case CellValue::Kind::Text: {
        if (value.text.isEmpty())
            return;
        const QByteArray utf8 = QStringView(value.text).left(MaxCellText).toUtf8();
        error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format);
        break;
    }
    }
    if (error != LXW_NO_ERROR)
        throw WorkbookError(lxwText(error));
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
    QList<int> columns = m_widths.keys();
    for (int c : std::as_const(m_textColumns)) {
        if (!m_widths.contains(c))
            columns.append(c);
    }
    for (int c : std::as_const(columns)) {
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths.value(c, LXW_DEF_COL_WIDTH),
            m_textColumns.contains(c) ? m_text : nullptr);
    }
    // Rows already written in row order keep their own cells' formats.
    for (int r : std::as_const(m_textRows))
        worksheet_set_row(m_sheet, lxw_row_t(r), LXW_DEF_ROW_HEIGHT, m_text);
    const lxw_error error = workbook_close(m_book);
    m_book = nullptr;
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_partName);
        throw WorkbookError(lxwText(error));
    }
    QFile::remove(m_fileName);
    if (!QFile::rename(m_partName, m_fileName)) {
        QFile::remove(m_partName);
        throw WorkbookError(QStringLiteral("Cannot write the file %1").arg(m_fileName));
    }
}

} // namespace platform::excel
