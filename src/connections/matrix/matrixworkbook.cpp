#include "connections/matrix/matrixworkbook.h"

#include "connections/matrix/dependencymatrix.h"
#include "platform/excel/cellvalue.h"
#include "platform/excel/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

namespace matrixworkbookfile {

QString WithSuffixOf(const QString& fileName, const QString& other)
{
    const QFileInfo info(fileName);
    const QString suffix = QFileInfo(other).suffix();
    const QString base = info.path() + u'/' + info.completeBaseName();
    return suffix.isEmpty() ? base : base + u'.' + suffix;
}

// The template's block of rows repeated below itself, then its block of columns, rows and all, to the right,
// as many times as the grid needs.
void RepeatBlock(platform::excel::Worksheet& sheet, const TMatrixTemplate& form, int rows, int cols)
{
    const int b = std::max(1, form.BlockRows);
    const int k = std::max(1, form.BlockCols);
    const int down = (b + rows - 3) / b - 1;
    for (int i = 1; i <= down; ++i)
        sheet.copyRows(2, b, i * b + 2, k + 2);
    const int right = (k + cols - 3) / k - 1;
    for (int j = 1; j <= right; ++j)
        sheet.copyColumns(2, k, j * k + 2, (down + 1) * b + 2);
}

std::unique_ptr<platform::excel::Workbook> OpenBook(
    const QString& target, const TMatrixTemplate& form, const TDependencyMatrix& matrix)
{
    using platform::excel::Workbook;
    if (QFileInfo::exists(target))
        return Workbook::open(target);
    const QString templateFile = form.FileName.isEmpty() ? target : form.FileName;
    QString withTargetSuffix = WithSuffixOf(templateFile, target);
    if (!QFileInfo::exists(withTargetSuffix))
        withTargetSuffix = templateFile;
    if (!QFileInfo::exists(withTargetSuffix))
        return Workbook::blank();
    auto book = Workbook::open(withTargetSuffix);
    RepeatBlock(book->sheet(book->activeSheet()), form, matrix.RowCount(), matrix.ColCount());
    return book;
}

} // namespace matrixworkbookfile

} // namespace

bool WriteMatrixWorkbook(const TDependencyMatrix& matrix, const QString& title, const QString& target,
    const TMatrixTemplate& form, const std::function<bool(int row, int rows)>& progress)
{
    using platform::excel::CellValue;
    const auto book = matrixworkbookfile::OpenBook(target, form, matrix);
    platform::excel::Worksheet& sheet = book->sheet(book->activeSheet());
    bool complete = true;
    for (int row = 0; row < matrix.RowCount() && complete; ++row) {
        complete = progress(row, matrix.RowCount());
        for (int col = 0; col < matrix.ColCount() && complete; ++col) {
            // an empty grid cell empties the sheet's cell, keeping its format
            const QString& text = matrix.Cell(col, row).Text;
            sheet.write(row, col, text.isEmpty() ? CellValue::empty() : CellValue::ofText(text));
        }
    }
    sheet.write(0, 0, CellValue::ofText(title));
    QFile::remove(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    book->save(target);
    return complete;
}
