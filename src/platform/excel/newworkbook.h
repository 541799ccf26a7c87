#pragma once

#include "platform/excel/sheetwriter.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace platform::excel {

class XlsxBookWriter;

// A new workbook of one worksheet, written to its file as it is filled. In row order the cells must be
// written row by row from the top, and memory does not grow with the number of rows; otherwise cells may
// be written in any order. Nothing reaches the file until save(); a workbook never saved leaves no file.
class NewWorkbook : public SheetWriter
{
public:
    NewWorkbook(const QString& fileName, const QString& sheetName, bool rowOrder);
    ~NewWorkbook() override;
    NewWorkbook(const NewWorkbook&) = delete;
    NewWorkbook& operator=(const NewWorkbook&) = delete;

    void write(int row, int column, const CellValue& value) override;
    void setColumnWidth(int column, double width) override;
    void setColumnTextFormat(int column) override;
    void setRowTextFormat(int row) override;

    // Writes the workbook and puts it in place of the file (an existing file is replaced). Throws
    // WorkbookError.
    void save();

private:
    void discard();

    QString m_fileName;
    QString m_partName;
    std::unique_ptr<XlsxBookWriter> m_book;
    QHash<int, double> m_widths;
    QSet<int> m_textColumns;
    QSet<int> m_textRows;
};

} // namespace platform::excel
