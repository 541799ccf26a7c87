#pragma once

#include "platform/excel/sheetwriter.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <vector>

class QXmlStreamReader;

namespace platform::excel {

// The text of a string item or inline text at the reader (the runs of a rich text joined, readings left
// out); the reader ends on the item's end.
QString ReadCellText(QXmlStreamReader& reader);

class CellStyles;

// One worksheet of a workbook read from a file: its cells with their styles, its rows and columns; every
// other part of the sheet's text (views, merged cells, page set-up, ...) is kept as it was.
class Worksheet : public SheetWriter
{
public:
    // Throws WorkbookError when the text is not a worksheet this layer can fill.
    Worksheet(const QByteArray& xml, const QStringList* sharedStrings, CellStyles* styles);

    void write(int row, int column, const CellValue& value) override;
    void setColumnWidth(int column, double width) override;
    void setColumnTextFormat(int column) override;
    void setRowTextFormat(int row) override;

    // The value a cell shows (a formula's last result); empty for a cell without value.
    CellValue value(int row, int column) const;
    // Copies the cells (values and styles; formulas as their last results) and row heights of count rows
    // from first to the rows from target on, columns 0 to columns - 1; the cells there are replaced.
    void copyRows(int first, int count, int target, int columns);
    // Copies the cells of count columns from first to the columns from target on, rows 0 to rows - 1, as
    // copyRows does, with the columns' widths; the cells there are replaced.
    void copyColumns(int first, int count, int target, int rows);
    // Marks the sheet as the one shown when the workbook opens, or not.
    void setSelected(bool selected);

    QByteArray xml() const;

private:
    struct Cell
    {
        int style = -1;
        QString type; // the cell's t attribute
        QString value; // the v text, or the inline text
        QString formula; // the f text, kept only while the cell is not written
        QList<std::pair<QString, QString>> formulaAttributes;
    };
    struct Row
    {
        QList<std::pair<QString, QString>> attributes; // other than r and spans
        int style = -1;
        std::map<int, Cell> cells;
    };
    struct Column
    {
        int min = 0;
        int max = 0;
        QList<std::pair<QString, QString>> attributes; // other than min and max
    };

    // A cell as a copy holds it: a formula becomes its last result.
    static Cell CopiedCell(const Cell& cell);
    void parseSheetData(const QByteArray& fragment);
    void parseColumns(const QByteArray& fragment);
    Column& columnEntry(int column);
    int cellStyle(int row, int column) const;
    QByteArray sheetDataXml() const;
    QByteArray columnsXml() const;
    QByteArray dimensionRef() const;

    const QStringList* m_sharedStrings;
    CellStyles* m_styles;
    QByteArray m_rootTag; // the worksheet start tag with its namespace declarations
    QByteArray m_head; // before the columns (or the sheet data when there are none)
    QByteArray m_middle; // between the columns and the sheet data
    QByteArray m_tail; // after the sheet data
    std::vector<Column> m_columns;
    std::map<int, Row> m_rows;
};

} // namespace platform::excel
