#pragma once

#include "platform/excel/cellstyles.h"
#include "platform/excel/worksheet.h"
#include "platform/excel/xlsxpackage.h"

#include <memory>
#include <vector>

namespace platform::excel {

// A workbook read from a file (a template) or made empty, whose sheets are filled, copied, renamed and
// removed in memory and then saved as a new file. What the file holds beyond cells, rows and columns
// (styles, views, drawings, page set-up) goes into the saved file unchanged. Sheets count from 0.
class Workbook
{
public:
    // Throws WorkbookError when the file is not a workbook.
    static std::unique_ptr<Workbook> open(const QString& fileName);
    // A new workbook with one empty sheet named "Sheet1".
    static std::unique_ptr<Workbook> blank();
    ~Workbook();

    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int index) const { return m_sheets[size_t(index)].name; }
    QStringList sheetNames() const;
    // The sheet of that name, compared ignoring letter case; -1 when there is none.
    int sheetIndex(const QString& name) const;
    Worksheet& sheet(int index);

    int activeSheet() const { return m_active; }
    void setActiveSheet(int index) { m_active = index; }

    // A new empty sheet before the sheet at index; the name is made unique. Returns its index.
    int addSheet(const QString& name, int before);
    // A copy of the sheet at index, placed before the sheet at before; the name is made unique.
    int copySheet(int index, int before, const QString& name);
    // The name is cleaned and made unique among the other sheets; returns the name given.
    QString renameSheet(int index, const QString& name);
    // A workbook keeps at least one sheet: removing the last one throws WorkbookError.
    void removeSheet(int index);

    // Writes the workbook in place of fileName. Throws WorkbookError.
    void save(const QString& fileName);

private:
    struct Sheet
    {
        QString name;
        QString partName; // "xl/worksheets/sheet1.xml"
        int originalIndex = -1; // its place in the file read; -1 for a new sheet
        std::unique_ptr<Worksheet> cells;
    };

    explicit Workbook(XlsxPackage package);
    void readSheets();
    void readSharedStrings();
    QString newPartName() const;
    QByteArray workbookXml() const;
    QByteArray workbookRelsXml() const;
    QByteArray contentTypesXml() const;

    XlsxPackage m_package;
    std::vector<Sheet> m_sheets;
    QStringList m_sharedStrings;
    std::unique_ptr<CellStyles> m_styles;
    int m_active = 0;
    QString m_emptySheet; // the text of a new sheet
};

} // namespace platform::excel
