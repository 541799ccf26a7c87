#pragma once

#include "platform/excel/cellvalue.h"

#include <QString>

#include <stdexcept>

namespace platform::excel {

// A workbook that cannot be read, filled or written; the text says why.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The cells of one worksheet as a writer fills them; rows and columns count from 0. Writing outside the
// sheet throws WorkbookError.
class SheetWriter
{
public:
    virtual ~SheetWriter() = default;

    virtual void write(int row, int column, const CellValue& value) = 0;
    // Width in characters of the default font.
    virtual void setColumnWidth(int column, double width) = 0;
    // The cells of a column or row show their values as texts (number format "@").
    virtual void setColumnTextFormat(int column) = 0;
    virtual void setRowTextFormat(int row) = 0;
};

} // namespace platform::excel
